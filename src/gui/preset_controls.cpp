/*
 * Keeps the top bar's preset combo in step with the settings panel. Built-in presets and the
 * user's saved presets are listed under keys made of a "builtin:" or "user:" prefix and the name,
 * after a current-settings item at index 0 that has no key. Choosing an item shows its parameters
 * and asks for a run. Editing the panel so that it no longer equals the chosen preset moves the
 * combo back to index 0. Saving and deleting change a copy of the user list and write it. Only
 * then do they replace _user_presets and rebuild the combo. A failure to load the presets file is
 * kept until the first write.
 */
#include "gui/preset_controls.h"

#include "common/texts.h"
#include "diagnostics/log.h"
#include "gui/message_box.h"
#include "gui/settings_panel.h"
#include "gui/top_bar.h"
#include "presets/builtin_presets.h"

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QSignalBlocker>

namespace velmora {

namespace {
const QLatin1String BUILTIN("builtin:");
const QLatin1String USER("user:");

// Kind and name of a key, split at the first colon only: user names may hold colons.
std::pair<QString, QString> split_key(const QString& key)
{
    // indexOf finds the first colon, so "user:a:b" splits into "user" and "a:b". A key with no
    // colon gives two empty parts, which _preset_params turns into no preset.
    const qsizetype colon = key.indexOf(u':');
    if (colon < 0) return {};
    return {key.left(colon), key.mid(colon + 1)};
}
}  // namespace

QString first_builtin_key()
{
    // front() is called unchecked, so the built-in list must hold at least one preset.
    return BUILTIN + QString::fromUtf8(builtin_presets().front().name);
}

PresetControls::PresetControls(TopBar* bar, SettingsPanel* settings_panel, QWidget* parent_widget, QObject* parent)
    : QObject(parent), top_bar(bar), panel(settings_panel), dialog_parent(parent_widget), combo_preset(bar->preset_combo())
{
    combo_preset->setToolTip(T("Zestaw ustawień wektoryzacji (🔒 = wbudowany)"));
    Outcome<LoadedPresets> loaded = load_user_presets();
    // On a failed load _user_presets stays empty and the error is kept, so the first save sets the
    // damaged file aside rather than writing over it unseen.
    if (loaded) {
        for (const QString& line : presets_log_lines(*loaded)) log_line(line);
        _user_presets = std::move(loaded->presets);
    } else {
        _presets_error = loaded.error();
    }
    // An empty select key leaves the current-settings item chosen.
    _reload_preset_combo(QString());
    connect(top_bar, &TopBar::preset_activated, this, &PresetControls::_on_preset_activated);
    connect(top_bar, &TopBar::preset_save_clicked, this, &PresetControls::_save_preset_as);
    connect(top_bar, &TopBar::preset_delete_clicked, this, &PresetControls::_delete_preset);
    connect(panel, &SettingsPanel::edited, this, &PresetControls::_on_param_edited);
    connect(panel, &SettingsPanel::reset_defaults_clicked, this, &PresetControls::_reset_defaults);
}

QString PresetControls::current_key() const
{
    return combo_preset->currentData().toString();
}

VectorParams PresetControls::_current_params() const
{
    return panel->params();
}

void PresetControls::_apply_params(const VectorParams& params, std::optional<double> mm_width)
{
    panel->show_params(params);  // a VectorParams is complete and typed already
    if (mm_width) top_bar->set_mm_width(*mm_width);
    emit run_requested();
}

std::optional<VectorParams> PresetControls::_preset_params(const QString& key) const
{
    const auto [kind, name] = split_key(key);
    if (kind == QLatin1String("builtin")) return builtin_preset_params(name);
    if (kind == QLatin1String("user")) {
        for (const UserPreset& p : _user_presets)
            if (p.name == name) return p.params;  // normalised when the file was read
    }
    return std::nullopt;
}

void PresetControls::_reload_preset_combo(const QString& select_key)
{
    {
        // The blocker stops the clear, the additions and the index change from emitting the
        // combo's signals while it is rebuilt.
        const QSignalBlocker quiet(combo_preset);
        combo_preset->clear();
        combo_preset->addItem(T("— bieżące ustawienia —"), QString());
        for (const BuiltinPreset& p : builtin_presets())
            combo_preset->addItem(QStringLiteral("🔒  ") + builtin_preset_display_name(p.name), BUILTIN + QString::fromUtf8(p.name));
        if (!_user_presets.empty()) {
            // The separator goes in only when user presets follow it.
            combo_preset->insertSeparator(combo_preset->count());
            for (const UserPreset& p : _user_presets) combo_preset->addItem(p.name, USER + p.name);
        }
        // A key that is not found (findData gives -1), or no key at all, falls back to index 0.
        // For example, after a delete the rebuilt combo shows current settings.
        const int at = select_key.isEmpty() ? -1 : combo_preset->findData(select_key);
        combo_preset->setCurrentIndex(std::max(at, 0));
    }
    _update_preset_buttons();
}

void PresetControls::_update_preset_buttons()
{
    // Only a user preset can be deleted; built-ins and the current-settings item turn the button
    // off.
    top_bar->set_preset_delete_enabled(current_key().startsWith(USER));
}

bool PresetControls::_matches(const QString& key) const
{
    const std::optional<VectorParams> p = _preset_params(key);
    // Compares the whole VectorParams; a key with no preset behind it never matches.
    return p && *p == _current_params();
}

void PresetControls::_select_preset_if_match(const QString& key)
{
    const int at = key.isEmpty() ? -1 : combo_preset->findData(key);
    {
        const QSignalBlocker quiet(combo_preset);
        // The key stays selected only while its parameters equal the panel's; otherwise the
        // current-settings item is shown.
        combo_preset->setCurrentIndex(at >= 0 && _matches(key) ? at : 0);
    }
    _update_preset_buttons();
}

QString PresetControls::_display_name(const QString& key) const
{
    const auto [kind, name] = split_key(key);
    if (kind == QLatin1String("builtin")) return builtin_preset_display_name(name.toUtf8().constData());
    return name;
}

void PresetControls::_on_preset_activated(int index)
{
    const QString key = combo_preset->itemData(index).toString();
    // Runs before the early return, so choosing the current-settings item still updates the delete
    // button.
    _update_preset_buttons();
    const std::optional<VectorParams> params = _preset_params(key);
    if (!params) return;  // the current-settings item changes nothing
    _apply_params(*params);
    {
        const QSignalBlocker quiet(combo_preset);
        combo_preset->setCurrentIndex(index);  // stays chosen even where a control clamped a value
    }
    _update_preset_buttons();
    emit message(QStringLiteral("✔  Preset: ") + _display_name(key), 3000);
}

void PresetControls::_on_param_edited()
{
    const QString key = current_key();
    // The current-settings item, or a preset the panel still equals, needs no change.
    if (key.isEmpty() || _matches(key)) return;
    {
        const QSignalBlocker quiet(combo_preset);
        combo_preset->setCurrentIndex(0);
    }
    _update_preset_buttons();
}

void PresetControls::_save_preset_as()
{
    const QString key = current_key();
    // Only a user preset's own name is offered again, so that overwriting it is one confirmation
    // away; a built-in suggests nothing.
    const QString suggested = key.startsWith(USER) ? split_key(key).second : QString();
    const std::optional<QString> typed = ask_text(dialog_parent, T("Zapisz preset"), T("Nazwa presetu:"), suggested);
    if (!typed) return;
    const QString name = normalise_preset_name(*typed);
    // A name that normalises to nothing ends the save without a message.
    if (name.isEmpty()) return;
    if (is_reserved_preset_name(name)) {
        QMessageBox box(QMessageBox::Warning, T("Zapisz preset"),
                        T("Ta nazwa jest zarezerwowana dla presetu wbudowanego.\nWybierz inną."), QMessageBox::Ok,
                        dialog_parent);
        exec_message_box(box);
        return;
    }
    std::vector<UserPreset> list = _user_presets;
    const VectorParams params = _current_params();
    QString stored = name;
    // Names compare without case, so "Wood" finds a stored "wood" and asks to overwrite it.
    auto same = std::find_if(list.begin(), list.end(), [&](const UserPreset& p) { return p.name.toLower() == name.toLower(); });
    if (same != list.end()) {
        QMessageBox ask(QMessageBox::Question, T("Zapisz preset"),
                        T("Preset „{name}” już istnieje.\nNadpisać?", {{"name", same->name}}),
                        QMessageBox::Yes | QMessageBox::No, dialog_parent);
        if (exec_message_box(ask) != ask.button(QMessageBox::Yes)) return;
        same->params = params;  // keeps its own spelling and place
        stored = same->name;
    } else {
        list.push_back({name, params});
    }
    // On a failed write only the copy was changed, so _user_presets and the combo stay as they
    // were.
    if (!_write_presets(list)) return;
    _reload_preset_combo(USER + stored);
    emit message(T("✔  Zapisano preset: {name}", {{"name", stored}}), 4000);
}

void PresetControls::_delete_preset()
{
    const QString key = current_key();
    if (!key.startsWith(USER)) return;
    const QString name = split_key(key).second;
    QMessageBox ask(QMessageBox::Question, T("Usuń preset"), T("Usunąć preset „{name}”?", {{"name", name}}),
                    QMessageBox::Yes | QMessageBox::No, dialog_parent);
    if (exec_message_box(ask) != ask.button(QMessageBox::Yes)) return;
    std::vector<UserPreset> list = _user_presets;
    // Exact comparison: the name came from the combo's key, which holds the stored spelling.
    std::erase_if(list, [&](const UserPreset& p) { return p.name == name; });
    if (!_write_presets(list)) return;
    _reload_preset_combo(QString());
    emit message(T("Usunięto preset: {name}", {{"name", name}}), 4000);
}

void PresetControls::_reset_defaults()
{
    _apply_params(DEFAULT_PARAMS);
    // The first built-in is selected only when its parameters equal DEFAULT_PARAMS; otherwise the
    // current-settings item is shown.
    _select_preset_if_match(first_builtin_key());
    emit message(T("↺  Przywrócono ustawienia domyślne"), 3000);
}

bool PresetControls::_write_presets(const std::vector<UserPreset>& list)
{
    if (_presets_error) {
        // A damaged file is set aside once, never merged or overwritten.
        // A failure to move it is left alone: the new file is written all the same.
        (void)set_aside_damaged_presets();
        _presets_error.reset();
    }
    if (const Outcome<void> saved = save_user_presets(list); !saved) {
        QMessageBox box(QMessageBox::Warning, T("Presety"), T("Nie udało się zapisać pliku presetów:\n{err}", {{"err", saved.error()}}),
                        QMessageBox::Ok, dialog_parent);
        exec_message_box(box);
        return false;
    }
    // Replaced only after the file is written, so the list in memory and the file agree.
    _user_presets = list;
    return true;
}

}  // namespace velmora

// The preset list of the top bar: built-in and user presets, choosing one, saving the current
// settings under a name, deleting, and restoring the factory settings. presets.json is read once
// here and written only by save and delete. It listens to the top bar's preset list and buttons
// and to the settings panel's edits and factory-settings button.
// The names beginning with an underscore follow the product's documented names.
#pragma once

#include "presets/presets_file.h"
#include "vectorize/vector_params.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QWidget;

namespace velmora {

class SettingsPanel;
class TopBar;

class PresetControls : public QObject {
    Q_OBJECT
public:
    PresetControls(TopBar* top_bar, SettingsPanel* panel, QWidget* dialog_parent, QObject* parent = nullptr);

    // The key of the selected item: "builtin:…", "user:…", or empty for the current settings.
    QString current_key() const;
    const std::vector<UserPreset>& user_presets() const { return _user_presets; }
    // presets.json could not be read at start (shown in the status bar once).
    const std::optional<QString>& load_error() const { return _presets_error; }

    // The last session is saved from and restored into the controls through these three.
    VectorParams _current_params() const;
    // Shows a set on the controls (and a width when given), then asks for one run.
    void _apply_params(const VectorParams& params, std::optional<double> mm_width = std::nullopt);
    void _select_preset_if_match(const QString& key);

signals:
    void message(const QString& text, int ms);
    void run_requested();

private:
    std::optional<VectorParams> _preset_params(const QString& key) const;
    void _reload_preset_combo(const QString& select_key);
    void _update_preset_buttons();
    void _on_preset_activated(int index);
    void _on_param_edited();
    void _save_preset_as();
    void _delete_preset();
    void _reset_defaults();
    bool _write_presets(const std::vector<UserPreset>& list);
    bool _matches(const QString& key) const;
    QString _display_name(const QString& key) const;

    TopBar* top_bar;
    SettingsPanel* panel;
    QWidget* dialog_parent;
    QComboBox* combo_preset;
    std::vector<UserPreset> _user_presets;
    std::optional<QString> _presets_error;
};

// "builtin:" + the first built-in preset's Polish name.
QString first_builtin_key();

}  // namespace velmora

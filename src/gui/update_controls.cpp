/*
 * Checks for a newer version of the program and offers it to the user. `_check_updates` runs the
 * fetch on a short-lived thread of its own. Its outcome comes back as the `UpdateBridge::result`
 * signal, which lands in `_on_update_result` on the GUI thread. `_update_busy` is set when a check
 * starts and cleared only when its result arrives, so at most one check runs at a time.
 * `_update_info` keeps the last newer version found, for the status-bar button to show again.
 */
#include "gui/update_controls.h"

#include "common/language.h"
#include "common/product.h"
#include "common/settings_keys.h"
#include "common/texts.h"
#include "diagnostics/error_report.h"
#include "diagnostics/log.h"
#include "gui/message_box.h"
#include "update/update_bridge.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QUrl>

#include <memory>

namespace velmora {

namespace {
// Fetched text goes into a rich-text dialog, so it must not be read as markup. `toHtmlEscaped`
// leaves the single quote alone, so it is escaped here as well.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#x27;"));
}
}  // namespace

UpdateControls::UpdateControls(QSettings& store, QPushButton* update_button, QPushButton* check_button, QStatusBar* bar,
                               QWidget* parent_widget, QObject* parent)
    : QObject(parent), settings(store), btn_update(update_button), btn_check_update(check_button), status(bar),
      dialog_parent(parent_widget), _update_bridge(new UpdateBridge(this))
{
    // The only path by which a finished check reaches this object.
    connect(_update_bridge, &UpdateBridge::result, this, &UpdateControls::_on_update_result);
    // A lambda rather than a direct connection: `clicked` carries a bool, and the call must use
    // the default empty optional so that the stored `_update_info` is shown.
    connect(btn_update, &QPushButton::clicked, this, [this] { _show_update_dialog(); });
}

void UpdateControls::_check_updates(bool manual)
{
    // `config::UPDATE_CHECK` turns the whole feature off at build time.
    if (!config::UPDATE_CHECK || _update_busy) return;  // a second request while one runs is dropped
    if (!manual && !read_setting_flag(settings, SettingKey::UpdateAuto)) return;
    _update_busy = true;
    // Kept in a member because the result arrives later through a signal. One flag is enough,
    // since only one check can run at a time.
    _update_manual = manual;
    if (manual) {
        // Re-enabled in `_on_update_result`, on success and on failure alike.
        btn_check_update->setEnabled(false);
        status->showMessage(T("Sprawdzam aktualizacje…"), 5000);
    }
    // What nothing expects (no memory) leaves the failure without a message of its own.
    auto outcome = std::make_shared<Outcome<UpdateInfo>>(Failure{});
    // The lambda captures everything by value: the shared outcome, the fetch settings and the
    // language flag. The language is read here on the GUI thread, so the worker never touches it.
    QThread* thread = QThread::create([outcome, fetch = _fetch, english = ui_lang() == QLatin1String("en")] {
        run_guarded(QStringLiteral("ZEVO-update"), [&] {
            try {
                *outcome = fetch_update_info(fetch, english);
            } catch (const std::exception& e) {
                *outcome = Failure{QString::fromUtf8(e.what())};
            }
        });
    });
    thread->setObjectName(QStringLiteral("ZEVO-update"));
    // The thread object frees itself once it has run, so nothing here keeps a pointer to it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Queued to the bridge, which lives with the window: a result that comes after the window has
    // gone finds no receiver and is dropped. The thread itself keeps nothing alive at exit.
    connect(thread, &QThread::finished, _update_bridge, [bridge = _update_bridge, outcome] {
        // A filled outcome becomes a valid `QVariant` holding the `UpdateInfo`. A failure becomes
        // an invalid `QVariant`, which `_on_update_result` reads as "check failed" and pairs with
        // the error text.
        emit bridge->result(*outcome ? QVariant::fromValue(**outcome) : QVariant(), outcome->error());
    });
    thread->start();
}

void UpdateControls::_on_update_result(const QVariant& info, const QString& err)
{
    // Read before the busy flag is cleared, because both belong to the check that has just ended.
    const bool manual = _update_manual;
    _update_busy = false;
    btn_check_update->setEnabled(true);
    // A failure is always logged, but a message box appears only for a check the user asked for.
    if (!info.isValid()) {
        log_line(QStringLiteral("Aktualizacje: sprawdzenie nieudane (") + err + u')');
        if (manual) {
            QMessageBox box(QMessageBox::Warning, T("Aktualizacje"),
                            T("Nie udało się sprawdzić aktualizacji.\nSprawdź połączenie z internetem i spróbuj ponownie."),
                            QMessageBox::Ok, dialog_parent);
            exec_message_box(box);
        }
        return;
    }
    const UpdateInfo offered = info.value<UpdateInfo>();
    // The time of the last check is stored only when a check succeeds.
    write_setting(settings, SettingKey::UpdateLastCheck, now_stamp());
    // With nothing newer, any earlier offer is forgotten and its button hidden.
    if (!offered.newer) {
        _update_info.reset();
        btn_update->hide();
        if (manual) {
            QMessageBox box(QMessageBox::Information, T("Aktualizacje"),
                            T("Masz najnowszą wersję programu ({v}).", {{"v", APP_VERSION}}), QMessageBox::Ok, dialog_parent);
            exec_message_box(box);
        }
        return;
    }
    _update_info = offered;
    log_line(QStringLiteral("Aktualizacje: dostępna wersja ") + offered.version + QStringLiteral(" (masz ") +
             QString::fromUtf8(APP_VERSION) + u')');
    btn_update->setText(T("⬆  Nowa wersja {v}", {{"v", offered.version}}));
    btn_update->setToolTip(T("Dostępna jest wersja {v} — kliknij, aby zobaczyć zmiany i pobrać.", {{"v", offered.version}}));
    btn_update->show();
    // An automatic check stays quiet about a version the user skipped. For example, with "2.1"
    // skipped and "2.1" offered, only the button appears; a manual check, or an offer of "2.2",
    // opens the dialog.
    if (manual || read_setting(settings, SettingKey::UpdateSkip).toString() != offered.version) _show_update_dialog(offered);
}

void UpdateControls::_show_update_dialog(std::optional<UpdateInfo> info)
{
    // Called from the button with no argument, the stored offer is shown.
    if (!info) info = _update_info;
    if (!info) return;
    // The date, version and changes come from the fetched document and are escaped for the rich
    // text.
    const QString date = info->date.isEmpty() ? QString() : T(" z dnia {d}", {{"d", escaped(info->date)}});
    QMessageBox box(dialog_parent);
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(T("{tag} — dostępna aktualizacja", {{"tag", config::PRODUCT_TAG}}));
    box.setTextFormat(Qt::RichText);
    box.setText(T("<b>Dostępna jest nowa wersja {tag} {v}{date}.</b><br>Twoja wersja: {mine}",
                  {{"tag", config::PRODUCT_TAG}, {"v", escaped(info->version)}, {"date", date}, {"mine", APP_VERSION}}));
    QStringList parts;
    if (!info->changes.isEmpty()) {
        QString list = T("<b>Co nowego:</b>") + QStringLiteral("<ul style='margin-left:-20px'>");
        for (const QString& change : info->changes) list += QStringLiteral("<li>") + escaped(change) + QStringLiteral("</li>");
        parts << list + QStringLiteral("</ul>");
    }
    parts << T("Pobierz plik, zamknij program i podmień stary plik EXE na nowy.");
    box.setInformativeText(parts.join(QStringLiteral("<br>")));
    QPushButton* download = box.addButton(T("⬇  Pobierz"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(T("Pomiń tę wersję"), QMessageBox::ActionRole);
    box.addButton(T("Później"), QMessageBox::RejectRole);
    box.setDefaultButton(download);
    // The clicked button is returned. "Later" or closing the box takes neither branch below.
    QAbstractButton* chosen = exec_message_box(box);
    if (chosen == download) {
        // When no browser opens, the link goes to the clipboard and is shown so the user can still
        // reach it.
        if (!QDesktopServices::openUrl(QUrl(info->url))) {
            QApplication::clipboard()->setText(info->url);
            QMessageBox note(QMessageBox::Information, T("Aktualizacje"),
                             T("Nie udało się otworzyć przeglądarki.\nLink skopiowano do schowka:\n{url}", {{"url", info->url}}),
                             QMessageBox::Ok, dialog_parent);
            exec_message_box(note);
        }
    } else if (chosen == skip) {
        // This stored version is what the automatic check compares against before opening the
        // dialog.
        write_setting(settings, SettingKey::UpdateSkip, info->version);
        status->showMessage(T("Wersja {v} pominięta — nie będzie zgłaszana przy starcie.", {{"v", info->version}}), 5000);
    }
}

}  // namespace velmora

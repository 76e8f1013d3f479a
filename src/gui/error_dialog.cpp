/*
 * Keeps the main window in a function-local QPointer that parents the dialogs and becomes null
 * once the window is destroyed. set_crash_window puts two callbacks into the shared crash state
 * under log_lock: a context provider and an unhandled-failure handler. The provider rebuilds the
 * snapshot only on the GUI thread and hands every other thread the cached copy. _show_error_dialog
 * uses dialog_open and last_dialog in that state to show one box at a time, spaced by
 * ERROR_DIALOG_PAUSE_S.
 */
#include "gui/error_dialog.h"

#include "gui/log_folder.h"
#include "gui/message_box.h"
#include "common/texts.h"
#include "gui/velmora.h"
#include "diagnostics/crash_state.h"
#include "diagnostics/error_report.h"
#include "diagnostics/log.h"
#include "velmora_build_config.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <memory>
#include <mutex>

namespace velmora {

namespace {

QPointer<Velmora>& registered()
{
    static QPointer<Velmora> window;
    return window;
}

QWidget* dialog_parent()
{
    return registered().data();
}

QString support_email()
{
    return QString::fromUtf8(config::SUPPORT_EMAIL);
}

}  // namespace

void set_crash_window(Velmora* window)
{
    registered() = window;
    // The snapshot is built on the GUI thread; a report from another thread gets the latest one,
    // because controls may only be read on the GUI thread.
    auto cache = std::make_shared<std::pair<std::mutex, QStringList>>();
    QPointer<Velmora> guarded(window);
    const auto provider = [guarded, cache]() -> QStringList {
        // Once the window is gone, guarded is null and even the GUI thread gets the last cached
        // list.
        if (on_gui_thread() && guarded) {
            QStringList fresh = guarded->crash_context();
            std::lock_guard guard(cache->first);
            cache->second = fresh;
            return fresh;
        }
        std::lock_guard guard(cache->first);
        return cache->second;
    };
    provider();  // first snapshot, so that an early report from a worker has one

    // The first snapshot above is taken before log_lock is held, so crash_context runs outside it.
    std::lock_guard guard(log_lock());
    CrashState& s = crash_state();
    s.has_window = window != nullptr;
    s.app_context = provider;
    // The window is unlocked first; an empty report only unlocks and shows no dialog.
    s.on_unhandled = [](const QString& report, const QString& short_text) {
        _recover_ui();
        if (!report.isEmpty()) _show_error_dialog(report, short_text);
    };
}

void refresh_crash_context()
{
    std::function<QStringList()> provider;
    {
        std::lock_guard guard(log_lock());
        provider = crash_state().app_context;
    }
    // The provider is copied out under the lock and called after releasing it, so crash_context
    // never runs with log_lock held.
    if (provider && on_gui_thread()) provider();  // the provider keeps what it built
}

void _recover_ui()
{
    // Any exception thrown by the recovery is swallowed here.
    try {
        if (Velmora* w = registered().data()) w->recover_after_failure();
    } catch (...) {
    }
}

void _show_error_dialog(const QString& report, const QString& short_text)
{
    {
        std::lock_guard guard(log_lock());
        CrashState& s = crash_state();
        // Example: the last box closed at 100.0 s. A report at 103.0 s gives 3.0 < 5.0 and is
        // skipped; one at 106.0 s is shown. Setting dialog_open under the lock lets only one
        // caller through.
        if (s.dialog_open || wall_seconds() - s.last_dialog < ERROR_DIALOG_PAUSE_S) return;
        // Checked before dialog_open is set, so without an application object the flag is never
        // left on.
        if (!qApp) return;
        s.dialog_open = true;
    }
    try {
        QMessageBox box(dialog_parent());
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(T("{tag} — wystąpił błąd", {{"tag", config::PRODUCT_TAG}}));
        box.setText(T("<b>Wystąpił nieoczekiwany błąd.</b><br>Program działa dalej — spróbuj powtórzyć operację."));
        box.setInformativeText(T("Szczegóły zapisano w pliku:\n{path}\n\nJeśli błąd się powtarza, wyślij ten plik na {email}.",
                                 {{"path", error_log_path()}, {"email", support_email()}}) +
                               QStringLiteral("\n\n") + short_text);
        box.setDetailedText(report);
        QPushButton* open = box.addButton(T("📂  Otwórz folder z logiem"), QMessageBox::ActionRole);
        QPushButton* copy = box.addButton(T("📋  Kopiuj raport"), QMessageBox::ActionRole);
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        QAbstractButton* clicked = exec_message_box(box);
        if (clicked == open) open_log_folder();
        else if (clicked == copy) QGuiApplication::clipboard()->setText(report);
    } catch (...) {
    }
    // Reached even if building or running the box threw, so the flag is cleared; the pause counts
    // from when the box closed.
    std::lock_guard guard(log_lock());
    crash_state().dialog_open = false;
    crash_state().last_dialog = wall_seconds();
}

void report_previous_crash()
{
    try {
        {
            std::lock_guard guard(log_lock());
            // The lock is held only to read the flag and is released before the modal box runs.
            if (!crash_state().prev_crash) return;
        }
        QMessageBox box(dialog_parent());
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(T("{tag} — poprzednie zamknięcie", {{"tag", config::PRODUCT_TAG}}));
        box.setText(T("<b>Ostatnim razem program zamknął się nieoczekiwanie.</b>"));
        box.setInformativeText(
            T("Informacje o awarii zapisano w folderze:\n{path}\n\nPomóż nam naprawić problem — wyślij pliki "
              "{tag}_error.log i {tag}_crash.log na {email}.",
              {{"path", log_dir()}, {"email", support_email()}, {"tag", config::PRODUCT_TAG}}));
        QPushButton* open = box.addButton(T("📂  Otwórz folder z logiem"), QMessageBox::ActionRole);
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        if (exec_message_box(box) == open) open_log_folder();
    } catch (...) {
    }
}

}  // namespace velmora

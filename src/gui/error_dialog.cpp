#include "gui/error_dialog.h"

#include "gui/message_box.h"
#include "common/texts.h"
#include "gui/velmora.h"
#include "diagnostics/crash_state.h"
#include "diagnostics/error_report.h"
#include "diagnostics/log.h"
#include "velmora_build_config.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <memory>
#include <mutex>
#include <QUrl>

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

    std::lock_guard guard(log_lock());
    CrashState& s = crash_state();
    s.has_window = window != nullptr;
    s.app_context = provider;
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
    if (provider && on_gui_thread()) provider();  // the provider keeps what it built
}

void _recover_ui()
{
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
        if (s.dialog_open || wall_seconds() - s.last_dialog < ERROR_DIALOG_PAUSE_S) return;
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
    std::lock_guard guard(log_lock());
    crash_state().dialog_open = false;
    crash_state().last_dialog = wall_seconds();
}

void report_previous_crash()
{
    try {
        {
            std::lock_guard guard(log_lock());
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

void open_log_folder(std::function<void()> on_failure)
{
    try {
#ifdef Q_OS_WIN
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(log_dir())) && on_failure) on_failure();
#else
        // xdg-open starts the file manager and says by its exit code whether it found one (3: no
        // tool, 4: the action failed); a detached start would only say that xdg-open itself ran.
        // The process object has no parent and is never destroyed while it runs, so a file
        // manager that xdg-open waits for outlives the program instead of being killed with it.
        auto* opener = new QProcess;
        const auto failed = std::make_shared<bool>(false);
        const auto fail_once = [failed, on_failure] {
            if (*failed) return;
            *failed = true;
            if (on_failure) on_failure();
        };
        QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail_once](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart) return;
            fail_once();
            opener->deleteLater();
        });
        QObject::connect(opener, &QProcess::finished, opener, [opener, fail_once](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0) fail_once();
            opener->deleteLater();
        });
        opener->start(QStringLiteral("xdg-open"), {log_dir()});
#endif
    } catch (...) {
        if (on_failure) on_failure();
    }
}

}  // namespace velmora

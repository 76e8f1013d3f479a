#include "gui/log_folder.h"

#include "diagnostics/log.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <memory>

namespace velmora {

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

/*
 * Sets up the diagnostics at start-up and tracks whether the last run ended cleanly.
 * install_crash_logging rotates both logs and checks for the session.lock marker an earlier run
 * left before it rewrites the marker. It then installs the terminate handler, the stream
 * redirection, the fatal-fault handler on an append-only crash log and Qt's message handler.
 * mark_clean_exit, hooked to aboutToQuit, deletes the marker. The marker check must come before
 * the marker write, or every run would look like a crash.
 */
#include "diagnostics/crash_logging.h"

#include "common/product.h"
#include "diagnostics/crash_state.h"
#include "diagnostics/error_report.h"
#include "diagnostics/fatal_fault.h"
#include "diagnostics/log.h"
#include "diagnostics/qt_message_log.h"
#include "diagnostics/stream_to_log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
// On Windows the POSIX names map to the CRT's underscore functions, so the write call below
// compiles on both platforms.
#define open _open
#define write _write
#else
#include <unistd.h>
#endif

namespace velmora {

namespace {
QString version_tag()
{
    return product_line();
}

int open_crash_log()
{
    const QByteArray path = QFile::encodeName(crash_log_path());
#ifdef _WIN32
    return _open(path.constData(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, 0644);
#else
    return ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
#endif
}
}  // namespace

void rotate_log(const QString& path)
{
    const QFileInfo fi(path);
    // Example: a 1,200,000-byte log is renamed, while one of exactly 1,000,000 bytes stays.
    if (!fi.exists() || fi.size() <= LOG_MAX_BYTES) return;
    const QString old = path + QStringLiteral(".old");
    QFile::remove(old);
    QFile::rename(path, old);
}

bool previous_run_crashed()
{
    std::lock_guard guard(log_lock());
    return crash_state().prev_crash;
}

void install_crash_logging(QCoreApplication* app)
{
    rotate_log(error_log_path());
    rotate_log(crash_log_path());

    // This is read before the marker is rewritten below, and the result is kept in crash_state for
    // previous_run_crashed.
    const bool prev = QFile::exists(lock_path());
    {
        std::lock_guard guard(log_lock());
        crash_state().prev_crash = prev;
    }
    {
        QFile lock(lock_path());
        if (lock.open(QIODevice::WriteOnly | QIODevice::Truncate)) lock.write(now_stamp().toUtf8());
    }

    log_write(QStringLiteral("\n[") + now_stamp() + QStringLiteral("] Start programu — ") + version_tag());
    if (prev) log_line(QStringLiteral("UWAGA: poprzednia sesja zakończyła się awarią (brak poprawnego zamknięcia)"));

    // Failures escaping an event handler reach the application's notify override; whatever else
    // would end the process through std::terminate is reported first.
    std::set_terminate(terminate_handler);

    redirect_standard_streams();

    // When the crash log can't be opened, the fatal-fault handler is not installed and fault_fd
    // stays -1.
    const int fd = open_crash_log();
    if (fd >= 0) {
        const QByteArray start = "\n[" + now_stamp().toUtf8() + "] Start sesji " + version_tag().toUtf8() + "\n";
        [[maybe_unused]] const auto w = ::write(fd, start.constData(), static_cast<unsigned>(start.size()));
        install_fatal_fault_handler(fd);
        std::lock_guard guard(log_lock());
        crash_state().fault_fd = fd;
    }

    qInstallMessageHandler(qt_message_handler);

    if (app) QObject::connect(app, &QCoreApplication::aboutToQuit, app, &mark_clean_exit);
}

void mark_clean_exit()
{
    QFile::remove(lock_path());
    log_line(QStringLiteral("Zamknięcie programu (poprawne)"));
}

}  // namespace velmora

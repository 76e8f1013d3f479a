/*
 * Sends Qt's messages to the error log: critical and fatal messages every time, warnings up to
 * QT_WARNING_LIMIT per run, and others not at all. Every message is also echoed to the original
 * standard error when that exists.
 */
#include "diagnostics/qt_message_log.h"

#include "diagnostics/crash_state.h"
#include "diagnostics/log.h"
#include "diagnostics/stream_to_log.h"

#include <QString>

#ifdef _WIN32
#include <io.h>
#define write _write
#else
#include <unistd.h>
#endif

namespace velmora {

void qt_message_handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    try {
        switch (type) {
        case QtCriticalMsg: log_line(QStringLiteral("[Qt QtCriticalMsg] ") + message); break;
        case QtFatalMsg: log_line(QStringLiteral("[Qt QtFatalMsg] ") + message); break;
        case QtWarningMsg: {
            bool log_it = false;
            {
                std::lock_guard guard(log_lock());
                // The counter is checked and incremented under the lock so concurrent warnings
                // can't go past the limit. The logging itself happens after the lock is released.
                if (crash_state().qt_warn < QT_WARNING_LIMIT) {
                    ++crash_state().qt_warn;
                    log_it = true;
                }
            }
            if (log_it) log_line(QStringLiteral("[Qt warning] ") + message);
            break;
        }
        default: break;  // debug and information messages are not logged
        }
        // Every message also goes, as before, to the standard error the process started with.
        const int fd = original_stderr_fd();
        if (fd >= 0) {
            // The console echo uses the local 8-bit encoding, unlike the UTF-8 log files.
            const QByteArray line = message.toLocal8Bit() + '\n';
            [[maybe_unused]] const auto w = ::write(fd, line.constData(), static_cast<unsigned>(line.size()));
        }
    } catch (...) {
    }
}

}  // namespace velmora

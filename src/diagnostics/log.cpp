/*
 * Locates the log files under the user-data folder and appends to the error log. Appends and the
 * shared diagnostic state are serialised through one recursive mutex.
 */
#include "diagnostics/log.h"

#include "common/product.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace velmora {

std::recursive_mutex& log_lock()
{
    static std::recursive_mutex LOG_LOCK;
    return LOG_LOCK;
}

QString log_dir()
{
    const QString dir = QDir(user_data_dir()).filePath(QStringLiteral("logs"));
    QDir().mkpath(dir);  // a failure shows later as a write that does not happen
    return QDir::cleanPath(dir);
}

QString error_log_path()
{
    return QDir(log_dir()).filePath(tagged(QStringLiteral("_error.log")));
}

QString crash_log_path()
{
    return QDir(log_dir()).filePath(tagged(QStringLiteral("_crash.log")));
}

QString lock_path()
{
    return QDir(log_dir()).filePath(QStringLiteral("session.lock"));
}

QString now_stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void log_write(const QString& text)
{
    try {
        // The lock covers opening, writing and closing, so entries written through log_write from
        // different threads never interleave.
        std::lock_guard guard(log_lock());
        QFile f(error_log_path());
        // An error log that can't be opened drops the entry without any error.
        if (!f.open(QIODevice::Append | QIODevice::Text)) return;
        QByteArray bytes = text.toUtf8();
        // Example: "abc" is written as "abc\n", and "abc\n" is written unchanged.
        if (!bytes.endsWith('\n')) bytes.append('\n');
        f.write(bytes);
    } catch (...) {
        // The log must never take the program down.
    }
}

void log_line(const QString& text)
{
    log_write(QStringLiteral("[") + now_stamp() + QStringLiteral("] ") + text);
}

}  // namespace velmora

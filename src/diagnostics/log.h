// The log folder and the error log. Every line of the error log goes through log_write, from any
// thread; nothing here ever fails or throws.
#pragma once

#include <QString>

#include <mutex>

namespace velmora {

// The user-data folder's "logs" (…/Vantory/ZEVO/logs); created at every use.
QString log_dir();
QString error_log_path();  // ZEVO_error.log
QString crash_log_path();  // ZEVO_crash.log
QString lock_path();       // session.lock: exists while a run is in progress

// Local time as "YYYY-MM-DD HH:MM:SS".
QString now_stamp();

// Appends text to the error log, with a line break when it has none at its end. The file is opened
// and closed for every entry, so each line is on disk when this returns.
void log_write(const QString& text);
// "[" timestamp "] " text, as one line.
void log_line(const QString& text);

// The process-wide re-entrant lock around error-log appends and the shared diagnostic state.
std::recursive_mutex& log_lock();

}  // namespace velmora

// Start-up of the diagnostics and detection of an unclean previous exit.
#pragma once

#include <QString>

class QCoreApplication;

namespace velmora {

inline constexpr qint64 LOG_MAX_BYTES = 1000000;

// A log larger than LOG_MAX_BYTES is renamed to path + ".old", replacing an earlier one.
void rotate_log(const QString& path);

// Rotation, the run marker, the start lines, the exception hooks, the standard streams, the crash
// log with the fatal-fault handler, Qt's message handler, and the clean-exit mark on quit.
// app may be null. Once per process, right after the application object exists.
void install_crash_logging(QCoreApplication* app);

// Removes the run marker and logs the orderly exit.
void mark_clean_exit();

// The previous run left its marker behind (found by install_crash_logging).
bool previous_run_crashed();

}  // namespace velmora

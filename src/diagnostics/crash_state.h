// Process-wide state of the diagnostics, shared between logging, reports and dialogs.
// Every access holds log_lock().
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

struct CrashState {
    // The registered main window, seen through what the reports and recovery need of it.
    bool has_window = false;
    std::function<QStringList()> app_context;  // the state snapshot; safe to call on any thread
    // Shows recovery and the error dialog after an unhandled failure on the GUI thread.
    std::function<void(const QString& report, const QString& short_text)> on_unhandled;

    int fault_fd = -1;           // the crash log, held open for the fatal-fault handler
    double last_dialog = 0.0;    // wall-clock seconds when the last error dialog closed
    bool dialog_open = false;
    QHash<QString, int> seen;    // report key → count
    int qt_warn = 0;             // Qt warnings logged so far
    bool prev_crash = false;     // the previous run did not end in an orderly way
};

CrashState& crash_state();

// Wall-clock seconds; tests may replace the clock.
double wall_seconds();
void set_wall_clock_for_tests(std::function<double()> clock);

}  // namespace velmora

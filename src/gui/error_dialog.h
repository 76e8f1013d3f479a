// The window side of the diagnostics: registration of the main window, unlocking it after a
// failure, the rate-limited error dialog, the previous-crash dialog and the log folder.
#pragma once

#include <functional>

#include <QString>

namespace velmora {

class Velmora;

inline constexpr double ERROR_DIALOG_PAUSE_S = 5.0;

// Registers the main window: parent of the diagnostic dialogs, source of the state snapshot, and
// the window that an unhandled failure unlocks.
void set_crash_window(Velmora* window);
// Takes the state snapshot anew (GUI thread only): reports written later on other threads, such
// as a worker's, carry it. The window calls it when a run starts.
void refresh_crash_context();

// A leading underscore marks the product's documented names; they stay public where another
// part of the window calls them.
void _recover_ui();
// Shows the error dialog unless one is open or the last one closed less than 5 s ago.
void _show_error_dialog(const QString& report, const QString& short_text);
// Shows the previous-crash dialog when the previous run did not end cleanly.
void report_previous_crash();
// Opens the log folder in the file manager. on_failure runs on the GUI thread, at once or later,
// when no file manager could be started or the opener says it found none (xdg-open's exit code).
void open_log_folder(std::function<void()> on_failure = {});

}  // namespace velmora

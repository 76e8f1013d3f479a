// The window side of the diagnostics: registration of the main window, unlocking it after a
// failure, the rate-limited error dialog and the previous-crash dialog (whose button opens the
// log folder: log_folder.h).
#pragma once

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

}  // namespace velmora

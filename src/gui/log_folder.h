// The log folder opened in the file manager: from the previous-crash and error dialogs and the
// settings panel's button. Needs no main window.
#pragma once

#include <functional>

namespace velmora {

// Opens the log folder in the file manager. on_failure runs on the GUI thread, at once or later,
// when no file manager could be started or the opener says it found none (xdg-open's exit code).
void open_log_folder(std::function<void()> on_failure = {});

}  // namespace velmora

// Before the application object exists: is there a screen to open the window on?
#pragma once

#include <string>

namespace velmora {

// True when a window can be shown. Otherwise advice holds what to tell the user (no display,
// how to start the program under xvfb-run), instead of Qt's platform-plugin abort.
bool display_available(std::string* advice);

}  // namespace velmora

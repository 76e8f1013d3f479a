/*
 * On Windows and macOS a display is always assumed; elsewhere one of three environment variables
 * must be set, otherwise advice, when given, is filled.
 */
#include "gui/display_check.h"

#include <cstdlib>

namespace velmora {

bool display_available(std::string* advice)
{
#if defined(Q_OS_WIN) || defined(_WIN32) || defined(__APPLE__)
    (void)advice;
    return true;
#else
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable set to an empty string counts as unset.
        return v && *v;
    };
    // An explicit platform (offscreen, xcb on a named display, …) is the caller's choice.
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return true;
    if (advice) {
        *advice =
            "Velmora needs a graphical display, and none is available here (DISPLAY and WAYLAND_DISPLAY are unset).\n"
            "To run it without a screen, start it under a virtual X server:\n"
            "    xvfb-run -a build/velmora\n";
    }
    return false;
#endif
}

}  // namespace velmora

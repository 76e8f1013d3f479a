// Constants of the main window's start and close.
#pragma once

namespace velmora {

inline constexpr const char* APP_ICON_FILE = "icon.ico";
// The automatic update check waits this long after the window appears.
inline constexpr int UPDATE_DELAY_MS = 2500;
// How long closing the window waits for a running vectorization to stop.
inline constexpr int CLOSE_WAIT_MS = 3000;

}  // namespace velmora

// Program-wide constants of the start-up and main window.
#pragma once

#include "velmora_build_config.h"

namespace velmora {

inline constexpr const char* APP_VERSION = config::APP_VERSION;
inline constexpr const char* APP_ICON_FILE = "icon.ico";
inline constexpr const char* APP_USER_MODEL_ID = "vantory.ZEVO";
inline constexpr int UPDATE_DELAY_MS = 2500;
// How long closing the window waits for a running vectorization to stop.
inline constexpr int CLOSE_WAIT_MS = 3000;

}  // namespace velmora

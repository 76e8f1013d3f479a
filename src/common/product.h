// Who the program is: version and names from the build settings, and the one folder of the
// user's data (logs, presets).
#pragma once

#include "velmora_build_config.h"

#include <QString>

namespace velmora {

inline constexpr const char* APP_VERSION = config::APP_VERSION;

// "ZEVO 12.8 (FULL)": the program as logs and error reports name it.
QString product_line();
// "vantory.ZEVO": the Windows taskbar identity.
QString app_user_model_id();
// APPDATA (or ~/.config when it is unset or empty) / Vantory / ZEVO, not created here.
QString user_data_dir();
// The product tag followed by a suffix: "ZEVO_error.log", "ZEVO — wystąpił błąd".
QString tagged(const QString& suffix);

}  // namespace velmora

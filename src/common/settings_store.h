// The one settings store of the program: organisation and application from the build settings
// ("vantory", "ZEVO"), native format (the registry on Windows, ~/.config/vantory/ZEVO.conf on Linux).
#pragma once

#include "velmora_build_config.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace velmora {

inline constexpr const char* SETTINGS_ORG = config::VENDOR_KEY;
inline constexpr const char* SETTINGS_APP = config::PRODUCT_TAG;

std::unique_ptr<QSettings> open_settings(QObject* parent = nullptr);

// Truth value of any value: a boolean as such, a non-zero number true, an empty text, list or map
// false, anything else true.
bool variant_truth(const QVariant& value);
// A stored boolean: texts are true exactly when trimmed and lower-cased they are "1", "true" or
// "yes" (the native store gives back texts after a restart); other values by their truth.
bool setting_bool(const QSettings& settings, const QString& key, bool fallback = false);

}  // namespace velmora

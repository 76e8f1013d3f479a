// The three presets that come with the program: the factory parameters with a few overrides each.
#pragma once

#include "vectorize/vector_params.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

struct BuiltinPreset {
    const char* name;  // Polish: the preset's identity in keys and the reserved-name test
    void (*overrides)(VectorParams&);
};

// In the order the preset list shows them.
const std::vector<BuiltinPreset>& builtin_presets();

// For an exact (case-sensitive) Polish name: DEFAULT_PARAMS with that preset's overrides.
std::optional<VectorParams> builtin_preset_params(const QString& name);

// The name as the interface shows it (Polish or English).
QString builtin_preset_display_name(const char* polish_name);

// The Polish name of the built-in preset called `name` in either language, ignoring case.
std::optional<QString> find_builtin_preset(const QString& name);

}  // namespace velmora

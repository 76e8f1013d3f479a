/*
 * Holds the built-in presets as Polish names paired with functions that adjust a copy of the
 * defaults, and finds a preset by its exact Polish name or, ignoring case and outer spaces, by
 * either language's name.
 */
#include "presets/builtin_presets.h"

#include "common/texts.h"

namespace velmora {

const std::vector<BuiltinPreset>& builtin_presets()
{
    // A function-local static, built on the first call and shared by every caller afterwards.
    static const std::vector<BuiltinPreset> presets = {
        {"Grafika AI / czarno-biała", [](VectorParams&) {}},
        {"Logo / tekst", [](VectorParams& p) { p.min_area = 20; }},
        {"Skan / zdjęcie",
         [](VectorParams& p) {
             p.blur = 2;
             p.adaptive = true;
             p.smooth = 10;
         }},
    };
    return presets;
}

std::optional<VectorParams> builtin_preset_params(const QString& name)
{
    for (const BuiltinPreset& preset : builtin_presets()) {
        if (name == QString::fromUtf8(preset.name)) {
            // Each lookup starts from DEFAULT_PARAMS, so a preset sets only what it changes; the
            // first preset, with an empty override, is the defaults.
            VectorParams p = DEFAULT_PARAMS;
            preset.overrides(p);
            return p;
        }
    }
    return std::nullopt;
}

QString builtin_preset_display_name(const char* polish_name)
{
    return T(QString::fromUtf8(polish_name));
}

std::optional<QString> find_builtin_preset(const QString& name)
{
    const QString wanted = name.trimmed();
    for (const BuiltinPreset& preset : builtin_presets()) {
        const QString polish = QString::fromUtf8(preset.name);
        // The English name comes from the translation table keyed by the Polish one.
        const QString english = EN_TEXTS.value(polish);
        if (wanted.compare(polish, Qt::CaseInsensitive) == 0 || wanted.compare(english, Qt::CaseInsensitive) == 0)
            return polish;
    }
    return std::nullopt;
}

}  // namespace velmora

/*
 * Merges a named preset, the --params file and the --set values into one set of vector parameters,
 * and prints the preset list for --list-presets. trace_params reads presets.json only when a
 * preset is named. It looks the name up among the built-ins first, then among the user presets,
 * and lays the file's object and then the sets' object over the preset's JSON before
 * normalize_params gets the result. user_presets warns on err about a damaged presets.json but
 * never fails, so a bad file leaves only the built-ins on offer.
 */
#include "cli/trace_presets.h"

#include "common/texts.h"
#include "presets/builtin_presets.h"
#include "presets/presets_file.h"

#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <vector>

namespace velmora {

namespace {

// Preset names listed on the error stream before "… and N more" (repaired values: as many as
// the log takes, PRESET_REPAIRS_LOGGED).
constexpr qsizetype MAX_NAMES_LISTED = 20;

// The user presets, or none with a warning when presets.json cannot be read.
std::vector<UserPreset> user_presets(QTextStream& err)
{
    Outcome<LoadedPresets> read = load_user_presets();
    if (!read)
        err << "velmora-trace: warning: " << presets_file_path() << " cannot be read (" << read.error()
            << "); only the built-in presets are offered" << Qt::endl;
    // A failed read falls back to an empty LoadedPresets, so the checks below find no ignored
    // reason and no repairs, and the run goes on with the built-ins alone.
    LoadedPresets loaded = read ? std::move(read).value() : LoadedPresets{};
    if (loaded.ignored)
        err << "velmora-trace: warning: " << presets_file_path() << " is not read (" << *loaded.ignored
            << "); only the built-in presets are offered" << Qt::endl;
    // The first few repairs, then their number: 1000 damaged presets gave 3000 lines a run.
    const std::size_t shown = std::min(loaded.repaired.size(), PRESET_REPAIRS_LOGGED);
    // Only the first PRESET_REPAIRS_LOGGED repairs get a line each; the rest are counted in one
    // line below.
    for (std::size_t k = 0; k < shown; ++k) {
        const PresetRepair& r = loaded.repaired[k];
        err << "velmora-trace: warning: " << presets_file_path() << ": preset " << r.name << ": " << r.setting.range.key << " "
            << r.setting.stored << " is outside " << r.setting.range.min << " … " << r.setting.range.max << "; "
            << r.setting.kept << " is used" << Qt::endl;
    }
    if (loaded.repaired.size() > shown)
        err << "velmora-trace: warning: " << presets_file_path() << ": … and " << (loaded.repaired.size() - shown)
            << " more values outside their ranges" << Qt::endl;
    if (loaded.beyond_cap > 0)
        err << "velmora-trace: warning: " << presets_file_path() << " holds more than " << PRESETS_MAX << " presets; the last "
            << loaded.beyond_cap << " are not read" << Qt::endl;
    return std::move(loaded.presets);
}

// A built-in preset by either of its names, then a user preset by its name, ignoring case.
std::optional<VectorParams> find_preset(const QString& wanted, const std::vector<UserPreset>& users)
{
    // A built-in match wins over a user preset of the same name, because user presets are only
    // searched when no built-in has the name.
    if (const std::optional<QString> polish = find_builtin_preset(wanted)) return builtin_preset_params(*polish);
    // The wanted name is trimmed and lowered but stored names are only lowered, so " Logo " finds
    // a user preset named "logo" but not one stored as " logo".
    const QString lower = wanted.trimmed().toLower();
    for (const UserPreset& p : users)
        if (p.name.toLower() == lower) return p.params;
    return std::nullopt;
}

QStringList preset_names(const std::vector<UserPreset>& users)
{
    QStringList names;
    for (const BuiltinPreset& p : builtin_presets())
        names << QString::fromUtf8(p.name) + QStringLiteral(" / ") + EN_TEXTS.value(QString::fromUtf8(p.name));
    for (const UserPreset& p : users) names << p.name;
    return names;
}

}  // namespace

Outcome<VectorParams> trace_params(const TraceOptions& o, QTextStream& err)
{
    QJsonObject merged;
    if (!o.preset_name.isEmpty()) {
        const std::vector<UserPreset> users = user_presets(err);
        const std::optional<VectorParams> preset = find_preset(o.preset_name, users);
        if (!preset) {
            const QStringList names = preset_names(users);
            // With 25 names, the first 20 are joined with "; " and the text ends with "… and 5
            // more".
            QString why = QStringLiteral("no preset ") + o.preset_name + QStringLiteral("; there are: ") +
                          names.first(std::min(names.size(), MAX_NAMES_LISTED)).join(QStringLiteral("; "));
            if (names.size() > MAX_NAMES_LISTED)
                why += QStringLiteral("; … and %1 more (--list-presets lists them all)").arg(names.size() - MAX_NAMES_LISTED);
            return Failure{why};
        }
        merged = params_json(*preset);
    }
    // Later layers overwrite earlier keys, so a --set key beats the same key from the file, which
    // beats the preset's. Keys a layer lacks keep the earlier value; with no preset, merged starts
    // empty.
    for (const QJsonObject* layer : {&o.file, &o.sets})
        for (auto it = layer->begin(); it != layer->end(); ++it) merged.insert(it.key(), it.value());
    return normalize_params(merged);
}

void list_presets(QTextStream& out, QTextStream& err)
{
    const std::vector<UserPreset> users = user_presets(err);
    for (const BuiltinPreset& p : builtin_presets())
        out << QString::fromUtf8(p.name) << " / " << EN_TEXTS.value(QString::fromUtf8(p.name)) << "  (built-in)\n";
    for (const UserPreset& p : users) out << p.name << "\n";
    // Flushed here because these lines end in "\n" rather than Qt::endl, which would flush on its
    // own.
    out.flush();
}

}  // namespace velmora

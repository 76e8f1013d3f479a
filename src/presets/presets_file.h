// User presets in presets.json: reading (forgiving of bad entries, never merging a damaged file),
// the exact written layout, and atomic writing.
#pragma once

#include "common/outcome.h"
#include "vectorize/vector_params.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

inline constexpr int PRESET_NAME_MAX = 40;
// The most presets read from the file. The window lists them all in one box at start; a file of
// 100 000 (4.3 MB) is no one's collection.
inline constexpr int PRESETS_MAX = 1000;
// The largest presets.json read: PRESETS_MAX presets take about 600 KB; past this the file is
// damaged, and reading it whole (a link to an endless device took 2.1 GB) would hurt the window.
inline constexpr qint64 PRESETS_FILE_MAX_BYTES = qint64(16) << 20;

struct UserPreset {
    QString name;
    VectorParams params;

    bool operator==(const UserPreset&) const = default;
};

// The user-data folder's presets.json (APPDATA, or ~/.config, / Vantory / ZEVO).
QString presets_file_path();

// A value of a preset brought into its range while reading.
struct PresetRepair {
    QString name;
    ClampedSetting setting;
};

struct LoadedPresets {
    std::vector<UserPreset> presets;
    // A note, not a failure: the path is not a regular file (a FIFO, a device), so it is not
    // opened and, unlike a damaged file, never set aside, as renaming a device node would move a
    // system's node.
    std::optional<QString> ignored;
    std::vector<PresetRepair> repaired;
    int beyond_cap = 0;  // presets past PRESETS_MAX, not read
};
// No file: no presets. A failure when the file cannot be read (nothing of it is used): damaged,
// larger than PRESETS_FILE_MAX_BYTES, or more than memory holds. Each entry's name is trimmed and cut to 40 characters; an
// empty name, a name already taken (ignoring case) or a built-in Polish name is skipped. Values
// outside their ranges are brought into them, and only the first PRESETS_MAX presets are kept.
Outcome<LoadedPresets> load_user_presets(const QString& path = presets_file_path());
// What reading repaired, as lines for the error log: the first PRESET_REPAIRS_LOGGED repairs, then
// their number.
inline constexpr std::size_t PRESET_REPAIRS_LOGGED = 10;
QStringList presets_log_lines(const LoadedPresets& loaded);

// The document: "app", "version", "presets" with name and the 16 parameters in their order;
// 2-space indentation, ": ", UTF-8 unescaped, [] for no presets, no line break at the end.
QByteArray presets_document(const std::vector<UserPreset>& presets);

// Written through a temporary file and one rename (folders created). A failure leaves the old
// file as it was.
Outcome<void> save_user_presets(const std::vector<UserPreset>& presets, const QString& path = presets_file_path());

// A damaged presets.json set aside under its name with ".uszkodzony" appended, replacing an older
// file of that name in one step: when the move fails, the older copy stays as it was.
Outcome<void> set_aside_damaged_presets(const QString& path = presets_file_path());

// The first n characters (code points: a character outside the basic plane is never split).
QString first_characters(const QString& text, int n);
// A name as the user typed it: words joined by single spaces, cut to PRESET_NAME_MAX characters.
QString normalise_preset_name(const QString& typed);
// A name kept for a built-in preset: a Polish name exactly, or any built-in name in either
// language ignoring case.
bool is_reserved_preset_name(const QString& name);

}  // namespace velmora

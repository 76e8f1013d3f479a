// Every key of the settings store, with its stored name and its default, in one table (the shape of
// KeePassXC's Config). The stored names are the program's file format: a user's settings from an
// older version are read by them, so a name never changes once released.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <vector>

namespace velmora {

enum class SettingKey {
    SessionState,         // the last parameter set shown, as JSON
    SessionPreset,        // the preset selected at closing
    UiTab,                // the settings tab open at closing
    UiLang,               // "pl" or "en"; absent until the user picks one
    LastImportDir,
    LastExportDir,
    ExportProfile,        // an export profile's key
    ChordTolMm,
    SnapDiameterMm,       // the step recognised circles' diameters are rounded to; 0 leaves them
    ExportCheck,          // each export read back and its deviation shown
    PathMode,             // "arcs", "lines" or "centerline"
    UpdateAuto,           // the update check at start
    UpdateLastCheck,
    UpdateSkip,           // the offered version the user chose to skip
    BridgeFreehand,
    BridgeWidthMm,
    BridgeMaterialWhite,
    BridgeShowIslands,
    MinFeatureMm,         // the narrowest material or gap the cutter makes; absent: the kerf's width
    MaxStrokeMm,          // the widest drawn line a centre line follows; 0: any width
    DesignMarginMm,       // the margin kept around the design when the picture is cropped to it
    KerfMm,               // the width the beam or bit removes; 0: the outlines are exported as traced
};

struct SettingKeyRow {
    SettingKey key;
    const char* name;  // as stored
    // What reading an absent key gives. An invalid QVariant where the reader decides for itself
    // (a path, a text compared with a known value, a width checked for its range).
    QVariant fallback;
};

// The table, one row per key in the enum's order.
const std::vector<SettingKeyRow>& setting_key_table();

QString setting_name(SettingKey key);
QVariant setting_default(SettingKey key);

// The stored value, or the key's default when absent.
QVariant read_setting(const QSettings& store, SettingKey key);
// A stored boolean read as setting_bool reads it, the key's default when absent.
bool read_setting_flag(const QSettings& store, SettingKey key);
void write_setting(QSettings& store, SettingKey key, const QVariant& value);

}  // namespace velmora

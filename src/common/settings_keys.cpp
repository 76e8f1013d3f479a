/*
 * Holds the single table of setting names and defaults and reads and writes the store through it,
 * so callers name a setting only by its SettingKey and never spell its stored name.
 */
#include "common/settings_keys.h"

#include "common/settings_store.h"

namespace velmora {

const std::vector<SettingKeyRow>& setting_key_table()
{
    // row_of indexes this vector by the enum's value, so the rows must stay in the enum's order,
    // one per key: a row missing or out of place makes every later key read another key's name and
    // default. As a function-local static it is built once, on the first call.
    static const std::vector<SettingKeyRow> table = {
        {SettingKey::SessionState, "session/state", QVariant()},
        {SettingKey::SessionPreset, "session/preset", QVariant()},
        {SettingKey::UiTab, "ui/tab", 1},  // the Contour tab
        {SettingKey::UiLang, "ui/lang", QVariant()},  // absent: the system's language decides
        {SettingKey::LastImportDir, "last_import_dir", QVariant()},
        {SettingKey::LastExportDir, "last_export_dir", QVariant()},
        {SettingKey::ExportProfile, "export_profile", QStringLiteral("standard")},
        {SettingKey::ChordTolMm, "chord_tol_mm", 0.01},  // DEFAULT_CHORD_TOL_MM; the keys' test holds them equal
        {SettingKey::SnapDiameterMm, "snap_diameter_mm", 0.0},
        {SettingKey::ExportCheck, "export_check", false},
        {SettingKey::PathMode, "path_mode", QStringLiteral("arcs")},
        {SettingKey::UpdateAuto, "update/auto", true},
        {SettingKey::UpdateLastCheck, "update/last_check", QVariant()},
        {SettingKey::UpdateSkip, "update/skip", QVariant()},
        {SettingKey::BridgeFreehand, "bridge/freehand", false},
        {SettingKey::BridgeWidthMm, "bridge/width_mm", 1.5},  // BRIDGE_DEFAULT_MM; the keys' test holds them equal
        {SettingKey::BridgeMaterialWhite, "bridge/material_white", false},
        {SettingKey::BridgeShowIslands, "bridge/show_islands", true},
        {SettingKey::MinFeatureMm, "output/min_feature_mm", QVariant()},  // min_feature_width_mm decides
        {SettingKey::MaxStrokeMm, "output/max_stroke_mm", 5.0},  // DEFAULT_MAX_STROKE_MM; the keys' test holds them equal
        {SettingKey::DesignMarginMm, "crop/design_margin_mm", 2.0},  // DEFAULT_DESIGN_MARGIN_MM; the keys' test holds them equal
        {SettingKey::KerfMm, "output/kerf_mm", 0.0},
    };
    return table;
}

namespace {
const SettingKeyRow& row_of(SettingKey key)
{
    // No bounds check: the key must be one of the enum's values.
    return setting_key_table()[static_cast<size_t>(key)];
}
}  // namespace

QString setting_name(SettingKey key)
{
    return QString::fromLatin1(row_of(key).name);
}

QVariant setting_default(SettingKey key)
{
    return row_of(key).fallback;
}

QVariant read_setting(const QSettings& store, SettingKey key)
{
    // An invalid fallback makes an absent key read as an invalid QVariant, which a reader such as
    // choose_ui_lang tests with isValid.
    return store.value(setting_name(key), setting_default(key));
}

bool read_setting_flag(const QSettings& store, SettingKey key)
{
    // Example: an absent ExportCheck gives its default false; a stored text "Yes" reads as true.
    return setting_bool(store, setting_name(key), setting_default(key).toBool());
}

void write_setting(QSettings& store, SettingKey key, const QVariant& value)
{
    // Only setValue: when the value reaches the disk or registry is left to QSettings.
    store.setValue(setting_name(key), value);
}

}  // namespace velmora

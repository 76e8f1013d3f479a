// The vectorization settings: what presets and the session store, what the settings tabs show.
#pragma once

#include "common/key_table.h"
#include "common/outcome.h"
#include "corrections/mask_edit.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

// How a colour picture becomes grey. The stored number (presets, the session, --set) is the value;
// the colour list of the Image tab is in this order.
enum class GreyMethod : int {
    Luminance = 0,  // the natural grey
    Threshold = 1,  // luminance cut to black and white at bw_thresh
    Red = 2,
    Green = 3,
    Blue = 4,
};

// How the export draws curves: true arcs, or short straight segments for controllers that read none;
// or one path along the middle of every drawn line instead of its outline (engraving, pen plotters).
enum class PathMode { Arcs, Lines, Centerline };

// The keys as presets, the session, the settings store and --set write them.
inline constexpr std::array<KeyedValue<PathMode>, 3> PATH_MODES = {
    {{PathMode::Arcs, "arcs"}, {PathMode::Lines, "lines"}, {PathMode::Centerline, "centerline"}}};
QString path_mode_key(PathMode mode);
std::optional<PathMode> path_mode_for_key(const QString& key);

// The fifteen settings a run reads; VectorParams adds the export path mode, RunParams the
// runtime values of one run.
struct RasterParams {
    int blur = 0;          // Gaussian blur, kernel side 2·blur+1; 0 = none
    int thresh = 128;      // global threshold; 0 = Otsu; adaptive offset in adaptive mode
    bool adaptive = false; // Gaussian-weighted local threshold
    int block = 17;        // adaptive neighbourhood, side 2·block+1
    bool canny = false;    // edge mode
    int canny_lo = 50;
    int canny_hi = 150;
    int smooth = 0;        // closing then opening of the mask; 0 = none
    int epsilon = 0;       // simplification of traced points (lines mode only)
    int min_area = 0;      // smallest contour in px²; potrace speckle size; island minimum
    // A set read from a file may hold any number here until clamp_to_ranges brings it to 0 … 4;
    // one that is not a GreyMethod is taken as luminance.
    GreyMethod bw_method = GreyMethod::Luminance;
    int bw_thresh = 128;
    int brightness = 0;    // added to every grey level
    int contrast = 0;      // grey levels × (1 + contrast/100)
    bool invert = false;   // inverted before brightness and contrast

    bool operator==(const RasterParams&) const = default;
};

struct VectorParams : RasterParams {
    PathMode path_mode = PathMode::Arcs;  // read at export; a run reads only whether it is Centerline

    bool operator==(const VectorParams&) const = default;
};

// The stored keys, in the order in which a set is written.
inline constexpr std::array<const char*, 16> PARAM_KEYS = {
    "blur",    "thresh",   "adaptive",  "block",     "canny",      "canny_lo", "canny_hi", "smooth",
    "epsilon", "min_area", "bw_method", "bw_thresh", "brightness", "contrast", "invert",   "path_mode"};

inline const VectorParams DEFAULT_PARAMS{};
inline constexpr double DEFAULT_MM_WIDTH = 500.0;
// The export widths the window's field and --width take, in millimetres.
inline constexpr double MIN_MM_WIDTH = 0.1;
inline constexpr double MAX_MM_WIDTH = 99999.0;
// A pen, a V-bit's engraving or a laser's marking line is rarely wider than this; a filled area is.
inline constexpr double DEFAULT_MAX_STROKE_MM = 5.0;

struct RunParams : RasterParams {
    double mm_width = DEFAULT_MM_WIDTH;  // export width of the working picture
    bool hide_bg = false;                // no background picture wanted
    bool material_white = false;         // which mask colour is material
    bool find_islands = false;           // island and loose-part detection on
    std::vector<MaskEdit> edits;         // correction strokes, drawing order; empty when none
    // The sampled outlines of the potrace curves, which the preview and line export draw. A caller
    // that exports only arcs goes without them (the fallback tracer's outlines come regardless).
    bool preview_contours = true;
    // Narrow places are searched where material or a gap is narrower than this; 0: not searched.
    double min_feature_mm = 0;
    // Centre lines instead of potrace's outlines: RunResult::contours are then the centre lines.
    bool centerline = false;
    // The widest drawn line a centre line is traced along; wider areas are left out and counted.
    double max_stroke_mm = DEFAULT_MAX_STROKE_MM;
};

// Every entry of a run's parameters as "key=value" in their order, separated by ", ", booleans as
// True/False and reals with a fraction ("mm_width=500.0"); zoom_pct (the preview's zoom × 100)
// after hide_bg, and edits as their number when there are any. The "Parametry" line of reports.
QString run_params_text(const RunParams& p, double zoom_pct);

// The range of each whole-number setting: what its control allows.
struct SettingRange {
    const char* key;
    int min;
    int max;
    // The setting in a set as its stored whole number (the grey method by its value).
    int (*get)(const RasterParams&);
    void (*set)(RasterParams&, int);
};

template <auto field>
constexpr SettingRange setting_range(const char* key, int min, int max)
{
    using Field = std::remove_reference_t<decltype(std::declval<RasterParams&>().*field)>;
    return {key, min, max, [](const RasterParams& p) { return static_cast<int>(p.*field); },
            [](RasterParams& p, int v) { p.*field = static_cast<Field>(v); }};
}

// One row a setting, by name for the controls that show it.
namespace setting_ranges {
inline constexpr SettingRange blur = setting_range<&RasterParams::blur>("blur", 0, 15);
inline constexpr SettingRange thresh = setting_range<&RasterParams::thresh>("thresh", 0, 255);
inline constexpr SettingRange block = setting_range<&RasterParams::block>("block", 5, 100);
inline constexpr SettingRange canny_lo = setting_range<&RasterParams::canny_lo>("canny_lo", 0, 255);
inline constexpr SettingRange canny_hi = setting_range<&RasterParams::canny_hi>("canny_hi", 0, 255);
inline constexpr SettingRange smooth = setting_range<&RasterParams::smooth>("smooth", 0, 100);
inline constexpr SettingRange epsilon = setting_range<&RasterParams::epsilon>("epsilon", 0, 100);
inline constexpr SettingRange min_area = setting_range<&RasterParams::min_area>("min_area", 0, 2000);
inline constexpr SettingRange bw_method = setting_range<&RasterParams::bw_method>("bw_method", 0, 4);
inline constexpr SettingRange bw_thresh = setting_range<&RasterParams::bw_thresh>("bw_thresh", 0, 255);
inline constexpr SettingRange brightness = setting_range<&RasterParams::brightness>("brightness", -100, 100);
inline constexpr SettingRange contrast = setting_range<&RasterParams::contrast>("contrast", -100, 100);
}  // namespace setting_ranges

inline constexpr std::array<SettingRange, 12> SETTING_RANGES = {
    setting_ranges::blur,     setting_ranges::thresh,    setting_ranges::block,      setting_ranges::canny_lo,
    setting_ranges::canny_hi, setting_ranges::smooth,    setting_ranges::epsilon,    setting_ranges::min_area,
    setting_ranges::bw_method, setting_ranges::bw_thresh, setting_ranges::brightness, setting_ranges::contrast};

// "blur takes a whole number from 0 to 15": a range as the command line's messages name it.
QString range_text(const SettingRange& r);

// A whole-number setting found outside its range, and the end of the range it was brought to.
struct ClampedSetting {
    SettingRange range;
    int stored;
    int kept;
};
// Brings every whole-number setting of p into its range; what was changed, in key order. A stored
// set (a preset, the session, a parameter file) may hold anything, and the engine trusts the
// ranges: a blur of 10^6 ran for minutes at 3.2 GB, a smoothing of 400 000 took 11.4 GB.
std::vector<ClampedSetting> clamp_to_ranges(RasterParams& p);
// "blur 1000000 poza zakresem 0 … 15, przyjęto 15": one change, as the error log words it.
QString clamped_log_text(const ClampedSetting& c);

// One setting given as text, as on a command line: a whole number within its range, true or false
// for a switch, arcs or lines for the path mode. The value, or what is wrong, naming the valid
// keys or the range.
Outcome<QJsonValue> parse_setting(const QString& key, const QString& text);

// Any stored value (the parsed JSON of a preset or of the session) as a complete, well-typed set.
// Never fails: what cannot be converted keeps its default; nothing is clamped (clamp_to_ranges
// does that where a set comes in).
VectorParams normalize_params(const QJsonValue& value);

// The stored form of a set: the 16 keys, integers and booleans as JSON numbers and true/false.
// normalize_params reads it back unchanged.
QJsonObject params_json(const VectorParams& p);

}  // namespace velmora

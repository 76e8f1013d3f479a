// The vectorization settings: what presets and the session store, what the settings tabs show.
#pragma once

#include "corrections/mask_edit.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <array>
#include <vector>

namespace velmora {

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
    int bw_method = 0;     // 0 luminance, 1 fixed B/W at bw_thresh, 2 red, 3 green, 4 blue
    int bw_thresh = 128;
    int brightness = 0;    // added to every grey level
    int contrast = 0;      // grey levels × (1 + contrast/100)
    bool invert = false;   // inverted before brightness and contrast

    bool operator==(const RasterParams&) const = default;
};

struct VectorParams : RasterParams {
    QString path_mode = QStringLiteral("arcs");  // "arcs" or "lines"; read at export, never by a run

    bool operator==(const VectorParams&) const = default;
};

// The stored keys, in the order in which a set is written.
inline constexpr std::array<const char*, 16> PARAM_KEYS = {
    "blur",    "thresh",   "adaptive",  "block",     "canny",      "canny_lo", "canny_hi", "smooth",
    "epsilon", "min_area", "bw_method", "bw_thresh", "brightness", "contrast", "invert",   "path_mode"};

inline const VectorParams DEFAULT_PARAMS{};
inline constexpr double DEFAULT_MM_WIDTH = 500.0;

struct RunParams : RasterParams {
    double mm_width = DEFAULT_MM_WIDTH;  // export width of the working picture
    bool hide_bg = false;                // no background picture wanted
    bool material_white = false;         // which mask colour is material
    bool find_islands = false;           // island and loose-part detection on
    std::vector<MaskEdit> edits;         // correction strokes, drawing order; empty when none
    // The sampled outlines of the potrace curves, which the preview and line export draw. A caller
    // that exports only arcs goes without them (the fallback tracer's outlines come regardless).
    bool preview_contours = true;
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
    int RasterParams::*field;
};
inline constexpr std::array<SettingRange, 12> SETTING_RANGES = {{{"blur", 0, 15, &RasterParams::blur},
                                                                {"thresh", 0, 255, &RasterParams::thresh},
                                                                {"block", 5, 100, &RasterParams::block},
                                                                {"canny_lo", 0, 255, &RasterParams::canny_lo},
                                                                {"canny_hi", 0, 255, &RasterParams::canny_hi},
                                                                {"smooth", 0, 100, &RasterParams::smooth},
                                                                {"epsilon", 0, 100, &RasterParams::epsilon},
                                                                {"min_area", 0, 2000, &RasterParams::min_area},
                                                                {"bw_method", 0, 4, &RasterParams::bw_method},
                                                                {"bw_thresh", 0, 255, &RasterParams::bw_thresh},
                                                                {"brightness", -100, 100, &RasterParams::brightness},
                                                                {"contrast", -100, 100, &RasterParams::contrast}}};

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
// for a switch, arcs or lines for the path mode. Empty on success, with the value in *out;
// otherwise what is wrong, naming the valid keys or the range.
QString parse_setting(const QString& key, const QString& text, QJsonValue* out);

// Any stored value (the parsed JSON of a preset or of the session) as a complete, well-typed set.
// Never fails: what cannot be converted keeps its default; nothing is clamped (clamp_to_ranges
// does that where a set comes in).
VectorParams normalize_params(const QJsonValue& value);

// The stored form of a set: the 16 keys, integers and booleans as JSON numbers and true/false.
// normalize_params reads it back unchanged.
QJsonObject params_json(const VectorParams& p);

}  // namespace velmora

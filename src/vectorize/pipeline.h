// One vectorization run from picture to outlines: the window's worker thread, velmora-trace and
// the benchmarks all call vectorize_picture, so they trace alike.
#pragma once

#include "corrections/islands.h"
#include "corrections/narrow_places.h"
#include "vectorize/centerline.h"
#include "vectorize/contour.h"
#include "vectorize/potrace_runner.h"
#include "vectorize/trace_geometry.h"
#include "vectorize/vector_params.h"

#include <QImage>

#include <opencv2/core.hpp>

#include <atomic>
#include <optional>

namespace velmora {

inline constexpr double POTRACE_ALPHAMAX = 1.0;
inline constexpr double POTRACE_OPTTOL = 0.2;

// Where one run spent its time, in milliseconds.
struct RunTimings {
    double preprocess_ms = 0;   // steps 1–9
    double corrections_ms = 0;  // steps 10–11
    PotraceTiming potrace;      // bitmap, child process, SVG
    double sampling_ms = 0;     // sampling and simplification, or the fallback tracer
    double outputs_ms = 0;      // background picture
    double total_ms = 0;
    bool used_fallback = false;
};

// What a centre-line run found beside its paths: the strokes' width (pixels) and the areas too
// wide to be strokes, which have no centre line.
struct CenterlineReport {
    StrokeWidths widths;
    int wide_areas = 0;
};

// What a run gives back: values only; the window formats its texts from them.
struct RunResult {
    // Preview outlines, at least MIN_CONTOUR_POINTS each; a centre-line run's paths instead (a ring
    // repeats its first point at its end, see centerline.h).
    ContourList contours;
    QImage background;                      // ⌊v/4⌋ of the equalised grey picture; null when hidden
    std::optional<TraceGeometry> geometry;  // potrace's curves; empty after the fallback tracer
    std::optional<IslandReport> islands;    // when the run was asked to find them
    std::vector<NarrowPlace> narrow;        // when the run was given a minimum feature width
    std::optional<CenterlineReport> centerline;  // when the run traced centre lines
    int width = 0;                          // size of the picture traced, in pixels
    int height = 0;
    RunTimings timings;
};

// The whole run on `picture` (BGR, 8 bit). The picture is released as soon as its grey form
// exists: pass a copy, or move in one that is no longer needed. Returns nullopt when `abort` is
// set at one of its checkpoints. Throws Error when tracing fails in a way the fallback cannot
// cover (the bitmap cannot be written, potrace runs past its time-out).
std::optional<RunResult> vectorize_picture(cv::Mat picture, const RunParams& params,
                                           const PotraceSettings& tracer = default_potrace_settings(),
                                           const std::atomic<bool>* abort = nullptr);

// The mask a run of `picture` traces: binarised, with the correction strokes burnt in (none in
// edge mode). The picture is only read.
cv::Mat corrected_mask(const cv::Mat& picture, const RunParams& params);

// The equalised grey picture at a quarter of its brightness, as an RGB888 image owning its pixels.
QImage background_image(const cv::Mat& grey);

}  // namespace velmora

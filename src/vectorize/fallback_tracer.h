// The contour finder used when potrace cannot serve: OpenCV's findContours on the white pixels.
#pragma once

#include "vectorize/contour.h"
#include "vectorize/mask_outlines.h"
#include "vectorize/potrace_runner.h"

#include <opencv2/core.hpp>

namespace velmora {

// OpenCV finds every contour of the mask before it returns, so the mask is measured first. An 8000²
// one-pixel checkerboard (32 million holes, an 18 KB PNG) took 8.3–9.7 GB and over 300 s, after
// potrace had given up at its own 2048 MB. Measured on one-pixel patterns: 640 000 separate dots
// take 1.7 s and 380 MB, so at most a million outlines (counted as both colours' regions) …
inline constexpr long long FALLBACK_MAX_OUTLINES = 1'000'000;
// … and at most 100 000 holes: OpenCV links each hole to the part around it by walking that
// part's list, so one part with many holes costs their square (80 000 holes took 1.3 s, 320 000
// took 45 s). Counted as the black regions, which bound the holes of the white parts.
inline constexpr long long FALLBACK_MAX_HOLES = 100'000;
// … and at most this many boundary pixels, each a point of 8 bytes in OpenCV's list and in ours.
inline constexpr long long FALLBACK_MAX_BOUNDARY_PX = 40'000'000;

struct FallbackLimits {
    long long max_outlines = FALLBACK_MAX_OUTLINES;
    long long max_holes = FALLBACK_MAX_HOLES;
    long long max_boundary_px = FALLBACK_MAX_BOUNDARY_PX;
    int timeout_ms = POTRACE_TIMEOUT_MS;  // as long as potrace may take
};

// Outer boundaries and holes (RETR_CCOMP, TC89-KCOS chains) whose area exceeds min_area; with
// epsilon > 0 each is approximated within epsilon/2000 of its perimeter. Whole-pixel coordinates.
// Specks are dropped by the length of their traced boundary (fewer than MIN_CONTOUR_POINTS
// pixels), not by the points left after compression: a rectangle compresses to 4 corners and is
// still an outline. The picture's own edge, which white reaching every side of the picture traces,
// is no outline of the artwork and is left out.
// Throws Error, naming the limit, when the mask has more outlines, holes or boundary pixels than
// the limits allow (nothing is traced then), or when tracing runs past timeout_ms.
ContourList findcontours_fallback(const cv::Mat& mask, int epsilon, int min_area, const FallbackLimits& limits = {});

}  // namespace velmora

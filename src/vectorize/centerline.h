// Centre lines of drawn strokes: one path along the middle of every line of the mask, for
// engraving, pen plotters and single-stroke cutting, where an outline would cut each line twice.
#pragma once

#include "vectorize/contour.h"

#include <opencv2/core.hpp>

#include <atomic>

namespace velmora {

// The drawn strokes' width from the distance transform along their centre lines, in pixels. The
// range is the 5th to the 95th percentile: a stroke's ends and corners thin out to nothing and
// would make the smallest width say nothing.
struct StrokeWidths {
    double median = 0;
    double min = 0;
    double max = 0;
};

struct CenterLines {
    // In pixels of the mask (x right, y down, a pixel's centre at +0.5). A ring (a closed path)
    // repeats its first point at its end; a stroke with ends does not.
    ContourList paths;
    StrokeWidths widths;
    // Areas left out because they are wider than the widest stroke allowed.
    int wide_areas = 0;
};

// Whether a centre line is a ring: its last point repeats its first.
bool is_ring(const Contour& path);

// The centre lines of the drawn pixels of `mask` (CV_8UC1; 0 = drawn, as potrace reads it).
// Steps: thinning (Zhang–Suen, only the pixels at the edge visited in each pass), a graph of
// ends, junctions and branches, spurs shorter than the local stroke width pruned, junctions moved to
// where the branches' directions meet, branches that continue each other through a junction
// joined, and the paths smoothed. Parts of the drawing wider than max_width_px (0 = no limit) give no
// centre line; they are counted in wide_areas. Gives nothing once `abort` is set.
CenterLines trace_centerlines(const cv::Mat& mask, double max_width_px, const std::atomic<bool>* abort = nullptr);

}  // namespace velmora

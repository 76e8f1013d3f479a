// How many outlines a mask can give, found before any tracer is asked: OpenCV's contour finder
// builds every contour before it returns, and potrace's output is read whole, so their memory is
// known only afterwards.
#pragma once

#include <opencv2/core.hpp>

namespace velmora {

// The most outlines a run takes on. potrace needs its whole 2048 MB for some one and a half to two
// million small outlines (2 million 2 × 2 squares: it gave up), the island search and potrace's
// paths read back cost some 100–200 bytes an outline beyond the pixels, and a halftone page has
// a quarter of a million.
inline constexpr long long MAX_RUN_OUTLINES = 2'000'000;

struct MaskOutlines {
    // The 4-connected regions of each colour: together at least the number of contours any tracer
    // finds, with either colour as the objects.
    long long white_regions = 0;  // non-zero
    long long black_regions = 0;
    // Non-zero pixels with a zero 4-neighbour or on the picture's edge: the points of the contours.
    long long boundary_px = 0;
    long long outlines() const { return white_regions + black_regions; }
};

// One pass, no memory: the first pixel (in raster order) of every region, and the boundary pixels.
// The region counts are upper bounds; edges that step up to the left add to them.
MaskOutlines count_first_pixels(const cv::Mat& mask);
// The regions labelled and counted exactly (a label image of 4 bytes a pixel, one colour after the
// other); boundary_px as above.
MaskOutlines count_regions(const cv::Mat& mask);
// The first count, and the exact one where the first exceeds a limit.
MaskOutlines count_mask_outlines(const cv::Mat& mask, long long outlines_above, long long black_above);

}  // namespace velmora

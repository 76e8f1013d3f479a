// The raw potrace curves of one run, kept beside the sampled contours for arc export.
#pragma once

#include "vectorize/segment.h"

#include <opencv2/core.hpp>

#include <vector>

namespace velmora {

// One path element of potrace's SVG: its segments in order, in potrace units (tenths of a pixel,
// y upwards from the mask's bottom edge).
using PotracePath = std::vector<Segment>;

struct TraceGeometry {
    std::vector<PotracePath> paths;  // every path of potrace's SVG, document order
    int img_h = 0;                   // mask height in pixels
    int min_area = 4;                // smallest sub-path bounding box in px²
    // The picture's own edge, for outlines fitted to it rather than to the curves: the mask traced
    // (8 bit, 0 and 255, shared with the run, not copied), and the grey picture it was thresholded
    // from with the level (mask 255 where grey > grey_level) when that picture has grey levels to
    // place the edge between pixels; both empty when not kept.
    cv::Mat mask;
    cv::Mat grey;
    double grey_level = -1;
};

}  // namespace velmora

// The raw potrace curves of one run, kept beside the sampled contours for arc export.
#pragma once

#include "vectorize/segment.h"

#include <vector>

namespace velmora {

// One path element of potrace's SVG: its segments in order, in potrace units (tenths of a pixel,
// y upwards from the mask's bottom edge).
using PotracePath = std::vector<Segment>;

struct TraceGeometry {
    std::vector<PotracePath> paths;  // every path of potrace's SVG, document order
    int img_h = 0;                   // mask height in pixels
    int min_area = 4;                // smallest sub-path bounding box in px²
};

}  // namespace velmora

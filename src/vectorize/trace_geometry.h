// The raw potrace curves of one run, kept beside the sampled contours for arc export.
#pragma once

#include <QPointF>

#include <vector>

namespace velmora {

// A straight line (p0 → p3) or a cubic Bézier (p0, p1, p2, p3), in potrace units: tenths of a
// pixel, y upwards from the mask's bottom edge.
struct Segment {
    enum class Kind { Line, Cubic };
    Kind kind = Kind::Line;
    QPointF p0, p1, p2, p3;
};

using PotracePath = std::vector<Segment>;

struct TraceGeometry {
    std::vector<PotracePath> paths;  // every path of potrace's SVG, document order
    int img_h = 0;                   // mask height in pixels
    int min_area = 4;                // smallest sub-path bounding box in px²
};

}  // namespace velmora

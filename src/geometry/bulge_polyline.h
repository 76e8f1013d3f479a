// A closed polyline of straight and circular-arc edges: each vertex's bulge, tan(sweep/4), shapes
// the edge to the next vertex (the last one's edge closes the outline). Positive bulges turn
// counterclockwise in y-up axes, as in DXF.
#pragma once

#include <vector>

namespace velmora {

struct BulgeVertex {
    double x = 0;
    double y = 0;
    double bulge = 0;

    bool operator==(const BulgeVertex&) const = default;
};

using BulgePolyline = std::vector<BulgeVertex>;

}  // namespace velmora

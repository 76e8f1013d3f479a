// The picture's own edge beside one traced outline: where the mask changes value between two
// neighbouring pixels, placed between their centres by the grey picture the mask was thresholded
// from when there is one. The potrace curve only says which of these points belong to the outline
// and in what order.
#pragma once

#include "geometry/outline_sources.h"
#include "vectorize/trace_geometry.h"

#include <QPointF>

#include <cstdint>
#include <vector>

namespace velmora {

// Edge points in potrace units, in the order of the outline, each with the index (from the
// outline's first) of the curve segment it lies beside.
struct OutlineEdge {
    std::vector<QPointF> points;
    std::vector<std::uint32_t> segment;
    // How far the curve and these points stand apart, either way, to within half a pixel: what
    // an outline fitted to the points may add to its distance from the curve.
    double curve_offset = 0;
};

// Whether the geometry carries the mask its curves were traced from.
inline bool has_edge(const TraceGeometry& geom)
{
    return !geom.mask.empty() && geom.mask.rows == geom.img_h;
}

// The edge points within two pixels of the outline's curve that face the way it does. Between a
// pixel of 0 and one of 255 the point is their centres' midpoint, or where the grey picture
// (linearly between the two centres) crosses the level, when both pixels lie on the side of it
// their mask values say.
OutlineEdge outline_edge(const TraceGeometry& geom, const OutlineSource& source);

}  // namespace velmora

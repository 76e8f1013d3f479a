// What the writers and the checked export need of an outline's shape: the circle behind a Circle
// outline, whether an outline closes, how many of its edges are drawn, and the box of a geometry
// that leaves out the unused closing edge of open paths.
#pragma once

#include "geometry/bulge_arc.h"
#include "geometry/export_geometry.h"

#include <cstddef>
#include <optional>

namespace velmora {

struct CircleOutline {
    double cx = 0, cy = 0;  // centre
    double r = 0;           // radius
};

// The circle of an outline kept as two half-circle arcs: its centre halfway between the two
// vertices, its radius half their distance. nullopt unless the outline has two distinct vertices.
std::optional<CircleOutline> circle_of(const BulgePolyline& poly);

// The same circle as two half-circle arcs, starting due east, counterclockwise: how a CIRCLE
// entity or a <circle> element reads back.
BulgePolyline circle_outline(const CircleOutline& c);

// Whether the outline's last vertex joins back to its first (closed outlines and circles).
inline bool closes(OutlineShape shape)
{
    return shape != OutlineShape::Open;
}

// The edges drawn: n for a closed outline of n vertices, n − 1 for an open path.
std::size_t drawn_edges(const BulgePolyline& poly, OutlineShape shape);

// The outline written as one circle: a Circle outline whose two vertices make one.
std::optional<CircleOutline> written_circle(const ExportGeometry& geometry, std::size_t i);

// outlines_box of the geometry, open paths without their closing edge.
OutlineBox geometry_box(const ExportGeometry& geometry);

}  // namespace velmora

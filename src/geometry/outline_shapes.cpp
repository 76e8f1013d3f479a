/*
 * Reads a circle back from a two-vertex outline, builds the two-arc form of a circle, counts drawn
 * edges and boxes a whole geometry. For any finite radius above 0, circle_of applied to
 * circle_outline's result gives back the same centre and radius.
 */
#include "geometry/outline_shapes.h"

#include <cmath>

namespace velmora {

std::optional<CircleOutline> circle_of(const BulgePolyline& poly)
{
    if (poly.size() != 2) return std::nullopt;
    const BulgeVertex& a = poly[0];
    const BulgeVertex& b = poly[1];
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    // The negated test also rejects NaN, and coincident vertices (d of 0) give no circle.
    if (!(d > 0) || !std::isfinite(d)) return std::nullopt;
    return CircleOutline{(a.x + b.x) / 2, (a.y + b.y) / 2, d / 2};
}

BulgePolyline circle_outline(const CircleOutline& c)
{
    return {{c.cx + c.r, c.cy, 1.0}, {c.cx - c.r, c.cy, 1.0}};
}

std::size_t drawn_edges(const BulgePolyline& poly, OutlineShape shape)
{
    if (poly.empty()) return 0;
    // The empty check keeps size() − 1 from wrapping round. For example, three vertices draw 3
    // edges closed and 2 open.
    return closes(shape) ? poly.size() : poly.size() - 1;
}

std::optional<CircleOutline> written_circle(const ExportGeometry& g, std::size_t i)
{
    if (g.shape(i) != OutlineShape::Circle) return std::nullopt;
    return circle_of(g.polylines[i]);
}

OutlineBox geometry_box(const ExportGeometry& g)
{
    OutlineBox box;
    for (std::size_t i = 0; i < g.polylines.size(); ++i) add_to_box(box, g.polylines[i], closes(g.shape(i)));
    return box;
}

}  // namespace velmora

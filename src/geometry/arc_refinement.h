// Refined arcs: an outline as the fewest arcs and straight edges that stay within a tolerance of
// the curve, growing each edge over as many of the curve's pieces as one circle or line fits. A
// circle becomes a few arcs of its true radius instead of a chain of short arcs whose radii follow
// every wobble of the curve.
#pragma once

#include "geometry/bulge_polyline.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace velmora {

// Refined edges turn at most three quarters of a circle (bulge tan(270°/4)): a circle becomes two
// arcs wherever its outline starts, and no arc comes so near a full turn that its chord says little.
inline constexpr double REFINED_MAX_BULGE = 2.414213562373095;

// The closed outline through `points` (start not repeated at the end), every point within tol of
// the edge spanning it, and every edge and the polyline through its points within `limit` of each
// other everywhere (so the points must follow the curve closely for the edges to). Vertices are
// points of the outline.
BulgePolyline refine_outline(const std::vector<QPointF>& points, double tol, double limit);
inline BulgePolyline refine_outline(const std::vector<QPointF>& points, double tol)
{
    return refine_outline(points, tol, tol);
}

// The bulge of the arc from a to b that best fits the points between them (least squares on the
// circle through a and b), or 0 when a line fits them as well; nullopt when a and b coincide.
std::optional<double> fit_bulge(QPointF a, QPointF b, const QPointF* first, const QPointF* last);

}  // namespace velmora

// Lines, arcs and circles fitted to a picture's edge by least squares: an outline as the fewest
// straight edges and arcs (one radius per drawn curve) that keep every edge point within an
// allowance, joined where neighbouring fits meet, so sharp corners stay sharp; or one circle.
#pragma once

#include "geometry/bulge_polyline.h"
#include "geometry/edge_samples.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace velmora {

struct CircleFit {
    QPointF centre;
    double r = 0;
    double max_error = 0;  // the largest distance of a point from the circle
};

// The least-squares circle through the points (algebraic fit, then refined geometrically);
// nullopt for fewer than three points or points on a line.
std::optional<CircleFit> fit_circle(const QPointF* first, const QPointF* last);

struct LineFit {
    QPointF point;      // the points' centroid
    QPointF direction;  // unit
    double max_error = 0;
};

// The total least-squares line; nullopt for fewer than two distinct points.
std::optional<LineFit> fit_line(const QPointF* first, const QPointF* last);

struct EdgeFitOptions {
    double allowance = 5;   // how far the output may stand from an edge point, potrace units
    bool circles = true;    // a closed outline round within the allowance becomes one circle
    double snap_step = 0;   // when above 0, a circle's diameter is rounded to this (potrace units)
};

struct FittedOutline {
    BulgePolyline polyline;  // a circle as two half-circle arcs, bulges ±1 the way the outline turns
    bool circle = false;
    double snap_moved = 0;  // how far rounding its diameter moved a circle off its fit, potrace units
};

// How far a fitted outline may stand from an edge point: the allowance, and what placing the
// vertices where neighbouring fits meet may add to it.
double fitted_reach(const EdgeFitOptions& options);

// The closed outline fitted to its edge points; nullopt when they are too few, or no fit keeps
// them within the allowance (the caller keeps what it had).
std::optional<FittedOutline> fit_outline_to_edge(const OutlineEdge& edge, const EdgeFitOptions& options);

// Only the circle test: the outline as one circle when it is one.
std::optional<FittedOutline> fit_circle_to_edge(const OutlineEdge& edge, const EdgeFitOptions& options);

}  // namespace velmora

// Whether edges (straight or circular) and the stretch of traced curve they stand for keep within
// a distance of each other both ways, decided densely: a handful of points on the curve misses
// where an arc swings away between them (0.072 mm against 0.051 on a text page) or runs on round
// a tip the curve does not follow (a 268° arc 0.14 mm off a thin line's end).
#pragma once

#include "geometry/bulge_polyline.h"

#include <QPointF>

#include <span>

namespace velmora {

// How a tolerance is shared out: the curve is followed by chords within CURVE_CHORD_SHARE of it,
// and the edges must keep within EDGE_SHARE of those chords; the rest is left for the sampling of
// the check that reads the file back (a thousandth of a millimetre).
inline constexpr double CURVE_CHORD_SHARE = 1.0 / 32;
inline constexpr double EDGE_SHARE = 15.0 / 16;

// edges: vertices (x, y, bulge), each edge leading to the next vertex and the last one to `end`;
// curve: a polyline of at least two points from the first vertex to `end`. True when every point of
// the edges lies within `limit` of the polyline and every point of the polyline within `limit` of
// the edges. An arc, or a tangent biarc, that the polyline follows round its sector is settled in
// one pass by each chord's largest distance from the circle; otherwise, between the points it
// tests, a distance grows no faster than the point moves along its edge or chord, and a stretch is
// halved until that bound settles it. So true is certain, never a sampled guess; a distance within
// 2⁻²⁴ of a stretch of the limit may be taken for one beyond it.
bool edges_follow_curve(std::span<const BulgeVertex> edges, QPointF end, std::span<const QPointF> curve, double limit);

}  // namespace velmora

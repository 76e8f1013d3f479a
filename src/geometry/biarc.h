// Potrace's cubic Béziers refitted as biarcs (two tangent-continuous circular arcs), halved until
// they stay within a tolerance, so that cutters run true arcs instead of many short lines.
#pragma once

#include "geometry/bulge_arc.h"
#include "geometry/bulge_polyline.h"
#include "geometry/outline_sources.h"
#include "vectorize/trace_geometry.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace velmora {

inline constexpr double ARC_TOL_MIN_MM = 0.02;
inline constexpr double ARC_TOL_PX_FACTOR = 0.25;
inline constexpr int ARC_MAX_DEPTH = 12;
inline constexpr double ARC_MAX_BULGE = 1.0;

// A leading underscore marks the product's documented names for these steps; they stay public
// so that the tests can check each step alone.
std::optional<QPointF> _unit(QPointF z);
double _cross(QPointF a, QPointF b);
double _dot(QPointF a, QPointF b);
struct Tangents {
    std::optional<QPointF> start, end;
};
Tangents _bez_tangents(QPointF p0, QPointF c1, QPointF c2, QPointF p3);
double _bulge_from_start_tangent(QPointF a, QPointF b, QPointF t);
double _bulge_from_end_tangent(QPointF a, QPointF b, QPointF t);
// Distance from p to the edge a → b of the given bulge (to the whole circle for an arc).
double _dist_to_arc(QPointF a, QPointF b, double bulge, QPointF p);
// The same measure with the edge's circle worked out once, for measuring many points.
struct EdgeCircle {
    enum class Kind { Point, Segment, Circle } kind = Kind::Circle;
    QPointF a, b, centre;
    double r = 0;
    double distance(QPointF p) const;
};
EdgeCircle edge_circle(QPointF a, QPointF b, double bulge);

struct Biarc {
    QPointF pm;
    double bulge1 = 0;
    double bulge2 = 0;
};
std::optional<Biarc> _biarc(QPointF p1, QPointF t1, QPointF p2, QPointF t2);

// A biarc is kept when both bulges are within ARC_MAX_BULGE and it fits, or the halving has gone as
// deep as it may; beyond the bulge limit it is never kept.
bool biarc_accepted(const Biarc& arc, double error, double tol, int depth);

// The vertices (point, bulge) of one cubic, ending before its end point.
std::vector<BulgeVertex> _bezier_to_biarcs(const Segment& cubic, double tol, int depth = 0);

// One outline as biarcs, a closed polyline in potrace units; tol in potrace units.
BulgePolyline outline_arcs(const std::vector<PotracePath>& paths, const OutlineSource& source, double tol);

// Every outline of the paths whose bounding box reaches min_area_px, as biarcs (those of at least
// two vertices).
std::vector<BulgePolyline> potrace_paths_to_arcs(const std::vector<PotracePath>& paths, double tol, int min_area_px);


}  // namespace velmora

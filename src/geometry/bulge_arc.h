// The circle behind a bulge: what every writer and the arc fitting need of an arc edge, worked
// out in one place. An edge runs from (x0, y0) to (x1, y1); its bulge is tan(sweep/4).
#pragma once

#include "geometry/bulge_polyline.h"

#include <limits>

namespace velmora {

struct CenterSweep {
    double cx, cy;  // centre
    double sweep;   // radians, signed like the bulge (positive: counterclockwise in y-up axes)
    double r;       // radius
};
// Centre, sweep and radius of the arc edge: with c = (x1 − x0, y1 − y0), L = |c|,
// sweep = 4·atan(bulge), h = L/2 / tan(sweep/2) and the left normal n = (−c.y, c.x)/L, the
// centre is the chord's midpoint + n·h and r = L / (2·|sin(sweep/2)|). Bulge non-zero, end
// points distinct.
CenterSweep arc_center_sweep(double x0, double y0, double x1, double y1, double bulge);

// How far the arc stands off its chord of length `chord`: |bulge| · chord / 2.
double bulge_sagitta(double chord, double bulge);

// The arc's midpoint, where it stands furthest off the chord (the chord's own midpoint for a
// straight edge). The end points are distinct.
void bulge_apex(double x0, double y0, double x1, double y1, double bulge, double* ax, double* ay);

// The smallest box around the outlines, arcs with the points where they pass due east, north,
// west or south of their centres; infinities when there is no vertex.
struct OutlineBox {
    double min_x = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();
};
OutlineBox outlines_box(const std::vector<BulgePolyline>& outlines);
// Grows `box` by one outline; an open one (closed false) has no edge from its last vertex back.
void add_to_box(OutlineBox& box, const BulgePolyline& poly, bool closed = true);

}  // namespace velmora

// Centre lines for export: each path fitted with arcs and straight edges within a tolerance (or
// straight edges only for the lines profile), placed in millimetres and ordered for short pen-up
// travel. Rings stay closed; strokes with ends are open paths.
#pragma once

#include "geometry/bulge_polyline.h"
#include "geometry/export_geometry.h"
#include "geometry/path_order.h"
#include "vectorize/contour.h"

#include <QPointF>

#include <vector>

namespace velmora {

// The fewest arcs and straight edges (bulge 0) through `points` (in order, each point within tol of
// the edge spanning it), growing each edge over as many points as one circle or line fits. Vertices
// are points of the path; with `closed` the last point must repeat the first and is dropped (the
// closing edge is the last vertex's). With lines_only every edge is straight. Arcs turn at most a
// half circle.
BulgePolyline fit_path(const std::vector<QPointF>& points, double tol, bool closed, bool lines_only = false);

// The centre lines (pixels, as trace_centerlines gives them: a ring repeats its first point) as
// export geometry: fitted within the arc tolerance (the lines profile: straight edges within its
// chord tolerance), in millimetres, shapes Open or Closed, in travel order.
ExportGeometry centerline_geometry(int img_w, int img_h, double mm_width, const ContourList& paths,
                                   const ExportOptions& options = {});

// The ends of exported paths, for measuring travel (a closed or circle outline has both at its first vertex).
std::vector<PathEnds> path_ends(const ExportGeometry& g);
// The ends of the centre lines in millimetres, in the order they were traced.
std::vector<PathEnds> path_ends(int img_w, int img_h, double mm_width, const ContourList& paths);

// The length of every exported outline, arcs along their curve, in millimetres.
double cut_length(const ExportGeometry& g);

}  // namespace velmora

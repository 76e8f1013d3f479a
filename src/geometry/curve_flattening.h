// Straight edges only: potrace's curves cut into chords that stay within a tolerance of them, for
// cutters and files that take no arcs.
#pragma once

#include "geometry/bulge_polyline.h"
#include "geometry/outline_sources.h"

namespace velmora {

// The outline as a closed polyline of straight edges, none further than tol from the curve
// (potrace units). A cubic is halved until its control points lie within tol of its chord.
BulgePolyline flatten_outline(const std::vector<PotracePath>& paths, const OutlineSource& source, double tol);

}  // namespace velmora

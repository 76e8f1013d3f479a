// From potrace curves to sampled, simplified contours in picture pixels.
#pragma once

#include "vectorize/contour.h"
#include "vectorize/trace_geometry.h"

#include <vector>

namespace velmora {

inline constexpr double RDP_TOL_BASE = 0.025;   // px, at epsilon 0
inline constexpr double RDP_TOL_RANGE = 0.15;   // px added at epsilon 100
inline constexpr double JUMP_THRESHOLD = 2.0;   // potrace units (0.2 px): a larger gap starts a new contour

// RDP tolerance in pixels for the epsilon setting (0 … 100).
double rdp_tolerance(int epsilon);

// Samples every path (one point per 0.3 px of arc length, at least 3 per segment), splits at
// gaps, converts to pixels (x = X/10, y = img_h − Y/10) and keeps what _finalize_contour accepts.
ContourList sample_potrace_paths(const std::vector<PotracePath>& paths, int img_h, int min_area, double rdp_tol);

// A leading underscore marks the product's documented names for these steps; they stay public
// so that the tests can check each step alone.
// Accepts one sampled outline: at least 3 points, a bounding box of at least min_area px², and at
// least 3 points left after simplification.
void _finalize_contour(const Contour& points, int min_area, double rdp_tol, ContourList& contours);

// Iterative Ramer–Douglas–Peucker on an open point list; the end points always stay. On equal
// distances the lower index splits.
Contour _rdp_simplify(const Contour& points, double epsilon);

}  // namespace velmora

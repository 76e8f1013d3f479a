// A DXF spline as a polyline: every point of the true curve lies within the tolerance of it.
#pragma once

#include "dxf/dxf_drawing.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace velmora::dxf {

inline constexpr double SPLINE_TOL = 0.1;  // drawing units

// Control-point splines of any degree, rational or not, open, closed or periodic as stored; a
// spline given only by fit points is interpolated as CAD programs do (cubic, chord-length
// parameters). Nothing when the spline cannot be flattened: too few points or knots for its
// degree, knots out of order, no length, or more than max_points needed (or four times as many
// evaluations of the curve). work, when given, receives the evaluations spent, also when it
// gives up.
std::optional<std::vector<QPointF>> flatten_spline(const SplineData& spline, double tolerance = SPLINE_TOL,
                                                   std::size_t max_points = 100'000, std::size_t* work = nullptr);

}  // namespace velmora::dxf

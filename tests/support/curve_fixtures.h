// Curves whose geometry is known, for the segment, sampling and arc-fitting tests.
#pragma once

#include "vectorize/trace_geometry.h"

#include <cmath>

namespace velmora::test {

// A quarter circle of radius r as the usual cubic (control points at 4/3·(√2 − 1)·r).
inline Segment quarter_circle(double r)
{
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0) * r;
    return Segment::cubic({r, 0}, {r, k}, {k, r}, {0, r});
}

// A closed square of side s starting at corner (x, y), as four lines.
inline PotracePath square_path(double x, double y, double s)
{
    return {Segment::line({x, y}, {x + s, y}), Segment::line({x + s, y}, {x + s, y + s}),
            Segment::line({x + s, y + s}, {x, y + s}), Segment::line({x, y + s}, {x, y})};
}

}  // namespace velmora::test

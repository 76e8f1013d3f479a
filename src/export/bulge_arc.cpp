/*
 * Turns an edge's bulge into arc geometry: centre, signed sweep (4·atan of the bulge) and radius,
 * the sagitta's length, or the apex point.
 */
#include "export/bulge_arc.h"

#include <cmath>

namespace velmora {

CenterSweep arc_center_sweep(double x0, double y0, double x1, double y1, double bulge)
{
    const double cx = x1 - x0, cy = y1 - y0;
    const double l = std::sqrt(cx * cx + cy * cy);
    const double sweep = 4.0 * std::atan(bulge);
    // The centre's offset from the chord's midpoint along its left normal: bulge 1 on a chord of 2
    // gives sweep π, h about 0 and radius 1, a half circle.
    const double h = l / 2.0 / std::tan(sweep / 2.0);
    const double nx = -cy / l, ny = cx / l;
    return {(x0 + x1) / 2.0 + nx * h, (y0 + y1) / 2.0 + ny * h, sweep, l / (2.0 * std::abs(std::sin(sweep / 2.0)))};
}

double bulge_sagitta(double chord, double bulge)
{
    // The bulge is the sagitta over the half chord.
    return std::abs(bulge) * chord / 2.0;
}

void bulge_apex(double x0, double y0, double x1, double y1, double bulge, double* ax, double* ay)
{
    const double l = std::hypot(x1 - x0, y1 - y0);
    const double s = bulge * l / 2.0;  // the sagitta, signed: positive stands off to the right
    *ax = (x0 + x1) / 2.0 + (y1 - y0) / l * s;
    *ay = (y0 + y1) / 2.0 - (x1 - x0) / l * s;
}

}  // namespace velmora

#include "geometry/bulge_arc.h"

#include <algorithm>
#include <cmath>

namespace velmora {

CenterSweep arc_center_sweep(double x0, double y0, double x1, double y1, double bulge)
{
    const double cx = x1 - x0, cy = y1 - y0;
    const double l = std::sqrt(cx * cx + cy * cy);
    const double sweep = 4.0 * std::atan(bulge);
    // tan(sweep/2) = 2b / (1 − b²) and sin(sweep/2) = 2b / (1 + b²) for b = tan(sweep/4): the
    // same centre and radius without tan and sin, which took a tenth of the halftone page's run
    // once every candidate arc was tested densely.
    const double b2 = bulge * bulge;
    const double h = l * (1.0 - b2) / (4.0 * bulge);
    const double nx = -cy / l, ny = cx / l;
    return {(x0 + x1) / 2.0 + nx * h, (y0 + y1) / 2.0 + ny * h, sweep, l * (1.0 + b2) / (4.0 * std::abs(bulge))};
}

double bulge_sagitta(double chord, double bulge)
{
    return std::abs(bulge) * chord / 2.0;
}

void bulge_apex(double x0, double y0, double x1, double y1, double bulge, double* ax, double* ay)
{
    const double l = std::hypot(x1 - x0, y1 - y0);
    const double s = bulge * l / 2.0;  // the sagitta, signed: positive stands off to the right
    *ax = (x0 + x1) / 2.0 + (y1 - y0) / l * s;
    *ay = (y0 + y1) / 2.0 - (x1 - x0) / l * s;
}

void add_to_box(OutlineBox& f, const BulgePolyline& poly, bool closed)
{
    const auto take = [&](double x, double y) {
        f.min_x = std::min(f.min_x, x);
        f.max_x = std::max(f.max_x, x);
        f.min_y = std::min(f.min_y, y);
        f.max_y = std::max(f.max_y, y);
    };
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const BulgeVertex& a = poly[i];
        take(a.x, a.y);
        if (!closed && i + 1 == poly.size()) break;
        const BulgeVertex& b = poly[(i + 1) % poly.size()];
        if (a.bulge != 0 && (a.x != b.x || a.y != b.y)) {
            const CenterSweep arc = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
            const double start = std::atan2(a.y - arc.cy, a.x - arc.cx);
            for (int k = -4; k <= 8; ++k) {
                const double t = k * M_PI / 2;
                const double along = arc.sweep > 0 ? t - start : start - t;
                if (along > 0 && along < std::abs(arc.sweep)) take(arc.cx + arc.r * std::cos(t), arc.cy + arc.r * std::sin(t));
            }
        }
    }
}

OutlineBox outlines_box(const std::vector<BulgePolyline>& outlines)
{
    OutlineBox f;
    for (const BulgePolyline& poly : outlines) add_to_box(f, poly);
    return f;
}

}  // namespace velmora

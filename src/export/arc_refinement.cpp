#include "export/arc_refinement.h"

#include "export/biarc.h"

#include <algorithm>
#include <cmath>

namespace velmora {

std::optional<double> fit_bulge(QPointF a, QPointF b, const QPointF* first, const QPointF* last)
{
    const double cx = b.x() - a.x(), cy = b.y() - a.y();
    const double l = std::hypot(cx, cy);
    if (l < 1e-12) return std::nullopt;
    // Circles through a and b have their centre on the chord's normal: m + t·n. A point s lies on
    // one when |s − m|² − h² = 2t·n·(s − m), h the half chord; t by least squares.
    const double mx = (a.x() + b.x()) / 2, my = (a.y() + b.y()) / 2;
    const double nx = -cy / l, ny = cx / l;
    const double h2 = l * l / 4;
    double sab = 0, sbb = 0, side = 0;
    for (const QPointF* p = first; p != last; ++p) {
        const double dx = p->x() - mx, dy = p->y() - my;
        const double across = nx * dx + ny * dy;
        const double alpha = dx * dx + dy * dy - h2, beta = 2 * across;
        sab += alpha * beta;
        sbb += beta * beta;
        side += across;
    }
    if (sbb < 1e-18 * l * l || std::abs(side) < 1e-12) return 0.0;
    const double t = sab / sbb;
    const double r = std::sqrt(t * t + h2);
    // The apex stands off the chord on the points' side: s_n = t ± r along n.
    const double s_n = side > 0 ? t + r : t - r;
    return -s_n / (l / 2);  // positive bulges stand off to the right
}

namespace {

// Whether one edge from points[a] to points[b] (b may be n: the start again) keeps every point
// between them within tol; its bulge when it does.
std::optional<double> edge_fits(const std::vector<QPointF>& points, std::size_t a, std::size_t b, double tol)
{
    const std::size_t n = points.size();
    const QPointF pa = points[a], pb = points[b % n];
    const QPointF* first = points.data() + a + 1;
    const QPointF* last = points.data() + b;
    if (pa == pb) return std::nullopt;
    const EdgeCircle chord = _edge_circle(pa, pb, 0.0);
    bool straight = true;
    for (const QPointF* p = first; p != last && straight; ++p) straight = chord.distance(*p) <= tol;
    if (straight) return 0.0;
    const std::optional<double> bulge = fit_bulge(pa, pb, first, last);
    if (!bulge || std::abs(*bulge) > ARC_MAX_BULGE) return std::nullopt;
    const EdgeCircle arc = _edge_circle(pa, pb, *bulge);
    for (const QPointF* p = first; p != last; ++p)
        if (arc.distance(*p) > tol) return std::nullopt;
    return *bulge;
}

}  // namespace

BulgePolyline refine_outline(const std::vector<QPointF>& points, double tol)
{
    const std::size_t n = points.size();
    BulgePolyline out;
    if (n < 3) {
        for (const QPointF& p : points) out.push_back({p.x(), p.y(), 0.0});
        return out;
    }
    std::size_t a = 0;
    while (a < n) {
        // The furthest end that still fits: doubling, then halving the gap.
        std::size_t good = a + 1;
        double bulge = 0;
        std::size_t step = 1;
        std::size_t bad = n + 1;
        while (good + step <= n) {
            const std::size_t b = good + step;
            if (const auto fit = edge_fits(points, a, b, tol)) {
                good = b;
                bulge = *fit;
                step *= 2;
            } else {
                bad = b;
                break;
            }
        }
        while (bad - good > 1) {
            const std::size_t mid = good + (bad - good) / 2;
            if (const auto fit = edge_fits(points, a, mid, tol)) {
                good = mid;
                bulge = *fit;
            } else {
                bad = mid;
            }
        }
        if (good == a + 1) bulge = 0;  // two neighbours: a straight edge
        out.push_back({points[a].x(), points[a].y(), std::abs(bulge) < 1e-9 ? 0.0 : bulge});
        a = good;
    }
    return out;
}

}  // namespace velmora

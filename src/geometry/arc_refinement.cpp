#include "geometry/arc_refinement.h"

#include "geometry/arc_deviation.h"
#include "geometry/biarc.h"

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

// Whether the edge of the given bulge from points[a] to points[b] (b may be n: the start again)
// and the polyline through the points between them keep within limit of each other everywhere.
// The points alone do not show it: at a thin line's tip (2 px at 0.2 mm/px) an arc of 268° and
// radius 0.09 mm kept every point within the tolerance and ran 0.140 mm off the curve between them.
bool follows_points(const std::vector<QPointF>& points, std::size_t a, std::size_t b, double bulge, double limit)
{
    const std::size_t n = points.size();
    const BulgeVertex edge{points[a].x(), points[a].y(), bulge};
    if (b < n) return edges_follow_curve({&edge, 1}, points[b], {points.data() + a, b - a + 1}, limit);
    std::vector<QPointF> curve(points.begin() + static_cast<std::ptrdiff_t>(a), points.end());
    curve.push_back(points[0]);
    return edges_follow_curve({&edge, 1}, points[0], curve, limit);
}

// Whether one edge from points[a] to points[b] (b may be n: the start again) keeps every point
// between them within tol; its bulge when it does. With limit above 0 also whether the edge follows
// the points within limit everywhere. A straight edge does when its points are within limit of it:
// the polyline's distance from a segment is largest at its points, and the polyline runs from one
// end of the segment to the other, so it passes beside every point of the segment.
std::optional<double> edge_fits(const std::vector<QPointF>& points, std::size_t a, std::size_t b, double tol, double limit = 0)
{
    const std::size_t n = points.size();
    const QPointF pa = points[a], pb = points[b % n];
    const QPointF* first = points.data() + a + 1;
    const QPointF* last = points.data() + b;
    if (pa == pb) return std::nullopt;
    const EdgeCircle chord = edge_circle(pa, pb, 0.0);
    bool straight = true;
    for (const QPointF* p = first; p != last && straight; ++p) straight = chord.distance(*p) <= tol;
    if (straight) {
        if (limit > 0 && limit < tol && !follows_points(points, a, b, 0.0, limit)) return std::nullopt;
        return 0.0;
    }
    const std::optional<double> bulge = fit_bulge(pa, pb, first, last);
    if (!bulge || std::abs(*bulge) > REFINED_MAX_BULGE) return std::nullopt;
    const EdgeCircle arc = edge_circle(pa, pb, *bulge);
    for (const QPointF* p = first; p != last; ++p)
        if (arc.distance(*p) > tol) return std::nullopt;
    if (limit > 0 && !follows_points(points, a, b, *bulge, limit)) return std::nullopt;
    return *bulge;
}

// Arcs of under 30° are short: few points fix their radius.
constexpr double SHORT_ARC_BULGE = 0.13165249758739583;  // tan(30°/4)

// The bulge of the arc from a to b on a circle of radius r, turning the way `like` does; nullopt
// when the chord is longer than the diameter.
std::optional<double> bulge_for_radius(QPointF a, QPointF b, double r, double like)
{
    const double l = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (l <= 0 || l > 2 * r) return std::nullopt;
    double sweep = 2 * std::asin(l / (2 * r));
    if (std::abs(like) > 1) sweep = 2 * M_PI - sweep;  // the major arc, as the fit had it
    return std::copysign(std::tan(sweep / 4), like);
}

// A short arc's radius is poorly fixed by its few points: where the circle of a longer arc beside
// it also fits them within tol, that circle's radius is taken, longest arcs first, so that a
// circle cut into arcs keeps one radius. Vertices stay where they are.
void share_radii(const std::vector<QPointF>& points, const std::vector<std::size_t>& starts, BulgePolyline& out, double tol,
                 double limit)
{
    const std::size_t m = out.size();
    if (m < 2) return;
    const auto end_of = [&](std::size_t i) { return i + 1 < m ? starts[i + 1] : points.size(); };
    const auto radius = [&](std::size_t i) {
        const BulgeVertex& a = out[i];
        const BulgeVertex& b = out[(i + 1) % m];
        return arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge).r;
    };
    std::vector<std::size_t> order(m);
    for (std::size_t i = 0; i < m; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return end_of(x) - starts[x] > end_of(y) - starts[y]; });
    std::vector<char> settled(m, 0), shared(m, 0);
    for (std::size_t i : order) {
        settled[i] = 1;
        if (out[i].bulge == 0) continue;
        for (std::size_t j : {(i + m - 1) % m, (i + 1) % m}) {
            if (settled[j] || out[j].bulge == 0 || (out[j].bulge > 0) != (out[i].bulge > 0)) continue;
            const BulgeVertex& a = out[j];
            const BulgeVertex& b = out[(j + 1) % m];
            const std::optional<double> bulge = bulge_for_radius({a.x, a.y}, {b.x, b.y}, radius(i), a.bulge);
            if (!bulge || std::abs(*bulge) > REFINED_MAX_BULGE) continue;
            const EdgeCircle arc = edge_circle({a.x, a.y}, {b.x, b.y}, *bulge);
            bool fits = true;
            for (std::size_t k = starts[j] + 1; k < end_of(j) && fits; ++k) fits = arc.distance(points[k]) <= tol;
            if (fits && follows_points(points, starts[j], end_of(j), *bulge, limit)) {
                out[j].bulge = *bulge;
                shared[j] = 1;
            }
        }
    }
    // A short arc no neighbour's circle fits takes the radius of a circle fitted through its own
    // ends to its points and as many again on either side, when that still keeps its own points
    // within tol. Only the radius: the points beyond its ends lie across its chord, on the rest of
    // that circle, so the arc keeps its own side.
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < m; ++i) {
        const BulgeVertex& a = out[i];
        const BulgeVertex& b = out[(i + 1) % m];
        if (shared[i] || a.bulge == 0 || std::abs(a.bulge) > SHORT_ARC_BULGE) continue;
        const std::size_t span = end_of(i) - starts[i];
        std::vector<QPointF> around;
        for (std::size_t k = 0; k <= 3 * span && k < n; ++k) around.push_back(points[(starts[i] + n - span + k) % n]);
        const std::optional<double> wide = fit_bulge({a.x, a.y}, {b.x, b.y}, around.data(), around.data() + around.size());
        if (!wide || *wide == 0) continue;
        const std::optional<double> bulge =
            bulge_for_radius({a.x, a.y}, {b.x, b.y}, arc_center_sweep(a.x, a.y, b.x, b.y, *wide).r, a.bulge);
        if (!bulge || std::abs(*bulge) > SHORT_ARC_BULGE) continue;
        const EdgeCircle arc = edge_circle({a.x, a.y}, {b.x, b.y}, *bulge);
        bool fits = true;
        for (std::size_t k = starts[i] + 1; k < end_of(i) && fits; ++k) fits = arc.distance(points[k]) <= tol;
        if (fits && follows_points(points, starts[i], end_of(i), *bulge, limit)) out[i].bulge = *bulge;
    }
}

// One greedy pass from the first point: each edge as long as it fits. The edges' first points in starts.
BulgePolyline greedy_edges(const std::vector<QPointF>& points, double tol, double limit, std::vector<std::size_t>& starts)
{
    const std::size_t n = points.size();
    BulgePolyline out;
    if (n < 3) {
        for (const QPointF& p : points) out.push_back({p.x(), p.y(), 0.0});
        return out;
    }
    starts.clear();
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
        // The points were tested alone: the edge found is then followed densely, and where it
        // strays the search goes on below it with both tests (once per edge, not per try).
        if (good > a + 1 && (bulge != 0 || limit < tol) && !follows_points(points, a, good, bulge, limit)) {
            std::size_t fits = a + 1, strays = good;
            bulge = 0;
            while (strays - fits > 1) {
                const std::size_t mid = fits + (strays - fits) / 2;
                if (const auto fit = edge_fits(points, a, mid, tol, limit)) {
                    fits = mid;
                    bulge = *fit;
                } else {
                    strays = mid;
                }
            }
            good = fits;
        }
        if (good == a + 1) bulge = 0;  // two neighbours: a straight edge
        out.push_back({points[a].x(), points[a].y(), std::abs(bulge) < 1e-9 ? 0.0 : bulge});
        starts.push_back(a);
        a = good;
    }
    return out;
}

}  // namespace

BulgePolyline refine_outline(const std::vector<QPointF>& points, double tol, double limit)
{
    std::vector<std::size_t> starts;
    BulgePolyline out = greedy_edges(points, tol, limit, starts);
    if (out.size() >= 2) {
        // The last edge is what was left over from where the outline happens to start: begun there
        // instead, it may join the first (a circle as two arcs, not two and a sliver).
        const std::size_t shift = starts.back();
        std::vector<QPointF> turned(points.begin() + static_cast<std::ptrdiff_t>(shift), points.end());
        turned.insert(turned.end(), points.begin(), points.begin() + static_cast<std::ptrdiff_t>(shift));
        std::vector<std::size_t> turned_starts;
        BulgePolyline other = greedy_edges(turned, tol, limit, turned_starts);
        if (other.size() < out.size()) {
            share_radii(turned, turned_starts, other, tol, limit);
            return other;
        }
    }
    share_radii(points, starts, out, tol, limit);
    return out;
}

}  // namespace velmora

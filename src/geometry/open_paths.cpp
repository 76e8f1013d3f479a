/*
 * Fits centre-line paths in millimetres as bulge polylines, then measures and orders them for
 * cutting. centerline_geometry moves each contour from pixels into the export's millimetres, and
 * fit_path grows each edge greedily to the farthest point still within tolerance. path_ends then
 * feeds order_paths, which picks the sequence and direction of the paths. A path cut backwards is
 * rebuilt so that its bulges still describe the same arcs. cut_length sums chord and arc lengths,
 * adding the closing edge of every outline that is not Open.
 */
#include "geometry/open_paths.h"

#include "geometry/arc_refinement.h"
#include "geometry/biarc.h"
#include "vectorize/centerline.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora {

namespace {

// The bulge of one edge from points[i] to points[j] that keeps every point between within tol.
std::optional<double> edge_fit(const std::vector<QPointF>& p, std::size_t i, std::size_t j, double tol, bool lines_only)
{
    // Neighbouring points have nothing between them to check, so a straight edge always fits.
    if (j == i + 1) return 0.0;
    const QPointF a = p[i], b = p[j];
    std::optional<double> bulge = 0.0;
    if (!lines_only) {
        // The arc is fitted only to the points strictly between i and j; a bulge over
        // ARC_MAX_BULGE rejects the edge.
        bulge = fit_bulge(a, b, p.data() + i + 1, p.data() + j);
        if (!bulge || std::abs(*bulge) > ARC_MAX_BULGE) return std::nullopt;
    } else if (a == b) {
        return std::nullopt;
    }
    const EdgeCircle edge = edge_circle(a, b, *bulge);
    for (std::size_t k = i + 1; k < j; ++k)
        if (edge.distance(p[k]) > tol) return std::nullopt;
    return bulge;
}

double edge_length(const BulgeVertex& a, const BulgeVertex& b)
{
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (std::abs(a.bulge) < 1e-12) return chord;
    // The sweep is 4·atan|bulge| and the radius is chord / (2 sin(sweep/2)). For example, bulge 1
    // with chord 2 gives sweep π, radius 1 and length π.
    const double sweep = 4 * std::atan(std::abs(a.bulge));
    return chord / (2 * std::sin(sweep / 2)) * sweep;
}

BulgePolyline reversed(const BulgePolyline& poly)
{
    BulgePolyline r;
    r.reserve(poly.size());
    // Each reversed edge retraces the edge held by the previous original vertex, so it takes that
    // bulge negated. For example, A(b1) B(b2) C(0) becomes C(−b2) B(−b1) A(0).
    for (std::size_t k = poly.size(); k-- > 0;) {
        const double b = k == 0 ? 0.0 : -poly[k - 1].bulge;
        r.push_back({poly[k].x, poly[k].y, b});
    }
    if (!r.empty()) r.back().bulge = 0;
    return r;
}

}  // namespace

BulgePolyline fit_path(const std::vector<QPointF>& points, double tol, bool closed, bool lines_only)
{
    BulgePolyline out;
    const std::size_t n = points.size();
    if (n < 2) return out;
    std::size_t i = 0;
    while (i + 1 < n) {
        // The farthest end one edge reaches: doubling steps, then halving between the last fit
        // and the first miss. Fit is nearly monotone along a path; checked points stay exact.
        std::size_t good = i + 1;
        double bulge = 0;
        // bad starts at n, one past the last index, so a run that never misses still bisects up to
        // the final point.
        std::size_t step = 1, bad = n;
        // For example, from i = 0 the tries run j = 2, 4, 8. If 8 misses, bisection tries 6, then
        // 5 or 7.
        while (good + step < n) {
            const std::size_t j = good + step;
            if (const auto b = edge_fit(points, i, j, tol, lines_only)) {
                good = j;
                bulge = *b;
                step *= 2;
            } else {
                bad = j;
                break;
            }
        }
        while (bad - good > 1) {
            const std::size_t j = good + (bad - good) / 2;
            if (const auto b = edge_fit(points, i, j, tol, lines_only)) {
                good = j;
                bulge = *b;
            } else {
                bad = j;
            }
        }
        // The edge's bulge sits on its start vertex; the next edge starts at good, so consecutive
        // edges share their ends.
        out.push_back({points[i].x(), points[i].y(), bulge});
        i = good;
    }
    // A closed path gets no end vertex; its closing edge runs from the last vertex back to the
    // first.
    if (!closed) out.push_back({points[n - 1].x(), points[n - 1].y(), 0.0});
    return out;
}

std::vector<PathEnds> path_ends(const ExportGeometry& g)
{
    std::vector<PathEnds> ends;
    ends.reserve(g.polylines.size());
    for (std::size_t i = 0; i < g.polylines.size(); ++i) {
        const BulgePolyline& p = g.polylines[i];
        if (p.empty()) {
            ends.push_back({});
            continue;
        }
        const QPointF first(p.front().x, p.front().y);
        // A closed outline starts and ends at its first vertex.
        ends.push_back({first, g.shape(i) == OutlineShape::Open ? QPointF(p.back().x, p.back().y) : first});
    }
    return ends;
}

std::vector<PathEnds> path_ends(int img_w, int img_h, double mm_width, const ContourList& paths)
{
    const ExportOrigin o = export_origin(img_w, img_h, mm_width);
    // This inverts the export origin: it shifts by the zero point, scales to millimetres and flips
    // y to point up.
    const auto mm = [&](QPointF p) { return QPointF((p.x() - o.off_x) * o.scale, -(p.y() - o.off_y) * o.scale); };
    std::vector<PathEnds> ends;
    for (const Contour& c : paths)
        if (c.size() >= 2) ends.push_back({mm(c.front()), mm(c.back())});
    return ends;
}

double cut_length(const ExportGeometry& g)
{
    double total = 0;
    for (std::size_t i = 0; i < g.polylines.size(); ++i) {
        const BulgePolyline& p = g.polylines[i];
        if (p.size() < 2) continue;
        for (std::size_t k = 0; k + 1 < p.size(); ++k) total += edge_length(p[k], p[k + 1]);
        // Only outlines that are not Open add the edge from the last vertex back to the first.
        if (g.shape(i) != OutlineShape::Open) total += edge_length(p.back(), p.front());
    }
    return total;
}

ExportGeometry centerline_geometry(int img_w, int img_h, double mm_width, const ContourList& paths,
                                   const ExportOptions& options)
{
    const ExportOrigin o = export_origin(img_w, img_h, mm_width);
    const bool lines = options.profile == ExportProfile::Lines;
    // The arc tolerance of the outlines, a quarter pixel, at least 0.02 mm; the lines profile's chords.
    const double tol = lines ? options.chord_tol_mm : arc_tolerance(o.scale) / 10.0 * o.scale;
    std::vector<BulgePolyline> fitted;
    std::vector<OutlineShape> shapes;
    for (const Contour& c : paths) {
        if (c.size() < 2) continue;
        std::vector<QPointF> mm;
        mm.reserve(static_cast<std::size_t>(c.size()));
        for (const QPointF& p : c) mm.emplace_back((p.x() - o.off_x) * o.scale, -(p.y() - o.off_y) * o.scale);
        const bool ring = is_ring(c);
        BulgePolyline poly = fit_path(mm, tol, ring, lines);
        // A failed fit is dropped together with its shape, which keeps shapes parallel to fitted.
        if (poly.size() < 2) continue;
        fitted.push_back(std::move(poly));
        shapes.push_back(ring ? OutlineShape::Closed : OutlineShape::Open);
    }
    ExportGeometry g(std::move(fitted), lines ? PathMode::Lines : PathMode::Arcs);
    g.shapes = std::move(shapes);
    g.profile = options.profile;
    g.tolerance_mm = tol;

    // order_paths chooses the order and direction from each path's ends. Shapes are copied in the
    // same order, so they stay parallel to the reordered polylines.
    const std::vector<OrderedPath> order = order_paths(path_ends(g));
    ExportGeometry ordered(std::vector<BulgePolyline>{}, g.mode);
    ordered.profile = g.profile;
    ordered.tolerance_mm = g.tolerance_mm;
    for (const OrderedPath& step : order) {
        BulgePolyline& p = g.polylines[step.index];
        ordered.polylines.push_back(step.reversed ? reversed(p) : std::move(p));
        ordered.shapes.push_back(g.shapes[step.index]);
    }
    return ordered;
}

}  // namespace velmora

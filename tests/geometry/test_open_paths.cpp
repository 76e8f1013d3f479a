// Centre lines fitted for export: arcs and lines within the tolerance, open and closed paths, their
// lengths, and the order they are cut in.
#include "test_main.h"

#include "geometry/biarc.h"
#include "geometry/open_paths.h"

#include <QtTest>

#include <cmath>
#include <numbers>
#include <vector>

using namespace velmora;

namespace {

// Samples n + 1 points spaced evenly by angle from `from` to `to`, both ends included, on the
// circle of centre c and radius r. For example, n = 300 over π gives one point every π/300 rad,
// about 0.52 apart at r = 50.
std::vector<QPointF> arc_points(QPointF c, double r, double from, double to, int n)
{
    std::vector<QPointF> p;
    for (int k = 0; k <= n; ++k) {
        const double a = from + (to - from) * k / n;
        p.emplace_back(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return p;
}

// The largest distance of the points from the fitted path (closed: with its closing edge).
double worst_distance(const std::vector<QPointF>& points, const BulgePolyline& poly, bool closed)
{
    std::vector<EdgeCircle> edges;
    const std::size_t n = poly.size();
    // An open path stops one vertex short, so n vertices give n − 1 edges. A closed path also gets
    // the edge from the last vertex back to the first through the modulo.
    for (std::size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const BulgeVertex& a = poly[i];
        const BulgeVertex& b = poly[(i + 1) % n];
        // Each edge takes its bulge from its starting vertex, so the last vertex's bulge only
        // matters on a closed path.
        edges.push_back(edge_circle({a.x, a.y}, {b.x, b.y}, a.bulge));
    }
    double worst = 0;
    for (QPointF p : points) {
        // Starts far above any real distance, so the first edge always replaces it. With no edges,
        // as for a one-vertex open path, it stays huge and the tolerance check fails.
        double best = 1e300;
        for (const EdgeCircle& e : edges) best = std::min(best, e.distance(p));
        worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace

class TestOpenPaths : public QObject {
    Q_OBJECT

private slots:
    // The last column is an upper bound on the fitted vertex count. A straight line needs only its
    // two ends. With lines only, a half circle of r = 50 at tolerance 0.1 needs chords of at most
    // 2·acos(1 − 0.1/50) ≈ 0.126 rad. That is about 25 chords and 26 vertices, under the bound of
    // 40.
    void fits_within_tolerance_data()
    {
        QTest::addColumn<std::vector<QPointF>>("points");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("lines_only");
        QTest::addColumn<int>("most_vertices");
        std::vector<QPointF> line;
        // 101 collinear points on y = x/2, from (0, 0) to (100, 50).
        for (int k = 0; k <= 100; ++k) line.emplace_back(k, 0.5 * k);
        QTest::newRow("line") << line << false << false << 2;
        QTest::newRow("line, lines only") << line << false << true << 2;
        const std::vector<QPointF> half = arc_points({0, 0}, 50, 0, std::numbers::pi, 300);
        QTest::newRow("half circle") << half << false << false << 3;
        QTest::newRow("half circle, lines only") << half << false << true << 40;
        std::vector<QPointF> ring = arc_points({0, 0}, 30, 0, 2 * std::numbers::pi, 400);
        // The sample at 2π meets the first one only up to rounding; overwriting it makes the ring
        // exactly closed.
        ring.back() = ring.front();
        QTest::newRow("ring") << ring << true << false << 4;
        std::vector<QPointF> wave;
        // Amplitude 20 and period 2π·15 ≈ 94 over x from 0 to 300, a little over three periods, so
        // arcs must bend both ways.
        for (int k = 0; k <= 600; ++k) wave.emplace_back(k * 0.5, 20 * std::sin(k * 0.5 / 15));
        QTest::newRow("sine") << wave << false << false << 40;
    }

    void fits_within_tolerance()
    {
        QFETCH(std::vector<QPointF>, points);
        QFETCH(bool, closed);
        QFETCH(bool, lines_only);
        QFETCH(int, most_vertices);
        const double tol = 0.1;
        const BulgePolyline poly = fit_path(points, tol, closed, lines_only);
        QVERIFY(poly.size() >= 2);
        QVERIFY2(static_cast<int>(poly.size()) <= most_vertices, qPrintable(QString::number(poly.size())));
        // The 1e-9 slack absorbs rounding when a point lies exactly at the tolerance.
        QVERIFY(worst_distance(points, poly, closed) <= tol + 1e-9);
        QCOMPARE(QPointF(poly.front().x, poly.front().y), points.front());
        if (!closed) {
            QCOMPARE(QPointF(poly.back().x, poly.back().y), points.back());
            // No edge leaves the last vertex of an open path, so it must carry no bulge.
            QCOMPARE(poly.back().bulge, 0.0);
        }
        for (const BulgeVertex& v : poly) {
            // In the usual bulge convention (tan of a quarter of the arc's angle), |bulge| ≤ 1
            // keeps each edge to at most a half circle. That is why the ring row needs at least
            // two arcs.
            QVERIFY(std::abs(v.bulge) <= 1.0 + 1e-12);
            if (lines_only) QCOMPARE(v.bulge, 0.0);
        }
    }

    // Open strokes and rings in millimetres: shapes, lengths along the arcs, and travel ordered.
    void geometry_from_centre_lines()
    {
        // 1000 px across 100 mm: 0.1 mm a pixel.
        ContourList paths;
        // 100 px across, at 0.1 mm a pixel.
        paths.push_back(QPolygonF({{900, 100}, {950, 100}, {1000, 100}}));  // 10 mm
        QPolygonF ring;
        // Radius 100 px is 10 mm, so the ring is about 62.8 mm long.
        for (QPointF p : arc_points({200, 300}, 100, 0, 2 * std::numbers::pi, 400)) ring << p;
        ring.back() = ring.front();
        paths.push_back(ring);                                           // 2π·10 mm
        // Listed order jumps 900 → ring → 0 → 800, so an ordered tour can only shorten travel.
        paths.push_back(QPolygonF({{0, 100}, {50, 100}, {100, 100}}));  // 10 mm, far from the first
        paths.push_back(QPolygonF({{800, 100}, {850, 100}}));           // 5 mm, between
        const ExportGeometry g = centerline_geometry(1000, 500, 100, paths);
        QCOMPARE(g.polylines.size(), std::size_t(4));
        QCOMPARE(g.shapes.size(), std::size_t(4));
        int open = 0, closed = 0;
        for (std::size_t i = 0; i < g.polylines.size(); ++i) (g.shape(i) == OutlineShape::Open ? open : closed)++;
        QCOMPARE(open, 3);
        QCOMPARE(closed, 1);
        // 25 mm of straight strokes plus 62.83 mm of ring is about 87.83 mm. The 0.05 mm margin
        // lets the ring be fitted by arcs, not measured point by point.
        const double expected = 10 + 10 + 5 + 2 * std::numbers::pi * 10;
        QVERIFY2(std::abs(cut_length(g) - expected) < 0.05, qPrintable(QString::number(cut_length(g))));
        // Travel between the paths in the order given, compared below with the order the geometry
        // was put in.
        const double before = travel_length(path_ends(1000, 500, 100, paths));
        const double after = travel_length(path_ends(g));
        QVERIFY2(after < before, qPrintable(QStringLiteral("%1 → %2").arg(before).arg(after)));
        // The zero point is the bottom-right corner: x ≤ 0, y ≥ 0.
        for (const BulgePolyline& p : g.polylines)
            for (const BulgeVertex& v : p) QVERIFY(v.x <= 1e-9 && v.y >= -1e-9);
    }

    void lines_profile_has_no_arcs()
    {
        QPolygonF ring;
        for (QPointF p : arc_points({200, 300}, 100, 0, 2 * std::numbers::pi, 400)) ring << p;
        ring.back() = ring.front();
        const ExportGeometry g = centerline_geometry(1000, 500, 100, {ring}, {ExportProfile::Lines, 0.05, 1});
        QCOMPARE(g.mode, PathMode::Lines);
        QCOMPARE(g.shape(0), OutlineShape::Closed);
        for (const BulgeVertex& v : g.polylines[0]) QCOMPARE(v.bulge, 0.0);
        // With arcs ruled out, the circle must be made of many chords, so a handful of vertices
        // would mean it was under-fitted.
        QVERIFY(g.polylines[0].size() > 20);
    }
};

VELMORA_TEST_MAIN(TestOpenPaths)
#include "test_open_paths.moc"

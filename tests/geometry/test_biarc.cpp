// Biarc fitting: straight, circular and degenerate cubics, the bulge limit, sub-paths, and a traced
// disc exported as arcs that stay on the circle.
#include "geometry/arc_deviation.h"
#include "geometry/biarc.h"
#include "geometry/export_geometry.h"
#include "curve_fixtures.h"
#include "test_main.h"
#include "vectorize/pipeline.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace velmora;

using test::quarter_circle;
using test::square_path;

class TestBiarc : public QObject {
    Q_OBJECT
private slots:
    void straight_cubic()
    {
        const auto v = _bezier_to_biarcs(Segment::cubic({0, 0}, {1, 0}, {2, 0}, {3, 0}), 0.1);
        QCOMPARE(v.size(), std::size_t(2));
        QCOMPARE(v[0], (BulgeVertex{0, 0, 0}));
        QVERIFY(std::abs(v[1].x - 1.5) < 1e-9 && v[1].y == 0 && v[1].bulge == 0);
    }

    void quarter_circle_is_one_biarc()
    {
        const auto v = _bezier_to_biarcs(quarter_circle(100), 0.5);
        QCOMPARE(v.size(), std::size_t(2));
        const double expected = std::tan(11.25 * M_PI / 180.0);  // 0.1989
        QVERIFY(std::abs(v[0].bulge - expected) < 1e-3);
        QVERIFY(std::abs(v[1].bulge - expected) < 1e-3);
        // The joint lies on the circle at 45°.
        QVERIFY(std::abs(std::hypot(v[1].x, v[1].y) - 100) < 0.05);
        QVERIFY(std::abs(v[1].x - v[1].y) < 1e-6);
    }

    void parallel_tangents_perpendicular_to_the_chord_are_halved()
    {
        // Both tangents point up, the chord runs to the right: no biarc, so the curve is halved.
        const Segment s = Segment::cubic({0, 0}, {0, 10}, {10, 10}, {10, 0});
        const Segment u = Segment::cubic({0, 0}, {0, 10}, {10, -10}, {10, 0});
        const Tangents t = _bez_tangents(u.p0, u.p1, u.p2, u.p3);
        QVERIFY(!_biarc(u.p0, *t.start, u.p3, *t.end));
        QVERIFY(_bezier_to_biarcs(u, 0.01).size() > 2);
        QVERIFY(_bezier_to_biarcs(s, 0.01).size() >= 2);
    }

    void bulge_limit_data()
    {
        QTest::addColumn<double>("bulge1");
        QTest::addColumn<double>("bulge2");
        QTest::addColumn<double>("error");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        // tol is 1 throughout.
        QTest::newRow("fits") << 0.3 << -0.2 << 0.5 << 0 << true;
        QTest::newRow("fits exactly") << 0.3 << 0.2 << 1.0 << 3 << true;
        QTest::newRow("too far, may halve") << 0.3 << 0.2 << 1.5 << 11 << false;
        QTest::newRow("too far, deepest level") << 0.3 << 0.2 << 1e9 << ARC_MAX_DEPTH << true;
        QTest::newRow("half circle") << 1.0 << -1.0 << 0.0 << 0 << true;
        QTest::newRow("bulge 1.2, deepest level") << 1.2 << 0.1 << 0.0 << ARC_MAX_DEPTH << false;
        QTest::newRow("bulge -1.2 second") << 0.1 << -1.2 << 0.0 << 0 << false;
    }

    void bulge_limit()
    {
        QFETCH(double, bulge1);
        QFETCH(double, bulge2);
        QFETCH(double, error);
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        QCOMPARE(biarc_accepted(Biarc{{5, 5}, bulge1, bulge2}, error, 1.0, depth), accepted);
    }

    void equal_tangent_biarcs_never_pass_a_half_circle()
    {
        // The joint is p1 + d·(t1 + u) with u a unit vector, so it never lies behind p1's tangent:
        // the bulge limit only guards against rounding. Checked over many random cases.
        QRandomGenerator rng(7);
        const auto angle = [&] { return rng.generateDouble() * 2 * M_PI; };
        for (int i = 0; i < 20000; ++i) {
            const QPointF p2(rng.generateDouble() * 200 - 100, rng.generateDouble() * 200 - 100);
            const double a1 = angle(), a2 = angle();
            const auto arc = _biarc({0, 0}, {std::cos(a1), std::sin(a1)}, p2, {std::cos(a2), std::sin(a2)});
            if (!arc) continue;
            QVERIFY2(std::abs(arc->bulge1) <= 1 + 1e-9 && std::abs(arc->bulge2) <= 1 + 1e-9, qPrintable(QString::number(i)));
        }
    }

    void biarcs_follow_their_cubic_everywhere()
    {
        // Random cubics fitted at a tolerance of 1: the arcs and the curve, each followed in steps
        // of a few hundredths, stand no further apart than that anywhere (the 15 tested points alone
        // let arcs swing off between them, or run past the curve at the joint).
        QRandomGenerator rng(11);
        const auto coord = [&] { return rng.generateDouble() * 60; };
        const auto nearest = [](QPointF p, const std::vector<QPointF>& line) {
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k + 1 < line.size(); ++k) best = std::min(best, distance_to_segment(p, line[k], line[k + 1]));
            return best;
        };
        for (int i = 0; i < 200; ++i) {
            const Segment s = Segment::cubic({coord(), coord()}, {coord(), coord()}, {coord(), coord()}, {coord(), coord()});
            const std::vector<BulgeVertex> v = _bezier_to_biarcs(s, 1.0);
            std::vector<QPointF> curve, arcs;
            for (int k = 0; k <= 2000; ++k) curve.push_back(seg_point(s, k / 2000.0));
            for (std::size_t e = 0; e < v.size(); ++e) {
                const QPointF a(v[e].x, v[e].y), b = e + 1 < v.size() ? QPointF(v[e + 1].x, v[e + 1].y) : s.p3;
                if (v[e].bulge == 0 || a == b) {
                    for (int k = 0; k < 100; ++k) arcs.push_back(a + (b - a) * (k / 100.0));
                    continue;
                }
                const CenterSweep cs = arc_center_sweep(a.x(), a.y(), b.x(), b.y(), v[e].bulge);
                const double start = std::atan2(a.y() - cs.cy, a.x() - cs.cx);
                for (int k = 0; k < 100; ++k)
                    arcs.emplace_back(cs.cx + cs.r * std::cos(start + cs.sweep * k / 100), cs.cy + cs.r * std::sin(start + cs.sweep * k / 100));
            }
            arcs.push_back(s.p3);
            double worst = 0;
            for (const QPointF& p : arcs) worst = std::max(worst, nearest(p, curve));
            for (const QPointF& p : curve) worst = std::max(worst, nearest(p, arcs));
            QVERIFY2(worst <= 1.0, qPrintable(QStringLiteral("cubic %1: %2 off").arg(i).arg(worst)));
        }
    }

    void an_edge_follows_a_curve_only_all_along_data()
    {
        QTest::addColumn<double>("sweep");   // of the arc from (10, 0) about the origin, degrees
        QTest::addColumn<double>("covered"); // how far round the polyline goes, degrees
        QTest::addColumn<double>("offset");  // the polyline's distance outside the circle
        QTest::addColumn<bool>("follows");
        // The limit is 0.1 throughout; the arc's radius 10.
        QTest::newRow("on the arc") << 90.0 << 90.0 << 0.0 << true;
        QTest::newRow("just within") << 90.0 << 90.0 << 0.09 << true;
        QTest::newRow("just beyond") << 90.0 << 90.0 << 0.11 << false;
        QTest::newRow("round a tip, three quarters") << 268.0 << 268.0 << 0.05 << true;
        // The arc runs on round where the curve turns back: its points all lie on the circle.
        QTest::newRow("the arc runs past the curve") << 268.0 << 200.0 << 0.0 << false;
        QTest::newRow("the curve runs past the arc") << 90.0 << 120.0 << 0.0 << false;
    }
    void an_edge_follows_a_curve_only_all_along()
    {
        QFETCH(double, sweep);
        QFETCH(double, covered);
        QFETCH(double, offset);
        QFETCH(bool, follows);
        const double turn = sweep * M_PI / 180, reach = covered * M_PI / 180;
        // The polyline: round the circle (off it by the offset between its ends) as far as it
        // covers, then straight to the arc's end.
        std::vector<QPointF> curve;
        for (int k = 0; k <= 400; ++k) {
            const double t = reach * k / 400, r = 10 + (k == 0 || (k == 400 && reach == turn) ? 0 : offset);
            curve.emplace_back(r * std::cos(t), r * std::sin(t));
        }
        const QPointF end(10 * std::cos(turn), 10 * std::sin(turn));
        if (reach != turn) curve.push_back(end);
        const BulgeVertex arc{10, 0, std::tan(turn / 4)};
        QCOMPARE(edges_follow_curve({&arc, 1}, end, curve, 0.1), follows);
    }

    void no_biarc_at_the_deepest_level_gives_a_chord()
    {
        const Segment u = Segment::cubic({0, 0}, {0, 10}, {10, -10}, {10, 0});
        const auto v = _bezier_to_biarcs(u, 0.01, ARC_MAX_DEPTH);
        QCOMPARE(v.size(), std::size_t(1));
        QCOMPARE(v[0], (BulgeVertex{0, 0, 0}));
    }

    void circular_curves_keep_their_radius()
    {
        // A circle of radius 1000 units as 12 cubics of 30° each, starting at an odd angle: every
        // fitted arc has the circle's radius and centre, and every vertex lies on it.
        const double r = 1000, cx = 300, cy = -200, step = M_PI / 6, k = 4.0 / 3.0 * std::tan(step / 4) * r;
        const auto on_circle = [&](int i) {
            const double a = 0.37 + (i % 12) * step;  // the same point at both ends of a joint
            return std::pair{QPointF(cx + r * std::cos(a), cy + r * std::sin(a)), QPointF(-std::sin(a), std::cos(a))};
        };
        PotracePath circle;
        for (int i = 0; i < 12; ++i) {
            const auto [p0, t0] = on_circle(i);
            const auto [p3, t3] = on_circle(i + 1);
            circle.push_back(Segment::cubic(p0, p0 + t0 * k, p3 - t3 * k, p3));
        }
        const auto polys = potrace_paths_to_arcs({circle}, 2.5, 4);
        QCOMPARE(polys.size(), std::size_t(1));
        const BulgePolyline& poly = polys[0];
        QVERIFY(poly.size() >= 24);
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const BulgeVertex& a = poly[i];
            const BulgeVertex& b = poly[(i + 1) % poly.size()];
            QVERIFY(std::abs(std::hypot(a.x - cx, a.y - cy) - r) < 0.01);
            QVERIFY(a.bulge > 0);  // counterclockwise all round
            const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
            QVERIFY2(std::abs(std::hypot(a.x - cs.cx, a.y - cs.cy) - r) < 0.01 * r, qPrintable(QString::number(i)));
            QVERIFY(std::hypot(cs.cx - cx, cs.cy - cy) < 0.01 * r);
        }
    }

    void sub_path_area_and_zero_lines()
    {
        // 20 × 20 units = 4 px²: passes 4, fails 5.
        QCOMPARE(potrace_paths_to_arcs({square_path(0, 0, 20)}, 1, 4).size(), std::size_t(1));
        QCOMPARE(potrace_paths_to_arcs({square_path(0, 0, 20)}, 1, 5).size(), std::size_t(0));
        PotracePath p = square_path(0, 0, 100);
        p.push_back(Segment::line({0, 0}, {0, 0}));  // zero-length closing line
        const auto polys = potrace_paths_to_arcs({p}, 1, 4);
        QCOMPARE(polys[0].size(), std::size_t(4));
        // Two sub-paths of one path.
        PotracePath two = square_path(0, 0, 100);
        const PotracePath b = square_path(500, 0, 100);
        two.insert(two.end(), b.begin(), b.end());
        QCOMPARE(potrace_paths_to_arcs({two}, 1, 4).size(), std::size_t(2));
    }

    void centre_and_sweep()
    {
        const CenterSweep half = arc_center_sweep(0, 0, 10, 0, 1.0);
        QVERIFY(std::abs(half.cx - 5) < 1e-12 && std::abs(half.cy) < 1e-12);
        QVERIFY(std::abs(half.sweep - M_PI) < 1e-12);
        // A counterclockwise quarter circle from (10, 0) to (0, 10) around the origin.
        const CenterSweep q = arc_center_sweep(10, 0, 0, 10, std::tan(M_PI / 8));
        QVERIFY(std::abs(q.cx) < 1e-9 && std::abs(q.cy) < 1e-9);
        QVERIFY(std::abs(q.sweep - M_PI / 2) < 1e-12);
        QVERIFY(arc_center_sweep(0, 10, 10, 0, -std::tan(M_PI / 8)).sweep < 0);
    }

    void export_placement()
    {
        // 1000 × 500 px at 500 mm: scale 0.5; (1000, 500) → (0, 0), (0, 0) → (−500, 250).
        const ExportGeometry g = build_export_geometry(1000, 500, 500, PathMode::Lines, {QPolygonF({{1000, 500}, {0, 0}, {0, 500}}),
                                                                               QPolygonF({{3, 3}})},
                                                       std::nullopt);
        QCOMPARE(g.mode, PathMode::Lines);
        QCOMPARE(g.polylines.size(), std::size_t(1));  // the one-point contour is skipped
        QCOMPARE(g.polylines[0][0], (BulgeVertex{0, 0, 0}));
        QCOMPARE(g.polylines[0][1], (BulgeVertex{-500, 250, 0}));
        QVERIFY(std::abs(arc_tolerance(0.5) - 2.5) < 1e-12);
        QVERIFY(std::abs(arc_tolerance(0.01) - 20.0) < 1e-9);
        // Arc mode without potrace curves falls back to segments.
        QCOMPARE(build_export_geometry(1000, 500, 500, PathMode::Arcs, {}, std::nullopt).mode, PathMode::Lines);
    }

    void traced_disc_exports_as_true_arcs()
    {
        // A disc of radius 200 px on a 600 × 600 picture, exported 300 mm wide (0.5 mm/px).
        cv::Mat img(600, 600, CV_8UC3, cv::Scalar(255, 255, 255));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 600; ++x)
                if (std::hypot(x + 0.5 - 300, y + 0.5 - 300) <= 200) img.at<cv::Vec3b>(y, x) = {0, 0, 0};
        const RunResult out = *vectorize_picture(img, RunParams{});
        QVERIFY(out.geometry.has_value());
        const ExportGeometry g = build_export_geometry(600, 600, 300, PathMode::Arcs, out.contours, out.geometry);
        QCOMPARE(g.mode, PathMode::Arcs);
        QCOMPARE(g.polylines.size(), std::size_t(1));
        const double cx = -150, cy = 150, r = 100;  // the disc in millimetres
        const double tol_mm = std::max(ARC_TOL_MIN_MM, ARC_TOL_PX_FACTOR * 0.5) + 0.25;  // fit + tracing
        int arcs = 0;
        const BulgePolyline& poly = g.polylines[0];
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const BulgeVertex& a = poly[i];
            const BulgeVertex& b = poly[(i + 1) % poly.size()];
            QVERIFY(std::abs(std::hypot(a.x - cx, a.y - cy) - r) <= tol_mm);
            if (a.bulge == 0) continue;
            ++arcs;
            const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
            const double radius = std::hypot(a.x - cs.cx, a.y - cs.cy);
            QVERIFY(radius > 0);
            // The arc's midpoint is on the circle too. (The radii of short arcs follow potrace's own
            // curvature, which varies around a pixelated disc; the outline stays on the circle.)
            const double mid = std::atan2(a.y - cs.cy, a.x - cs.cx) + cs.sweep / 2;
            const QPointF m(cs.cx + radius * std::cos(mid), cs.cy + radius * std::sin(mid));
            QVERIFY(std::abs(std::hypot(m.x() - cx, m.y() - cy) - r) <= tol_mm);
        }
        QVERIFY(arcs >= 4);
        QVERIFY2(poly.size() < 40, qPrintable(QString::number(poly.size())));  // a few arcs, not hundreds of points
    }
};

VELMORA_TEST_MAIN(TestBiarc)
#include "test_biarc.moc"

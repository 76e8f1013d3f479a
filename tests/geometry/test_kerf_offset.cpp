// Kerf offsets of drawn outlines whose answer is known: every point of the cut path half a kerf
// from the outline, arcs concentric, round joins on opening corners, closing corners cut, no
// crossing edges, and the features the kerf closes dropped and counted.
#include "test_main.h"

#include "common/language.h"
#include "export/export_check.h"
#include "geometry/biarc.h"
#include "geometry/bulge_arc.h"
#include "geometry/kerf_offset.h"

#include <QtTest>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

using namespace velmora;

namespace {

constexpr double PI = std::numbers::pi;

BulgePolyline polygon(std::vector<QPointF> pts, bool reverse = false)
{
    if (reverse) std::reverse(pts.begin(), pts.end());
    BulgePolyline p;
    for (QPointF q : pts) p.push_back({q.x(), q.y(), 0.0});
    return p;
}

BulgePolyline rect(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, clockwise);
}

// A circle as two half-circle arcs.
BulgePolyline circle(double cx, double cy, double r, bool clockwise = false)
{
    const double b = clockwise ? -1.0 : 1.0;
    return {{cx + r, cy, b}, {cx - r, cy, b}};
}

// A plate with a slit of `width` cut 4 mm into it from the middle of its top edge.
BulgePolyline notched(double width)
{
    const double l = 10 - width / 2, r = 10 + width / 2;
    return polygon({{0, 0}, {20, 0}, {20, 20}, {r, 20}, {r, 16}, {l, 16}, {l, 20}, {0, 20}});
}

// An L of two 10 × 4 arms: one closing corner among five opening ones.
BulgePolyline ell() { return polygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}); }

// A rounded rectangle: lines and quarter arcs meeting smoothly.
BulgePolyline rounded(double w, double h, double r)
{
    const double b = std::tan(PI / 8);
    return {{r, 0, 0}, {w - r, 0, b}, {w, r, 0}, {w, h - r, b}, {w - r, h, 0}, {r, h, b}, {0, h - r, 0}, {0, r, b}};
}

std::vector<EdgeCircle> edges_of(const BulgePolyline& poly)
{
    std::vector<EdgeCircle> edges;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const BulgeVertex& a = poly[i];
        const BulgeVertex& b = poly[(i + 1) % poly.size()];
        edges.push_back(edge_circle({a.x, a.y}, {b.x, b.y}, a.bulge));
    }
    return edges;
}

// The nearest and furthest any point of `moved` stands from `outline`.
std::pair<double, double> distance_range(const BulgePolyline& moved, const BulgePolyline& outline)
{
    const std::vector<EdgeCircle> edges = edges_of(outline);
    double lo = 1e300, hi = 0;
    for (QPointF p : outline_samples(moved, 1e-6)) {
        double best = 1e300;
        for (const EdgeCircle& e : edges) best = std::min(best, e.distance(p));
        lo = std::min(lo, best);
        hi = std::max(hi, best);
    }
    return {lo, hi};
}

bool segments_cross(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const auto side = [](QPointF p, QPointF q, QPointF r) {
        return (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
    };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 1e-12 && d2 < -1e-12) || (d1 < -1e-12 && d2 > 1e-12)) &&
           ((d3 > 1e-12 && d4 < -1e-12) || (d3 < -1e-12 && d4 > 1e-12));
}

// Whether the outline, followed finely, crosses itself.
bool crosses_itself(const BulgePolyline& poly)
{
    const std::vector<QPointF> p = outline_samples(poly, 1e-4);
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (segments_cross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    return false;
}

OutlineBox box_of(const BulgePolyline& p) { return outlines_box({p}); }

}  // namespace

Q_DECLARE_METATYPE(BulgePolyline)

class TestKerfOffset : public QObject {
    Q_OBJECT

private slots:
    // Out (negative d on a counterclockwise outline) and in, both ways round: every point of the
    // cut path is |d| from the outline, the area is what the offset makes it, and nothing crosses.
    void offset_distance_and_area_data()
    {
        QTest::addColumn<BulgePolyline>("outline");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("area");  // twice the signed area after the offset
        QTest::addColumn<int>("round_joins");
        const double k = 0.1;
        // A square grown: its sides, four quarter circles of radius k at the corners.
        QTest::newRow("square out") << rect(0, 0, 10, 10) << -k << 2 * (100 + 40 * k + PI * k * k) << 4;
        QTest::newRow("square in") << rect(0, 0, 10, 10) << k << 2 * (10 - 2 * k) * (10 - 2 * k) << 0;
        QTest::newRow("square clockwise out") << rect(0, 0, 10, 10, true) << k << -2 * (100 + 40 * k + PI * k * k) << 4;
        QTest::newRow("square clockwise in") << rect(0, 0, 10, 10, true) << -k << -2 * (10 - 2 * k) * (10 - 2 * k) << 0;
        // The L's closing corner cut: arms 10 + k long outside, the inner corner moved k both ways.
        const double l_area = 64 + (10 + 10 + 6 + 6 + 4 + 4) * k + 1.25 * PI * k * k - k * k;
        QTest::newRow("L out") << ell() << -k << 2 * l_area << 5;
        QTest::newRow("rounded out") << rounded(20, 10, 2) << -k
                                     << 2 * (200 - (4 - PI) * 4 + (2 * 16 + 2 * 6 + 2 * PI * 2) * k + PI * k * k) << 0;
        QTest::newRow("rounded in") << rounded(20, 10, 2) << k
                                    << 2 * (200 - (4 - PI) * 4 - (2 * 16 + 2 * 6 + 2 * PI * 2) * k + PI * k * k) << 0;
        QTest::newRow("disc of arcs out") << circle(5, 5, 3) << -k << 2 * PI * (3 + k) * (3 + k) << 0;
        QTest::newRow("disc of arcs in") << circle(5, 5, 3) << k << 2 * PI * (3 - k) * (3 - k) << 0;
    }
    void offset_distance_and_area()
    {
        QFETCH(BulgePolyline, outline);
        QFETCH(double, d);
        QFETCH(double, area);
        QFETCH(int, round_joins);
        const std::optional<BulgePolyline> moved = offset_outline(outline, d);
        QVERIFY(moved);
        const auto [lo, hi] = distance_range(*moved, outline);
        QVERIFY2(std::abs(lo - std::abs(d)) < 1e-5 && std::abs(hi - std::abs(d)) < 1e-5,
                 qPrintable(QStringLiteral("%1..%2").arg(lo).arg(hi)));
        QVERIFY2(std::abs(signed_area(*moved) - area) < 1e-9, qPrintable(QString::number(signed_area(*moved) - area)));
        QVERIFY(!crosses_itself(*moved));
        // A round join is a quarter circle here: bulge tan(π/8) turning the outline's way.
        const double turn = area > 0 ? 1.0 : -1.0;
        int joins = 0;
        for (const BulgeVertex& v : *moved)
            if (std::abs(v.bulge - turn * std::tan(PI / 8)) < 1e-9) ++joins;
        if (outline.size() != 8 && outline.size() != 2) QCOMPARE(joins, round_joins);
    }

    // Arcs stay arcs about the same centre, their radius moved by the offset.
    void arcs_stay_concentric_data()
    {
        QTest::addColumn<double>("d");
        QTest::newRow("out") << -0.1;
        QTest::newRow("in") << 0.1;
    }
    void arcs_stay_concentric()
    {
        QFETCH(double, d);
        const BulgePolyline outline = rounded(20, 10, 2);
        const std::optional<BulgePolyline> moved = offset_outline(outline, d);
        QVERIFY(moved);
        QCOMPARE(moved->size(), outline.size());
        const std::vector<QPointF> centres{{18, 2}, {18, 8}, {2, 8}, {2, 2}};
        std::size_t arcs = 0;
        for (std::size_t i = 0; i < moved->size(); ++i) {
            const BulgeVertex& a = (*moved)[i];
            if (a.bulge == 0) continue;
            const BulgeVertex& b = (*moved)[(i + 1) % moved->size()];
            const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
            QVERIFY(std::abs(cs.cx - centres[arcs].x()) < 1e-9 && std::abs(cs.cy - centres[arcs].y()) < 1e-9);
            QVERIFY(std::abs(cs.r - (2 - d)) < 1e-9);
            QVERIFY(std::abs(cs.sweep - PI / 2) < 1e-9);
            ++arcs;
        }
        QCOMPARE(arcs, centres.size());
    }

    // What the kerf closes goes: a hole or slit narrower than the kerf, a circle too small; a slit
    // into the plate that the kerf fills leaves the plate's edge straight over it.
    void vanishing_features_data()
    {
        QTest::addColumn<BulgePolyline>("outline");
        QTest::addColumn<double>("d");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<double>("area");  // when kept
        QTest::newRow("slot hole 0.15 wide") << rect(0, 0, 5, 0.15) << 0.1 << false << 0.0;
        QTest::newRow("slot hole 0.25 wide") << rect(0, 0, 5, 0.25) << 0.1 << true << 2 * 4.8 * 0.05;
        QTest::newRow("square hole 0.15") << rect(0, 0, 0.15, 0.15) << 0.1 << false << 0.0;
        QTest::newRow("disc of arcs r 0.09") << circle(0, 0, 0.09) << 0.1 << false << 0.0;
        QTest::newRow("disc of arcs r 0.1") << circle(0, 0, 0.1) << 0.1 << false << 0.0;
        QTest::newRow("slit 0.15 into a plate") << notched(0.15) << -0.1 << true << 2 * (400 + 80 * 0.1 + PI * 0.01);
    }
    void vanishing_features()
    {
        QFETCH(BulgePolyline, outline);
        QFETCH(double, d);
        QFETCH(bool, kept);
        QFETCH(double, area);
        const std::optional<BulgePolyline> moved = offset_outline(outline, d);
        QCOMPARE(bool(moved), kept);
        if (!moved) return;
        QVERIFY2(std::abs(signed_area(*moved) - area) < 1e-9, qPrintable(QString::number(signed_area(*moved) - area)));
        QVERIFY(!crosses_itself(*moved));
    }

    // A wider slit stays, its sides moved towards each other and its corners at the bottom cut.
    void wide_slit_narrows()
    {
        const BulgePolyline outline = notched(1.0);
        const std::optional<BulgePolyline> moved = offset_outline(outline, -0.1);
        QVERIFY(moved);
        const auto [lo, hi] = distance_range(*moved, outline);
        QVERIFY(std::abs(lo - 0.1) < 1e-5 && std::abs(hi - 0.1) < 1e-5);
        QVERIFY(!crosses_itself(*moved));
        bool bottom = false;
        for (const BulgeVertex& v : *moved)
            if (std::abs(v.y - 16.1) < 1e-9 && std::abs(std::abs(v.x - 10) - 0.4) < 1e-9) bottom = true;
        QVERIFY(bottom);
    }

    // A plate (20 × 10) with a round hole (r 2), a square hole (4 × 4) holding an island (2 × 2),
    // and a circle; black material grows the plate and the island and shrinks the holes, white
    // material the other way; traced either way round (potrace or contours) the answer is one.
    void material_side_data()
    {
        QTest::addColumn<bool>("white");
        QTest::addColumn<bool>("reversed");
        QTest::newRow("black") << false << false;
        QTest::newRow("black, turned the other way") << false << true;
        QTest::newRow("white") << true << false;
        QTest::newRow("white, turned the other way") << true << true;
    }
    void material_side()
    {
        QFETCH(bool, white);
        QFETCH(bool, reversed);
        const auto turn = [&](BulgePolyline p) {
            if (!reversed) return p;
            BulgePolyline r;
            for (std::size_t i = p.size(); i-- > 0;) {
                const BulgeVertex& next = p[(i + p.size() - 1) % p.size()];
                r.push_back({p[i].x, p[i].y, -next.bulge});
            }
            return r;
        };
        ExportGeometry g;
        g.polylines = {turn(rect(0, 0, 20, 10)), turn(circle(5, 5, 2, true)), turn(rect(10, 3, 14, 7, true)),
                       turn(rect(11, 4, 13, 6)), turn(circle(17, 5, 1, true))};
        g.shapes = {OutlineShape::Closed, OutlineShape::Closed, OutlineShape::Closed, OutlineShape::Closed,
                    OutlineShape::Circle};
        g.sources.resize(5);
        const KerfResult r = apply_kerf(g, 0.2, white);
        QCOMPARE(r.dropped, 0);
        QCOMPARE(g.polylines.size(), std::size_t(5));
        QVERIFY(g.sources.empty());
        const double grow = white ? -0.1 : 0.1;  // what the black does
        const OutlineBox plate = box_of(g.polylines[0]);
        QVERIFY(std::abs(plate.max_x - plate.min_x - (20 + 2 * grow)) < 1e-9);
        QVERIFY(std::abs(plate.max_y - plate.min_y - (10 + 2 * grow)) < 1e-9);
        const OutlineBox hole = box_of(g.polylines[1]);
        QVERIFY(std::abs(hole.max_x - hole.min_x - (4 - 2 * grow)) < 1e-9);
        const OutlineBox square = box_of(g.polylines[2]);
        QVERIFY(std::abs(square.max_x - square.min_x - (4 - 2 * grow)) < 1e-9);
        const OutlineBox island = box_of(g.polylines[3]);
        QVERIFY(std::abs(island.max_x - island.min_x - (2 + 2 * grow)) < 1e-9);
        QCOMPARE(g.shape(4), OutlineShape::Circle);
        const BulgePolyline& c = g.polylines[4];
        QCOMPARE(c.size(), std::size_t(2));
        QCOMPARE(std::abs(c[0].bulge), 1.0);
        QVERIFY(std::abs(std::hypot(c[0].x - 17, c[0].y - 5) - (1 - grow)) < 1e-12);
        QVERIFY(std::abs(std::hypot(c[1].x - 17, c[1].y - 5) - (1 - grow)) < 1e-12);
    }

    // Features the kerf closes are dropped and counted; open paths stay as they are.
    void dropped_and_counted()
    {
        ExportGeometry g;
        const BulgePolyline open{{0, 0, 0}, {5, 5, 0}, {9, 0, 0}};
        g.polylines = {rect(0, 0, 30, 30), rect(2, 2, 8, 2.15, true), circle(20, 20, 0.08, true), open,
                       rect(2, 10, 8, 12, true)};
        g.shapes = {OutlineShape::Closed, OutlineShape::Closed, OutlineShape::Circle, OutlineShape::Open,
                    OutlineShape::Closed};
        const KerfResult r = apply_kerf(g, 0.2, false);
        QCOMPARE(r.dropped, 2);
        QCOMPARE(g.polylines.size(), std::size_t(3));
        QCOMPARE(g.shape(1), OutlineShape::Open);
        QCOMPARE(g.polylines[1], open);
        QCOMPARE(g.shape(2), OutlineShape::Closed);
    }

    // The warning's count with its noun's form.
    void dropped_summary_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << "pl" << 0 << QString();
        QTest::newRow("pl 1") << "pl" << 1 << QStringLiteral("⚠ 1 kontur węższy niż cięcie pominięto");
        QTest::newRow("pl 3") << "pl" << 3 << QStringLiteral("⚠ 3 kontury węższe niż cięcie pominięto");
        QTest::newRow("pl 12") << "pl" << 12 << QStringLiteral("⚠ 12 konturów węższych niż cięcie pominięto");
        QTest::newRow("pl 22") << "pl" << 22 << QStringLiteral("⚠ 22 kontury węższe niż cięcie pominięto");
        QTest::newRow("en 1") << "en" << 1 << QStringLiteral("⚠ 1 outline narrower than the kerf left out");
        QTest::newRow("en 5") << "en" << 5 << QStringLiteral("⚠ 5 outlines narrower than the kerf left out");
    }
    void dropped_summary()
    {
        QFETCH(QString, lang);
        QFETCH(int, n);
        QFETCH(QString, text);
        const QString before = ui_lang();
        set_ui_lang(lang);
        const QString got = kerf_dropped_summary(n);
        set_ui_lang(before);
        QCOMPARE(got, text);
    }

    void no_kerf_changes_nothing()
    {
        ExportGeometry g;
        g.polylines = {rect(0, 0, 30, 30), circle(5, 5, 1, true)};
        g.sources.resize(2);
        const ExportGeometry before = g;
        QCOMPARE(apply_kerf(g, 0.0, false).dropped, 0);
        QCOMPARE(g.polylines, before.polylines);
        QCOMPARE(g.sources.size(), std::size_t(2));
    }
};

VELMORA_TEST_MAIN(TestKerfOffset)
#include "test_kerf_offset.moc"

// The refined profile fitted to the picture's own edge: shapes drawn in the test whose answer is
// known (discs, holes, a rounded rectangle, a slot, a square, an arch, a cut disc, a plate), traced
// and exported at 10 px/mm, measured against the drawn edge; and an anti-aliased picture whose
// grey levels place the edge better than its mask does.
#include "common/language.h"
#include "geometry/bulge_arc.h"
#include "geometry/edge_fit.h"
#include "geometry/export_geometry.h"
#include "test_main.h"
#include "vectorize/pipeline.h"

#include "dxf/dxf_document.h"

#include <opencv2/imgproc.hpp>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace velmora;

namespace {

constexpr double SCALE = 0.1;  // mm per pixel: 10 px/mm

// A drawn shape as a signed distance in pixels (negative inside the material), with y down.
using Sdf = std::function<double(double, double)>;

Sdf disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}

// A rectangle [x0, x1] × [y0, y1] with corners rounded to r (r = 0: sharp).
Sdf rounded_rect(double x0, double y0, double x1, double y1, double r)
{
    return [=](double x, double y) {
        const double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
        const double qx = std::abs(x - (x0 + x1) / 2) - hx, qy = std::abs(y - (y0 + y1) / 2) - hy;
        return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
    };
}

// A slot: the points within r of the segment a–b.
Sdf slot(QPointF a, QPointF b, double r)
{
    return [=](double x, double y) {
        const QPointF d = b - a, p = QPointF(x, y) - a;
        const double t = std::clamp((p.x() * d.x() + p.y() * d.y()) / (d.x() * d.x() + d.y() * d.y()), 0.0, 1.0);
        return std::hypot(p.x() - t * d.x(), p.y() - t * d.y()) - r;
    };
}

Sdf unite(Sdf a, Sdf b)
{
    return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}

Sdf cut(Sdf a, Sdf b)  // a without b
{
    return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf intersect(Sdf a, Sdf b)
{
    return [=](double x, double y) { return std::max(a(x, y), b(x, y)); };
}

// Black material on white: each pixel black when its centre is inside, or (supersampled) as
// grey as the share of it inside.
cv::Mat draw(const Sdf& shape, int w, int h, int supersample = 1)
{
    cv::Mat img(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int inside = 0;
            for (int j = 0; j < supersample; ++j)
                for (int i = 0; i < supersample; ++i)
                    inside += shape(x + (i + 0.5) / supersample, y + (j + 0.5) / supersample) < 0;
            const auto v = static_cast<uchar>(std::lround(255.0 * (1.0 - static_cast<double>(inside) / (supersample * supersample))));
            img.at<cv::Vec3b>(y, x) = {v, v, v};
        }
    }
    return img;
}

struct Traced {
    RunResult run;
    int w = 0, h = 0;
};

Traced trace(const cv::Mat& img)
{
    return {*vectorize_picture(img.clone(), RunParams{}), img.cols, img.rows};
}

ExportGeometry refined(const Traced& t, const std::optional<TraceGeometry>& geom, double snap = 0)
{
    ExportOptions options;
    options.profile = ExportProfile::Refined;
    options.circles = true;
    options.snap_diameter_mm = snap;
    return build_export_geometry(t.w, t.h, t.w * SCALE, PathMode::Arcs, t.run.contours, geom, options);
}

// A point of the export (mm, y up, zero at the bottom-right corner) in picture pixels, y down.
QPointF to_px(double x, double y, int w, int h)
{
    return {x / SCALE + w, h - y / SCALE};
}

// How far the outline strays from the drawn edge, over points along every edge.
double max_deviation(const BulgePolyline& poly, const Sdf& shape, int w, int h)
{
    double worst = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const BulgeVertex& a = poly[i];
        const BulgeVertex& b = poly[(i + 1) % poly.size()];
        for (int k = 0; k < 64; ++k) {
            const double t = k / 64.0;
            QPointF p;
            if (a.bulge == 0) {
                p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            } else {
                const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
                const double start = std::atan2(a.y - cs.cy, a.x - cs.cx) + t * cs.sweep;
                p = {cs.cx + cs.r * std::cos(start), cs.cy + cs.r * std::sin(start)};
            }
            const QPointF px = to_px(p.x(), p.y(), w, h);
            worst = std::max(worst, std::abs(shape(px.x(), px.y())));
        }
    }
    return worst;
}

struct Counts {
    int lines = 0, arcs = 0;
    std::vector<double> radii;  // in pixels
};

Counts count(const BulgePolyline& poly)
{
    Counts c;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const BulgeVertex& a = poly[i];
        const BulgeVertex& b = poly[(i + 1) % poly.size()];
        if (a.bulge == 0) {
            ++c.lines;
        } else {
            ++c.arcs;
            c.radii.push_back(arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge).r / SCALE);
        }
    }
    return c;
}

struct Circle {
    double cx, cy, r;  // pixels, y down
};

Circle circle_px(const BulgePolyline& poly, int w, int h)
{
    const QPointF a = to_px(poly[0].x, poly[0].y, w, h), b = to_px(poly[1].x, poly[1].y, w, h);
    return {(a.x() + b.x()) / 2, (a.y() + b.y()) / 2, std::hypot(a.x() - b.x(), a.y() - b.y()) / 2};
}

// The same geometry without the grey picture (its mask's pixel boundary only), or without the
// mask too (the curves alone, as before the edge was kept).
std::optional<TraceGeometry> without_grey(const std::optional<TraceGeometry>& g)
{
    std::optional<TraceGeometry> out = g;
    out->grey.release();
    return out;
}

std::optional<TraceGeometry> curves_only(const std::optional<TraceGeometry>& g)
{
    std::optional<TraceGeometry> out = without_grey(g);
    out->mask.release();
    return out;
}

// The plate: a rounded rectangle 80 × 50 mm (corners r 6 mm), round holes of three sizes, a slot
// and a square hole, at 10 px/mm, its holes' centres off the pixel grid.
struct Plate {
    Sdf shape;
    std::vector<Circle> holes;  // pixels
    std::vector<double> corner_radii;
};

Plate plate()
{
    Plate p;
    p.holes = {{151.37, 152.81, 15.0}, {301.62, 148.33, 30.0}, {652.2, 352.7, 50.0}};
    p.corner_radii = {60.0, 40.0};
    Sdf shape = rounded_rect(50.3, 50.6, 850.3, 550.6, 60.0);
    for (const Circle& c : p.holes) shape = cut(shape, disc(c.cx, c.cy, c.r));
    shape = cut(shape, slot({180.4, 380.2}, {380.4, 380.2}, 40.0));
    shape = cut(shape, rounded_rect(480.6, 120.2, 580.6, 220.2, 0));
    p.shape = shape;
    return p;
}

struct Figures {
    int circles = 0;
    int other_vertices = 0;
    double worst_radius = 0;   // the largest relative error of a hole's radius (a circle, or arcs)
    double worst_centre = 0;   // pixels
    double worst_corner = 0;   // relative error of the corner and slot-end arcs
    double deviation = 0;      // pixels
};

// The largest relative error of an arc's radius against the nearest of the radii.
double radius_error(double r, const std::vector<double>& radii)
{
    double best = 1e300;
    for (double want : radii) best = std::min(best, std::abs(r - want) / want);
    return best;
}

Figures measure(const ExportGeometry& g, const Plate& p, int w, int h)
{
    Figures f;
    std::vector<double> hole_radii;
    for (const Circle& c : p.holes) hole_radii.push_back(c.r);
    for (std::size_t i = 0; i < g.polylines.size(); ++i) {
        const BulgePolyline& poly = g.polylines[i];
        f.deviation = std::max(f.deviation, max_deviation(poly, p.shape, w, h));
        if (g.shape(i) == OutlineShape::Circle) {
            ++f.circles;
            const Circle c = circle_px(poly, w, h);
            f.worst_radius = std::max(f.worst_radius, radius_error(c.r, hole_radii));
            double centre = 1e300;
            for (const Circle& hole : p.holes) centre = std::min(centre, std::hypot(c.cx - hole.cx, c.cy - hole.cy));
            f.worst_centre = std::max(f.worst_centre, centre);
            continue;
        }
        f.other_vertices += static_cast<int>(poly.size());
        // Each arc against the nearest radius drawn: a hole's, or a corner's or slot end's.
        for (double r : count(poly).radii) {
            const double hole = radius_error(r, hole_radii), corner = radius_error(r, p.corner_radii);
            if (hole < corner) f.worst_radius = std::max(f.worst_radius, hole);
            else f.worst_corner = std::max(f.worst_corner, corner);
        }
    }
    return f;
}

QString figures_text(const Figures& f)
{
    return QStringLiteral("%1 circles, %2 other vertices, holes' radii within %3 %, centres within %4 px, corner arcs within "
                          "%5 %, %6 px off the edge")
        .arg(f.circles)
        .arg(f.other_vertices)
        .arg(100 * f.worst_radius, 0, 'f', 2)
        .arg(f.worst_centre, 0, 'f', 2)
        .arg(100 * f.worst_corner, 0, 'f', 2)
        .arg(f.deviation, 0, 'f', 2);
}

}  // namespace

class TestEdgeFit : public QObject {
    Q_OBJECT
private slots:
    void least_squares_fits_data()
    {
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("from");  // degrees of the arc the points cover
        QTest::addColumn<double>("to");
        QTest::newRow("full circle") << 3.3 << -7.1 << 50.0 << 0.0 << 360.0;
        QTest::newRow("quarter") << 100.0 << 20.0 << 400.0 << 10.0 << 100.0;
        QTest::newRow("short arc") << -40.0 << 5.0 << 1000.0 << 200.0 << 215.0;
    }
    void least_squares_fits()
    {
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, r);
        QFETCH(double, from);
        QFETCH(double, to);
        std::vector<QPointF> points;
        for (int k = 0; k <= 60; ++k) {
            const double a = (from + (to - from) * k / 60) * M_PI / 180;
            const double wobble = (k % 2 ? 0.2 : -0.2);  // ± a fifth off the circle
            points.push_back({cx + (r + wobble) * std::cos(a), cy + (r + wobble) * std::sin(a)});
        }
        const auto c = fit_circle(points.data(), points.data() + points.size());
        QVERIFY(c.has_value());
        // A short arc fixes its radius less well: within half a percent here.
        const double slack = to - from < 30 ? 0.005 * r : 0.05 + 0.0005 * r;
        QVERIFY2(std::abs(c->r - r) < slack, qPrintable(QString::number(c->r)));
        QVERIFY(std::hypot(c->centre.x() - cx, c->centre.y() - cy) < slack);
        QVERIFY(c->max_error < 0.25);
        // The points on a line have no circle, and a line through them within the wobble.
        std::vector<QPointF> straight;
        for (int k = 0; k <= 20; ++k) straight.push_back({cx + k, cy + 2.0 * k + (k % 2 ? 0.1 : -0.1)});
        QVERIFY(fit_line(straight.data(), straight.data() + straight.size())->max_error < 0.11);
        const std::vector<QPointF> exact{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
        QVERIFY(!fit_circle(exact.data(), exact.data() + exact.size()));
    }

    void discs_and_holes_are_circles_data()
    {
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("r");
        QTest::addColumn<bool>("hole");
        QTest::newRow("disc r 12.3") << 40.37 << 41.81 << 12.3 << false;
        QTest::newRow("disc r 30.7") << 60.21 << 59.66 << 30.7 << false;
        QTest::newRow("disc r 75.2") << 110.5 << 100.13 << 75.2 << false;
        QTest::newRow("disc r 200.4") << 230.71 << 229.3 << 200.4 << false;
        QTest::newRow("hole r 12.3") << 40.37 << 41.81 << 12.3 << true;
        QTest::newRow("hole r 30.7") << 60.21 << 59.66 << 30.7 << true;
        QTest::newRow("hole r 75.2") << 110.5 << 100.13 << 75.2 << true;
        QTest::newRow("hole r 200.4") << 230.71 << 229.3 << 200.4 << true;
    }
    void discs_and_holes_are_circles()
    {
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, r);
        QFETCH(bool, hole);
        const int side = static_cast<int>(2 * cx) + 1;
        const Sdf d = disc(cx, cy, r);
        const Sdf shape = hole ? cut(rounded_rect(3, 3, side - 3, side - 3, 0), d) : d;
        const Traced t = trace(draw(shape, side, side));
        const ExportGeometry g = refined(t, t.run.geometry);
        QCOMPARE(g.polylines.size(), std::size_t(hole ? 2 : 1));
        int circles = 0;
        for (std::size_t i = 0; i < g.polylines.size(); ++i) {
            QVERIFY2(max_deviation(g.polylines[i], shape, side, side) <= 0.6, qPrintable(QString::number(max_deviation(g.polylines[i], shape, side, side))));
            if (g.shape(i) != OutlineShape::Circle) continue;
            ++circles;
            const BulgePolyline& p = g.polylines[i];
            QCOMPARE(p.size(), std::size_t(2));
            QVERIFY(std::abs(p[0].bulge) == 1 && p[0].bulge == p[1].bulge);
            const Circle c = circle_px(p, side, side);
            QVERIFY2(std::abs(c.r - r) <= 0.005 * r, qPrintable(QString("r %1").arg(c.r, 0, 'f', 4)));
            QVERIFY2(std::hypot(c.cx - cx, c.cy - cy) <= 0.5, qPrintable(QString("at %1 %2").arg(c.cx).arg(c.cy)));
        }
        QCOMPARE(circles, 1);
    }

    void shapes_follow_the_drawn_edge_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("supersample");  // 1: black and white; more: anti-aliased, as a scan
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("most_arcs");
        QTest::addColumn<double>("radius");  // of every arc, pixels; 0: no arcs
        for (const int ss : {4, 1}) {
            const QByteArray kind = ss > 1 ? " (grey edge)" : " (black and white)";
            // A black-and-white 30 px corner arc is placed by its pixels within some 3 % only: the
            // rounded rectangle and the rounded hole are measured on grey edges alone.
            if (ss > 1) {
                QTest::newRow("rounded rectangle" + kind) << 300 << 0 << ss << 4 << 4 << 30.0;
                QTest::newRow("rounded hole in a plate" + kind) << 300 << 5 << ss << 8 << 4 << 25.0;
            }
            QTest::newRow("slot" + kind) << 300 << 1 << ss << 2 << 2 << 22.5;
            QTest::newRow("square" + kind) << 200 << 2 << ss << 4 << 0 << 0.0;
            QTest::newRow("arch: a circle running into straight edges" + kind) << 300 << 3 << ss << 3 << 1 << 60.0;
            QTest::newRow("disc cut by a straight edge" + kind) << 300 << 4 << ss << 1 << 2 << 80.0;
        }
    }
    void shapes_follow_the_drawn_edge()
    {
        QFETCH(int, size);
        QFETCH(int, shape);
        QFETCH(int, supersample);
        QFETCH(int, lines);
        QFETCH(int, most_arcs);
        QFETCH(double, radius);
        const std::vector<Sdf> shapes{
            rounded_rect(40.3, 60.6, 250.2, 220.7, 30.0),
            slot({70.4, 100.2}, {220.9, 180.6}, 22.5),
            rounded_rect(50.6, 40.3, 150.2, 139.9, 0),
            unite(disc(150.3, 120.4, 60.0), rounded_rect(90.3, 120.4, 210.3, 260.7, 0)),
            intersect(disc(150.6, 150.2, 80.0), rounded_rect(0, 100.3, 300, 300, 0)),
            cut(rounded_rect(20.2, 20.2, 280.3, 280.3, 0), rounded_rect(80.4, 90.6, 220.7, 200.1, 25.0)),
        };
        const Sdf& s = shapes[static_cast<std::size_t>(shape)];
        const Traced t = trace(draw(s, size, size, supersample));
        const TraceGeometry& geom = *t.run.geometry;
        int all_lines = 0, all_arcs = 0;
        for (const OutlineSource& source : outline_sources(geom.paths, geom.min_area)) {
            // Fitted within 0.6 px of the edge points; placed as the export places it.
            const std::optional<FittedOutline> fitted = fit_outline_to_edge(outline_edge(geom, source), {6.0, false, 0});
            QVERIFY(fitted.has_value());
            BulgePolyline p = fitted->polyline;
            const ExportOrigin o = export_origin(size, size, size * SCALE);
            for (BulgeVertex& v : p) {
                const QPointF mm = potrace_to_mm({v.x, v.y}, o, size);
                v.x = mm.x();
                v.y = mm.y();
            }
            const double dev = max_deviation(p, s, size, size);
            QVERIFY2(dev <= 0.6, qPrintable(QString("%1 px off the edge").arg(dev)));
            const Counts c = count(p);
            all_lines += c.lines;
            all_arcs += c.arcs;
            for (double r : c.radii) QVERIFY2(std::abs(r - radius) <= 0.01 * radius, qPrintable(QString("radius %1").arg(r)));
        }
        QCOMPARE(all_lines, lines);
        QVERIFY2(all_arcs <= most_arcs && (most_arcs == 0) == (all_arcs == 0), qPrintable(QString::number(all_arcs)));
    }

    void the_plate_data()
    {
        QTest::addColumn<int>("supersample");
        QTest::newRow("black and white") << 1;
        QTest::newRow("grey edges, as scanned") << 4;
    }
    void the_plate()
    {
        QFETCH(int, supersample);
        const Plate p = plate();
        const int w = 900, h = 600;
        const Traced t = trace(draw(p.shape, w, h, supersample));
        const Figures before = measure(refined(t, curves_only(t.run.geometry)), p, w, h);
        const ExportGeometry g = refined(t, t.run.geometry);
        const Figures after = measure(g, p, w, h);
        qInfo("before: %s", qPrintable(figures_text(before)));
        qInfo("after:  %s", qPrintable(figures_text(after)));
        QCOMPARE(before.circles, 0);
        QCOMPARE(after.circles, 3);
        QVERIFY2(after.worst_radius <= 0.005 && after.worst_centre <= 0.5, qPrintable(figures_text(after)));
        QVERIFY2(after.other_vertices <= 60, qPrintable(figures_text(after)));
        QVERIFY2(after.deviation < before.deviation, qPrintable(figures_text(after)));
        // The black-and-white plate's corner arcs are placed by their pixels alone (some 3 % on
        // a 40 px slot end); with grey edges they and every point keep the drawn edge closely.
        if (supersample > 1) {
            QVERIFY2(after.worst_corner <= 0.01, qPrintable(figures_text(after)));
            QVERIFY2(after.deviation <= 0.6, qPrintable(figures_text(after)));
        }

        // Read back by ezdxf: the holes as CIRCLE entities on the outlines' layer.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plate.dxf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(dxf_document(g));
        out.close();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/geometry/plate_check.py"), file});
        QVERIFY(python.waitForFinished(120000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        const QJsonArray circles = read.value("circles").toArray();
        QCOMPARE(circles.size(), qsizetype(3));
        for (const Circle& hole : p.holes) {
            bool found = false;
            for (const QJsonValue& v : circles) {
                const QJsonObject c = v.toObject();
                const QPointF at = to_px(c.value("x").toDouble(), c.value("y").toDouble(), w, h);
                if (std::hypot(at.x() - hole.cx, at.y() - hole.cy) > 0.5) continue;
                found = std::abs(c.value("r").toDouble() / SCALE - hole.r) <= 0.005 * hole.r;
            }
            QVERIFY2(found, qPrintable(QStringLiteral("hole r %1").arg(hole.r)));
        }
        int vertices = 0;
        for (const QJsonValue& v : read.value("polylines").toArray()) {
            const QJsonArray points = v.toObject().value("points").toArray();
            BulgePolyline poly;
            for (const QJsonValue& q : points) poly.push_back({q.toArray()[0].toDouble(), q.toArray()[1].toDouble(), q.toArray()[2].toDouble()});
            vertices += static_cast<int>(poly.size());
            // As written: coordinates to the writer's precision.
            QVERIFY(max_deviation(poly, p.shape, w, h) <= (supersample > 1 ? 0.6 : after.deviation + 0.01));
        }
        QVERIFY(vertices <= 60);
    }

    void the_grey_edge_beats_the_pixel_boundary()
    {
        // Discs drawn as a scan draws them, their edge pixels grey by how much of them is ink.
        double grey_worst = 0, pixel_worst = 0;
        for (const double r : {9.6, 17.35, 41.2}) {
            const double cx = 2 * r + 7.31, cy = 2 * r + 5.77;
            const int side = static_cast<int>(4 * r) + 14;
            const Sdf d = disc(cx, cy, r);
            const Traced t = trace(draw(d, side, side, 8));
            QVERIFY(!t.run.geometry->grey.empty());
            for (const bool grey : {true, false}) {
                const ExportGeometry g = refined(t, grey ? t.run.geometry : without_grey(t.run.geometry));
                QCOMPARE(g.shape(0), OutlineShape::Circle);
                const Circle c = circle_px(g.polylines[0], side, side);
                const double err = std::max(std::abs(c.r - r), std::hypot(c.cx - cx, c.cy - cy));
                (grey ? grey_worst : pixel_worst) = std::max(grey ? grey_worst : pixel_worst, err);
            }
        }
        qInfo("radius or centre off by %.3f px on the grey edge, %.3f px on the pixel boundary", grey_worst, pixel_worst);
        QVERIFY2(grey_worst < pixel_worst && grey_worst <= 0.1, qPrintable(QString::number(grey_worst)));
        // A black-and-white drawing keeps no grey picture: its two values say nothing between pixels.
        const Traced bw = trace(draw(disc(30.3, 30.3, 20), 64, 64));
        QVERIFY(bw.run.geometry->grey.empty());
        QVERIFY(!bw.run.geometry->mask.empty());
    }

    void gaussian_blurred_edges_data()
    {
        QTest::addColumn<double>("sigma");  // pixels, of the blur a scanner's optics add
        QTest::newRow("square σ 0.8") << 0.8;
        QTest::newRow("square σ 1.0") << 1.0;
        QTest::newRow("square σ 1.4") << 1.4;
    }
    void gaussian_blurred_edges()
    {
        QFETCH(double, sigma);
        const int w = 300, h = 240;
        // A blurred corner is round within about σ; its points must not cost the sides their fit.
        const double x0 = 120.0, y0 = 100.0, x1 = 200.0, y1 = 180.0;
        const Sdf shape = rounded_rect(x0, y0, x1, y1, 0);
        cv::Mat img = draw(shape, w, h, 4);
        cv::GaussianBlur(img, img, cv::Size(), sigma);
        const Traced t = trace(img);
        const ExportGeometry g = refined(t, t.run.geometry);
        QCOMPARE(g.polylines.size(), std::size_t(1));
        const BulgePolyline& poly = g.polylines[0];
        // Four straight sides, each on the drawn edge (where the blurred grey crosses halfway)
        // away from the corners, and a vertex within the blur of each drawn corner.
        QCOMPARE(poly.size(), std::size_t(4));
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const BulgeVertex& a = poly[k];
            const BulgeVertex& b = poly[(k + 1) % poly.size()];
            QCOMPARE(a.bulge, 0.0);
            const QPointF v = to_px(a.x, a.y, w, h);
            double corner = 1e300;
            for (const QPointF c : {QPointF(x0, y0), QPointF(x1, y0), QPointF(x0, y1), QPointF(x1, y1)})
                corner = std::min(corner, std::hypot(v.x() - c.x(), v.y() - c.y()));
            QVERIFY2(corner <= sigma, qPrintable(QString("vertex %1 px from the corner").arg(corner)));
            for (int s = 1; s < 8; ++s) {
                const QPointF p = to_px(a.x + (b.x - a.x) * s / 8, a.y + (b.y - a.y) * s / 8, w, h);
                const double off = std::min({std::abs(p.x() - x0), std::abs(p.x() - x1), std::abs(p.y() - y0), std::abs(p.y() - y1)});
                QVERIFY2(off <= 0.1, qPrintable(QString("side %1 px off the edge at %2 %3").arg(off).arg(p.x()).arg(p.y())));
            }
        }
    }

    void circles_as_asked_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<bool>("circles");
        QTest::addColumn<double>("snap");
        QTest::addColumn<bool>("circle");
        QTest::addColumn<double>("diameter");  // mm, 0: as measured
        QTest::addColumn<int>("snapped_far");   // moved further than the fit may stand off the edge
        QTest::newRow("refined, circles") << int(ExportProfile::Refined) << true << 0.0 << true << 0.0 << 0;
        QTest::newRow("refined, circles snapped to 0.1 mm") << int(ExportProfile::Refined) << true << 0.1 << true << 6.1 << 0;
        QTest::newRow("refined, circles snapped to 0.25 mm") << int(ExportProfile::Refined) << true << 0.25 << true << 6.0 << 0;
        // The radius moves 0.115 mm, more than half a pixel: said.
        QTest::newRow("refined, circles snapped to 0.7 mm") << int(ExportProfile::Refined) << true << 0.7 << true << 6.3 << 1;
        QTest::newRow("refined without circles") << int(ExportProfile::Refined) << false << 0.0 << false << 0.0 << 0;
        QTest::newRow("r12 asked for circles") << int(ExportProfile::R12) << true << 0.0 << true << 0.0 << 0;
        QTest::newRow("r12 as before") << int(ExportProfile::R12) << false << 0.0 << false << 0.0 << 0;
        QTest::newRow("standard never") << int(ExportProfile::Standard) << true << 0.0 << false << 0.0 << 0;
    }
    void circles_as_asked()
    {
        QFETCH(int, profile);
        QFETCH(bool, circles);
        QFETCH(double, snap);
        QFETCH(bool, circle);
        QFETCH(double, diameter);
        QFETCH(int, snapped_far);
        // A disc 6.07 mm across at 10 px/mm, its centre off the grid.
        const double cx = 50.43, cy = 48.71, r = 30.35;
        const Traced t = trace(draw(disc(cx, cy, r), 100, 100));
        ExportOptions options;
        options.profile = static_cast<ExportProfile>(profile);
        options.circles = circles;
        options.snap_diameter_mm = snap;
        const ExportGeometry g = build_export_geometry(100, 100, 100 * SCALE, PathMode::Arcs, t.run.contours, t.run.geometry, options);
        QCOMPARE(g.polylines.size(), std::size_t(1));
        QCOMPARE(g.shape(0) == OutlineShape::Circle, circle);
        QCOMPARE(g.shapes.empty(), !circle);
        QCOMPARE(g.snapped_far, snapped_far);
        if (snap > 0 && circle) QVERIFY(g.snap_allowance_mm >= 0.05 && g.snap_allowance_mm < 0.1);  // half a pixel and a little
        if (!circle) return;
        const Circle c = circle_px(g.polylines[0], 100, 100);
        QVERIFY(std::hypot(c.cx - cx, c.cy - cy) <= 0.5);
        if (diameter > 0) QVERIFY2(std::abs(2 * c.r * SCALE - diameter) < 1e-9, qPrintable(QString::number(2 * c.r * SCALE, 'f', 6)));
        else QVERIFY(std::abs(c.r - r) <= 0.005 * r);
        // Drawn counterclockwise as the outline ran: potrace runs an outer outline so.
        QVERIFY(g.polylines[0][0].bulge == g.polylines[0][1].bulge);
    }

    // The warning of circles a coarse step moved, with its noun's form.
    void snapped_far_summary_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << "pl" << 0 << QString();
        QTest::newRow("pl 1") << "pl" << 1 << QStringLiteral("⚠ zaokrąglenie średnic przesunęło 1 okrąg o więcej niż 0.056 mm");
        QTest::newRow("pl 3") << "pl" << 3 << QStringLiteral("⚠ zaokrąglenie średnic przesunęło 3 okręgi o więcej niż 0.056 mm");
        QTest::newRow("pl 12") << "pl" << 12 << QStringLiteral("⚠ zaokrąglenie średnic przesunęło 12 okręgów o więcej niż 0.056 mm");
        QTest::newRow("en 1") << "en" << 1 << QStringLiteral("⚠ rounding the diameters moved 1 circle by more than 0.056 mm");
        QTest::newRow("en 5") << "en" << 5 << QStringLiteral("⚠ rounding the diameters moved 5 circles by more than 0.056 mm");
    }
    void snapped_far_summary()
    {
        QFETCH(QString, lang);
        QFETCH(int, n);
        QFETCH(QString, text);
        const QString before = ui_lang();
        set_ui_lang(lang);
        const QString got = velmora::snapped_far_summary(n, 0.05625);
        set_ui_lang(before);
        QCOMPARE(got, text);
    }
};

VELMORA_TEST_MAIN(TestEdgeFit)
#include "test_edge_fit.moc"

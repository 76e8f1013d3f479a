// Export profiles and the checked export: refined arcs keep a drawn circle's true radius (seen by
// ezdxf and in rsvg-convert's render), lines only writes no arc in any format and stays within its
// chord tolerance, the R12 file reads in ezdxf as AC1009 without complaint, and the deviation the
// program reports matches one ezdxf measures.
#include "test_main.h"

#include "common/safe_save.h"
#include "geometry/arc_refinement.h"
#include "geometry/bulge_arc.h"
#include "export/export_check.h"
#include "export/export_confirmation.h"
#include "export/export_formats.h"
#include "export/svg_writer.h"
#include "vectorize/pipeline.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace velmora;

namespace {

// The drawn picture is 1200 × 600 px. Every test that builds geometry from the traced shapes
// passes these same sizes, so pixel and millimetre positions agree across the tests.
constexpr int W = 1200, H = 600;
constexpr double MM_WIDTH = 300;  // 0.25 mm per pixel
// Each pixel is 300 / 1200 = 0.25 mm wide. This factor turns the pixel shapes into the expected
// millimetre circles.
constexpr double SCALE = MM_WIDTH / W;

// A circle as the export should show it: centre and radius both in export millimetres.
struct Circle {
    QPointF centre;  // export millimetres
    // Radius in millimetres: the pixel radius times SCALE.
    double r;
};

// Moves the origin to the picture's bottom-right corner and flips y so that up is positive. For
// example, pixel (300, 300) becomes ((300 − 1200) · 0.25, −(300 − 600) · 0.25) = (−225, 75). The
// circle and square checks rely on this placing the shapes where the exported outlines lie.
QPointF to_mm(double x_px, double y_px)
{
    return {(x_px - W) * SCALE, -(y_px - H) * SCALE};
}

// Where a pixel covers [i, i + 1) × [j, j + 1): the shapes in pixels.
struct PxCircle {
    // Centre and radius in pixel units, with pixel (i, j) covering [i, i + 1) × [j, j + 1).
    double x, y, r;
};
// The disc spans x 100–500 px and the ring spans 580–1020 px, both inside the 600 px height. The
// square starts at 1050 px, so no two shapes touch and each traced outline can be matched to one
// circle.
constexpr PxCircle DISC_PX{300, 300, 200}, RING_OUT_PX{800, 300, 220}, RING_IN_PX{800, 300, 150};

// Scales only the radius by SCALE and maps the centre through to_mm. The disc becomes r 50 mm at
// (−225, 75), and the ring becomes r 55 mm and r 37.5 mm at (−100, 75).
Circle in_mm(const PxCircle& c)
{
    return {to_mm(c.x, c.y), c.r * SCALE};
}
// The hole is later recognised by an exact match with RING_IN.r (37.5 mm). That works because the
// three radii differ.
const Circle DISC = in_mm(DISC_PX), RING_OUT = in_mm(RING_OUT_PX), RING_IN = in_mm(RING_IN_PX);

// A disc, a ring and a square (pixels 1050–1149 × 40–139), black on white, a pixel black when the
// shape covers most of it (8 × 8 samples): as a scanned drawing thresholded, with the true
// boundaries known exactly.
cv::Mat drawn_shapes()
{
    // White 3-channel background. Only the shapes are painted black.
    cv::Mat img(H, W, CV_8UC3, cv::Scalar(255, 255, 255));
    // A sample point counts as inside only when strictly closer than r to the centre.
    const auto inside = [](const PxCircle& c, double x, double y) { return std::hypot(x - c.x, y - c.y) < c.r; };
    // True when the pixel centre is within one pixel of a circle's boundary. Only those pixels can
    // be partly covered, so only they are supersampled.
    const auto near = [](const PxCircle& c, int x, int y) { return std::abs(std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) - c.r) < 1; };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Boundary pixels get 8 × 8 samples. Any other pixel lies wholly in or out of every
            // shape, so its centre sample decides it alone.
            const int n = near(DISC_PX, x, y) || near(RING_OUT_PX, x, y) || near(RING_IN_PX, x, y) ? 8 : 1;
            int covered = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    // Samples sit at the centres of an n × n grid. When n is 1 this is just (x +
                    // 0.5, y + 0.5).
                    const double px = x + (sx + 0.5) / n, py = y + (sy + 0.5) / n;
                    // A sample is covered by the disc, or by the ring's outer circle minus its
                    // inner one, so the hole stays white.
                    covered += inside(DISC_PX, px, py) || (inside(RING_OUT_PX, px, py) && !inside(RING_IN_PX, px, py));
                }
            }
            // Black only when more than half the samples are covered. With 64 samples that means
            // at least 33; with one sample, that sample must be covered.
            const auto v = static_cast<uchar>(2 * covered > n * n ? 0 : 255);
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(v, v, v);
        }
    }
    // The square is filled after the loop and covers pixels 1050–1149 × 40–139. Its edges
    // therefore lie exactly on pixel boundaries 1050, 1150, 40 and 140.
    cv::rectangle(img, cv::Rect(1050, 40, 100, 100), cv::Scalar(0, 0, 0), cv::FILLED);
    return img;
}

// The picture is traced once, on the first call, and every later test reuses the same RunResult.
// The contours and curve geometry stay identical from test to test.
const RunResult& traced_shapes()
{
    static const RunResult run = [] {
        RunParams p;
        // Only the RasterParams base of RunParams is set, from what normalize_params gives for an
        // empty JSON object.
        static_cast<RasterParams&>(p) = normalize_params(QJsonObject{});
        // The outcome of vectorize_picture is unwrapped directly with *.
        return *vectorize_picture(drawn_shapes(), p);
    }();
    return run;
}

// Small round dots, 5 to 15 pixels across: potrace's curves bend tightly around them.
constexpr int DOTS_W = 400, DOTS_H = 200;
// Traced once on first use, like traced_shapes.
const RunResult& traced_dots()
{
    static const RunResult run = [] {
        cv::Mat img(DOTS_H, DOTS_W, CV_8UC3, cv::Scalar(255, 255, 255));
        // Twelve dots at x = 20, 50, …, 350 on row 100, with radius 2 + k % 6, that is 2 to 7 px.
        for (int k = 0; k < 12; ++k) cv::circle(img, cv::Point(20 + 30 * k, 100), 2 + k % 6, cv::Scalar(0, 0, 0), cv::FILLED);
        RunParams p;
        // min_area is the only key given, and it is set to 0.
        static_cast<RasterParams&>(p) = normalize_params(QJsonObject{{QStringLiteral("min_area"), 0}});
        return *vectorize_picture(img, p);
    }();
    return run;
}

// Pictures exported at the default width's scale (500 mm over 2480 px is 0.2 mm per pixel), where
// a few tested points per curve let arcs stray: lettering, and strokes 2 px wide with a star whose
// tips are sharp.
constexpr double FINE_MM_PER_PX = 0.2;
// Two lines of anti-aliased text, 5 px and 4 px thick, on a 1100 × 260 canvas.
cv::Mat lettering()
{
    cv::Mat img(260, 1100, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::putText(img, "Velmora 2026 &@%", cv::Point(20, 110), cv::FONT_HERSHEY_TRIPLEX, 2.6, cv::Scalar(0, 0, 0), 5, cv::LINE_AA);
    cv::putText(img, "gasket QR sign", cv::Point(20, 220), cv::FONT_HERSHEY_SCRIPT_COMPLEX, 2.4, cv::Scalar(0, 0, 0), 4, cv::LINE_AA);
    return img;
}
// A fan of nine 2 px lines, a filled ten-point star and an open ellipse arc, on a 600 × 300
// canvas.
cv::Mat thin_strokes()
{
    cv::Mat img(300, 600, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int k = 0; k < 9; ++k) {
        // Angles step by 20°, from 0° to 160°, so the fan opens downward in image rows.
        const double a = k * M_PI / 9;
        cv::line(img, cv::Point(150, 150), cv::Point(150 + static_cast<int>(120 * std::cos(a)), 150 + static_cast<int>(120 * std::sin(a))),
                 cv::Scalar(0, 0, 0), 2, cv::LINE_AA);
    }
    std::vector<cv::Point> star;
    for (int k = 0; k < 10; ++k) {
        // The tips at even k lie at radius 130 and the notches at odd k at radius 40. Starting at
        // −90° puts the first tip straight up.
        const double a = k * M_PI / 5 - M_PI / 2, r = k % 2 ? 40 : 130;
        star.emplace_back(440 + static_cast<int>(std::lround(r * std::cos(a))), 150 + static_cast<int>(std::lround(r * std::sin(a))));
    }
    cv::fillPoly(img, std::vector<std::vector<cv::Point>>{star}, cv::Scalar(0, 0, 0), cv::LINE_AA);
    // The ellipse arc runs from 0° to 300° only, so the stroke has two open ends.
    cv::ellipse(img, cv::Point(150, 150), cv::Size(135, 60), 20, 0, 300, cv::Scalar(0, 0, 0), 2, cv::LINE_AA);
    return img;
}
// Returns the traced thin strokes when strokes is true, else the traced lettering.
const RunResult& traced_fine(bool strokes)
{
    // Both pictures are traced with the parameters normalize_params gives for an empty object.
    static const auto trace = [](const cv::Mat& img) {
        RunParams p;
        static_cast<RasterParams&>(p) = normalize_params(QJsonObject{});
        return *vectorize_picture(img, p);
    };
    // Both statics are set on the first call, so the first call traces both pictures whichever one
    // it asks for.
    static const RunResult text = trace(lettering()), lines = trace(thin_strokes());
    return strokes ? lines : text;
}

// Builds the export geometry of the traced shapes at the drawn picture's size and width, using the
// default chord tolerance. Arcs mode is asked for unless told otherwise.
ExportGeometry geometry(ExportProfile profile, PathMode mode = PathMode::Arcs)
{
    const RunResult& r = traced_shapes();
    return build_export_geometry(W, H, MM_WIDTH, mode, r.contours, r.geometry, {profile, DEFAULT_CHORD_TOL_MM, 2});
}

// The outline that follows a circle best (mean distance of its vertices from it), or -1.
int outline_of(const ExportGeometry& g, const Circle& c)
{
    int best = -1;
    // Starts the best error at 1 mm. An outline qualifies only if its vertices lie on average
    // under 1 mm from the circle; otherwise the result stays −1.
    double best_err = 1.0;  // mm
    for (std::size_t i = 0; i < g.polylines.size(); ++i) {
        double err = 0;
        for (const BulgeVertex& v : g.polylines[i]) err += std::abs(std::hypot(v.x - c.centre.x(), v.y - c.centre.y()) - c.r);
        err /= static_cast<double>(g.polylines[i].size());
        // The comma operator records both the new best error and its index.
        if (err < best_err) best_err = err, best = static_cast<int>(i);
    }
    return best;
}

// The extension must be one export_format_for knows, because the lookup is dereferenced without a
// check.
const ExportFormat& format(const char* ext)
{
    return *export_format_for(QString::fromLatin1(ext));
}

// The document the format's writer makes for g, unwrapped directly.
QByteArray bytes_of(const ExportGeometry& g, const char* ext)
{
    return *format(ext).document(g, 2);
}

// Writes into the system temporary folder under a fixed name. A second call with the same name
// replaces the file, which the on-disk check relies on. A failed save only logs a warning, and the
// path is still returned.
QString temp_file(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir::temp().filePath(name);
    if (!save_file_atomically(path, bytes)) qWarning("cannot write %s", qPrintable(path));
    return path;
}

// Runs a helper script with /usr/bin/python3 and waits up to 120 s. Standard output is parsed as
// one JSON object; output that is not one gives an empty object. A non-zero exit code also prints
// the script's standard error.
QJsonObject run_python(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    p.waitForFinished(120000);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitCode() != 0) qWarning("%s", p.readAllStandardError().constData());
    return QJsonDocument::fromJson(out).object();
}

// The traced curve of each exported outline in millimetres, as deviation_check.py reads it.
QString reference_file(const ExportGeometry& g)
{
    // One JSON array per entry of g.sources, in that order, so the reference outlines line up with
    // the file's outlines.
    const RunResult& r = traced_shapes();
    const ExportOrigin o = export_origin(W, H, MM_WIDTH);
    QJsonArray outlines;
    for (const OutlineSource& s : g.sources) {
        QJsonArray points;
        // outline_points samples the potrace path of this source with the argument 4.0, and each
        // point is mapped into export millimetres.
        for (const QPointF& p : outline_points(r.geometry->paths, s, 4.0)) {
            const QPointF mm = potrace_to_mm(p, o, r.geometry->img_h);
            points.append(QJsonArray{mm.x(), mm.y()});
        }
        outlines.append(points);
    }
    // Written compact to reference.json in the temporary folder.
    return temp_file(QStringLiteral("reference.json"), QJsonDocument(outlines).toJson(QJsonDocument::Compact));
}

// The largest distance from a point of either outline to the other's closed polyline, by trying
// every edge.
double brute_deviation(const std::vector<QPointF>& a, const std::vector<QPointF>& b)
{
    // For each point, finds the shortest distance to any edge of the other outline, then keeps the
    // largest of those.
    const auto one_way = [](const std::vector<QPointF>& from, const std::vector<QPointF>& to) {
        double worst = 0;
        for (const QPointF& p : from) {
            double best = std::numeric_limits<double>::infinity();
            // The edge from the last point back to the first is included through the wrap-around
            // index, so the outline is treated as closed.
            for (std::size_t k = 0; k < to.size(); ++k) best = std::min(best, distance_to_segment(p, to[k], to[(k + 1) % to.size()]));
            worst = std::max(worst, best);
        }
        return worst;
    };
    // Taking both directions makes the result independent of argument order. A point of either
    // outline can set the maximum.
    return std::max(one_way(a, b), one_way(b, a));
}

// A closed outline of n points around (cx, cy): a circle of radius r whose radius wobbles by
// `wobble` with the given number of waves.
std::vector<QPointF> wobbly_circle(double cx, double cy, double r, int n, double wobble, int waves)
{
    // Points at equal angles 2πk/n. For example, n = 4 with no wobble gives (r, 0), (0, r), (−r,
    // 0) and (0, −r) about the centre.
    std::vector<QPointF> out;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * k / n;
        // The radius varies as r + wobble · sin(waves · t), so it swings by at most wobble either
        // way.
        const double rr = r + wobble * std::sin(waves * t);
        out.emplace_back(cx + rr * std::cos(t), cy + rr * std::sin(t));
    }
    return out;
}

}  // namespace

class TestExportProfiles : public QObject {
    Q_OBJECT
private slots:
    // Each pair has different point counts or offsets, so nearest vertices are not nearest edges.
    // The search must measure to the edges themselves.
    void the_deviation_search_finds_the_nearest_edge_data()
    {
        QTest::addColumn<std::vector<QPointF>>("a");
        QTest::addColumn<std::vector<QPointF>>("b");
        const std::vector<QPointF> square{{0, 0}, {200, 0}, {200, 200}, {0, 200}};
        // The same square followed every quarter millimetre, 0.03 mm in and out.
        std::vector<QPointF> bumpy_square;
        // 3200 points, 800 per side. Along each side, s runs 0, 0.25, …, 199.75 mm.
        for (int k = 0; k < 3200; ++k) {
            const double s = (k % 800) * 0.25, bump = 0.03 * std::sin(k * 0.7);
            // k / 800 chooses the side: bottom, right, top running back, then left. A positive
            // bump moves the point outward on every side.
            const QPointF along[] = {{s, -bump}, {200 + bump, s}, {200 - s, 200 + bump}, {-bump, 200 - s}};
            bumpy_square.push_back(along[k / 800]);
        }
        // A 500-point circle against a 333-point circle whose radius swings ±0.04 mm in 17 waves.
        QTest::newRow("circles, a small wobble") << wobbly_circle(0, 0, 10, 500, 0, 1) << wobbly_circle(0, 0, 10, 333, 0.04, 17);
        QTest::newRow("tiny dots") << wobbly_circle(5, 5, 0.2, 40, 0, 1) << wobbly_circle(5.01, 5, 0.2, 27, 0.01, 5);
        QTest::newRow("a square of four edges and a bumpy one") << square << bumpy_square;
        QTest::newRow("moved by a millimetre") << wobbly_circle(0, 0, 30, 900, 0, 1) << wobbly_circle(1, 0, 30, 700, 0, 1);
        // A two-point outline is a segment traversed both ways, against a three-point polyline
        // just above it.
        QTest::newRow("a sliver") << std::vector<QPointF>{{0, 0}, {100, 0}} << std::vector<QPointF>{{0, 0.02}, {50, 0.05}, {100, 0.02}};
        // (5.3, 0) lies 0.3 mm beyond the radius-5 circle, outside that outline's bounding box.
        QTest::newRow("a point outside the other's box")
            << wobbly_circle(0, 0, 5, 200, 0, 1) << std::vector<QPointF>{{0, 5}, {-5, 0}, {0, -5}, {5.3, 0}};
    }
    void the_deviation_search_finds_the_nearest_edge()
    {
        QFETCH(std::vector<QPointF>, a);
        QFETCH(std::vector<QPointF>, b);
        // The all-edges search is the reference. outline_deviation must agree with it to 1e-9
        // whichever outline comes first.
        const double expected = brute_deviation(a, b);
        QVERIFY2(std::abs(outline_deviation(a, b) - expected) < 1e-9,
                 qPrintable(QStringLiteral("%1 against %2").arg(outline_deviation(a, b)).arg(expected)));
        QVERIFY(std::abs(outline_deviation(b, a) - expected) < 1e-9);
    }

    // Two radius-3 circles with centres 60 mm apart. From (−3, 0) the second circle's centre is 63
    // mm away, minus its radius 3, giving the true value 60. The bounds allow for the polygon
    // sampling.
    void a_far_outline_is_reported_far()
    {
        // Beyond the rings searched around each point: still reported at its distance, far over
        // any tolerance.
        const double d = outline_deviation(wobbly_circle(0, 0, 3, 300, 0, 1), wobbly_circle(60, 0, 3, 300, 0, 1));
        QVERIFY2(d > 50 && d <= 66, qPrintable(QString::number(d)));
    }

    // Positive and negative bulges, from a shallow 0.05 up to 1.0, a half circle.
    void a_bulge_is_fitted_to_points_of_its_arc_data()
    {
        QTest::addColumn<double>("bulge");
        for (double b : {0.05, 0.3, 0.7, 1.0, -0.2, -0.9}) QTest::newRow(qPrintable(QString::number(b))) << b;
    }
    void a_bulge_is_fitted_to_points_of_its_arc()
    {
        QFETCH(double, bulge);
        // A chord of about 11.2 mm from (3, 4) to (13, 9).
        const QPointF a(3, 4), b(13, 9);
        // Centre, radius and signed sweep of the arc with this bulge over the chord.
        const CenterSweep arc = arc_center_sweep(a.x(), a.y(), b.x(), b.y(), bulge);
        // The angle of the start point as seen from the centre. Interior points are measured from
        // it.
        const double start = std::atan2(a.y() - arc.cy, a.x() - arc.cx);
        std::vector<QPointF> inner;
        // Nineteen points at k/20 of the sweep, for k from 1 to 19, leaving out both end points.
        for (int k = 1; k < 20; ++k) {
            const double t = start + arc.sweep * k / 20;
            inner.emplace_back(arc.cx + arc.r * std::cos(t), arc.cy + arc.r * std::sin(t));
        }
        // fit_bulge gets the chord ends and the interior points as a pointer range. Because the
        // points lie exactly on the arc, it must return the same bulge to 1e-9.
        const auto fitted = fit_bulge(a, b, inner.data(), inner.data() + inner.size());
        QVERIFY(fitted.has_value());
        QVERIFY2(std::abs(*fitted - bulge) < 1e-9, qPrintable(QString::number(*fitted)));
    }

    // 700 points on a radius-40 circle about (10, −5) are refined with the argument 0.01. At most
    // four vertices may remain, each starting an arc of radius 40 ± 0.01.
    void a_sampled_circle_becomes_a_few_arcs_of_its_radius()
    {
        std::vector<QPointF> points;
        const double r = 40;
        for (int k = 0; k < 700; ++k) points.emplace_back(10 + r * std::cos(k * 2 * M_PI / 700), -5 + r * std::sin(k * 2 * M_PI / 700));
        const BulgePolyline poly = refine_outline(points, 0.01);
        QString shape;
        for (const BulgeVertex& v : poly) shape += QStringLiteral(" (%1, %2, %3)").arg(v.x).arg(v.y).arg(v.bulge);
        QVERIFY2(poly.size() <= 4, qPrintable(shape));
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const BulgeVertex& a = poly[i];
            // The last vertex's arc closes back to the first.
            const BulgeVertex& b = poly[(i + 1) % poly.size()];
            QVERIFY2(a.bulge != 0, qPrintable(shape));
            QVERIFY(std::abs(arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge).r - r) < 0.01);
        }
    }

    // Traces the drawn shapes, refines them, and compares each circle's arcs with its known true
    // radius.
    void refined_circles_keep_their_true_radius()
    {
        const ExportGeometry g = geometry(ExportProfile::Refined);
        QCOMPARE(g.mode, PathMode::Arcs);
        // One source per polyline. The curve of each outline can be found by its index.
        QCOMPARE(g.sources.size(), g.polylines.size());
        const RunResult& run = traced_shapes();
        const ExportOrigin origin = export_origin(W, H, MM_WIDTH);
        for (const Circle& c : {DISC, RING_OUT, RING_IN}) {
            const int i = outline_of(g, c);
            QVERIFY(i >= 0);
            const BulgePolyline& poly = g.polylines[static_cast<std::size_t>(i)];
            // At most eight vertices, that is eight arcs, per circle.
            QVERIFY2(poly.size() <= 8, qPrintable(QString::number(poly.size())));
            // How far potrace's own curve strays from the drawn circle: the arcs may add the
            // tolerance to it, no more.
            std::vector<QPointF> curve;
            double curve_off = 0;
            // The traced potrace curve of this outline in export millimetres, sampled with the
            // argument 1.0.
            for (const QPointF& p : outline_points(run.geometry->paths, g.sources[static_cast<std::size_t>(i)], 1.0)) {
                curve.push_back(potrace_to_mm(p, origin, run.geometry->img_h));
                // curve_off is the worst radial distance of potrace's curve from the drawn circle.
                // The arcs may stray that far plus the tolerance.
                curve_off = std::max(curve_off, std::abs(std::hypot(curve.back().x() - c.centre.x(), curve.back().y() - c.centre.y()) - c.r));
            }
            // The arcs, sampled every 0.0005 mm of whatever unit outline_samples uses, must stay
            // within the tolerance of potrace's curve.
            QVERIFY(outline_deviation(outline_samples(poly, 0.0005), curve) <= g.tolerance_mm);
            // The hole's curve strays furthest (0.13 mm here, half a pixel, against a tolerance of
            // 0.0625 mm): the short arcs that keep within the tolerance of it follow its flatter
            // stretches. Its long arcs, and every arc of the disc and the ring's outside, keep
            // the drawn radius.
            const bool hole = c.r == RING_IN.r;
            for (std::size_t k = 0; k < poly.size(); ++k) {
                const BulgeVertex& a = poly[k];
                const BulgeVertex& b = poly[(k + 1) % poly.size()];
                QVERIFY(a.bulge != 0);
                const CenterSweep arc = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
                // Only the hole's arcs under 45° are exempt from the radius check.
                if (hole && std::abs(arc.sweep) < M_PI / 4) continue;
                // Allows 0.5 % of the radius, or 1 % for the hole. For the disc that is 0.25 mm of
                // 50; for the hole, 0.375 mm of 37.5.
                QVERIFY2(std::abs(arc.r - c.r) <= (hole ? 0.01 : 0.005) * c.r,
                         qPrintable(QStringLiteral("%1 against %2").arg(arc.r).arg(c.r)));
            }
            // Every sample must stay within tolerance plus potrace's own stray of the drawn
            // circle.
            for (const QPointF& p : outline_samples(poly, 0.001))
                QVERIFY2(std::abs(std::hypot(p.x() - c.centre.x(), p.y() - c.centre.y()) - c.r) <= g.tolerance_mm + curve_off,
                         qPrintable(QStringLiteral("%1 mm off").arg(std::hypot(p.x() - c.centre.x(), p.y() - c.centre.y()) - c.r)));
        }
        // The square: straight sides on its drawn edges.
        const QRectF square(to_mm(1050, 140), to_mm(1150, 40));
        bool found = false;
        for (const BulgePolyline& poly : g.polylines) {
            // The square's outline is the one whose first vertex lies within 1 mm of the drawn
            // square.
            if (!square.adjusted(-1, -1, 1, 1).contains(QPointF(poly[0].x, poly[0].y))) continue;
            found = true;
            QVERIFY(poly.size() <= 8);
            for (const QPointF& p : outline_samples(poly, 0.001)) {
                // A sample's distance to the nearest of the four side lines.
                const double off = std::min({std::abs(p.x() - square.left()), std::abs(p.x() - square.right()),
                                             std::abs(p.y() - square.top()), std::abs(p.y() - square.bottom())});
                // The margin is the tolerance plus a quarter pixel, 0.25 · 0.25 = 0.0625 mm.
                QVERIFY2(off <= g.tolerance_mm + 0.25 * SCALE, qPrintable(QString::number(off)));
            }
        }
        QVERIFY(found);
        // Far fewer vertices than the biarcs.
        std::size_t refined = 0, standard = 0;
        for (const BulgePolyline& p : g.polylines) refined += p.size();
        for (const BulgePolyline& p : geometry(ExportProfile::Standard).polylines) standard += p.size();
        // The refined profile must use under a quarter of the standard profile's vertex count.
        QVERIFY2(refined * 4 < standard, qPrintable(QStringLiteral("%1 against %2").arg(refined).arg(standard)));
    }

    void ezdxf_reads_the_true_radii()
    {
        const ExportGeometry g = geometry(ExportProfile::Refined);
        const QString dxf = temp_file(QStringLiteral("refined.dxf"), bytes_of(g, "dxf"));
        // dxf_check.py reports errors, fixes and each polyline's points. Empty errors and fixes
        // mean ezdxf found nothing to repair.
        const QJsonObject r = run_python({QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/dxf_check.py"), dxf});
        QVERIFY(r.value("errors").toArray().isEmpty());
        QVERIFY(r.value("fixes").toArray().isEmpty());
        const QJsonArray polylines = r.value("polylines").toArray();
        // The same number of polylines must come back, so an index from outline_of points to the
        // same outline in ezdxf's list.
        QCOMPARE(polylines.size(), qsizetype(g.polylines.size()));
        for (const Circle& c : {DISC, RING_OUT, RING_IN}) {
            const bool hole = c.r == RING_IN.r;  // as above
            const QJsonArray points = polylines[outline_of(g, c)].toObject().value("points").toArray();
            QVERIFY(points.size() <= 8);
            for (qsizetype k = 0; k < points.size(); ++k) {
                // Each point from ezdxf is [x, y, bulge]. The next point closes the arc, wrapping
                // to the first.
                const QJsonArray a = points[k].toArray(), b = points[(k + 1) % points.size()].toArray();
                // r = chord / (2 sin(2 atan(bulge))), from ezdxf's numbers alone.
                const double chord = std::hypot(b[0].toDouble() - a[0].toDouble(), b[1].toDouble() - a[1].toDouble());
                const double sweep = 4 * std::atan(std::abs(a[2].toDouble()));
                // Worked case: bulge 1 gives a sweep of π, so sin(π/2) = 1 and a 10 mm chord means
                // r = 5 mm.
                const double r = chord / (2 * std::abs(std::sin(sweep / 2)));
                // The sweep here is unsigned, so the hole's short-arc exemption matches the one
                // above.
                if (hole && sweep < M_PI / 4) continue;
                QVERIFY2(std::abs(r - c.r) <= (hole ? 0.01 : 0.005) * c.r, qPrintable(QStringLiteral("%1 against %2").arg(r).arg(c.r)));
            }
        }
    }

    void rsvg_draws_the_refined_circles_where_they_were_drawn()
    {
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        // Without rsvg-convert the render cannot be made, and the test is skipped instead of
        // failing.
        if (rsvg.isEmpty()) QSKIP("rsvg-convert (librsvg2-bin) is not installed");
        const ExportGeometry g = geometry(ExportProfile::Refined);
        const QString svg = temp_file(QStringLiteral("refined.svg"), bytes_of(g, "svg"));
        const QString png = QDir::temp().filePath(QStringLiteral("refined.png"));
        // The SVG's extent in millimetres, used to map millimetres to rendered pixels.
        const SvgFrame frame = svg_frame(g);
        const double px_per_mm = 4;
        // Renders at about 4 px per mm of the frame's width, on a white background.
        const int width = static_cast<int>(std::round((frame.max_x - frame.min_x) * px_per_mm));
        QCOMPARE(QProcess::execute(rsvg, {QStringLiteral("-w"), QString::number(width), QStringLiteral("-b"),
                                          QStringLiteral("white"), QStringLiteral("-o"), png, svg}),
                 0);
        const QImage img(png);
        QVERIFY(!img.isNull());
        // Uses the rendered width's true scale, not the requested 4, so rounding of the width does
        // not shift positions.
        const double k = img.width() / (frame.max_x - frame.min_x);
        // True if any pixel within reach of the point is darker than grey 160. img.valid skips
        // positions off the image.
        const auto dark_near = [&](double x_mm, double y_mm, int reach) {
            const int x = static_cast<int>(std::round((x_mm - frame.min_x) * k));
            // Image rows grow downward while export y grows upward, hence y is measured from
            // max_y.
            const int y = static_cast<int>(std::round((frame.max_y - y_mm) * k));
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (img.valid(x + dx, y + dy) && qGray(img.pixel(x + dx, y + dy)) < 160) return true;
            return false;
        };
        for (const Circle& c : {DISC, RING_OUT, RING_IN}) {
            // 32 directions, 11.25° apart, around each circle.
            for (int a = 0; a < 32; ++a) {
                const double t = a * 2 * M_PI / 32, cx = std::cos(t), cy = std::sin(t);
                QVERIFY2(dark_near(c.centre.x() + c.r * cx, c.centre.y() + c.r * cy, 1),
                         qPrintable(QStringLiteral("r %1 at %2").arg(c.r).arg(a)));
                // 2 mm inside and outside, about 8 px at this scale, must stay light. The stroke
                // therefore lies on the drawn radius and nowhere near it.
                QVERIFY(!dark_near(c.centre.x() + (c.r - 2) * cx, c.centre.y() + (c.r - 2) * cy, 1));
                QVERIFY(!dark_near(c.centre.x() + (c.r + 2) * cx, c.centre.y() + (c.r + 2) * cy, 1));
            }
        }
    }

    void lines_only_writes_no_arc_and_keeps_its_chord_tolerance()
    {
        // The lines-only profile is asked for with Arcs mode, and must still give Lines mode.
        const ExportGeometry g = geometry(ExportProfile::Lines, PathMode::Arcs);
        QCOMPARE(g.mode, PathMode::Lines);
        QCOMPARE(g.tolerance_mm, DEFAULT_CHORD_TOL_MM);
        for (const BulgePolyline& p : g.polylines)
            for (const BulgeVertex& v : p) QCOMPARE(v.bulge, 0.0);
        const QByteArray dxf = bytes_of(g, "dxf"), svg = bytes_of(g, "svg"), plt = bytes_of(g, "plt");
        const qsizetype from = dxf.indexOf("ENTITIES");
        // Only the ENTITIES section is searched, up to its ENDSEC.
        const QByteArray entities = dxf.mid(from, dxf.indexOf("ENDSEC", from) - from);
        // Group code 42 carries a polyline bulge. It must be absent whether written padded or not.
        QVERIFY(entities.contains("LWPOLYLINE") && !entities.contains("\n 42\n") && !entities.contains("\n42\n"));
        // An SVG arc command " A" and a plotter "AA" command must not appear.
        QVERIFY(!svg.contains(" A"));
        QVERIFY(!plt.contains("AA"));
        const QJsonObject r = run_python({QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/dxf_check.py"),
                                          temp_file(QStringLiteral("lines.dxf"), dxf)});
        for (const QJsonValue& poly : r.value("polylines").toArray())
            for (const QJsonValue& p : poly.toObject().value("points").toArray()) QCOMPARE(p.toArray()[2].toDouble(), 0.0);
        // Read back, every format stays within the chord tolerance of the traced curves.
        for (const char* ext : {"dxf", "svg", "plt"}) {
            const ExportCheck check = check_export(format(ext), bytes_of(g, ext), g, traced_shapes().geometry, W, H, MM_WIDTH);
            QVERIFY2(check.within(), qPrintable(QStringLiteral("%1: %2 %3").arg(QLatin1String(ext)).arg(check.max_deviation_mm.value_or(-1)).arg(check.error)));
        }
        // Without the curves (the fallback tracer) the contours are exported as they are.
        const ExportGeometry contours =
            build_export_geometry(W, H, MM_WIDTH, PathMode::Arcs, traced_shapes().contours, std::nullopt, {ExportProfile::Lines});
        QCOMPARE(contours.polylines.size(), traced_shapes().contours.size());
        QVERIFY(contours.sources.empty());
    }

    void lines_only_is_within_its_tolerance_at_any_scale_data()
    {
        QTest::addColumn<bool>("dots");
        QTest::addColumn<double>("mm_per_px");
        QTest::addColumn<double>("chord_mm");
        QTest::newRow("shapes, 0.25 mm/px, a fine chord") << false << 0.25 << 0.001;
        QTest::newRow("shapes, 1 mm/px") << false << 1.0 << DEFAULT_CHORD_TOL_MM;
        QTest::newRow("shapes, 0.05 mm/px") << false << 0.05 << DEFAULT_CHORD_TOL_MM;
        QTest::newRow("dots, 1 mm/px") << true << 1.0 << DEFAULT_CHORD_TOL_MM;
        QTest::newRow("dots, 0.25 mm/px, a fine chord") << true << 0.25 << 0.001;
    }
    // Checks lines-only output at several scales and chord tolerances, on both the shapes and the
    // small dots.
    void lines_only_is_within_its_tolerance_at_any_scale()
    {
        // The file's vertices lie on the curve and its chords within the tolerance: the check's own
        // following of the bends must not make that a warning.
        QFETCH(bool, dots);
        QFETCH(double, mm_per_px);
        QFETCH(double, chord_mm);
        const RunResult& r = dots ? traced_dots() : traced_shapes();
        const int w = dots ? DOTS_W : W, h = dots ? DOTS_H : H;
        // The export width follows the scale. For example, 400 px of dots at 1 mm/px is 400 mm.
        const double mm_width = w * mm_per_px;
        const ExportGeometry g = build_export_geometry(w, h, mm_width, PathMode::Arcs, r.contours, r.geometry, {ExportProfile::Lines, chord_mm, 2});
        QVERIFY(!g.polylines.empty());
        for (const char* ext : {"dxf", "svg", "plt"}) {
            // This call passes the extra argument 2 that the other profile tests leave out.
            const ExportCheck check = check_export(format(ext), bytes_of(g, ext), g, r.geometry, w, h, mm_width, 2);
            QVERIFY2(check.within(), qPrintable(QStringLiteral("%1: %2 against %3").arg(QLatin1String(ext)).arg(check.max_deviation_mm.value_or(-1)).arg(check.allowed_mm)));
        }
    }

    // Two pictures × three profiles × three formats make 18 rows. Lines only is tested separately
    // above.
    void every_format_keeps_its_tolerance_on_fine_pictures_data()
    {
        QTest::addColumn<bool>("strokes");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("ext");
        for (const bool strokes : {false, true}) {
            for (const ExportProfile profile : {ExportProfile::Standard, ExportProfile::R12, ExportProfile::Refined}) {
                for (const char* ext : {"dxf", "svg", "plt"}) {
                    const QString name = QStringLiteral("%1, %2, %3")
                                             .arg(strokes ? QStringLiteral("thin strokes") : QStringLiteral("lettering"),
                                                  export_profile_key(profile), QLatin1String(ext));
                    QTest::newRow(qPrintable(name)) << strokes << int(profile) << QString::fromLatin1(ext);
                }
            }
        }
    }
    void every_format_keeps_its_tolerance_on_fine_pictures()
    {
        // The file read back stays within the fit's tolerance and the format's resolution of the
        // traced curves: the check passes on default output.
        QFETCH(bool, strokes);
        QFETCH(int, profile);
        QFETCH(QString, ext);
        const RunResult& r = traced_fine(strokes);
        const int w = r.width, h = r.height;
        // 0.2 mm per pixel, as in the default width's scale.
        const double mm_width = w * FINE_MM_PER_PX;
        const ExportGeometry g = build_export_geometry(w, h, mm_width, PathMode::Arcs, r.contours, r.geometry,
                                                       {static_cast<ExportProfile>(profile), DEFAULT_CHORD_TOL_MM, 2});
        // At least five outlines, so the check has real curves to compare.
        QVERIFY(g.polylines.size() >= 5);
        const QByteArray ext_text = ext.toLatin1();
        const ExportCheck check = check_export(format(ext_text.constData()), bytes_of(g, ext_text.constData()), g, r.geometry, w, h, mm_width, 2);
        QVERIFY2(check.within(), qPrintable(QStringLiteral("%1 mm against %2 %3").arg(check.max_deviation_mm.value_or(-1)).arg(check.allowed_mm).arg(check.error)));
    }

    // The header extents must include the arcs' farthest points, not just the polyline's vertices.
    void the_r12_extents_take_in_the_arcs()
    {
        // A circle of radius 5 about (5, 0) as two half circles: its vertices span no height.
        ExportGeometry g{{{{0, 0, 1.0}, {10, 0, 1.0}}}, PathMode::Arcs};
        g.profile = ExportProfile::R12;
        const QList<QByteArray> lines = bytes_of(g, "dxf").split('\n');
        // In the DXF text, the header name is followed by group code 10, the x value, group code
        // 20 and the y value. That is why x is two lines after the name and y four. A name not
        // found gives NaN, which fails the comparison.
        const auto header_point = [&](const char* name) {
            const qsizetype at = lines.indexOf(QByteArray(name));
            return at < 0 || at + 4 >= lines.size() ? QPointF(qQNaN(), qQNaN())
                                                    : QPointF(lines[at + 2].trimmed().toDouble(), lines[at + 4].trimmed().toDouble());
        };
        // The arcs' lowest and highest points set the y extents to −5 and 5, while the vertices
        // alone span no height.
        QCOMPARE(header_point("$EXTMIN"), QPointF(0, -5));
        QCOMPARE(header_point("$EXTMAX"), QPointF(10, 5));
    }

    void r12_reads_in_ezdxf_as_ac1009_without_complaint()
    {
        const ExportGeometry g = geometry(ExportProfile::R12);
        const QByteArray dxf = bytes_of(g, "dxf");
        QVERIFY(dxf.contains("AC1009"));
        const QJsonObject r = run_python({QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/dxf_check.py"),
                                          temp_file(QStringLiteral("r12.dxf"), dxf)});
        QCOMPARE(r.value("version").toString(), QStringLiteral("AC1009"));
        QVERIFY2(r.value("errors").toArray().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
        QVERIFY2(r.value("fixes").toArray().isEmpty(), qPrintable(QJsonDocument(r.value("fixes").toArray()).toJson()));
        // Everything ezdxf lists under "other" must be a POLYLINE, one per outline.
        QCOMPARE(r.value("other").toArray().size(), qsizetype(g.polylines.size()));
        for (const QJsonValue& kind : r.value("other").toArray()) QCOMPARE(kind.toString(), QStringLiteral("POLYLINE"));
        // The same outlines as the standard file, read back within the arc tolerance.
        const ExportCheck check = check_export(format("dxf"), dxf, g, traced_shapes().geometry, W, H, MM_WIDTH);
        QVERIFY(check.within());
    }

    void the_reported_deviation_matches_ezdxf_data()
    {
        QTest::addColumn<int>("profile");
        QTest::newRow("standard") << int(ExportProfile::Standard);
        QTest::newRow("r12") << int(ExportProfile::R12);
        QTest::newRow("lines only") << int(ExportProfile::Lines);
        QTest::newRow("refined") << int(ExportProfile::Refined);
    }
    // For each profile, our check's maximum deviation must match what deviation_check.py measures
    // with ezdxf against the traced curves to within 0.002 mm.
    void the_reported_deviation_matches_ezdxf()
    {
        QFETCH(int, profile);
        const ExportGeometry g = geometry(static_cast<ExportProfile>(profile));
        const QByteArray dxf = bytes_of(g, "dxf");
        const ExportCheck ours = check_export(format("dxf"), dxf, g, traced_shapes().geometry, W, H, MM_WIDTH);
        QVERIFY(ours.max_deviation_mm.has_value());
        QVERIFY(ours.within());
        const QJsonObject theirs = run_python({QStringLiteral(VELMORA_SOURCE_DIR "/tests/export/deviation_check.py"),
                                               temp_file(QStringLiteral("measured.dxf"), dxf), reference_file(g)});
        // The script must have matched every outline of the file against the reference file's
        // outlines.
        QCOMPARE(theirs.value("outlines").toInt(), int(g.polylines.size()));
        const double measured = theirs.value("max_deviation_mm").toDouble();
        QVERIFY2(std::abs(measured - *ours.max_deviation_mm) <= 0.002,
                 qPrintable(QStringLiteral("ours %1, ezdxf %2").arg(*ours.max_deviation_mm).arg(measured)));
    }

    // Writes a file whose first outline is shifted sideways, and expects every format's check to
    // report it.
    void a_file_that_strays_is_a_warning()
    {
        const ExportGeometry g = geometry(ExportProfile::Standard);
        ExportGeometry moved = g;
        // Shifting only the file's first outline 0.5 mm in x, while checking against the unshifted
        // g, puts the true deviation near 0.5 mm.
        for (BulgeVertex& v : moved.polylines[0]) v.x += 0.5;
        for (const char* ext : {"dxf", "svg", "plt"}) {
            const ExportCheck check = check_export(format(ext), bytes_of(moved, ext), g, traced_shapes().geometry, W, H, MM_WIDTH);
            QVERIFY(check.max_deviation_mm.has_value());
            QVERIFY2(std::abs(*check.max_deviation_mm - 0.5) < 0.1, qPrintable(QString::number(*check.max_deviation_mm)));
            QVERIFY(!check.within());
            // The confirmation for a check out of tolerance starts with the warning sign and
            // includes "przekracza tolerancję".
            const QString text = export_confirmation(QStringLiteral("DXF"), QStringLiteral("Zapisano"), QStringLiteral("/x.dxf"),
                                                     g.mode, g.polylines, ExportProfile::Standard, check);
            QVERIFY2(text.startsWith(QStringLiteral("⚠  DXF zapisano: /x.dxf   (")) && text.contains(QStringLiteral("przekracza tolerancję")),
                     qPrintable(text));
        }
        // A file that cannot be read back, or holds other outlines, says so.
        const ExportCheck garbage = check_export(format("plt"), QByteArray("IN;SP1;XX12;"), g, traced_shapes().geometry, W, H, MM_WIDTH);
        QVERIFY(!garbage.max_deviation_mm && !garbage.error.isEmpty());
        ExportGeometry fewer = g;
        // One outline fewer than expected cannot be compared outline by outline. The error must
        // state how many outlines were found.
        fewer.polylines.pop_back();
        const ExportCheck short_file = check_export(format("dxf"), bytes_of(fewer, "dxf"), g, traced_shapes().geometry, W, H, MM_WIDTH);
        QVERIFY(!short_file.max_deviation_mm);
        QVERIFY2(short_file.error.contains(QString::number(g.polylines.size() - 1)), qPrintable(short_file.error));
    }

    void the_check_reads_the_file_on_the_disk()
    {
        const ExportGeometry g = geometry(ExportProfile::Standard);
        // The check here reads the named file from the disk rather than bytes in memory.
        const QString path = temp_file(QStringLiteral("on-disk.dxf"), bytes_of(g, "dxf"));
        QVERIFY(check_written_file(format("dxf"), path, g, traced_shapes().geometry, W, H, MM_WIDTH).within());
        // What the disk holds is what counts: a file changed after saving, or gone, is reported.
        ExportGeometry moved = g;
        for (BulgeVertex& v : moved.polylines[0]) v.x += 0.5;
        // Same name as before, so this overwrites the checked path with the shifted drawing.
        temp_file(QStringLiteral("on-disk.dxf"), bytes_of(moved, "dxf"));
        const ExportCheck changed = check_written_file(format("dxf"), path, g, traced_shapes().geometry, W, H, MM_WIDTH);
        QVERIFY(changed.max_deviation_mm && *changed.max_deviation_mm > 0.4 && !changed.within());
        QFile::remove(path);
        const ExportCheck gone = check_written_file(format("dxf"), path, g, traced_shapes().geometry, W, H, MM_WIDTH);
        // A missing file yields an error and no deviation, and is not counted as within.
        QVERIFY(!gone.max_deviation_mm && !gone.error.isEmpty() && !gone.within());
    }

    void a_file_with_wild_numbers_is_reported_not_measured_blindly()
    {
        // A 10 mm square with a 0.01 mm tolerance, checked with no curve geometry.
        ExportGeometry square{{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}, PathMode::Lines};
        square.tolerance_mm = 0.01;
        const ExportCheck not_a_number =
            check_export(format("plt"), QByteArray("IN;SP1;PU0,0;PD;PDnan,0;PD0,0;PU;SP0;"), square, std::nullopt, W, H, MM_WIDTH);
        QVERIFY2(!not_a_number.max_deviation_mm && !not_a_number.error.isEmpty(), qPrintable(not_a_number.error));
        const ExportCheck far =
            check_export(format("plt"), QByteArray("IN;SP1;PU0,0;PD;PD1e300,0;PD0,0;PU;SP0;"), square, std::nullopt, W, H, MM_WIDTH);
        QVERIFY(!far.within());
    }

    void an_outline_smaller_than_a_plotter_unit_is_read_back()
    {
        // Drawn on one spot, but drawn: the file still holds both outlines.
        ExportGeometry g{{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{20, 20, 0}, {20.004, 20, 0}, {20.004, 20.004, 0}}},
                         PathMode::Lines};
        g.tolerance_mm = 0.01;
        const ExportCheck check = check_export(format("plt"), bytes_of(g, "plt"), g, std::nullopt, W, H, MM_WIDTH);
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY(check.within());
    }

    void plotter_arcs_do_not_drift_along_a_run_of_arcs()
    {
        // A wave of 400 quarter circles of 0.5 mm whose centres fall between plotter units, and a
        // straight way back: the plotter turns the pen about each rounded centre, and without
        // putting it back on the vertices the misses add up along the run.
        BulgePolyline circle;
        // 401 vertices spaced 0.7071 mm apart. The bulge ±tan(π/8) gives a sweep of 4 · π/8 = π/2,
        // so each span is a quarter circle of radius 0.7071 / (2 sin(π/4)) = 0.5 mm. The sign
        // alternates to make a wave, and the last vertex has bulge 0.
        for (int k = 0; k <= 400; ++k) circle.push_back({-300.0123 + 0.7071 * k, 50.0071, k == 400 ? 0.0 : (k % 2 ? 1 : -1) * std::tan(M_PI / 8)});
        // Down 10 mm, then straight back to the start, closing the outline.
        circle.push_back({-300.0123 + 0.7071 * 400, 40.0071, 0.0});
        circle.push_back({-300.0123, 40.0071, 0.0});
        const ExportGeometry g({circle}, PathMode::Arcs);
        const QByteArray plt = *format("plt").document(g, 1);
        const ExportCheck check = check_export(format("plt"), plt, g, std::nullopt, W, H, MM_WIDTH);
        QVERIFY(check.max_deviation_mm.has_value());
        // The worst deviation over the whole run must stay within one plotter resolution step,
        // with no growth along the 400 arcs.
        QVERIFY2(*check.max_deviation_mm <= format_resolution_mm(format("plt")),
                 qPrintable(QString::number(*check.max_deviation_mm)));
    }

    // An R12 profile is named only for DXF; for SVG and PLT it is written as standard and left
    // unnamed.
    void the_confirmation_names_the_profile_as_it_applies_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("named");  // empty: no profile named
        QTest::newRow("R12 DXF") << "DXF" << int(ExportProfile::R12) << "profil: DXF R12";
        QTest::newRow("R12 SVG is standard") << "SVG" << int(ExportProfile::R12) << "";
        QTest::newRow("R12 PLT is standard") << "PLT" << int(ExportProfile::R12) << "";
        QTest::newRow("refined SVG") << "SVG" << int(ExportProfile::Refined) << "profil: Scalone łuki";
        QTest::newRow("lines PLT") << "PLT" << int(ExportProfile::Lines) << "profil: Tylko odcinki";
    }
    void the_confirmation_names_the_profile_as_it_applies()
    {
        QFETCH(QString, tag);
        QFETCH(int, profile);
        QFETCH(QString, named);
        const ExportGeometry g = geometry(ExportProfile::Standard);
        // No check is passed, so only the profile naming is tested.
        const QString text = export_confirmation(tag, QStringLiteral("Zapisano"), QStringLiteral("/a"), g.mode, g.polylines,
                                                 static_cast<ExportProfile>(profile));
        if (named.isEmpty()) QVERIFY2(!text.contains(QStringLiteral("profil")), qPrintable(text));
        else QVERIFY2(text.contains(named), qPrintable(text));
    }

    // The confirmation must carry the profile name and the check's deviation, rounded to three
    // decimals.
    void the_confirmation_names_the_profile_and_the_deviation()
    {
        const ExportGeometry g = geometry(ExportProfile::Refined);
        const ExportCheck check = check_export(format("svg"), bytes_of(g, "svg"), g, traced_shapes().geometry, W, H, MM_WIDTH);
        const QString text = export_confirmation(QStringLiteral("SVG"), QStringLiteral("Zapisano"), QStringLiteral("/a.svg"),
                                                 g.mode, g.polylines, g.profile, check);
        QVERIFY2(text.startsWith(QStringLiteral("✔  SVG zapisano: /a.svg   (")), qPrintable(text));
        // The refined outlines follow the picture's edge, so they stand off the curves by what
        // potrace's curve strays from it (0.18 mm here); the confirmation gives the check's figure.
        QVERIFY(check.max_deviation_mm.has_value());
        // The figure in the text is the check's own maximum deviation with three decimals.
        QVERIFY2(text.contains(QStringLiteral(", profil: Scalone łuki, największe odchylenie %1 mm").arg(*check.max_deviation_mm, 0, 'f', 3)),
                 qPrintable(text));
        // The standard profile without a check keeps the plain confirmation.
        const ExportGeometry s = geometry(ExportProfile::Standard);
        // Without a profile or a check, the confirmation ends with the count of arcs in the
        // polylines.
        QVERIFY(export_confirmation(QStringLiteral("SVG"), QStringLiteral("Zapisano"), QStringLiteral("/a.svg"), s.mode, s.polylines)
                    .endsWith(QStringLiteral(", łuki: %1)").arg(count_arcs(s.polylines))));
    }
};

VELMORA_TEST_MAIN(TestExportProfiles)
#include "test_export_profiles.moc"

// Centre lines of strokes drawn along known lines: where the paths lie, what of the true line they
// cover, how long they are, and how junctions, rings, widths and too-wide areas come out.
#include "test_main.h"

#include "vectorize/centerline.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

using namespace velmora;

namespace {

using Line = std::vector<QPointF>;  // a true centre line, as a polyline
using Lines = std::vector<Line>;

// One row of follows_true_lines: the true centre lines, the pen width and what the trace must
// give. Each entry in free_ends shortens the expected length by half the width.
struct Case {
    Lines lines;
    double width = 8;
    std::vector<QPointF> free_ends;  // where a stroke stops (its centre line is not expected to reach)
    int paths = 0;                   // how many paths
    int rings = 0;                   // how many of them are closed
    bool round_joins = false;        // corners drawn round (a mitred one has ink beyond the corner)
};

// Default canvas for draw(); every line in the rows lies inside 300 × 240.
constexpr int W = 300;
constexpr int H = 240;

// The strokes in black on white (0 = drawn, as the mask has it), flat ends, no antialiasing.
cv::Mat draw(const Lines& lines, double width, int w = W, int h = H, Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(255);
    {
        // The painter lives in its own block so that it finishes drawing before the pixels are
        // read below.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, join));
        for (const Line& l : lines) {
            // A line counts as closed when it has more than two points and its last point repeats
            // its first. It is drawn as a polygon without that repeated point, so its start gets a
            // join instead of two flat caps.
            const bool closed = l.size() > 2 && l.front() == l.back();
            if (closed) p.drawPolygon(QPolygonF(l.begin(), l.end() - 1));
            else p.drawPolyline(QPolygonF(l.begin(), l.end()));
        }
    }
    // The Mat wraps the image's buffer with its row stride, which can exceed the width. The clone
    // gives the Mat its own pixels, which outlive img.
    return cv::Mat(h, w, CV_8UC1, img.bits(), static_cast<size_t>(img.bytesPerLine())).clone();
}

// Projects p on the segment and clamps the parameter to [0, 1]. For p = (5, 3), a = (0, 0), b =
// (10, 0): t = 0.5, q = (5, 0), distance 3. A zero-length segment takes t = 0, so the distance is
// to a.
double to_segment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double l2 = QPointF::dotProduct(d, d);
    const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / l2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// A template so that it takes the true Lines and the traced Contours alike. A one-point polyline
// counts as that point, and with no lines the result stays 1e300.
template <class Polylines>
double to_lines(QPointF p, const Polylines& lines)
{
    double best = 1e300;
    for (const auto& l : lines) {
        if (l.size() == 1) best = std::min(best, std::hypot(p.x() - l[0].x(), p.y() - l[0].y()));
        for (int i = 1; i < static_cast<int>(l.size()); ++i) best = std::min(best, to_segment(p, l[i - 1], l[i]));
    }
    return best;
}

template <class Polyline>
double length_of(const Polyline& l)
{
    double s = 0;
    for (int i = 1; i < static_cast<int>(l.size()); ++i) s += std::hypot(l[i].x() - l[i - 1].x(), l[i].y() - l[i - 1].y());
    return s;
}

// Points every half pixel along a polyline.
std::vector<QPointF> samples(const Line& l)
{
    // Each segment is split into n = ceil(len / 0.5) steps, at least one. A 1.2 px segment gives n
    // = 3, with points 0.4 px apart. Each segment's end point is left to the next segment, and the
    // very last point is added once at the end.
    std::vector<QPointF> out;
    for (std::size_t i = 1; i < l.size(); ++i) {
        const double len = std::hypot(l[i].x() - l[i - 1].x(), l[i].y() - l[i - 1].y());
        const int n = std::max(1, static_cast<int>(std::ceil(len / 0.5)));
        for (int k = 0; k < n; ++k) out.push_back(l[i - 1] + (l[i] - l[i - 1]) * (static_cast<double>(k) / n));
    }
    if (!l.empty()) out.push_back(l.back());
    return out;
}

Line circle(QPointF c, double r)
{
    Line l;
    // 721 points. The k % 720 makes the last point equal the first exactly, so draw() treats the
    // circle as closed.
    for (int k = 0; k <= 720; ++k) {
        const double a = 2 * std::numbers::pi * (k % 720) / 720;
        l.emplace_back(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return l;
}

Line sine(double x0, double x1, double y, double amplitude, double period)
{
    Line l;
    // The 1e-9 keeps x1 despite rounding in the additions. The row used below, 30 to 270 with
    // period 120, spans two whole periods and ends back at y.
    for (double x = x0; x <= x1 + 1e-9; x += 0.5) l.emplace_back(x, y + amplitude * std::sin(2 * std::numbers::pi * (x - x0) / period));
    return l;
}

}  // namespace

Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(Lines)

class TestCenterline : public QObject {
    Q_OBJECT

private slots:
    void follows_true_lines_data()
    {
        QTest::addColumn<Case>("c");
        const auto straight = [](double width) {
            // A 200 px horizontal line with a free end at each side.
            return Case{{{{50, 120}, {250, 120}}}, width, {{50, 120}, {250, 120}}, 1, 0};
        };
        QTest::newRow("line 3 px") << straight(3);
        QTest::newRow("line 8 px") << straight(8);
        QTest::newRow("line 20 px") << straight(20);
        QTest::newRow("slanted line 8 px") << Case{{{{40, 200}, {260, 60}}}, 8, {{40, 200}, {260, 60}}, 1, 0};
        QTest::newRow("two lines 3 px") << Case{{{{30, 40}, {270, 40}}, {{30, 200}, {270, 170}}}, 3,
                                                {{30, 40}, {270, 40}, {30, 200}, {270, 170}}, 2, 0};
        const auto tee = [](double width) {
            // A bar with a stem meeting it at (150, 60). Two paths are expected: the bar and the
            // stem. A cross likewise gives one path per line, so a junction is not expected to
            // split a line that runs straight through it.
            return Case{{{{40, 60}, {260, 60}}, {{150, 60}, {150, 220}}}, width, {{40, 60}, {260, 60}, {150, 220}}, 2, 0};
        };
        QTest::newRow("tee 3 px") << tee(3);
        QTest::newRow("tee 8 px") << tee(8);
        QTest::newRow("tee 20 px") << tee(20);
        const auto cross = [](double width) {
            return Case{{{{40, 120}, {260, 120}}, {{150, 20}, {150, 220}}}, width, {{40, 120}, {260, 120}, {150, 20}, {150, 220}}, 2, 0};
        };
        QTest::newRow("cross 3 px") << cross(3);
        QTest::newRow("cross 8 px") << cross(8);
        QTest::newRow("cross 20 px") << cross(20);
        QTest::newRow("ring 3 px") << Case{{circle({150, 120}, 80)}, 3, {}, 1, 1};
        QTest::newRow("ring 8 px") << Case{{circle({150, 120}, 80)}, 8, {}, 1, 1};
        QTest::newRow("ring 20 px") << Case{{circle({150, 120}, 80)}, 20, {}, 1, 1};
        QTest::newRow("sine 3 px") << Case{{sine(30, 270, 120, 50, 120)}, 3, {{30, 120}, {270, 120}}, 1, 0};
        QTest::newRow("sine 8 px") << Case{{sine(30, 270, 120, 50, 120)}, 8, {{30, 120}, {270, 120}}, 1, 0};
        // Lines crossing at a slant: thinning leaves two junctions a short bridge apart.
        const auto slanted_cross = [](double half_height, double width) {
            // Each line rises or falls 2h over 220 px. h = 29.5 gives about 15° each way, so a 30°
            // crossing. h = 63.5 gives 30° (a 60° crossing), and h = 80 gives about 36° (72°).
            const QPointF a(40, 120 - half_height), b(260, 120 + half_height), c(40, 120 + half_height), d(260, 120 - half_height);
            return Case{{{a, b}, {c, d}}, width, {a, b, c, d}, 2, 0};
        };
        QTest::newRow("cross at 30° 8 px") << slanted_cross(29.5, 8);
        QTest::newRow("cross at 30° 20 px") << slanted_cross(29.5, 20);
        QTest::newRow("cross at 60° 8 px") << slanted_cross(63.5, 8);
        QTest::newRow("cross at 72° 8 px") << slanted_cross(80, 8);
        const auto star = [](double width) {
            Lines lines;
            std::vector<QPointF> ends;
            for (int k = 0; k < 3; ++k) {
                // Angles of 18°, 78° and 138°: three 190 px lines through (150, 120), 60° apart.
                const double a = std::numbers::pi * (k / 3.0 + 0.1);
                const QPointF r(95 * std::cos(a), 95 * std::sin(a));
                lines.push_back({QPointF(150, 120) - r, QPointF(150, 120) + r});
                ends.push_back(lines.back().front());
                ends.push_back(lines.back().back());
            }
            return Case{lines, width, ends, 3, 0};
        };
        QTest::newRow("star of three 8 px") << star(8);
        QTest::newRow("star of three 20 px") << star(20);
        // Corners of one stroke, which thinning rounds.
        const auto bent = [](const Line& l, double width) { return Case{{l}, width, {l.front(), l.back()}, 1, 0, true}; };
        QTest::newRow("L 8 px") << bent({{60, 40}, {60, 200}, {240, 200}}, 8);
        QTest::newRow("L 20 px") << bent({{60, 40}, {60, 200}, {240, 200}}, 20);
        QTest::newRow("V of 74° 8 px") << bent({{70, 40}, {150, 200}, {230, 40}}, 8);
        QTest::newRow("Z of 51° 8 px") << bent({{100, 60}, {220, 60}, {100, 210}, {220, 210}}, 8);
        // Two tees a bar of two widths apart stay two junctions.
        QTest::newRow("H with a short bar 20 px") << Case{{{{60, 30}, {60, 210}}, {{100, 30}, {100, 210}}, {{60, 120}, {100, 120}}}, 20,
                                                          {{60, 30}, {60, 210}, {100, 30}, {100, 210}}, 3, 0};
    }

    // Every point of the paths within 1.5 px of the true line (junctions included); the true line
    // covered within 1.5 px except a stroke's half width at free ends; the length that leaves,
    // within 5 %.
    void follows_true_lines()
    {
        QFETCH(Case, c);
        // A width limit of 0 sets no limit, as wide_area_left_out shows.
        const CenterLines out = trace_centerlines(draw(c.lines, c.width, W, H, c.round_joins ? Qt::RoundJoin : Qt::MiterJoin), 0);
        QCOMPARE(static_cast<int>(out.paths.size()), c.paths);
        int rings = 0;
        for (const Contour& p : out.paths) rings += is_ring(p);
        QCOMPARE(rings, c.rings);

        // First check: every traced segment is sampled at half-pixel steps. The farthest sample
        // from any true line is kept, with where it lies, for the message.
        double worst = 0;
        QPointF worst_at;
        for (const Contour& p : out.paths)
            for (int i = 1; i < p.size(); ++i)
                for (QPointF q : samples({p[i - 1], p[i]}))
                    if (const double d = to_lines(q, c.lines); d > worst) {
                        worst = d;
                        worst_at = q;
                    }
        QVERIFY2(worst <= 1.5, qPrintable(QStringLiteral("%1 px off at (%2, %3)").arg(worst).arg(worst_at.x()).arg(worst_at.y())));

        double true_length = 0;
        for (const Line& l : c.lines) true_length += length_of(l);
        // For the 8 px straight line: 200 − 2 × 4 = 192 px.
        true_length -= c.width / 2 * static_cast<double>(c.free_ends.size());
        // Samples of the true line within half a width of a free end are not required to be
        // covered.
        const auto near_free_end = [&](QPointF q) {
            for (QPointF e : c.free_ends)
                if (std::hypot(q.x() - e.x(), q.y() - e.y()) < c.width / 2 + 1e-9) return true;
            return false;
        };
        for (const Line& l : c.lines)
            for (QPointF q : samples(l)) {
                if (near_free_end(q)) continue;
                const double d = to_lines(q, out.paths);
                QVERIFY2(d <= 1.5, qPrintable(QStringLiteral("(%1, %2) not covered: %3 px").arg(q.x()).arg(q.y()).arg(d)));
            }
        double length = 0;
        for (const Contour& p : out.paths) length += length_of(p);
        // For the 8 px straight line, 5 % of 192 allows 9.6 px either way.
        QVERIFY2(std::abs(length - true_length) <= 0.05 * true_length,
                 qPrintable(QStringLiteral("length %1, true %2").arg(length).arg(true_length)));
    }

    void stroke_width_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("3 px") << 3.0;
        QTest::newRow("8 px") << 8.0;
        QTest::newRow("20 px") << 20.0;
    }

    void stroke_width()
    {
        QFETCH(double, width);
        // A sine of amplitude 40 and period 160; its slopes vary, but the measured width should
        // not.
        const CenterLines out = trace_centerlines(draw({sine(30, 270, 120, 40, 160)}, width), 0);
        QVERIFY2(std::abs(out.widths.median - width) <= 1.0, qPrintable(QString::number(out.widths.median)));
        QVERIFY(out.widths.min <= out.widths.median && out.widths.median <= out.widths.max);
        QVERIFY2(out.widths.max - out.widths.min <= 2.5, qPrintable(QStringLiteral("%1 … %2").arg(out.widths.min).arg(out.widths.max)));
        QCOMPARE(out.wide_areas, 0);
    }

    // A filled area wider than the widest stroke allowed gets no scribble; a line beside it stays.
    void wide_area_left_out()
    {
        // A 6 px line at y = 200 and a filled 180 × 120 rectangle above it. The rectangle is wider
        // than 30, so it counts as one wide area, and only the line's path stays, every point
        // within 1.5 px of y = 200.
        cv::Mat mask = draw({{{20, 200}, {280, 200}}}, 6);
        cv::rectangle(mask, cv::Rect(60, 30, 180, 120), cv::Scalar(0), cv::FILLED);
        const CenterLines limited = trace_centerlines(mask, 30);
        QCOMPARE(limited.wide_areas, 1);
        QCOMPARE(static_cast<int>(limited.paths.size()), 1);
        for (QPointF q : limited.paths[0]) QVERIFY(std::abs(q.y() - 200) <= 1.5);
        const CenterLines unlimited = trace_centerlines(mask, 0);
        QCOMPARE(unlimited.wide_areas, 0);
        QVERIFY(unlimited.paths.size() > 1);
    }

    // Text: the paths stay inside the letters, drawn again with the median width they cover the
    // letters, and their length times that width is the letters' area (an outline would double it).
    void text()
    {
        const int w = 900, h = 200;
        QImage img(w, h, QImage::Format_Grayscale8);
        img.fill(255);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            QFont font;
            font.setPixelSize(120);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("Velmora 47"));
        }
        const cv::Mat mask = cv::Mat(h, w, CV_8UC1, img.bits(), static_cast<size_t>(img.bytesPerLine())).clone();
        cv::Mat ink;
        // ink is 255 where the mask is 0.
        cv::compare(mask, 0, ink, cv::CMP_EQ);
        const int ink_area = cv::countNonZero(ink);
        QVERIFY(ink_area > 5000);
        cv::Mat dist;
        // The distance from each ink pixel to the nearest paper pixel. Ink pixels get at least 1,
        // so the check below requires each path point to fall on ink.
        cv::distanceTransform(ink, dist, cv::DIST_L2, cv::DIST_MASK_5);

        const CenterLines out = trace_centerlines(mask, 0);
        QVERIFY(out.paths.size() >= 8);
        double length = 0;
        for (const Contour& p : out.paths) {
            length += length_of(p);
            for (QPointF q : p) {
                const int x = static_cast<int>(q.x()), y = static_cast<int>(q.y());
                QVERIFY2(dist.at<float>(y, x) >= 1.0f, qPrintable(QStringLiteral("(%1, %2) outside the letters").arg(q.x()).arg(q.y())));
            }
        }
        const double width = out.widths.median;
        // A centre line of length L drawn at width W covers about L × W. A path that ran round
        // each letter's outline would give about twice the ink area.
        const double ratio = length * width / ink_area;
        QVERIFY2(ratio > 0.75 && ratio < 1.15, qPrintable(QStringLiteral("length × width / area = %1").arg(ratio)));

        // Drawn again with round ends at the median width plus a pixel's margin each side.
        QImage again(w, h, QImage::Format_Grayscale8);
        again.fill(255);
        {
            QPainter p(&again);
            // The median width plus one pixel of margin on each side.
            p.setPen(QPen(Qt::black, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            for (const Contour& c : out.paths) p.drawPolyline(c);
        }
        int covered = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (ink.at<uchar>(y, x) && again.constScanLine(y)[x] < 128) ++covered;
        QVERIFY2(covered >= 0.9 * ink_area, qPrintable(QStringLiteral("%1 of %2 ink pixels covered").arg(covered).arg(ink_area)));
    }

    // Strokes just narrower than the widest allowed stay whole: their corners and junctions read
    // wider than the stroke but do not make it a filled area.
    void under_width_limit_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<int>("paths");
        QTest::newRow("L 18 px") << Lines{{{60, 40}, {60, 200}, {240, 200}}} << 1;
        QTest::newRow("tee 18 px") << Lines{{{40, 50}, {260, 50}}, {{150, 50}, {150, 210}}} << 2;
        QTest::newRow("cross 18 px") << Lines{{{40, 120}, {260, 120}}, {{150, 20}, {150, 220}}} << 2;
        QTest::newRow("square ring 18 px") << Lines{{{60, 40}, {240, 40}, {240, 200}, {60, 200}, {60, 40}}} << 1;
    }

    void under_width_limit()
    {
        QFETCH(Lines, lines);
        QFETCH(int, paths);
        // With a limit of 20, strokes of 18 px must give no wide area, even at their corners and
        // junctions. With a limit of 14 the drawing counts as one wide area.
        const cv::Mat mask = draw(lines, 18);
        const CenterLines out = trace_centerlines(mask, 20);
        QCOMPARE(out.wide_areas, 0);
        QCOMPARE(static_cast<int>(out.paths.size()), paths);
        QCOMPARE(trace_centerlines(mask, 14).wide_areas, 1);
    }

    // A dot (the dot of an "i", a full stop) thins to a pixel or a knot without branches: it still
    // gets one small closed path round its middle, inside the ink. A stroke beside it keeps its
    // own path.
    void dots_data()
    {
        QTest::addColumn<int>("shape");  // 0: square, 1: disc
        QTest::addColumn<double>("size");  // square's side or disc's diameter, px
        QTest::newRow("square 8 px") << 0 << 8.0;
        QTest::newRow("square 4 px") << 0 << 4.0;
        QTest::newRow("square 5 px") << 0 << 5.0;
        QTest::newRow("disc r 5") << 1 << 10.0;
        QTest::newRow("disc r 3") << 1 << 6.0;
    }

    void dots()
    {
        QFETCH(int, shape);
        QFETCH(double, size);
        // A 160 × 160 canvas with a 6 px stroke from (20, 100) to (100, 100), and a dot centred at
        // (120, 40).
        cv::Mat mask = draw({{{20, 100}, {100, 100}}}, 6, 160, 160);
        const QPointF centre(120, 40);
        if (shape == 0) {
            const int s = static_cast<int>(size);
            // s / 2 is integer division. For s = 5 the square covers columns and rows 118 to 122,
            // whose middle pixel is 120.
            cv::rectangle(mask, cv::Rect(120 - s / 2, 40 - s / 2, s, s), cv::Scalar(0), cv::FILLED);
        } else {
            cv::circle(mask, cv::Point(120, 40), static_cast<int>(size / 2), cv::Scalar(0), cv::FILLED);
        }
        const CenterLines out = trace_centerlines(mask, 0);
        QCOMPARE(static_cast<int>(out.paths.size()), 2);
        int dots = 0;
        for (const Contour& c : out.paths) {
            QPointF mean(0, 0);
            for (QPointF q : c) mean += q;
            mean /= c.size();
            // Paths whose mean lies more than 20 px from the dot are taken as the stroke; its
            // nearest point, (100, 100), is about 63 px away.
            if (std::hypot(mean.x() - centre.x(), mean.y() - centre.y()) > 20) continue;
            ++dots;
            QVERIFY2(is_ring(c), "a dot is a closed path");
            QVERIFY2(std::hypot(mean.x() - centre.x(), mean.y() - centre.y()) <= 1.0,
                     qPrintable(QStringLiteral("middle %1, %2").arg(mean.x()).arg(mean.y())));
            QVERIFY(length_of(c) > 1.0);
            for (QPointF q : c) QVERIFY2(std::hypot(q.x() - centre.x(), q.y() - centre.y()) <= size / 2, "inside the dot");
        }
        QCOMPARE(dots, 1);
    }

    // A run asked to stop gives nothing.
    void abort_gives_nothing()
    {
        const cv::Mat mask = draw({sine(30, 270, 120, 40, 160)}, 8);
        QVERIFY(!trace_centerlines(mask, 0).paths.empty());
        // The stop flag is already set when the call starts. The call just above, on the same
        // mask, shows that paths do exist without it.
        const std::atomic<bool> stop{true};
        QVERIFY(trace_centerlines(mask, 0, &stop).paths.empty());
    }

    void empty_mask()
    {
        // All paper and no ink: no paths, and a median width of 0 instead of a measured one.
        cv::Mat blank(50, 60, CV_8UC1, cv::Scalar(255));
        const CenterLines out = trace_centerlines(blank, 0);
        QVERIFY(out.paths.empty());
        QCOMPARE(out.widths.median, 0.0);
    }
};

VELMORA_TEST_MAIN(TestCenterline)
#include "test_centerline.moc"

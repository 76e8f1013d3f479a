// Correction strokes: which pixels a stroke paints, how the eraser heals, the order of a run of
// strokes, and the conversion from millimetres and full-picture coordinates.
#include "corrections/mask_edits.h"
#include "test_main.h"

#include <QRandomGenerator>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <set>
#include <utility>

using namespace velmora;

namespace {
using Pixels = std::set<std::pair<int, int>>;  // (column, row)

Pixels painted(const cv::Mat& m, int background = 0)
{
    Pixels out;
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            if (m.at<uchar>(y, x) != background) out.insert({x, y});
    return out;
}

// The centre rule written the slow way, over every pixel: the reference for the chunked painter.
Pixels by_definition(cv::Size size, QPointF a, QPointF b, double w_px)
{
    // The radius never drops below 0.75, so a 1 px stroke is traced as 0.75: a dot on the corner
    // (5, 5) reaches the four centres around it at distance √0.5 ≈ 0.71, while a dot on the centre
    // (5.5, 5.5) has its neighbours at distance 1 and paints one pixel.
    const double r = std::max(w_px / 2, 0.75);
    Pixels out;
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const QPointF c(x + 0.5, y + 0.5);
            // Clamping t to [0, 1] measures from the nearest point of the segment, which gives
            // each end a round cap; a segment of zero length is a dot and is measured from a
            // alone.
            const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(c - a, d) / len2, 0.0, 1.0) : 0.0;
            const QPointF e = c - (a + t * d);
            // The comparison is inclusive, so a centre at exactly r counts: with w 4 on y = 10.5,
            // row 8's centre 8.5 lies exactly 2 away and is painted.
            if (QPointF::dotProduct(e, e) <= r * r) out.insert({x, y});
        }
    return out;
}

// On an empty set this returns (INT_MAX, INT_MIN), which matches no real span, so a stroke that
// painted nothing fails the row check.
std::pair<int, int> row_span(const Pixels& px)
{
    int lo = INT_MAX, hi = INT_MIN;
    for (const auto& [x, y] : px) lo = std::min(lo, y), hi = std::max(hi, y);
    return {lo, hi};
}

std::pair<int, int> column_span_in_row(const Pixels& px, int row)
{
    int lo = INT_MAX, hi = INT_MIN;
    for (const auto& [x, y] : px)
        if (y == row) lo = std::min(lo, x), hi = std::max(hi, x);
    return {lo, hi};
}

// A value of nullopt makes the edit an eraser; otherwise the value is what the stroke paints.
MaskEdit edit(std::optional<int> value, std::vector<QPointF> pts, double w_px)
{
    return {value, std::move(pts), w_px};
}

// cv::Mat takes rows first, so white(w, h) has h rows and w columns.
cv::Mat white(int w, int h)
{
    return cv::Mat(h, w, CV_8UC1, cv::Scalar(255));
}
}  // namespace

class TestMaskEdits : public QObject {
    Q_OBJECT
private slots:
    void dots_and_lines_follow_the_centre_rule_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("w_px");
        QTest::addColumn<int>("first_row");
        QTest::addColumn<int>("last_row");
        QTest::addColumn<int>("count");
        // A count of -1 in the table skips the pixel count check; those rows are checked by span
        // and against the reference only.
        QTest::newRow("dot on a centre: one pixel") << QPointF(5.5, 5.5) << QPointF(5.5, 5.5) << 1.0 << 5 << 5 << 1;
        QTest::newRow("dot on a corner: four pixels") << QPointF(5, 5) << QPointF(5, 5) << 1.0 << 4 << 5 << 4;
        QTest::newRow("line on a row of centres: one row") << QPointF(2.5, 5.5) << QPointF(8.5, 5.5) << 1.0 << 5 << 5 << 7;
        // On y = 5 the centres of rows 4 and 5 lie 0.5 away, within 0.75; columns 2 … 8 give 7
        // pixels a row, 14 in all.
        QTest::newRow("line on a row boundary: two rows") << QPointF(2.5, 5) << QPointF(8.5, 5) << 1.0 << 4 << 5 << 14;
        // Centres at exactly 2 count: rows 8–12, and 2 px past each end (columns 8–22 on the axis).
        QTest::newRow("w 4 on centres y=10.5") << QPointF(10.5, 10.5) << QPointF(20.5, 10.5) << 4.0 << 8 << 12 << -1;
        // Here r is 2 and the centres 8.5 and 11.5 lie 1.5 from the axis while 7.5 and 12.5 lie
        // 2.5 away, so only rows 8 … 11 are painted.
        QTest::newRow("w 4 on the boundary y=10") << QPointF(10.5, 10) << QPointF(20.5, 10) << 4.0 << 8 << 11 << -1;
    }
    void dots_and_lines_follow_the_centre_rule()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, w_px);
        QFETCH(int, first_row);
        QFETCH(int, last_row);
        QFETCH(int, count);
        cv::Mat m = cv::Mat::zeros(32, 32, CV_8UC1);
        // Equal ends are passed as a one-point stroke, so the dot path of the painter is the one
        // under test.
        const std::vector<QPointF> pts = a == b ? std::vector<QPointF>{a} : std::vector<QPointF>{a, b};
        QVERIFY(_paint_stroke(m, 7, pts, w_px));
        const Pixels px = painted(m);
        QCOMPARE(row_span(px), std::make_pair(first_row, last_row));
        if (count >= 0) QCOMPARE(int(px.size()), count);
        // On row 10 the centres 8.5 and 22.5 lie exactly 2 beyond the ends 10.5 and 20.5, so the
        // round caps reach columns 8 and 22.
        if (w_px == 4.0 && a.y() == 10.5) QCOMPARE(column_span_in_row(px, 10), std::make_pair(8, 22));
        // Only the stroke's value, 7, may appear besides the untouched zeros.
        QVERIFY(cv::countNonZero((m != 0) & (m != 7)) == 0);
        QCOMPARE(px, by_definition(m.size(), a, b, w_px));
    }

    void a_long_segment_in_chunks_equals_one_pass()
    {
        cv::Mat m = cv::Mat::zeros(400, 700, CV_8UC1);
        // 600 px of axis is long enough for the painter to split the segment into three chunks.
        const QPointF a(20.3, 30.7), b(620.3, 30.7);  // 600 px: three chunks
        const auto box = _paint_stroke(m, 255, {a, b}, 5.0);
        QVERIFY(box);
        QCOMPARE(painted(m), by_definition(m.size(), a, b, 5.0));
        // The box is the union of the chunks' windows, r + 1 around the axis.
        QCOMPARE(*box, (PixelBox{16, 27, 624, 35}));

        // A slanted segment crossing most of the picture checks the chunking where each chunk's
        // window covers many rows and columns.
        cv::Mat diag = cv::Mat::zeros(700, 700, CV_8UC1);
        const QPointF c(5.2, 8.9), d(650.1, 690.4);
        QVERIFY(_paint_stroke(diag, 255, {c, d}, 3.0));
        QCOMPARE(painted(diag), by_definition(diag.size(), c, d, 3.0));
    }

    void a_polyline_has_round_joins()
    {
        cv::Mat m = cv::Mat::zeros(40, 40, CV_8UC1);
        const std::vector<QPointF> pts{{5.5, 5.5}, {30.5, 5.5}, {30.5, 30.5}};
        QVERIFY(_paint_stroke(m, 255, pts, 6.0));
        // The expected pixels are the union of the two segments' capsules; both caps cover the
        // corner at (30.5, 5.5), and that union is what makes the join round.
        Pixels expected = by_definition(m.size(), pts[0], pts[1], 6.0);
        expected.merge(by_definition(m.size(), pts[1], pts[2], 6.0));
        QCOMPARE(painted(m), expected);
    }

    void a_stroke_outside_changes_nothing()
    {
        cv::Mat m = white(20, 20);
        // A falsy result means no pixel was painted: the first stroke lies wholly off the picture
        // and the second sits at x = 1e300.
        QVERIFY(!_paint_stroke(m, 0, {{-50, -50}, {-30, -10}}, 4.0));
        QVERIFY(!_paint_stroke(m, 0, {{1e300, 5}}, 4.0));
        QCOMPARE(cv::countNonZero(m != 255), 0);
        // An eraser wholly outside the picture has nothing to heal, so the output equals the
        // input.
        const cv::Mat out = apply_mask_edits(m, {edit(std::nullopt, {{-50, -50}}, 4.0)});
        QCOMPARE(cv::countNonZero(out != m), 0);
    }

    void a_stroke_from_far_away_paints_only_its_part()
    {
        // A strokes file may hold any finite point; painting must not walk the whole line.
        cv::Mat m = cv::Mat::zeros(20, 20, CV_8UC1);
        // The segment runs from y 5.5 to y 14.5 across 2e11 px; only the 20 columns inside the
        // picture may be visited.
        const QPointF a(-1e11, 5.5), b(1e11, 14.5);
        QVERIFY(_paint_stroke(m, 255, {a, b}, 3.0));
        QCOMPARE(painted(m), by_definition(m.size(), a, b, 3.0));
        QVERIFY(!painted(m).empty());
        cv::Mat speck = white(20, 20);
        speck(cv::Rect(9, 9, 2, 2)).setTo(0);
        // The eraser runs along the diagonal y = x through the speck at columns and rows 9 … 10
        // and covers it, so the speck heals from the white around it.
        const cv::Mat erased = apply_mask_edits(speck, {edit(std::nullopt, {{-1e15, -1e15}, {1e15, 1e15}}, 6.0)});
        QCOMPARE(cv::countNonZero(erased == 0), 0);
    }

    void the_eraser_removes_a_detail_of_either_colour()
    {
        cv::Mat speck = white(30, 30);
        speck(cv::Rect(10, 10, 3, 3)).setTo(0);
        // A width of 6 gives r = 3 around (11.5, 11.5), which covers the 3 × 3 speck at 10 … 12;
        // the result is a new picture, as the next check shows.
        cv::Mat out = apply_mask_edits(speck, {edit(std::nullopt, {{11.5, 11.5}}, 6.0)});
        QCOMPARE(cv::countNonZero(out == 0), 0);
        QCOMPARE(cv::countNonZero(speck == 0), 9);  // the input is left alone

        cv::Mat hole(30, 30, CV_8UC1, cv::Scalar(0));
        hole(cv::Rect(10, 10, 2, 2)).setTo(255);
        // The same rule in the other colour: a white 2 × 2 hole in black heals to black.
        out = apply_mask_edits(hole, {edit(std::nullopt, {{11, 11}}, 5.0)});
        QCOMPARE(cv::countNonZero(out), 0);
    }

    void several_eraser_strokes_cover_a_detail_larger_than_the_brush()
    {
        cv::Mat m = white(40, 40);
        // The bar spans columns 10 … 21 and rows 18 … 20. With r = 4, a dot at x 13 reaches
        // columns 9 … 16 and one at x 19 reaches 15 … 22, so only the two together cover 10 … 21.
        m(cv::Rect(10, 18, 12, 3)).setTo(0);
        // Each dot alone leaves part of the bar and heals from it; together they remove it.
        const cv::Mat one = apply_mask_edits(m, {edit(std::nullopt, {{13, 19.5}}, 8.0)});
        QVERIFY(cv::countNonZero(one == 0) > 0);
        const cv::Mat both = apply_mask_edits(m, {edit(std::nullopt, {{13, 19.5}}, 8.0), edit(std::nullopt, {{19, 19.5}}, 8.0)});
        QCOMPARE(cv::countNonZero(both == 0), 0);
    }

    void an_edge_crossing_the_eraser_is_continued()
    {
        cv::Mat m = white(40, 40);
        // Erasing across a straight edge rebuilds that edge, so no pixel may change.
        m(cv::Rect(0, 0, 20, 40)).setTo(0);  // black left half
        const cv::Mat out = apply_mask_edits(m, {edit(std::nullopt, {{20, 20}}, 10.0)});
        QCOMPARE(cv::countNonZero(out != m), 0);
    }

    void an_eraser_over_everything_leaves_the_mask()
    {
        cv::Mat m = white(10, 10);
        m.at<uchar>(4, 4) = 0;
        // A 100 px eraser covers the whole 10 × 10 picture and leaves nothing outside to heal
        // from, so even the lone black pixel at (4, 4) stays.
        const cv::Mat out = apply_mask_edits(m, {edit(std::nullopt, {{5, 5}}, 100.0)});
        QCOMPARE(cv::countNonZero(out != m), 0);
    }

    void later_strokes_win_where_they_overlap()
    {
        const cv::Mat m = white(30, 30);
        // The bridge paints 0 along row 15 and the cut paints 255 along column 15; they cross only
        // near (15, 15), where the later stroke decides.
        const MaskEdit bridge = edit(0, {{5.5, 15.5}, {25.5, 15.5}}, 3.0);
        const MaskEdit cut = edit(255, {{15.5, 5.5}, {15.5, 25.5}}, 3.0);
        const cv::Mat bc = apply_mask_edits(m, {bridge, cut});
        const cv::Mat cb = apply_mask_edits(m, {cut, bridge});
        QCOMPARE(int(bc.at<uchar>(15, 15)), 255);
        QCOMPARE(int(cb.at<uchar>(15, 15)), 0);
        // Pixel (8, 15) lies on the bridge alone, so the cut applied after it does not touch it.
        QCOMPARE(int(bc.at<uchar>(15, 8)), 0);
    }

    void an_eraser_run_is_healed_at_its_place_in_the_order()
    {
        cv::Mat m = white(40, 40);
        m(cv::Rect(9, 9, 3, 3)).setTo(0);
        const MaskEdit erase_speck = edit(std::nullopt, {{10.5, 10.5}}, 6.0);
        // With r = 1 around (10.5, 10.5), the pixel itself and its four edge neighbours are
        // exactly 1 away or less, while the diagonals are √2 away.
        const MaskEdit bridge_dot = edit(0, {{10.5, 10.5}}, 2.0);  // five pixels, a plus sign
        const MaskEdit erase_dot = edit(std::nullopt, {{10.5, 10.5}}, 4.0);
        const MaskEdit elsewhere = edit(std::nullopt, {{30.5, 30.5}}, 4.0);
        // Healed before the bridge: the bridge's dot stays.
        QCOMPARE(cv::countNonZero(apply_mask_edits(m, {erase_speck, bridge_dot, elsewhere}) == 0), 5);
        // The eraser after the bridge removes the bridge's dot too.
        QCOMPARE(cv::countNonZero(apply_mask_edits(m, {erase_speck, bridge_dot, erase_dot}) == 0), 0);
        // Erasing after the bridge heals over both the speck and the bridge's dot.
        QCOMPARE(cv::countNonZero(apply_mask_edits(m, {bridge_dot, erase_speck}) == 0), 0);
    }

    // Eraser runs are healed in a selection sized to their reach; the result must be that of one
    // selection the size of the mask, built here from the two primitives the plain way.
    void a_run_sized_selection_heals_as_a_full_one_data()
    {
        QTest::addColumn<int>("seed");
        // Each of 30 seeds builds a different random mask and edit list.
        for (int seed = 1; seed <= 30; ++seed) QTest::addRow("seed %d", seed) << seed;
    }
    void a_run_sized_selection_heals_as_a_full_one()
    {
        QFETCH(int, seed);
        cv::RNG rng(static_cast<uint64_t>(seed));
        cv::Mat m(90, 120, CV_8UC1);
        // Uniform noise, blurred and thresholded at 128, gives irregular blobs of 0 and 255 for
        // the erasers to heal.
        rng.fill(m, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(m, m, cv::Size(9, 9), 3);
        cv::threshold(m, m, 128, 255, cv::THRESH_BINARY);
        std::vector<MaskEdit> edits;
        for (int i = 0; i < 8; ++i) {
            // Kind 0 paints 0, kind 1 paints 255, and kinds 2 and 3 erase, so runs of consecutive
            // erasers are common.
            const int kind = rng.uniform(0, 4);  // half of them erasers, so that runs form
            // Start points may lie up to 20 px outside the 120 × 90 mask, and each stroke gets 0
            // to 3 more points up to 40 px apart.
            std::vector<QPointF> pts{{rng.uniform(-20.0, 140.0), rng.uniform(-20.0, 110.0)}};
            for (int k = rng.uniform(0, 4); k > 0; --k) pts.emplace_back(pts.back() + QPointF(rng.uniform(-40.0, 40.0), rng.uniform(-40.0, 40.0)));
            edits.push_back({kind == 0 ? std::optional<int>(0) : kind == 1 ? std::optional<int>(255) : std::nullopt, pts, rng.uniform(1.0, 25.0)});
        }
        cv::Mat expected = m.clone();
        // The selection is painted with 1 for each eraser stroke; pending holds the box of the
        // current run only.
        cv::Mat sel = cv::Mat::zeros(m.size(), CV_8UC1);
        std::optional<PixelBox> pending;
        for (const MaskEdit& e : edits) {
            if (!e.value) {
                // Consecutive eraser strokes grow one pending box by union; a stroke that lands
                // wholly outside returns nothing and leaves the box as it was.
                if (const auto b = _paint_stroke(sel, 1, e.pts, e.w_px)) pending = pending ? pending->united(*b) : *b;
                continue;
            }
            // A painting stroke ends the run: the run is healed first, so the erasers take effect
            // at their place in the order.
            if (pending) _heal_selection(expected, sel, *pending);
            pending.reset();
            _paint_stroke(expected, *e.value, e.pts, e.w_px);
        }
        // A run at the end of the list has no painting stroke after it and is healed here.
        if (pending) _heal_selection(expected, sel, *pending);
        const cv::Mat got = apply_mask_edits(m, edits);
        QCOMPARE(cv::countNonZero(got != expected), 0);
        cv::Mat in_place = m.clone();
        // The in-place variant must produce the same picture as the copying one.
        apply_mask_edits_in_place(in_place, edits);
        QCOMPARE(cv::countNonZero(in_place != expected), 0);
    }

    // Freehand strokes of many points, thin to wider than the picture: the pixels painted are
    // those within half the width of any of their segments, every pixel tested the slow way.
    void freehand_strokes_follow_the_centre_rule_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("w_px");
        QTest::addColumn<double>("reach");  // how far beyond the picture the points may lie
        QTest::newRow("3 points, 1 px") << 3 << 1.0 << 0.0;
        QTest::newRow("40 points, 3 px") << 40 << 3.0 << 0.0;
        QTest::newRow("300 points, 7.3 px") << 300 << 7.3 << 5.0;
        QTest::newRow("300 points, 24 px, off the edges") << 300 << 24.0 << 40.0;
        QTest::newRow("60 points, 90 px") << 60 << 90.0 << 10.0;
        QTest::newRow("2000 points, 2.5 px") << 2000 << 2.5 << 0.0;
        QTest::newRow("20 points wider than the picture") << 20 << 400.0 << 0.0;
        QTest::newRow("20 points far off, reaching in") << 20 << 150.0 << 160.0;
    }
    void freehand_strokes_follow_the_centre_rule()
    {
        QFETCH(int, points);
        QFETCH(double, w_px);
        QFETCH(double, reach);
        const cv::Size size(97, 61);
        // The seed is built from the point count and the width, so each table row draws its own
        // fixed set of points.
        QRandomGenerator rng(static_cast<quint32>(points * 131 + static_cast<int>(w_px * 10)));
        std::vector<QPointF> pts;
        for (int i = 0; i < points; ++i)
            pts.emplace_back(rng.bounded(size.width + 2 * reach) - reach, rng.bounded(size.height + 2 * reach) - reach);
        cv::Mat m = cv::Mat::zeros(size, CV_8UC1);
        _paint_stroke(m, 9, pts, w_px);
        const double r = std::max(w_px / 2, 0.75);
        Pixels expected;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const QPointF c(x + 0.5, y + 0.5);
                for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
                    const QPointF a = pts[s], d = pts[s + 1] - a;
                    const double len2 = QPointF::dotProduct(d, d);
                    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(c - a, d) / len2, 0.0, 1.0) : 0.0;
                    const QPointF e = c - (a + t * d);
                    // One segment within reach is enough; the remaining segments are skipped for
                    // this pixel.
                    if (QPointF::dotProduct(e, e) <= r * r) {
                        expected.insert({x, y});
                        break;
                    }
                }
            }
        QCOMPARE(painted(m), expected);
        // Only the stroke's value 9 may appear besides untouched zeros.
        QCOMPARE(cv::countNonZero((m != 0) & (m != 9)), 0);
    }

    // An eraser stroke of a million points, 50 mm wide on a drawing 0.1 mm wide: 500 000 px on a
    // picture of 1000. Painted point by point over its window it ran for hours; it covers the
    // picture, so the eraser has nothing to heal from and the mask stays.
    void a_stroke_of_a_million_points_wider_than_the_picture()
    {
        cv::Mat mask = white(1000, 700);
        // The mask is 700 rows by 1000 columns with a black disc of radius 200 in the middle,
        // which the eraser covers along with everything else.
        cv::circle(mask, {500, 350}, 200, cv::Scalar(0), cv::FILLED);
        QRandomGenerator rng(7);
        EditStroke stroke{StrokeTool::Erase, {}, 50.0};
        for (int i = 0; i < 1000000; ++i) stroke.pts.emplace_back(rng.bounded(1000.0), rng.bounded(700.0));
        // px_per_mm(1000, 0.1) is 1000 / 0.1 = 10 000 px per mm, so 50 mm becomes the 500 000 px
        // checked next.
        const std::vector<MaskEdit> edits = mask_edits(view_strokes({stroke}, QPoint(0, 0), px_per_mm(1000, 0.1)), false);
        QCOMPARE(edits.front().w_px, 500000.0);
        QCOMPARE(cv::countNonZero(apply_mask_edits(mask, edits) != mask), 0);

        cv::Mat painted_all = cv::Mat::zeros(700, 1000, CV_8UC1);
        const auto box = _paint_stroke(painted_all, 255, edits.front().pts, edits.front().w_px);
        QVERIFY(box);
        // The returned box is clipped to the picture, here its whole extent.
        QCOMPARE(*box, (PixelBox{0, 0, 1000, 700}));
        QCOMPARE(cv::countNonZero(painted_all), 1000 * 700);
    }

    // A long scribble narrower than the picture: each row is settled once for all its segments.
    void a_long_scribble_equals_its_pieces_painted_alone()
    {
        QRandomGenerator rng(11);
        std::vector<QPointF> pts;
        // 100 000 points inside a 400 × 300 picture give a scribble of 99 999 segments, each 30 px
        // wide.
        for (int i = 0; i < 100000; ++i) pts.emplace_back(rng.bounded(400.0), rng.bounded(300.0));
        cv::Mat whole = cv::Mat::zeros(300, 400, CV_8UC1);
        _paint_stroke(whole, 255, pts, 30.0);
        cv::Mat pieces = cv::Mat::zeros(300, 400, CV_8UC1);
        // Each piece spans 1001 points starting every 1000, so neighbouring pieces share one point
        // and each segment of the whole is painted in exactly one piece.
        for (std::size_t s = 0; s + 1 < pts.size(); s += 1000) {
            const std::vector<QPointF> piece(pts.begin() + static_cast<std::ptrdiff_t>(s),
                                             pts.begin() + static_cast<std::ptrdiff_t>(std::min(s + 1001, pts.size())));
            _paint_stroke(pieces, 255, piece, 30.0);
        }
        QCOMPARE(cv::countNonZero(whole != pieces), 0);
    }

    void strokes_convert_into_the_working_picture()
    {
        // Widths are in millimetres; the fourth stroke carries a tool value outside the enum.
        const std::vector<EditStroke> strokes{{StrokeTool::Bridge, {{210, 60}}, 1.5},
                                              {StrokeTool::Cut, {{200, 50}, {300, 50}}, 0.1},
                                              {StrokeTool::Erase, {{0, 0}}, 3.0},
                                              {static_cast<StrokeTool>(99), {{1, 1}}, 1.0}};
        // 2000 px over 500 mm is 4 px per mm.
        const double scale = px_per_mm(2000, 500.0);
        QCOMPARE(scale, 4.0);
        // The origin (200, 50) is subtracted and the result scaled: (210, 60) becomes (10, 10),
        // and 1.5 mm becomes 6 px.
        const auto views = view_strokes(strokes, QPoint(200, 50), scale);
        QCOMPARE(views.size(), std::size_t(4));
        QCOMPARE(views[0].pts.front(), QPointF(10, 10));
        QCOMPARE(views[0].w_px, 6.0);
        QCOMPARE(views[1].w_px, 1.0);  // 0.4 px is painted 1 px wide
        QCOMPARE(views[1].pts.back(), QPointF(100, 0));
        QCOMPARE(views[2].pts.front(), QPointF(-200, -50));  // outside: clipped while painting

        // On black material a bridge paints 0 and a cut paints 255; on white material the two
        // values swap, and erasers stay nullopt on both.
        const auto black = mask_edits(views, false);
        const auto white_material = mask_edits(views, true);
        QCOMPARE(black[0].value, std::optional<int>(0));
        QCOMPARE(black[1].value, std::optional<int>(255));
        QCOMPARE(black[2].value, std::optional<int>());
        QCOMPARE(black[3].value, std::optional<int>(0));  // a value outside the enum paints as a bridge
        QCOMPARE(white_material[0].value, std::optional<int>(255));
        QCOMPARE(white_material[1].value, std::optional<int>(0));
        QCOMPARE(white_material[2].value, std::optional<int>());

        // A zero width in either pixels or millimetres gives a scale of 0 rather than a division
        // by zero.
        QCOMPARE(px_per_mm(0, 100), 0.0);
        QCOMPARE(px_per_mm(100, 0), 0.0);
        // 0.1 mm at 2 px per mm is 0.2 px, which is raised to the 1 px floor.
        QCOMPARE(view_strokes({{StrokeTool::Bridge, {{1, 1}}, 0.1}}, {}, 2.0).front().w_px, 1.0);
    }

    // The tools' names in the --edits file: each reads back as its tool, and nothing else is one.
    void tool_keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tool");  // -1: none
        QTest::newRow("bridge") << "bridge" << int(StrokeTool::Bridge);
        QTest::newRow("cut") << "cut" << int(StrokeTool::Cut);
        QTest::newRow("erase") << "erase" << int(StrokeTool::Erase);
        // Keys are matched exactly and are case-sensitive, so "Bridge" and "eraser" name no tool.
        QTest::newRow("Bridge") << "Bridge" << -1;
        QTest::newRow("eraser") << "eraser" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void tool_keys()
    {
        QFETCH(QString, key);
        QFETCH(int, tool);
        const std::optional<StrokeTool> found = stroke_tool_for_key(key);
        QCOMPARE(found.has_value(), tool >= 0);
        if (!found) return;
        QCOMPARE(int(*found), tool);
        // Each key that reads back as a tool must also be written as that same key.
        QCOMPARE(stroke_tool_key(*found), key);
    }
};

VELMORA_TEST_MAIN(TestMaskEdits)
#include "test_mask_edits.moc"

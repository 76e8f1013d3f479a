// Proposed bridges on drawn stencils with known answers: every island tied (none left after the
// bridges are painted), each bridge across its band and no longer than the band plus a bridge
// width, none touching a third piece, long islands held twice, nested islands tied inward.
#include "corrections/bridge_proposals.h"
#include "corrections/islands.h"
#include "corrections/mask_edits.h"
#include "test_main.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <set>

using namespace velmora;

Q_DECLARE_METATYPE(cv::Mat)

namespace {
constexpr int CUT = 255;   // cut away (white)
constexpr int SHEET = 0;   // material (black)

cv::Mat sheet(int w, int h)
{
    return cv::Mat(h, w, CV_8UC1, cv::Scalar(SHEET));
}

// A cut-away ring of the given radii: its middle is an island.
void cut_ring(cv::Mat& m, cv::Point c, int outer, int inner)
{
    cv::circle(m, c, outer, CUT, cv::FILLED, cv::LINE_8);
    cv::circle(m, c, inner, SHEET, cv::FILLED, cv::LINE_8);
}

void fill_polygon(cv::Mat& m, const std::vector<cv::Point>& pts, int value)
{
    cv::fillPoly(m, std::vector<std::vector<cv::Point>>{pts}, value, cv::LINE_8);
}

// A D: a bar with a half disc on its right.
void fill_d(cv::Mat& m, cv::Point top_left, int h, int value)
{
    m(cv::Rect(top_left.x, top_left.y, h / 2, h)).setTo(value);
    cv::ellipse(m, cv::Point(top_left.x + h / 2, top_left.y + h / 2), cv::Size(h / 2, h / 2), 0, -90, 90, value, cv::FILLED, cv::LINE_8);
}

struct Stencil {
    cv::Mat mask;
    bool material_white = false;
};

Stencil rings()
{
    cv::Mat m = sheet(420, 200);
    cut_ring(m, {100, 100}, 70, 50);  // band 20
    cut_ring(m, {300, 100}, 60, 48);  // band 12
    return {m};
}

Stencil figure_eight()
{
    cv::Mat m = sheet(200, 330);
    cv::circle(m, {100, 95}, 70, CUT, cv::FILLED, cv::LINE_8);
    cv::circle(m, {100, 225}, 70, CUT, cv::FILLED, cv::LINE_8);
    cv::circle(m, {100, 95}, 52, SHEET, cv::FILLED, cv::LINE_8);  // band 18
    cv::circle(m, {100, 225}, 52, SHEET, cv::FILLED, cv::LINE_8);
    return {m};
}

Stencil triangle()
{
    cv::Mat m = sheet(300, 280);
    fill_polygon(m, {{150, 20}, {280, 250}, {20, 250}}, CUT);
    fill_polygon(m, {{150, 80}, {228, 218}, {72, 218}}, SHEET);  // edges some 16 to 32 px apart
    return {m};
}

Stencil letter_d()
{
    cv::Mat m = sheet(260, 260);
    fill_d(m, {30, 30}, 200, CUT);
    fill_d(m, {52, 52}, 156, SHEET);  // band 22
    return {m};
}

// A ring island in the counter of a ring, a dot in the ring island's own counter.
Stencil nested()
{
    cv::Mat m = sheet(240, 240);
    cut_ring(m, {120, 120}, 100, 80);  // band 20
    cut_ring(m, {120, 120}, 55, 40);   // band 15; the disc of 40 is the innermost island
    return {m};
}

// A bar of 260 × 10 in a slot 15 px larger all round.
Stencil long_bar()
{
    cv::Mat m = sheet(360, 100);
    m(cv::Rect(35, 30, 290, 40)).setTo(CUT);
    m(cv::Rect(50, 45, 260, 10)).setTo(SHEET);
    return {m};
}

// A small dot 10 px below the counter's top edge, between two islands that leave it a corridor
// narrower than the bridge: straight up it would touch both.
Stencil close_neighbours()
{
    cv::Mat m = sheet(200, 140);
    m(cv::Rect(20, 20, 160, 100)).setTo(CUT);
    m(cv::Rect(98, 30, 4, 4)).setTo(SHEET);   // the dot
    m(cv::Rect(60, 22, 34, 6)).setTo(SHEET);   // left neighbour, 2 px below the edge
    m(cv::Rect(106, 22, 34, 6)).setTo(SHEET);  // right neighbour
    m(cv::Rect(60, 90, 80, 10)).setTo(SHEET);  // and one 56 px further down
    return {m};
}

// A long bar in the counter of a long frame island: both need two bridges, the bar's to the frame.
Stencil bar_in_a_frame()
{
    cv::Mat m = sheet(600, 300);
    m(cv::Rect(20, 20, 560, 260)).setTo(CUT);
    m(cv::Rect(40, 40, 520, 220)).setTo(SHEET);
    m(cv::Rect(60, 60, 480, 180)).setTo(CUT);   // band 20 all round
    m(cv::Rect(80, 140, 440, 20)).setTo(SHEET);  // the bar, 20 from the frame at its ends
    return {m};
}

// A long bar beside a small island tied to a tab of the sheet: the bar's second bridge takes the
// short way to the small island rather than a long slant to the sheet.
Stencil bar_beside_an_island()
{
    cv::Mat m = sheet(400, 200);
    m(cv::Rect(20, 20, 360, 160)).setTo(CUT);
    m(cv::Rect(326, 20, 15, 81)).setTo(SHEET);  // a tab of the sheet
    m(cv::Rect(30, 60, 271, 21)).setTo(SHEET);  // the bar
    m(cv::Rect(313, 55, 11, 31)).setTo(SHEET);  // the small island
    return {m};
}

// The bar in a frame island again, the frame further from the sheet than the bar from the frame:
// the frame ties the bar to itself, so the bar is held by a bridge it did not take.
Stencil bar_held_by_the_frame()
{
    cv::Mat m = sheet(600, 300);
    m(cv::Rect(25, 25, 550, 250)).setTo(CUT);
    m(cv::Rect(50, 50, 500, 200)).setTo(SHEET);
    m(cv::Rect(70, 70, 460, 160)).setTo(CUT);
    m(cv::Rect(80, 140, 440, 15)).setTo(SHEET);
    return {m};
}

// Two long bars 5 px apart in a slot 20 px larger all round: the far bar hangs from the near one.
Stencil two_bars()
{
    cv::Mat m = sheet(600, 280);
    m(cv::Rect(20, 100, 560, 75)).setTo(CUT);
    m(cv::Rect(40, 120, 520, 15)).setTo(SHEET);
    m(cv::Rect(40, 140, 520, 15)).setTo(SHEET);
    return {m};
}

// The same O and island with the colours swapped: white material.
Stencil white_material()
{
    Stencil s = rings();
    cv::bitwise_not(s.mask, s.mask);
    s.material_white = true;
    return s;
}

int material_value(bool material_white)
{
    return material_white ? 255 : 0;
}

cv::Mat with_bridges(const cv::Mat& mask, const std::vector<BridgeProposal>& bridges, double w_px, bool material_white)
{
    std::vector<MaskEdit> edits;
    for (const BridgeProposal& b : bridges) edits.push_back({material_value(material_white), {b.island, b.other}, w_px});
    return apply_mask_edits(mask, edits);
}

double length(const BridgeProposal& b)
{
    return std::hypot(b.island.x() - b.other.x(), b.island.y() - b.other.y());
}

// The pieces of material a bridge painted alone would touch.
std::set<int> pieces_touched(const cv::Mat& mask, const BridgeProposal& b, double w_px, bool material_white)
{
    cv::Mat material, labels;
    cv::compare(mask, material_value(material_white), material, cv::CMP_EQ);
    cv::connectedComponents(material, labels, 8, CV_32S);
    cv::Mat paint = cv::Mat::zeros(mask.size(), CV_8UC1);
    _paint_stroke(paint, 255, {b.island, b.other}, w_px);
    std::set<int> out;
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (paint.at<uchar>(y, x) && labels.at<int>(y, x) > 0) out.insert(labels.at<int>(y, x));
    return out;
}
// The band a bridge crosses, where it leaves the island: the distance from its island end to the
// nearest pixel of the material its other end lands on.
double band_at(const cv::Mat& mask, const BridgeProposal& b, bool material_white)
{
    cv::Mat material, labels;
    cv::compare(mask, material_value(material_white), material, cv::CMP_EQ);
    cv::connectedComponents(material, labels, 8, CV_32S);
    const int target = labels.at<int>(int(b.other.y()), int(b.other.x()));
    double best = HUGE_VAL;
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x) {
            if (labels.at<int>(y, x) == target) best = std::min(best, std::hypot(x + 0.5 - b.island.x(), y + 0.5 - b.island.y()));
        }
    return best;
}

// Each bridge no longer than the band it crosses plus one bridge width.
bool within_band(const cv::Mat& mask, const BridgeProposal& b, double w_px, bool material_white)
{
    return length(b) <= band_at(mask, b, material_white) + w_px;
}
}  // namespace

class TestBridgeProposals : public QObject {
    Q_OBJECT
private slots:
    void stencils_data()
    {
        QTest::addColumn<cv::Mat>("mask");
        QTest::addColumn<bool>("material_white");
        QTest::addColumn<double>("w_px");
        QTest::addColumn<int>("islands");
        QTest::addColumn<int>("bridges");
        QTest::addColumn<double>("widest_band");
        const auto row = [](const char* name, const Stencil& s, double w, int islands, int bridges, double band) {
            QTest::newRow(name) << s.mask << s.material_white << w << islands << bridges << band;
        };
        row("rings", rings(), 6.0, 2, 2, 20);
        row("figure 8", figure_eight(), 6.0, 2, 2, 18);
        row("triangle with a triangular counter", triangle(), 6.0, 1, 1, 32);
        row("D", letter_d(), 6.0, 1, 1, 22);
        row("island in a counter", nested(), 6.0, 2, 2, 20);
        row("long thin island", long_bar(), 4.0, 1, 2, 15);
        row("islands close to each other", close_neighbours(), 16.0, 4, 4, 56);
        row("long island in a long island's counter", bar_in_a_frame(), 6.0, 2, 4, 20);
        row("long island beside a small one", bar_beside_an_island(), 4.0, 2, 3, 12);
        row("long island held by a bridge it did not take", bar_held_by_the_frame(), 12.0, 2, 4, 25);
        row("long island hanging from another", two_bars(), 6.0, 2, 4, 20);
        row("white material", white_material(), 6.0, 2, 2, 20);
        row("thin bridge: two each", rings(), 1.0, 2, 4, 20);
    }
    void stencils()
    {
        QFETCH(cv::Mat, mask);
        QFETCH(bool, material_white);
        QFETCH(double, w_px);
        QFETCH(int, islands);
        QFETCH(int, bridges);
        QFETCH(double, widest_band);
        QCOMPARE(find_islands(mask, material_white, 0).count, islands);
        const cv::Mat before = mask.clone();

        const BridgeProposals p = propose_bridges(mask, material_white, w_px);
        QCOMPARE(cv::countNonZero(mask != before), 0);
        QCOMPARE(p.islands, islands);
        QCOMPARE(p.considered, islands);
        QCOMPARE(p.untied, 0);
        QCOMPARE(static_cast<int>(p.bridges.size()), bridges);
        for (const BridgeProposal& b : p.bridges) {
            QVERIFY2(length(b) <= widest_band + w_px, qPrintable(QString::number(length(b))));
            QVERIFY2(within_band(mask, b, w_px, material_white),
                     qPrintable(QStringLiteral("%1 over a band of %2").arg(length(b)).arg(band_at(mask, b, material_white))));
            // Across a gap, never along material: both ends on material, the middle cut away.
            const int mid_x = static_cast<int>(std::floor((b.island.x() + b.other.x()) / 2));
            const int mid_y = static_cast<int>(std::floor((b.island.y() + b.other.y()) / 2));
            QCOMPARE(int(mask.at<uchar>(mid_y, mid_x)), 255 - material_value(material_white));
            QCOMPARE(int(mask.at<uchar>(int(b.island.y()), int(b.island.x()))), material_value(material_white));
            QCOMPARE(int(mask.at<uchar>(int(b.other.y()), int(b.other.x()))), material_value(material_white));
            QCOMPARE(pieces_touched(mask, b, w_px, material_white).size(), std::size_t(2));
        }
        QCOMPARE(find_islands(with_bridges(mask, p.bridges, w_px, material_white), material_white, 0).count, 0);
        // Every island longer than the span is held at two places at least.
        cv::Mat material, labels, stats, centroids;
        cv::compare(mask, material_value(material_white), material, cv::CMP_EQ);
        const int pieces = cv::connectedComponentsWithStats(material, labels, stats, centroids, 8, CV_32S);
        std::vector<int> ends(static_cast<std::size_t>(pieces), 0);
        for (const BridgeProposal& b : p.bridges)
            for (const QPointF q : {b.island, b.other}) ++ends[static_cast<std::size_t>(labels.at<int>(int(q.y()), int(q.x())))];
        for (int c = 1; c < pieces; ++c) {
            if (c == labels.at<int>(0, 0)) continue;  // the sheet
            if (std::max(stats.at<int>(c, cv::CC_STAT_WIDTH), stats.at<int>(c, cv::CC_STAT_HEIGHT)) <= BRIDGE_SECOND_SPAN * w_px) continue;
            QVERIFY2(ends[static_cast<std::size_t>(c)] >= 2, qPrintable(QStringLiteral("piece %1 held by %2").arg(c).arg(ends[static_cast<std::size_t>(c)])));
        }
    }

    // Rectangular islands between straight edges: equally short crossings run the whole edge, and
    // the bridge takes its middle, its full width on the island and on what it ties it to.
    void bridges_sit_on_the_middle_of_straight_edges_data()
    {
        QTest::addColumn<cv::Mat>("mask");
        QTest::addColumn<double>("w_px");
        QTest::addColumn<QList<QRect>>("islands");
        {
            cv::Mat m = sheet(300, 300);
            m(cv::Rect(50, 50, 200, 200)).setTo(CUT);
            m(cv::Rect(80, 80, 140, 140)).setTo(SHEET);
            QTest::newRow("square island in a square hole") << m << 6.0 << QList<QRect>{QRect(80, 80, 140, 140)};
            QTest::newRow("square island, thin bridge") << m << 2.0 << QList<QRect>{QRect(80, 80, 140, 140)};
        }
        {
            cv::Mat m = sheet(300, 200);
            m(cv::Rect(20, 20, 260, 160)).setTo(CUT);
            const QList<QRect> r{QRect(40, 40, 100, 120), QRect(150, 40, 100, 120)};  // 10 px apart
            for (const QRect& q : r) m(cv::Rect(q.x(), q.y(), q.width(), q.height())).setTo(SHEET);
            QTest::newRow("two close rectangles") << m << 6.0 << r;
        }
        QTest::newRow("long bar") << long_bar().mask << 4.0 << QList<QRect>{QRect(50, 45, 260, 10)};
        {
            cv::Mat m = sheet(330, 330);
            m(cv::Rect(20, 20, 290, 290)).setTo(CUT);
            QList<QRect> r;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) r.push_back(QRect(40 + 90 * i, 40 + 90 * j, 70, 70));  // 20 px apart
            for (const QRect& q : r) m(cv::Rect(q.x(), q.y(), q.width(), q.height())).setTo(SHEET);
            QTest::newRow("3 x 3 grid") << m << 6.0 << r;
        }
    }
    void bridges_sit_on_the_middle_of_straight_edges()
    {
        QFETCH(cv::Mat, mask);
        QFETCH(double, w_px);
        QFETCH(QList<QRect>, islands);
        const BridgeProposals p = propose_bridges(mask, false, w_px);
        QCOMPARE(p.untied, 0);
        QVERIFY(!p.bridges.empty());
        for (const BridgeProposal& b : p.bridges) {
            const QPointF d = b.other - b.island;
            const double len = std::hypot(d.x(), d.y());
            QVERIFY(len > 0);
            const QPointF u = d / len, across(-u.y(), u.x());
            const QString where = QStringLiteral("(%1,%2)-(%3,%4)").arg(b.island.x()).arg(b.island.y()).arg(b.other.x()).arg(b.other.y());
            // Both ends: a bridge width from every corner of an island they land on, and the whole
            // width backed by material one pixel behind the end.
            for (const auto& [end, inward] : {std::pair{b.island, -u}, std::pair{b.other, u}}) {
                for (const QRect& r : islands) {
                    if (!QRectF(r).contains(end)) continue;
                    for (const QPointF corner : {QPointF(r.left(), r.top()), QPointF(r.right() + 1, r.top()), QPointF(r.left(), r.bottom() + 1),
                                                 QPointF(r.right() + 1, r.bottom() + 1)}) {
                        // Distance from the corner to the bridge's axis.
                        const QPointF q = corner - b.island;
                        const double t = std::clamp((q.x() * d.x() + q.y() * d.y()) / (len * len), 0.0, 1.0);
                        const QPointF e = q - t * d;
                        QVERIFY2(std::hypot(e.x(), e.y()) >= w_px, qPrintable(where));
                    }
                }
                for (double s = -w_px / 2 + 0.5; s <= w_px / 2 - 0.5 + 1e-9; s += 1.0) {
                    const QPointF q = end + inward + s * across;
                    QCOMPARE(int(mask.at<uchar>(int(std::floor(q.y())), int(std::floor(q.x())))), SHEET);
                }
            }
        }
        QCOMPARE(find_islands(with_bridges(mask, p.bridges, w_px, false), false, 0).count, 0);
    }

    void the_band_check_holds_each_bridge_to_its_own_band()
    {
        // The narrower ring (band 12) crossed slantwise, 22.7 px: shorter than the wider ring's band
        // plus a width, longer than its own.
        const cv::Mat m = rings().mask;
        const BridgeProposal straight{QPointF(348.5, 100.5), QPointF(361.5, 100.5)};
        const BridgeProposal slant{QPointF(348.5, 100.5), QPointF(357.3, 121.4)};
        QCOMPARE(int(m.at<uchar>(121, 357)), SHEET);
        QCOMPARE(int(m.at<uchar>(100, 361)), SHEET);
        QVERIFY(std::abs(band_at(m, straight, false) - 12.5) <= 1);  // pixel centre to pixel centre
        QVERIFY(within_band(m, straight, 6.0, false));
        QVERIFY(length(slant) < 20 + 6.0);
        QVERIFY(!within_band(m, slant, 6.0, false));
    }

    void ring_bridges_run_along_the_radius()
    {
        const BridgeProposals p = propose_bridges(rings().mask, false, 6.0);
        QCOMPARE(p.bridges.size(), std::size_t(2));
        for (const BridgeProposal& b : p.bridges) {
            const QPointF c = b.island.x() < 200 ? QPointF(100.5, 100.5) : QPointF(300.5, 100.5);
            const QPointF radial = b.island - c, along = b.other - b.island;
            const double cos = (radial.x() * along.x() + radial.y() * along.y()) / (std::hypot(radial.x(), radial.y()) * std::hypot(along.x(), along.y()));
            QVERIFY2(cos > std::cos(15.0 * M_PI / 180.0), qPrintable(QString::number(cos)));
        }
    }

    void a_nested_island_is_tied_to_the_island_around_it()
    {
        const cv::Mat m = nested().mask;
        const BridgeProposals p = propose_bridges(m, false, 6.0);
        QCOMPARE(p.bridges.size(), std::size_t(2));
        const QPointF c(120.5, 120.5);
        const auto r = [&](QPointF q) { return std::hypot(q.x() - c.x(), q.y() - c.y()); };
        int inner = 0, outer = 0;
        for (const BridgeProposal& b : p.bridges) {
            const double r0 = std::min(r(b.island), r(b.other)), r1 = std::max(r(b.island), r(b.other));
            // The dot (radius 40) to the ring island (55 to 80), not across it; the ring to the sheet.
            if (r0 > 36 && r0 < 41 && r1 > 54 && r1 < 60) ++inner;
            if (r0 > 76 && r0 < 81 && r1 > 99 && r1 < 104) ++outer;
        }
        QCOMPARE(inner, 1);
        QCOMPARE(outer, 1);
    }

    void a_long_island_is_held_at_two_places_far_apart()
    {
        const BridgeProposals p = propose_bridges(long_bar().mask, false, 4.0);
        QCOMPARE(p.bridges.size(), std::size_t(2));
        const QPointF d = p.bridges[0].island - p.bridges[1].island;
        QVERIFY(std::hypot(d.x(), d.y()) >= 130);
        // A bump of the sheet draws the first bridge to the bar's middle: the second goes to an end.
        cv::Mat bump = long_bar().mask;
        bump(cv::Rect(175, 30, 10, 8)).setTo(SHEET);
        const BridgeProposals b = propose_bridges(bump, false, 4.0);
        QCOMPARE(b.bridges.size(), std::size_t(2));
        QVERIFY(std::abs(b.bridges[0].island.x() - 180) < 8);
        const QPointF e = b.bridges[0].island - b.bridges[1].island;
        QVERIFY2(std::hypot(e.x(), e.y()) >= 100, qPrintable(QString::number(std::hypot(e.x(), e.y()))));
        QVERIFY(length(b.bridges[1]) <= 15 + 4.0);
        // Below the span one bridge is enough.
        QCOMPARE(propose_bridges(long_bar().mask, false, 260.0 / BRIDGE_SECOND_SPAN + 0.5).bridges.size(), std::size_t(1));
    }

    // Islands tied to each other hang together on their bridge to the sheet: a block as long as
    // a long island is held at two places far apart, as one is; a short one at one.
    void a_block_of_islands_is_held_at_two_places_far_apart_data()
    {
        QTest::addColumn<double>("w_px");
        QTest::addColumn<int>("held");  // bridges to the sheet
        QTest::newRow("grid longer than the span") << 6.0 << 2;
        QTest::newRow("grid within the span") << 250.0 / BRIDGE_SECOND_SPAN + 0.5 << 1;
    }
    void a_block_of_islands_is_held_at_two_places_far_apart()
    {
        QFETCH(double, w_px);
        QFETCH(int, held);
        // 3 × 3 squares of 76 px, 10 px apart, 21 px from the frame: closer to each other than
        // to the frame, so all but one are tied to a neighbour.
        cv::Mat m = sheet(330, 330);
        m(cv::Rect(20, 20, 290, 290)).setTo(CUT);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m(cv::Rect(41 + 86 * i, 41 + 86 * j, 76, 76)).setTo(SHEET);
        const BridgeProposals p = propose_bridges(m, false, w_px);
        QCOMPARE(p.untied, 0);
        const auto on_sheet = [&](QPointF q) { return !QRectF(20, 20, 290, 290).contains(q); };
        std::vector<QPointF> ends;
        for (const BridgeProposal& b : p.bridges)
            if (on_sheet(b.other)) ends.push_back(b.island);
        QCOMPARE(static_cast<int>(ends.size()), held);
        if (held == 2) QVERIFY2(std::hypot(ends[0].x() - ends[1].x(), ends[0].y() - ends[1].y()) >= 125, qPrintable(QString::number(ends[1].x())));
        QCOMPARE(find_islands(with_bridges(m, p.bridges, w_px, false), false, 0).count, 0);
    }

    void a_bridge_lands_on_thick_material_rather_than_a_hairline()
    {
        // A one-pixel spur of the sheet reaches towards the island: closer, but too thin to hold.
        cv::Mat m = sheet(200, 200);
        m(cv::Rect(20, 20, 160, 160)).setTo(CUT);
        m(cv::Rect(80, 80, 40, 40)).setTo(SHEET);
        m(cv::Rect(20, 99, 52, 1)).setTo(SHEET);  // 8 px from the island, the sheet 60 px
        m(cv::Rect(100, 20, 1, 52)).setTo(SHEET);
        const BridgeProposals p = propose_bridges(m, false, 8.0);
        QCOMPARE(p.bridges.size(), std::size_t(1));
        QCOMPARE(p.untied, 0);
        QVERIFY2(length(p.bridges[0]) > 50, qPrintable(QString::number(length(p.bridges[0]))));
        QCOMPARE(find_islands(with_bridges(m, p.bridges, 8.0, false), false, 0).count, 0);
    }

    void a_bridge_leaves_another_cut_away_alone()
    {
        // A slit in the sheet 3 px behind the edge where the straight crossing would land: its
        // cap would fill the slit, so the bridge lands beside it.
        cv::Mat m = sheet(200, 200);
        m(cv::Rect(40, 40, 120, 120)).setTo(CUT);
        m(cv::Rect(90, 60, 20, 20)).setTo(SHEET);
        const cv::Rect slit(92, 34, 16, 3);
        m(slit).setTo(CUT);
        const BridgeProposals p = propose_bridges(m, false, 8.0);
        QCOMPARE(p.bridges.size(), std::size_t(1));
        QVERIFY2(length(p.bridges[0]) <= 20 + 8, qPrintable(QString::number(length(p.bridges[0]))));
        const cv::Mat bridged = with_bridges(m, p.bridges, 8.0, false);
        QCOMPARE(cv::countNonZero(bridged(slit) != CUT), 0);
        QCOMPARE(find_islands(bridged, false, 0).count, 0);
    }

    void limits_and_strokes()
    {
        // Thirty dots in one counter: the limit takes the largest, the count keeps them all.
        cv::Mat m = sheet(400, 100);
        m(cv::Rect(10, 10, 380, 80)).setTo(CUT);
        for (int i = 0; i < 30; ++i) m(cv::Rect(15 + 12 * i, 40, 4 + (i % 3), 4 + (i % 3))).setTo(SHEET);
        const BridgeProposals all = propose_bridges(m, false, 2.0);
        QCOMPARE(all.islands, 30);
        QCOMPARE(all.considered, 30);
        QCOMPARE(find_islands(with_bridges(m, all.bridges, 2.0, false), false, 0).count, 0);
        const BridgeProposals some = propose_bridges(m, false, 2.0, {10, 0});
        QCOMPARE(some.islands, 30);
        QCOMPARE(some.considered, 10);
        QCOMPARE(find_islands(with_bridges(m, some.bridges, 2.0, false), false, 0).count, 20);
        // Islands below the size threshold are neither counted nor tied.
        QCOMPARE(propose_bridges(m, false, 2.0, {400, 30}).islands, 10);
        // Nothing to do, or nothing to do it with.
        QVERIFY(propose_bridges(sheet(50, 50), false, 2.0).bridges.empty());
        QVERIFY(propose_bridges(cv::Mat(), false, 2.0).bridges.empty());
        QVERIFY(propose_bridges(m, false, 0.0).bridges.empty());
        QVERIFY(propose_bridges(m, false, std::nan("")).bridges.empty());

        const std::vector<EditStroke> s = bridge_strokes({{QPointF(1.5, 2.5), QPointF(10.5, 2.5)}}, QPoint(100, 50), 1.5);
        QCOMPARE(s.size(), std::size_t(1));
        QCOMPARE(s[0].tool, StrokeTool::Bridge);
        QCOMPARE(s[0].w_mm, 1.5);
        QCOMPARE(s[0].pts, (std::vector<QPointF>{QPointF(101.5, 52.5), QPointF(110.5, 52.5)}));
    }
};

VELMORA_TEST_MAIN(TestBridgeProposals)
#include "test_bridge_proposals.moc"

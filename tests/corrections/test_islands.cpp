// Islands and separate parts: nesting depth, material colour, the size threshold, order, the cap,
// the drawn polygons and the count texts.
#include "common/language.h"
#include "corrections/islands.h"
#include "test_main.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {
// cv::Mat takes rows first, so h comes before w here. 255 is paper; the tests draw material as 0.
cv::Mat white(int w, int h)
{
    return cv::Mat(h, w, CV_8UC1, cv::Scalar(255));
}

// A square ring of black on white: the letter O.
void ring(cv::Mat& m, cv::Rect outer, int thickness, int value = 0)
{
    // Filling the whole rectangle and then refilling the inner one with the opposite value leaves
    // a border thickness pixels wide. For {20,20,60,60} with 8, the inner rectangle spans 28..71,
    // 44 pixels. This needs 2*thickness to be less than the width and height.
    m(outer).setTo(value);
    m(cv::Rect(outer.x + thickness, outer.y + thickness, outer.width - 2 * thickness, outer.height - 2 * thickness))
        .setTo(255 - value);
}
}  // namespace

class TestIslands : public QObject {
    Q_OBJECT
private slots:
    void a_dot_in_the_hole_of_an_O_is_an_island()
    {
        cv::Mat m = white(100, 100);
        ring(m, {20, 20, 60, 60}, 8);
        // An O alone has only paper in its hole, so there is nothing to fall out and nothing
        // beside it.
        IslandReport r = find_islands(m, false, 0);
        QCOMPARE(r.count, 0);
        QCOMPARE(r.n_parts, 0);

        m(cv::Rect(45, 45, 6, 6)).setTo(0);
        const cv::Mat before = m.clone();
        r = find_islands(m, false, 0);
        QCOMPARE(r.count, 1);
        QCOMPARE(r.n_parts, 0);
        // find_islands leaves its input mask unchanged: no pixel differs from the copy taken
        // before.
        QCOMPARE(cv::countNonZero(m != before), 0);
        // Outline on pixel centres; the dot has no holes.
        QCOMPARE(r.polys.size(), std::size_t(1));
        // The 6-pixel dot covers 45..50, so its outline through pixel centres runs from 45.5 to
        // 50.5, 5 wide.
        QCOMPARE(r.polys[0].outer.boundingRect(), QRectF(45.5, 45.5, 5, 5));
        QVERIFY(r.polys[0].holes.empty());
    }

    void in_a_stencil_the_middle_of_an_O_is_an_island()
    {
        cv::Mat m = white(100, 100);
        ring(m, {20, 20, 60, 60}, 8);
        // With the second argument true, the paper inside the ring is what is counted. It covers
        // 28..71, which gives 28.5 and a width of 43.
        const IslandReport r = find_islands(m, true, 0);
        QCOMPARE(r.count, 1);
        QCOMPARE(r.n_parts, 0);
        QCOMPARE(r.polys[0].outer.boundingRect(), QRectF(28.5, 28.5, 43, 43));
    }

    void a_piece_beside_the_main_graphic_is_a_part_and_one_in_its_hole_an_island()
    {
        cv::Mat m = white(200, 120);
        ring(m, {10, 10, 100, 100}, 10);        // main graphic
        m(cv::Rect(150, 20, 20, 20)).setTo(0);  // beside it: a part
        m(cv::Rect(150, 60, 30, 30)).setTo(0);  // a larger part
        m(cv::Rect(155, 65, 1, 1)).setTo(255);  // with a one-pixel hole, below any threshold
        m(cv::Rect(50, 50, 10, 10)).setTo(0);   // inside the ring: an island
        // The ring is the largest piece and so the main graphic. The two squares beside it are
        // parts, and the 10x10 square in the ring's hole is the one island.
        const IslandReport r = find_islands(m, false, 0);
        QCOMPARE(r.count, 1);
        QCOMPARE(r.n_parts, 2);
        // The 30x30 square spans 150..179, hence 150.5 and 29. Its one-pixel hole is still kept
        // among its holes.
        QCOMPARE(r.part_polys[0].outer.boundingRect(), QRectF(150.5, 60.5, 29, 29));  // largest area first
        QCOMPARE(r.part_polys[0].holes.size(), std::size_t(1));
        QCOMPARE(r.part_polys[1].outer.boundingRect(), QRectF(150.5, 20.5, 19, 19));
        // Parts and islands are drawn with the holes directly inside them.
        cv::Mat ring_only = white(120, 120);
        ring(ring_only, {10, 10, 100, 100}, 10);
        ring_only(cv::Rect(50, 50, 10, 10)).setTo(0);
        // This ring covers 40..69 and clears 43..66, which wipes the 10x10 square. What stays is a
        // 3-pixel ring whose hole is its one reported hole.
        ring(ring_only, {40, 40, 30, 30}, 3);  // turns the island into a ring with a hole
        const IslandReport r2 = find_islands(ring_only, false, 0);
        QCOMPARE(r2.count, 1);
        QCOMPARE(r2.polys[0].holes.size(), std::size_t(1));
    }

    void islands_at_every_even_depth_count()
    {
        cv::Mat m = white(200, 200);
        ring(m, {0, 0, 200, 200}, 10);    // depth 0, hole depth 1
        ring(m, {30, 30, 140, 140}, 10);  // depth 2, hole depth 3
        ring(m, {60, 60, 80, 80}, 10);    // depth 4, hole depth 5
        m(cv::Rect(95, 95, 10, 10)).setTo(0);  // depth 6
        const IslandReport r = find_islands(m, false, 0);
        // Depths 2, 4 and 6 are islands; the outer ring at depth 0 is the main graphic.
        QCOMPARE(r.count, 3);
        // Largest bounding box first.
        QCOMPARE(r.polys[0].outer.boundingRect().width(), 139.0);
        QCOMPARE(r.polys[2].outer.boundingRect().width(), 9.0);
    }

    void the_size_threshold_uses_the_bounding_box_data()
    {
        QTest::addColumn<int>("min_area");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("count");
        // With min_area 0 a 3-pixel box is dropped and a 4-pixel box kept, as the "0 → 4" in the
        // row names says. With 30, 25 pixels are dropped and 30 kept, so a box exactly at the
        // threshold counts.
        QTest::newRow("0 → 4: 1×3 ignored") << 0 << 1 << 3 << 0;
        QTest::newRow("0 → 4: 2×2 counted") << 0 << 2 << 2 << 1;
        QTest::newRow("30: 5×5 ignored") << 30 << 5 << 5 << 0;
        QTest::newRow("30: 5×6 counted") << 30 << 5 << 6 << 1;
    }
    void the_size_threshold_uses_the_bounding_box()
    {
        QFETCH(int, min_area);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, count);
        cv::Mat m = white(60, 60);
        // The ring's hole covers 10..49, so the block at 25 always lies inside it.
        ring(m, {5, 5, 50, 50}, 5);
        m(cv::Rect(25, 25, w, h)).setTo(0);
        // cv::boundingRect of a w×h block spans w×h pixels
        QCOMPARE(find_islands(m, false, min_area).count, count);
    }

    void four_hundred_and_fifty_islands_are_counted_and_four_hundred_drawn()
    {
        // Black background, 204 rows by 148 columns. Each 8-pixel cell holds a 6x6 paper square
        // with a 2x2 black dot in its middle, giving 25 * 18 = 450 dots. The background is the
        // main graphic.
        cv::Mat m(25 * 8 + 4, 18 * 8 + 4, CV_8UC1, cv::Scalar(0));
        for (int gy = 0; gy < 25; ++gy)
            for (int gx = 0; gx < 18; ++gx) {
                m(cv::Rect(3 + gx * 8, 3 + gy * 8, 6, 6)).setTo(255);
                m(cv::Rect(5 + gx * 8, 5 + gy * 8, 2, 2)).setTo(0);
            }
        for (const IslandReport& r : {find_islands(m, false, 0), find_islands_by_labels(m, false, 0)}) {
            QCOMPARE(r.count, 450);
            // The count reaches all 450, but only ISLANDS_MAX_DRAWN outlines are kept for drawing,
            // in both ways.
            QCOMPARE(r.polys.size(), std::size_t(ISLANDS_MAX_DRAWN));
        }
    }

    void empty_and_full_masks_report_nothing()
    {
        const cv::Mat none = white(30, 30);
        // An all-black mask is one piece with no holes, so it yields no islands and no parts
        // either.
        const cv::Mat full(30, 30, CV_8UC1, cv::Scalar(0));
        for (const cv::Mat& m : {none, full})
            for (const IslandReport& r : {find_islands(m, false, 0), find_islands_by_labels(m, false, 0)}) {
                QCOMPARE(r.count, 0);
                QCOMPARE(r.n_parts, 0);
                QVERIFY(r.polys.empty() && r.part_polys.empty());
            }
        // An empty cv::Mat gives a zero count rather than failing.
        QCOMPARE(find_islands(cv::Mat(), false, 0).count, 0);
    }

    void pieces_touching_at_a_corner_are_one()
    {
        cv::Mat m = white(40, 40);
        m(cv::Rect(5, 5, 10, 10)).setTo(0);
        // The squares cover 5..14 and 15..24 and meet only at one corner, yet they count as one
        // piece, so no part is reported.
        m(cv::Rect(15, 15, 10, 10)).setTo(0);
        QCOMPARE(find_islands(m, false, 0).n_parts, 0);
        m(cv::Rect(15, 15, 10, 10)).setTo(255);
        // Moved to start at 16, the second square is one pixel clear diagonally and becomes a
        // separate part.
        m(cv::Rect(16, 16, 10, 10)).setTo(0);
        QCOMPARE(find_islands(m, false, 0).n_parts, 1);
    }

    // Equal sizes: the outline later in OpenCV's list (RETR_TREE) comes first. The list holds the
    // pieces met later by the raster scan first, so of two equal squares the one met first is
    // the main graphic and the other the separate part; of two equal islands the one met first is
    // drawn first. Both ways must agree.
    void equal_sizes_follow_the_contour_list_data()
    {
        QTest::addColumn<bool>("labels");
        QTest::newRow("contour tree") << false;
        QTest::newRow("labelled regions") << true;
    }
    void equal_sizes_follow_the_contour_list()
    {
        QFETCH(bool, labels);
        const auto report = [&](const cv::Mat& m) { return labels ? find_islands_by_labels(m, false, 0) : find_islands_by_tree(m, false, 0); };
        // Returns true if the outline starting at point a comes after the one starting at b in
        // OpenCV's list. Outlines are matched by their first point, which here is each square's
        // top-left pixel.
        const auto listed_later = [](const cv::Mat& m, cv::Point a, cv::Point b) {
            cv::Mat material = m == 0;
            std::vector<std::vector<cv::Point>> cs;
            std::vector<cv::Vec4i> tree;
            cv::findContours(material, cs, tree, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
            int ia = -1, ib = -1;
            for (int i = 0; i < static_cast<int>(cs.size()); ++i) {
                if (cs[static_cast<std::size_t>(i)].front() == a) ia = i;
                if (cs[static_cast<std::size_t>(i)].front() == b) ib = i;
            }
            return ia > ib;
        };

        cv::Mat squares = white(80, 60);
        squares(cv::Rect(5, 5, 12, 12)).setTo(0);
        squares(cv::Rect(50, 30, 12, 12)).setTo(0);
        // The square at (5,5) is listed later, so it sorts first and is the main graphic; the one
        // at (50,30) is the part, with box 50.5, 30.5 and width 11.
        QVERIFY(listed_later(squares, {5, 5}, {50, 30}));
        IslandReport r = report(squares);
        QCOMPARE(r.n_parts, 1);
        QCOMPARE(r.part_polys[0].outer.boundingRect(), QRectF(50.5, 30.5, 11, 11));

        // Three equal dots in one hole and one more in a second ring met later.
        cv::Mat dots = white(160, 80);
        ring(dots, {5, 5, 70, 70}, 5);
        // The two rings are the same size. The second one, at x 85, becomes the part, and its dot
        // is still counted as an island, making 4.
        ring(dots, {85, 5, 70, 70}, 5);
        for (const cv::Point p : {cv::Point(40, 20), cv::Point(20, 20), cv::Point(20, 40), cv::Point(120, 15)})
            dots(cv::Rect(p.x, p.y, 6, 6)).setTo(0);
        r = report(dots);
        QCOMPARE(r.count, 4);
        QCOMPARE(r.n_parts, 1);
        QCOMPARE(r.part_polys[0].outer.boundingRect().x(), 85.5);
        QStringList order;
        for (const RegionPolygon& p : r.polys)
            order << QStringLiteral("%1,%2").arg(p.outer.boundingRect().x() - 0.5).arg(p.outer.boundingRect().y() - 0.5);
        // The first ring is listed after the second, and its dots after the ring.
        QCOMPARE(order, QStringList({"20,20", "40,20", "20,40", "120,15"}));
        QVERIFY(listed_later(dots, {20, 20}, {40, 20}) && listed_later(dots, {40, 20}, {20, 40}) &&
                listed_later(dots, {20, 40}, {120, 15}));
    }

    // The labelled-regions way, used for pages of many outlines, must give the very same report as
    // the contour tree: counts, order, outlines and holes.
    void both_ways_agree_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("kind");
        for (int seed = 1; seed <= 40; ++seed) QTest::addRow("noise %d", seed) << seed << 0;
        for (int seed = 1; seed <= 40; ++seed) QTest::addRow("blobs %d", seed) << seed << 1;
        QTest::newRow("nested rings") << 0 << 2;
    }
    void both_ways_agree()
    {
        QFETCH(int, seed);
        QFETCH(int, kind);
        cv::RNG rng(static_cast<uint64_t>(seed));
        // The size varies with the seed, 48..54 rows by 64..68 columns, so the image edges fall in
        // different places.
        cv::Mat m(48 + seed % 7, 64 + seed % 5, CV_8UC1);
        if (kind == 0) {
            rng.fill(m, cv::RNG::UNIFORM, 0, 256);
            // The threshold rises from 44 to 200 with the seed, so the share of paper goes from
            // most of the pixels to few of them.
            cv::threshold(m, m, 40 + seed * 4, 255, cv::THRESH_BINARY);
        } else if (kind == 1) {
            rng.fill(m, cv::RNG::UNIFORM, 0, 256);
            // Blurring before the threshold joins the noise into larger blobs, which have holes
            // and islands.
            cv::GaussianBlur(m, m, cv::Size(7, 7), 1.5);
            cv::threshold(m, m, 128, 255, cv::THRESH_BINARY);
        } else {
            m.setTo(255);
            // Steps of 2 alternate black and paper every 2 pixels (black where r is a multiple of
            // 4), nesting 12 rectangles. This row uses seed 0, so the image is exactly 64 by 48.
            for (int r = 0; 2 * r < 48; r += 2) m(cv::Rect(r, r, 64 - 2 * r, 48 - 2 * r)).setTo(r % 4 == 0 ? 0 : 255);
        }
        // Each mask is checked for both colours and three thresholds. Lists are then compared
        // position by position, outline by outline and hole by hole, so the order must match too.
        for (bool white : {false, true})
            for (int min_area : {0, 6, 30}) {
                const IslandReport a = find_islands_by_tree(m, white, min_area);
                const IslandReport b = find_islands_by_labels(m, white, min_area);
                QCOMPARE(b.count, a.count);
                QCOMPARE(b.n_parts, a.n_parts);
                QCOMPARE(b.polys.size(), a.polys.size());
                QCOMPARE(b.part_polys.size(), a.part_polys.size());
                for (const auto& [pa, pb] : {std::pair{&a.polys, &b.polys}, std::pair{&a.part_polys, &b.part_polys}})
                    for (std::size_t i = 0; i < pa->size(); ++i) {
                        QCOMPARE((*pb)[i].outer, (*pa)[i].outer);
                        QCOMPARE((*pb)[i].holes.size(), (*pa)[i].holes.size());
                        for (std::size_t k = 0; k < (*pa)[i].holes.size(); ++k) QCOMPARE((*pb)[i].holes[k], (*pa)[i].holes[k]);
                    }
            }
    }

    void count_texts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("islands");
        QTest::addColumn<QString>("parts");
        QTest::newRow("pl 1") << "pl" << 1 << "1 wyspa wypadnie po wycięciu" << "1 osobny element";
        for (int n : {2, 3, 4, 22, 24, 102})
            QTest::addRow("pl few %d", n) << "pl" << n << QString::number(n) + " wyspy wypadną po wycięciu"
                                          << QString::number(n) + " osobne elementy";
        for (int n : {5, 11, 12, 13, 14, 21, 25, 111, 112})
            QTest::addRow("pl many %d", n) << "pl" << n << QString::number(n) + " wysp wypadnie po wycięciu"
                                           << QString::number(n) + " osobnych elementów";
        QTest::newRow("en 1") << "en" << 1 << "1 island will fall out after cutting" << "1 separate part";
        QTest::newRow("en 12") << "en" << 12 << "12 islands will fall out after cutting" << "12 separate parts";
    }
    void count_texts()
    {
        QFETCH(QString, lang);
        QFETCH(int, n);
        QFETCH(QString, islands);
        QFETCH(QString, parts);
        // set_ui_lang changes the language that the text functions read. Each row sets it first,
        // so rows do not depend on the order they run in.
        set_ui_lang(lang);
        QCOMPARE(islands_text(n), islands);
        QCOMPARE(parts_text(n), parts);
    }

    void the_summary_joins_what_there_is_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("islands");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("summary");
        // With nothing to report the summary is empty. Otherwise it starts with the warning sign
        // and two spaces, and islands come before parts, joined by "  ·  ".
        QTest::newRow("none") << "pl" << 0 << 0 << QString();
        QTest::newRow("islands only") << "pl" << 3 << 0 << "⚠  3 wyspy wypadną po wycięciu";
        QTest::newRow("parts only") << "pl" << 0 << 5 << "⚠  5 osobnych elementów";
        QTest::newRow("both") << "pl" << 1 << 2 << "⚠  1 wyspa wypadnie po wycięciu  ·  2 osobne elementy";
        QTest::newRow("both, English") << "en" << 12 << 1 << "⚠  12 islands will fall out after cutting  ·  1 separate part";
    }
    void the_summary_joins_what_there_is()
    {
        QFETCH(QString, lang);
        QFETCH(int, islands);
        QFETCH(int, parts);
        QFETCH(QString, summary);
        set_ui_lang(lang);
        QCOMPARE(islands_summary(islands, parts), summary);
    }
};

VELMORA_TEST_MAIN(TestIslands)
#include "test_islands.moc"

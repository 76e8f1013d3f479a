// From potrace curves to contours: gaps, area filter, simplification.
#include "curve_fixtures.h"
#include "test_main.h"
#include "vectorize/contour_sampling.h"

#include <QtTest>

using namespace velmora;

namespace {
// A closed square of side s (potrace units) starting at (x, y).
const auto square = test::square_path;
}  // namespace

class TestContourSampling : public QObject {
    Q_OBJECT
private slots:
    void tolerance_from_epsilon()
    {
        QCOMPARE(rdp_tolerance(0), 0.025);
        QVERIFY(std::abs(rdp_tolerance(50) - 0.1) < 1e-15);
        QVERIFY(std::abs(rdp_tolerance(100) - 0.175) < 1e-15);
    }

    void a_square_becomes_its_corners_in_pixels()
    {
        // 100 × 100 units = 10 × 10 px, at (20, 30) units in a 50 px high mask.
        const ContourList c = sample_potrace_paths({square(200, 300, 100)}, 50, 4, rdp_tolerance(0));
        QCOMPARE(c.size(), std::size_t(1));
        // The last sample (t = 32/33 of the closing edge) is an end point of the open list and stays.
        QCOMPARE(c[0], QPolygonF({{20, 20}, {30, 20}, {30, 10}, {20, 10}, {20, 50 - (400 - 100.0 * 32 / 33) / 10}}));
    }

    void gaps_split_contours_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("contours");
        QTest::newRow("2.0 apart: one") << 2.0 << 1;
        QTest::newRow("2.01 apart: two") << 2.01 << 2;
    }
    void gaps_split_contours()
    {
        QFETCH(double, gap);
        QFETCH(int, contours);
        PotracePath path = square(0, 0, 100);
        const PotracePath second = square(100 + gap, 0, 100);
        path.insert(path.end(), second.begin(), second.end());
        // The first square ends at (0, 0); start the second one `gap` units from there.
        path[4] = Segment::line({gap, 0}, path[4].end());
        QCOMPARE(int(sample_potrace_paths({path}, 100, 4, rdp_tolerance(0)).size()), contours);
    }

    void a_big_job_keeps_the_order_of_a_small_one()
    {
        // 6000 squares in one path (24 000 segments) are shared between two threads; the result
        // must equal the squares sampled one by one.
        PotracePath all;
        ContourList expected;
        for (int k = 0; k < 6000; ++k) {
            const PotracePath sq = square((k % 100) * 50.0, (k / 100) * 50.0, 20.0 + k % 7);
            all.insert(all.end(), sq.begin(), sq.end());
            const ContourList one = sample_potrace_paths({sq}, 4000, 4, rdp_tolerance(0));
            expected.insert(expected.end(), one.begin(), one.end());
        }
        QCOMPARE(expected.size(), std::size_t(6000));
        QVERIFY(sample_potrace_paths({all}, 4000, 4, rdp_tolerance(0)) == expected);
    }

    void area_filter_uses_the_bounding_box()
    {
        // 20 × 20 units = 2 × 2 px = 4 px²: kept at min_area 4, dropped at 5.
        QCOMPARE(sample_potrace_paths({square(0, 0, 20)}, 10, 4, 0.025).size(), std::size_t(1));
        QCOMPARE(sample_potrace_paths({square(0, 0, 20)}, 10, 5, 0.025).size(), std::size_t(0));
        QCOMPARE(sample_potrace_paths({square(0, 0, 19)}, 10, 4, 0.025).size(), std::size_t(0));
    }

    void finalize_rules()
    {
        ContourList out;
        _finalize_contour(QPolygonF({{0, 0}, {5, 5}}), 0, 0.025, out);
        QVERIFY(out.empty());  // fewer than 3 points
        // All on one slanted line: passes the area test, simplifies to 2 points, dropped.
        _finalize_contour(QPolygonF({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}), 4, 0.025, out);
        QVERIFY(out.empty());
        _finalize_contour(QPolygonF({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 4, 0.025, out);
        QCOMPARE(out.size(), std::size_t(1));
    }

    void rdp_rules_data()
    {
        QTest::addColumn<QPolygonF>("in");
        QTest::addColumn<double>("eps");
        QTest::addColumn<QPolygonF>("out");
        QTest::newRow("fewer than 3 unchanged") << QPolygonF({{0, 0}, {1, 1}}) << 1.0 << QPolygonF({{0, 0}, {1, 1}});
        QTest::newRow("collinear to ends") << QPolygonF({{0, 0}, {1, 0.01}, {2, 0}, {3, 0}}) << 0.1
                                           << QPolygonF({{0, 0}, {3, 0}});
        QTest::newRow("peak kept") << QPolygonF({{0, 0}, {1, 0}, {2, 5}, {3, 0}, {4, 0}}) << 0.5
                                   << QPolygonF({{0, 0}, {1, 0}, {2, 5}, {3, 0}, {4, 0}});
        // Indices 1 and 3 are equally far from the chord: 1 splits (3 would give (0,0) (3,1) (4,0)).
        QTest::newRow("tie splits at the lower index") << QPolygonF({{0, 0}, {1, 1}, {2, 0.5}, {3, 1}, {4, 0}}) << 0.9
                                                       << QPolygonF({{0, 0}, {1, 1}, {4, 0}});
        // First and last coincide: distances are measured from the first point, so the far corner splits.
        QTest::newRow("closed outline") << QPolygonF({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}) << 3.0
                                        << QPolygonF({{0, 0}, {4, 4}, {0, 0}});
    }
    void rdp_rules()
    {
        QFETCH(QPolygonF, in);
        QFETCH(double, eps);
        QFETCH(QPolygonF, out);
        QCOMPARE(_rdp_simplify(in, eps), out);
    }
};

VELMORA_TEST_MAIN(TestContourSampling)
#include "test_contour_sampling.moc"

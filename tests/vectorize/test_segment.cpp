// Segments: evaluation, halving, tight bounding box, arc length and sample counts.
#include "curve_fixtures.h"
#include "test_main.h"
#include "vectorize/segment.h"

#include <QtTest>

#include <cmath>

using namespace velmora;

using test::quarter_circle;

class TestSegment : public QObject {
    Q_OBJECT
private slots:
    void evaluation()
    {
        const Segment l = Segment::line({0, 0}, {10, 20});
        QCOMPARE(seg_point(l, 0.25), QPointF(2.5, 5));
        const Segment c = Segment::cubic({0, 0}, {0, 3}, {3, 3}, {3, 0});
        QCOMPARE(seg_point(c, 0.0), QPointF(0, 0));
        QCOMPARE(seg_point(c, 1.0), QPointF(3, 0));
        // At t = 0.5 a cubic is (P0 + 3P1 + 3P2 + P3)/8: x = (0 + 0 + 9 + 3)/8 = 1.5 and y = (0 +
        // 9 + 9 + 0)/8 = 2.25.
        QCOMPARE(seg_point(c, 0.5), QPointF(1.5, 2.25));
    }

    void halves_are_the_same_curve()
    {
        const Segment c = Segment::cubic({1, 2}, {5, 9}, {-3, 7}, {8, -1});
        const auto [a, b] = seg_halve(c);
        QCOMPARE(a.start(), c.start());
        QCOMPARE(a.end(), b.start());
        QCOMPARE(b.end(), c.end());
        for (double t : {0.0, 0.1, 0.3, 0.5, 0.77, 1.0}) {
            // The first half at t retraces the original at t/2, and the second half at t retraces
            // it at 0.5 + t/2.
            const QPointF on_a = seg_point(a, t), orig_a = seg_point(c, t / 2);
            const QPointF on_b = seg_point(b, t), orig_b = seg_point(c, 0.5 + t / 2);
            QVERIFY(std::abs(on_a.x() - orig_a.x()) < 1e-12 && std::abs(on_a.y() - orig_a.y()) < 1e-12);
            QVERIFY(std::abs(on_b.x() - orig_b.x()) < 1e-12 && std::abs(on_b.y() - orig_b.y()) < 1e-12);
        }
        const auto [la, lb] = seg_halve(Segment::line({0, 0}, {4, 2}));
        QCOMPARE(la.end(), QPointF(2, 1));
        // Halving a line keeps it a line rather than turning it into a cubic.
        QCOMPARE(lb.kind, Segment::Kind::Line);
    }

    void tight_bounding_box()
    {
        // Control points reach y = 3; the curve itself only 2.25.
        const BBox b = seg_bbox(Segment::cubic({0, 0}, {0, 3}, {3, 3}, {3, 0}));
        QCOMPARE(b.xmin, 0.0);
        QCOMPARE(b.xmax, 3.0);
        QCOMPARE(b.ymin, 0.0);
        QVERIFY(std::abs(b.ymax - 2.25) < 1e-12);
        // An S-curve with extrema in both directions.
        const BBox s = seg_bbox(Segment::cubic({0, 0}, {10, 10}, {-10, 10}, {0, 0}));
        // Here y(t) = 30t(1 − t), which peaks at t = 0.5 with 7.5.
        QVERIFY(std::abs(s.ymax - 7.5) < 1e-12);
        QVERIFY(s.xmin < 0 && s.xmax > 0);
        // x(t) = 30t(1 − t)(1 − 2t) is odd about t = 0.5, so its minimum and maximum cancel.
        QVERIFY(std::abs(s.xmax + s.xmin) < 1e-12);
    }

    void arc_length()
    {
        QCOMPARE(_seg_length(Segment::line({0, 0}, {3, 4})), 5.0);
        // A straight cubic with evenly spaced control points is its chord.
        QVERIFY(std::abs(_seg_length(Segment::cubic({0, 0}, {1, 1}, {2, 2}, {3, 3})) - 3 * std::sqrt(2.0)) < 1e-9);
        // The cubic quarter circle is known to be within 0.03 % of π/2·r (its radius error is 0.027 %).
        const double len = _seg_length(quarter_circle(100));
        QVERIFY(std::abs(len / (M_PI / 2 * 100) - 1) < 3e-4);
        // The precise length agrees with the quick one to 1e-8 on this curve.
        QVERIFY(std::abs(seg_length_precise(quarter_circle(100)) - len) < 1e-8);
        // A degenerate cubic has no length.
        QCOMPARE(_seg_length(Segment::cubic({5, 5}, {5, 5}, {5, 5}, {5, 5})), 0.0);
    }

    void sample_counts_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("samples");
        // The rows fit max(3, ⌊length/3⌋): 10/3 gives 3, 31.5/3 = 10.5 gives 10, and 299.9/3 ≈
        // 99.97 gives 99.
        QTest::newRow("10 units") << 10.0 << 3;
        QTest::newRow("30 units") << 30.0 << 10;
        QTest::newRow("31.5 units") << 31.5 << 10;
        // Zero length still takes the minimum of 3 samples.
        QTest::newRow("zero") << 0.0 << 3;
        QTest::newRow("300 units") << 300.0 << 100;
        QTest::newRow("299.9 units") << 299.9 << 99;
    }
    void sample_counts()
    {
        QFETCH(double, length);
        QFETCH(int, samples);
        // A line and a straight cubic of equal length must give the same count, so the count
        // depends only on length, not on the segment's kind.
        QCOMPARE(_seg_samples(Segment::line({0, 0}, {length, 0})), samples);
        // The same length as a straight cubic.
        QCOMPARE(_seg_samples(Segment::cubic({0, 0}, {length / 3, 0}, {2 * length / 3, 0}, {length, 0})), samples);
    }
};

VELMORA_TEST_MAIN(TestSegment)
#include "test_segment.moc"

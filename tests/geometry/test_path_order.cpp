// The tool's travel between paths: the order and the reversals that shorten it.
#include "test_main.h"

#include "geometry/path_order.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace velmora;

// Lets the vector be stored in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(std::vector<PathEnds>)

class TestPathOrder : public QObject {
    Q_OBJECT

private slots:
    void small_orders_data()
    {
        QTest::addColumn<std::vector<PathEnds>>("paths");
        QTest::addColumn<double>("best");  // the shortest travel there is
        QTest::newRow("one") << std::vector<PathEnds>{{{0, 0}, {10, 0}}} << 0.0;
        // Running the second path backwards, as 20 → 30, leaves just the 10 from the first path's
        // end at 10.
        QTest::newRow("second runs backwards") << std::vector<PathEnds>{{{0, 0}, {10, 0}}, {{30, 0}, {20, 0}}} << 10.0;
        QTest::newRow("first runs backwards") << std::vector<PathEnds>{{{10, 0}, {0, 0}}, {{20, 0}, {30, 0}}} << 10.0;
        // Best order is 0–10, 20–30, 40–50: two gaps of 10.
        QTest::newRow("out of order") << std::vector<PathEnds>{{{40, 0}, {50, 0}}, {{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}} << 20.0;
        // Rings start where they end, so only the visiting order counts: 0 → 50 → 100 is 100.
        QTest::newRow("rings") << std::vector<PathEnds>{{{0, 0}, {0, 0}}, {{100, 0}, {100, 0}}, {{50, 0}, {50, 0}}} << 100.0;
        // Reversing every other stroke turns each 100-long walk back into a 10-long step: three
        // steps, 30.
        QTest::newRow("zigzag") << std::vector<PathEnds>{{{0, 0}, {0, 100}}, {{10, 0}, {10, 100}}, {{20, 0}, {20, 100}}, {{30, 0}, {30, 100}}}
                                << 30.0;
    }

    void small_orders()
    {
        QFETCH(std::vector<PathEnds>, paths);
        QFETCH(double, best);
        // Each entry names an input path by index and says whether it is cut backwards.
        const std::vector<OrderedPath> order = order_paths(paths);
        QCOMPARE(order.size(), paths.size());
        std::vector<std::size_t> seen;
        for (const OrderedPath& o : order) seen.push_back(o.index);
        std::sort(seen.begin(), seen.end());
        // Once sorted, the indices must be exactly 0 … n − 1, so each path appears once and none
        // is invented.
        for (std::size_t i = 0; i < seen.size(); ++i) QCOMPARE(seen[i], i);
        QVERIFY2(std::abs(travel_length(paths, order) - best) < 1e-9, qPrintable(QString::number(travel_length(paths, order))));
        for (const OrderedPath& o : order)
            if (paths[o.index].start == paths[o.index].end) QVERIFY(!o.reversed);
    }

    // A page of scattered strokes in the order they were found: the ordered travel is a small part
    // of it, and never longer than that order's.
    void scattered_strokes_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("40") << 40;
        QTest::newRow("400") << 400;
        QTest::newRow("3000") << 3000;
    }

    void scattered_strokes()
    {
        QFETCH(int, count);
        // Fixed seed, so every run draws the same strokes.
        std::mt19937 random(20261215);
        // Page 2000 × 3000, any direction, strokes 5 to 60 long.
        std::uniform_real_distribution<double> x(0, 2000), y(0, 3000), angle(0, 6.283185307179586), len(5, 60);
        std::vector<PathEnds> paths;
        for (int i = 0; i < count; ++i) {
            const QPointF a(x(random), y(random));
            const double t = angle(random), l = len(random);
            paths.push_back({a, a + QPointF(l * std::cos(t), l * std::sin(t))});
        }
        // Travel in the order generated, with no reversals.
        const double before = travel_length(paths);
        const std::vector<OrderedPath> order = order_paths(paths);
        const double after = travel_length(paths, order);
        QCOMPARE(order.size(), paths.size());
        // Random order travels about a third of the page's diagonal per path; a good tour about
        // 0.7·√(area/n) (Beardwood–Halton–Hammersley).
        const double tour = 0.7 * std::sqrt(2000.0 * 3000.0 * count);
        QVERIFY2(after < 0.5 * before, qPrintable(QStringLiteral("%1 → %2").arg(before).arg(after)));
        QVERIFY2(after < 1.3 * tour, qPrintable(QStringLiteral("%1, a good tour %2").arg(after).arg(tour)));
    }
};

VELMORA_TEST_MAIN(TestPathOrder)
#include "test_path_order.moc"

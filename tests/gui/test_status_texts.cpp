// The status-bar read-outs made from a run's numbers and the view's zoom.
#include "gui/status_texts.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

class TestStatusTexts : public QObject {
    Q_OBJECT
private slots:
    void dimensions_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<double>("mm");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no width") << 0 << 10 << 500.0 << QStringLiteral("📐  0 × 10 px  →  500.0 × 0.0 mm");
        QTest::newRow("one decimal") << 3 << 1 << 100.0 << QStringLiteral("📐  3 × 1 px  →  100.0 × 33.3 mm");
        QTest::newRow("half height") << 1000 << 500 << 500.0 << QStringLiteral("📐  1000 × 500 px  →  500.0 × 250.0 mm");
    }
    void dimensions()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(double, mm);
        QFETCH(QString, expected);
        QCOMPARE(dims_text(w, h, mm), expected);
    }

    void counts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 12 << 100.0 << QStringLiteral("Kontury: 12  |  Zoom: 100%");
        QTest::newRow("half down to even") << 0 << 2.5 << QStringLiteral("Kontury: 0  |  Zoom: 2%");
        QTest::newRow("half to even") << 1 << 150.5 << QStringLiteral("Kontury: 1  |  Zoom: 150%");
    }
    void counts()
    {
        QFETCH(int, n);
        QFETCH(double, zoom);
        QFETCH(QString, expected);
        QCOMPARE(count_text(n, zoom), expected);
    }

    void centerline_read_out_data()
    {
        QTest::addColumn<int>("wide");
        QTest::addColumn<QString>("expected");
        QTest::newRow("strokes only") << 0 << QStringLiteral("Kreska: 2.00 mm (1.50–2.50 mm)");
        QTest::newRow("wide areas") << 3
                                    << QStringLiteral("Kreska: 2.00 mm (1.50–2.50 mm)  ⚠  Obszary szersze niż 5 mm bez linii środkowej: 3");
    }
    void centerline_read_out()
    {
        QFETCH(int, wide);
        QFETCH(QString, expected);
        // 0.25 mm a pixel.
        QCOMPARE(centerline_text(CenterlineReport{{8.0, 6.0, 10.0}, wide}, 0.25, 5.0), expected);
    }
};

VELMORA_TEST_MAIN(TestStatusTexts)
#include "test_status_texts.moc"

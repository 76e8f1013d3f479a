// The status-bar read-outs made from a run's numbers and the view's zoom.
#include "gui/status_texts.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

class TestStatusTexts : public QObject {
    Q_OBJECT
private slots:
    // The height in mm is the width in mm scaled by h / w and shown to one decimal: 3 × 1 px at
    // 100 mm gives 33.3. A zero width gives a height of 0.0.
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

    // The design's size follows at the same scale; none without a design or a picture.
    void dimensions_with_design_data()
    {
        // The height is fixed at 250 px in dimensions_with_design, so only the width, the design
        // and the mm vary.
        QTest::addColumn<int>("w");
        QTest::addColumn<QSizeF>("design");
        QTest::addColumn<double>("mm");
        QTest::addColumn<QString>("expected");
        // At 40 mm over 400 px a pixel is 0.1 mm, so a 300 × 200 px design reads 30.0 × 20.0 mm
        // and the 250 px height reads 25.0 mm.
        QTest::newRow("a design") << 400 << QSizeF(300, 200) << 40.0
                                  << QStringLiteral("📐  400 × 250 px  →  40.0 × 25.0 mm  ·  motyw 30.0 × 20.0 mm");
        QTest::newRow("no design") << 400 << QSizeF() << 40.0 << QStringLiteral("📐  400 × 250 px  →  40.0 × 25.0 mm");
        // With no picture width the design part is dropped even though a design is given.
        QTest::newRow("no picture width") << 0 << QSizeF(300, 200) << 40.0 << QStringLiteral("📐  0 × 250 px  →  40.0 × 0.0 mm");
    }
    void dimensions_with_design()
    {
        QFETCH(int, w);
        QFETCH(QSizeF, design);
        QFETCH(double, mm);
        QFETCH(QString, expected);
        QCOMPARE(dims_text(w, 250, mm, design), expected);
    }

    void contours_box()
    {
        // An empty list gives a null rectangle; otherwise the box spans every point of every
        // polygon: x from 10 to 60, y from 5 to 25.
        QCOMPARE(velmora::contours_box({}), QRectF());
        const ContourList two{QPolygonF({QPointF(10, 20), QPointF(30, 20), QPointF(30, 25)}),
                              QPolygonF({QPointF(50, 5), QPointF(60, 8), QPointF(55, 9)})};
        QCOMPARE(velmora::contours_box(two), QRectF(QPointF(10, 5), QPointF(60, 25)));
    }

    void counts_data()
    {
        // The zoom is rounded to a whole percent, with halves going to the even neighbour: 2.5
        // gives 2 and 150.5 gives 150.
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
        // The warning is appended only when the count of wide areas is non-zero.
        QTest::addColumn<int>("wide");
        QTest::addColumn<QString>("expected");
        QTest::newRow("strokes only") << 0 << QStringLiteral("Kreska: 2.00 mm (1.50–2.50 mm)");
        QTest::newRow("wide areas") << 3
                                    << QStringLiteral("Kreska: 2.00 mm (1.50–2.50 mm)  ⚠  Obszary szersze niż 5 mm bez linii środkowej: 3");
    }
    // The widths 8, 6 and 10 px times 0.25 mm give 2.00 mm with a range of 1.50–2.50 mm; 5.0 is
    // the width in mm named in the warning.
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

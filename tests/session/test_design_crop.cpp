// Cropping to the design: the material's box on drawn pictures (specks left out, either material
// colour), the margin's pixels at a known scale and at a given width, and the working session's
// real width, which follows a crop.
#include "session/design_crop.h"
#include "session/working_session.h"
#include "test_main.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <optional>

using namespace velmora;

Q_DECLARE_METATYPE(cv::Mat)
Q_DECLARE_METATYPE(cv::Rect)
Q_DECLARE_METATYPE(std::optional<cv::Rect>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// A white 300 × 200 picture with black rectangles (or the colours swapped).
cv::Mat picture_with(const std::vector<cv::Rect>& black, bool swapped = false)
{
    cv::Mat m(200, 300, CV_8UC3, swapped ? cv::Scalar::all(0) : cv::Scalar::all(255));
    for (const cv::Rect& r : black) cv::rectangle(m, r, swapped ? cv::Scalar::all(255) : cv::Scalar::all(0), cv::FILLED);
    return m;
}

}  // namespace

class TestDesignCrop : public QObject {
    Q_OBJECT
private slots:
    void design_box_data()
    {
        QTest::addColumn<cv::Mat>("picture");
        QTest::addColumn<bool>("material_white");
        QTest::addColumn<std::optional<cv::Rect>>("box");
        const cv::Rect plate(30, 40, 100, 50);
        QTest::newRow("one plate") << picture_with({plate}) << false << std::optional<cv::Rect>(plate);
        QTest::newRow("two parts") << picture_with({plate, cv::Rect(200, 120, 60, 30)}) << false
                                   << std::optional<cv::Rect>(cv::Rect(30, 40, 230, 110));
        QTest::newRow("a speck far off does not count") << picture_with({plate, cv::Rect(280, 5, 1, 1)}) << false
                                                        << std::optional<cv::Rect>(plate);
        QTest::newRow("a piece of 2 × 2 is a part") << picture_with({plate, cv::Rect(280, 5, 2, 2)}) << false
                                                     << std::optional<cv::Rect>(cv::Rect(30, 5, 252, 85));
        QTest::newRow("white material on black") << picture_with({plate}, true) << true << std::optional<cv::Rect>(plate);
        QTest::newRow("white material: the paper is material") << picture_with({plate}) << true
                                                                << std::optional<cv::Rect>(cv::Rect(0, 0, 300, 200));
        QTest::newRow("blank") << picture_with({}) << false << std::optional<cv::Rect>();
    }

    void design_box()
    {
        QFETCH(cv::Mat, picture);
        QFETCH(bool, material_white);
        QFETCH(std::optional<cv::Rect>, box);
        const std::optional<cv::Rect> found = velmora::design_box(picture, RasterParams{}, material_white);
        QCOMPARE(found.has_value(), box.has_value());
        if (box) QCOMPARE(*found, *box);
    }

    void margin_px_data()
    {
        QTest::addColumn<int>("design_px");
        QTest::addColumn<double>("margin_mm");
        QTest::addColumn<double>("px_per_mm");
        QTest::addColumn<double>("mm_width");
        QTest::addColumn<std::optional<double>>("margin_px");
        QTest::newRow("known scale: 2 mm at 10 px/mm") << 300 << 2.0 << 10.0 << 0.0 << std::optional<double>(20.0);
        // 104 mm across with 2 mm each side leaves 100 mm for 300 px: 3 px a millimetre.
        QTest::newRow("given width") << 300 << 2.0 << 0.0 << 104.0 << std::optional<double>(6.0);
        QTest::newRow("no margin") << 300 << 0.0 << 0.0 << 10.0 << std::optional<double>(0.0);
        QTest::newRow("width all margin") << 300 << 5.0 << 0.0 << 10.0 << std::optional<double>();
        QTest::newRow("width less than the margins") << 300 << 5.0 << 0.0 << 8.0 << std::optional<double>();
    }

    void margin_px()
    {
        QFETCH(int, design_px);
        QFETCH(double, margin_mm);
        QFETCH(double, px_per_mm);
        QFETCH(double, mm_width);
        QFETCH(std::optional<double>, margin_px);
        const std::optional<double> got = velmora::margin_px(design_px, margin_mm, px_per_mm, mm_width);
        QCOMPARE(got.has_value(), margin_px.has_value());
        if (margin_px) QCOMPARE(*got, *margin_px);
    }

    void with_margin_data()
    {
        QTest::addColumn<cv::Rect>("design");
        QTest::addColumn<double>("margin");
        QTest::addColumn<cv::Rect>("part");
        QTest::newRow("inside") << cv::Rect(30, 40, 100, 50) << 20.0 << cv::Rect(10, 20, 140, 90);
        QTest::newRow("nearest pixel") << cv::Rect(30, 40, 100, 50) << 2.4 << cv::Rect(28, 38, 104, 54);
        QTest::newRow("at the edges the picture ends it") << cv::Rect(5, 40, 290, 50) << 20.0 << cv::Rect(0, 20, 300, 90);
        QTest::newRow("a margin beyond any picture") << cv::Rect(30, 40, 100, 50) << 1e300 << cv::Rect(0, 0, 300, 200);
    }

    void with_margin()
    {
        QFETCH(cv::Rect, design);
        QFETCH(double, margin);
        QFETCH(cv::Rect, part);
        QCOMPARE(velmora::with_margin(design, margin, cv::Size(300, 200)), part);
    }

    // A plate at 10 px/mm cut with 2 mm around it is the plate's size and 4 mm.
    void a_crop_at_a_known_scale_adds_two_margins()
    {
        const cv::Mat picture = picture_with({cv::Rect(60, 50, 120, 80)});
        const Outcome<DesignCrop> crop = velmora::design_crop(picture, RasterParams{}, false, 2.0, 10.0, 0.0);
        QVERIFY(crop);
        QCOMPARE(crop->part, cv::Rect(40, 30, 160, 120));
        QCOMPARE(crop->mm_width, 0.0);
        WorkingSession s;
        s.load(picture, PictureScale{10.0, SizeSource::Png});
        QCOMPARE(*s.real_width_mm(), 30.0);
        QVERIFY(s.crop_to(crop->part));
        QCOMPARE(s.offset(), QPoint(40, 30));
        QCOMPARE(*s.real_width_mm(), 12.0 + 2 * 2.0);
        // Restoring the whole picture brings the whole width back.
        QVERIFY(s.restore());
        QCOMPARE(*s.real_width_mm(), 30.0);
    }

    // The box is that of the mask the run traces: an erased speck does not hold it open, wherever
    // the working picture lies in the full one (strokes are kept in full-picture pixels). At a
    // given width the part keeps the design mm_width − 2 × margin wide, also where an edge of
    // the picture cuts a margin short (the whole is then narrower).
    void design_crop_data()
    {
        QTest::addColumn<cv::Rect>("plate");
        QTest::addColumn<QPoint>("offset");        // of the working picture in the full one
        QTest::addColumn<QPointF>("erased");       // centre of an erasing stroke, full-picture pixels
        QTest::addColumn<double>("px_per_mm");     // 0: at the given width
        QTest::addColumn<double>("mm_width");
        QTest::addColumn<cv::Rect>("part");
        QTest::addColumn<double>("part_mm");
        const cv::Rect plate(60, 50, 120, 80);  // a 10 × 10 speck lies at (250, 10)
        const QPointF none(-1000, -1000);
        QTest::newRow("speck kept") << plate << QPoint(0, 0) << none << 10.0 << 0.0 << cv::Rect(40, 0, 240, 150) << 0.0;
        QTest::newRow("speck erased") << plate << QPoint(0, 0) << QPointF(255, 15) << 10.0 << 0.0 << cv::Rect(40, 30, 160, 120) << 0.0;
        QTest::newRow("speck erased, picture cropped before") << plate << QPoint(20, 30) << QPointF(275, 45) << 10.0 << 0.0
                                                              << cv::Rect(40, 30, 160, 120) << 0.0;
        QTest::newRow("stroke elsewhere in the full picture") << plate << QPoint(20, 30) << QPointF(255, 15) << 10.0 << 0.0
                                                              << cv::Rect(40, 0, 240, 150) << 0.0;
        // 16 mm with 2 mm each side leaves 12 mm for 120 px: 10 px/mm, margins of 20 px.
        QTest::newRow("speck erased, given width") << plate << QPoint(0, 0) << QPointF(255, 15) << 0.0 << 16.0
                                                   << cv::Rect(40, 30, 160, 120) << 16.0;
        // 10 px left of the plate: the whole is 150 px at 10 px/mm.
        QTest::newRow("left margin cut short, given width") << cv::Rect(10, 50, 120, 80) << QPoint(0, 0) << QPointF(255, 15) << 0.0
                                                            << 16.0 << cv::Rect(0, 30, 150, 120) << 15.0;
        QTest::newRow("left margin cut short, known scale") << cv::Rect(10, 50, 120, 80) << QPoint(0, 0) << QPointF(255, 15) << 10.0
                                                            << 0.0 << cv::Rect(0, 30, 150, 120) << 0.0;
    }

    void design_crop()
    {
        QFETCH(cv::Rect, plate);
        QFETCH(QPoint, offset);
        QFETCH(QPointF, erased);
        QFETCH(double, px_per_mm);
        QFETCH(double, mm_width);
        QFETCH(cv::Rect, part);
        QFETCH(double, part_mm);
        const cv::Mat picture = picture_with({plate, cv::Rect(250, 10, 10, 10)});
        // 2 mm wide: 20 px at 10 px/mm covers the speck from its centre.
        const DesignStrokes strokes{{EditStroke{StrokeTool::Erase, {erased}, 2.0}}, offset};
        const Outcome<DesignCrop> crop = velmora::design_crop(picture, RasterParams{}, false, 2.0, px_per_mm, mm_width, strokes);
        QVERIFY(crop);
        QCOMPARE(crop->part, part);
        QVERIFY2(std::abs(crop->mm_width - part_mm) < 1e-9, qPrintable(QString::number(crop->mm_width, 'g', 17)));
    }

    void a_crop_says_why_it_cannot_be_made()
    {
        const Outcome<DesignCrop> blank = velmora::design_crop(picture_with({}), RasterParams{}, false, 2.0, 10.0, 0.0);
        QVERIFY(!blank);
        QVERIFY(!blank.error().isEmpty());
        const Outcome<DesignCrop> narrow = velmora::design_crop(picture_with({cv::Rect(60, 50, 120, 80)}), RasterParams{}, false, 2.0, 0.0, 4.0);
        QVERIFY(!narrow);
        QVERIFY2(narrow.error().contains(QStringLiteral("4 mm")), qPrintable(narrow.error()));
    }

    void a_picture_without_a_stated_size_has_no_real_width()
    {
        WorkingSession s;
        QVERIFY(!s.real_width_mm());
        s.load(picture_with({}));
        QVERIFY(!s.picture_scale());
        QVERIFY(!s.real_width_mm());
        // A new picture with a size, then one without: the size goes with its picture.
        s.load(picture_with({}), PictureScale{4.0, SizeSource::Pdf});
        QCOMPARE(*s.real_width_mm(), 75.0);
        s.load(picture_with({}));
        QVERIFY(!s.real_width_mm());
        QVERIFY(!s.crop_to(cv::Rect(400, 400, 10, 10)));
        QCOMPARE(s.working().cols, 300);
    }
};

VELMORA_TEST_MAIN(TestDesignCrop)
#include "test_design_crop.moc"

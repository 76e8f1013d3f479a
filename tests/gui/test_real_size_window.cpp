// The window at the size a file states: the 1:1 choice beside the width (offered only with a size,
// followed across crops, given up by a typed width), cropping to the design from the Image tab,
// and the dimension read-out with the design's size.
#include "gui/corrections_controller.h"
#include "gui/picture_controller.h"
#include "gui/top_bar.h"
#include "gui/velmora.h"
#include "test_main.h"
#include "window_parts.h"

#include <QBuffer>
#include <QDoubleSpinBox>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {

// 400 × 250 px with a black plate of 300 × 200 px at (50, 25).
cv::Mat plate()
{
    cv::Mat m(250, 400, CV_8UC3, cv::Scalar::all(255));
    cv::rectangle(m, cv::Rect(50, 25, 300, 200), cv::Scalar::all(0), cv::FILLED);
    return m;
}

void loaded(Velmora& w, const cv::Mat& picture, std::optional<PictureScale> scale = std::nullopt)
{
    w.pictures().load_picture(picture.clone(), scale);
    QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
}

QPushButton* one_to_one(const Velmora& w)
{
    return test::part<QPushButton>(w, "btn_real_size");
}

QDoubleSpinBox* width_box(const Velmora& w)
{
    return test::part<QDoubleSpinBox>(w, "spin_val");
}

QString dims(const Velmora& w)
{
    return test::part<QLabel>(w, "lbl_dims")->text();
}

const PictureScale TEN_PX_PER_MM{10.0, SizeSource::Png};

}  // namespace

class TestRealSizeWindow : public QObject {
    Q_OBJECT
private slots:
    void one_to_one_needs_a_stated_size()
    {
        Velmora w;
        QVERIFY(!one_to_one(w)->isEnabled());
        QVERIFY2(one_to_one(w)->toolTip().startsWith(QStringLiteral("1:1 niedostępne: plik nie podaje rozmiaru")),
                 qPrintable(one_to_one(w)->toolTip()));
        loaded(w, plate());
        QVERIFY(!one_to_one(w)->isEnabled());
        loaded(w, plate(), TEN_PX_PER_MM);
        QVERIFY(one_to_one(w)->isEnabled());
        QVERIFY2(one_to_one(w)->toolTip().contains(QStringLiteral("(rozdzielczość obrazu): 40.00 mm")), qPrintable(one_to_one(w)->toolTip()));
        QVERIFY(!one_to_one(w)->isChecked());
        QCOMPARE(width_box(w)->value(), 500.0);  // offered, not imposed

        one_to_one(w)->click();
        QCOMPARE(width_box(w)->value(), 40.0);
        QCOMPARE(test::part<TopBar>(w, "topbar")->mm_width(), 40.0);
        QVERIFY(dims(w).startsWith(QStringLiteral("📐  400 × 250 px  →  40.0 × 25.0 mm")));

        // A picture without a size takes 1:1 away.
        loaded(w, plate());
        QVERIFY(!one_to_one(w)->isChecked());
        QVERIFY(!one_to_one(w)->isEnabled());
        QCOMPARE(width_box(w)->value(), 40.0);  // the width stays as it was
    }

    // A size out of the width's range is no 1:1 either, and says so.
    void a_size_beyond_the_widths_is_not_offered()
    {
        Velmora w;
        loaded(w, plate(), PictureScale{0.001, SizeSource::Bmp});
        QVERIFY(!one_to_one(w)->isEnabled());
        QVERIFY2(one_to_one(w)->toolTip().contains(QStringLiteral("poza zakresem")), qPrintable(one_to_one(w)->toolTip()));
    }

    void a_typed_width_gives_one_to_one_up()
    {
        Velmora w;
        loaded(w, plate(), TEN_PX_PER_MM);
        one_to_one(w)->click();
        QVERIFY(one_to_one(w)->isChecked());
        width_box(w)->setValue(55.5);
        QVERIFY(!one_to_one(w)->isChecked());
        QCOMPARE(test::part<TopBar>(w, "topbar")->mm_width(), 55.5);
        // Chosen again, the file's width comes back.
        one_to_one(w)->click();
        QCOMPARE(width_box(w)->value(), 40.0);
    }

    // At 1:1 the width follows a crop: cut to the plate with 2 mm around it, 34 × 24 mm, of
    // which the design is 30 × 20 mm.
    void crop_to_design_at_one_to_one()
    {
        Velmora w;
        loaded(w, plate(), TEN_PX_PER_MM);
        one_to_one(w)->click();
        QVERIFY2(dims(w).endsWith(QStringLiteral("motyw 30.0 × 20.0 mm")), qPrintable(dims(w)));
        test::part<QDoubleSpinBox>(w, "spin_design_margin")->setValue(2.0);
        test::part<QPushButton>(w, "btn_crop_design")->click();
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
        QCOMPARE(w.session().working().cols, 340);
        QCOMPARE(w.session().offset(), QPoint(30, 5));
        QVERIFY(one_to_one(w)->isChecked());
        QCOMPARE(width_box(w)->value(), 34.0);
        QCOMPARE(dims(w), QStringLiteral("📐  340 × 240 px  →  34.0 × 24.0 mm  ·  motyw 30.0 × 20.0 mm"));
        // Restoring the whole picture brings its width back.
        test::part<QPushButton>(w, "btn_full_img")->click();
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
        QCOMPARE(width_box(w)->value(), 40.0);
    }

    // Without 1:1 the width in the box holds the design and both margins: 104 mm leaves 100 mm
    // for the plate's 300 px, so the margins are 6 px.
    void crop_to_design_at_a_given_width()
    {
        Velmora w;
        loaded(w, plate());
        width_box(w)->setValue(104.0);
        test::part<QDoubleSpinBox>(w, "spin_design_margin")->setValue(2.0);
        test::part<QPushButton>(w, "btn_crop_design")->click();
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
        QCOMPARE(w.session().working().cols, 312);
        QCOMPARE(width_box(w)->value(), 104.0);
        QVERIFY2(dims(w).endsWith(QStringLiteral("motyw 100.0 × 66.7 mm")), qPrintable(dims(w)));
    }

    // The design is what will be cut: an erased speck (1 mm, 2 mm right of the plate) does not
    // widen the crop; a margin the picture's edges cut short leaves the design the width asked,
    // and the width box then holds the whole part's.
    void crop_to_design_follows_the_strokes_data()
    {
        QTest::addColumn<bool>("real_size");  // else the width below
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("erased");
        QTest::addColumn<int>("cols");
        QTest::addColumn<double>("width_after");
        QTest::addColumn<QString>("design");  // the read-out's end
        const QString plate = QStringLiteral("motyw 30.0 × 20.0 mm");
        QTest::newRow("1:1, speck kept") << true << 0.0 << 2.0 << false << 370 << 37.0 << QStringLiteral("motyw 33.0 × 22.0 mm");
        QTest::newRow("1:1, speck erased") << true << 0.0 << 2.0 << true << 340 << 34.0 << plate;
        QTest::newRow("given 34, speck erased") << false << 34.0 << 2.0 << true << 340 << 34.0 << plate;
        // 6 mm each side of the plate's 30 mm at 10 px/mm; the paper has 5 mm.
        QTest::newRow("given 42, margins cut short") << false << 42.0 << 6.0 << true << 400 << 40.0 << plate;
    }

    void crop_to_design_follows_the_strokes()
    {
        QFETCH(bool, real_size);
        QFETCH(double, width);
        QFETCH(double, margin);
        QFETCH(bool, erased);
        QFETCH(int, cols);
        QFETCH(double, width_after);
        QFETCH(QString, design);
        Velmora w;
        cv::Mat picture = plate();
        cv::rectangle(picture, cv::Rect(370, 5, 10, 10), cv::Scalar::all(0), cv::FILLED);
        loaded(w, picture, TEN_PX_PER_MM);
        if (real_size)
            one_to_one(w)->click();
        else
            width_box(w)->setValue(width);
        if (erased) w.corrections().set_strokes({{StrokeTool::Erase, {{375, 10}}, 4.0}});
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
        test::part<QDoubleSpinBox>(w, "spin_design_margin")->setValue(margin);
        test::part<QPushButton>(w, "btn_crop_design")->click();
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
        QCOMPARE(w.session().working().cols, cols);
        QCOMPARE(width_box(w)->value(), width_after);
        QVERIFY2(dims(w).endsWith(design), qPrintable(dims(w)));
    }

    // 72 and 96 dpi are offered at 1:1 with a note that they are often placeholders.
    void a_placeholder_resolution_is_noted_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<bool>("noted");
        QTest::newRow("72 dpi") << 72.0 << true;
        QTest::newRow("96 dpi") << 96.0 << true;
        QTest::newRow("254 dpi") << 254.0 << false;
    }

    void a_placeholder_resolution_is_noted()
    {
        QFETCH(double, dpi);
        QFETCH(bool, noted);
        Velmora w;
        loaded(w, plate(), PictureScale{dpi / 25.4, SizeSource::Jpeg});
        QVERIFY(one_to_one(w)->isEnabled());
        const QString tip = one_to_one(w)->toolTip();
        QVERIFY2(tip.startsWith(QStringLiteral("1:1 — ")), qPrintable(tip));
        QCOMPARE(tip.contains(QStringLiteral("%1 dpi to często wartość domyślna").arg(dpi)), noted);
    }

    void a_blank_picture_is_not_cropped()
    {
        Velmora w;
        loaded(w, cv::Mat(100, 120, CV_8UC3, cv::Scalar::all(255)));
        test::part<QPushButton>(w, "btn_crop_design")->click();
        QCOMPARE(w.session().working().cols, 120);
        QVERIFY2(w.statusBar()->currentMessage().startsWith(QStringLiteral("Przytnij do motywu: ")),
                 qPrintable(w.statusBar()->currentMessage()));
    }

    // The file's own resolution reaches the window through the import.
    void an_imported_pictures_resolution()
    {
        QTemporaryDir dir;
        QImage img(400, 250, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        const QString path = dir.filePath(QStringLiteral("plate.png"));
        QVERIFY(img.save(path));
        Velmora w;
        w.pictures().import_file(path);
        QTRY_VERIFY_WITH_TIMEOUT(!w.pictures().importing() && test::idle(w), 15000);
        QVERIFY(one_to_one(w)->isEnabled());
        one_to_one(w)->click();
        QCOMPARE(width_box(w)->value(), 40.0);
    }

    // The texts say what the width measures.
    void the_tooltips_say_what_the_width_measures()
    {
        Velmora w;
        QVERIFY(width_box(w)->toolTip().contains(QStringLiteral("Szerokość całego obrazu (kadru)")));
        QVERIFY(width_box(w)->toolTip().contains(QStringLiteral("1:1")));
        QVERIFY(width_box(w)->toolTip().contains(QStringLiteral("Przytnij do motywu")));
        QVERIFY(test::part<QLabel>(w, "lbl_dims")->toolTip().contains(QStringLiteral("Motyw: wymiar samych konturów")));
    }
};

VELMORA_TEST_MAIN(TestRealSizeWindow)
#include "test_real_size_window.moc"

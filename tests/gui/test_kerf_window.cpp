// The kerf in the window: the Output tab's width is stored, the narrowest feature follows it until
// one is set, and the preview draws the cut path half the kerf outside the material.
#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "geometry/kerf_offset.h"
#include "gui/cut_path_maker.h"
#include "gui/message_box.h"
#include "gui/processing_cycle.h"
#include "test_main.h"
#include "window_parts.h"

#include <QDoubleSpinBox>
#include <QStatusBar>
#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {
// A black plate of 200 × 100 px at (100, 100) on 400 × 300 px; at a width of 40 mm, 10 px a mm.
cv::Mat plate()
{
    cv::Mat img(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    img(cv::Rect(100, 100, 200, 100)).setTo(cv::Scalar(0, 0, 0));
    return img;
}

QDoubleSpinBox* spin(Velmora& w, const char* name)
{
    return test::part<QDoubleSpinBox>(w, name);
}
}  // namespace

class TestKerfWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        open_settings()->clear();
        set_message_box_hook({});
    }

    void the_preview_draws_the_cut_path()
    {
        Velmora w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(spin(w, "spin_kerf")->value(), 0.0);
        spin(w, "spin_val")->setValue(40.0);
        w.pictures().load_picture(plate());
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !w.contours().empty(), 15000);
        PreviewWidget* preview = test::preview_of(w);
        QVERIFY(preview->cut_path().isEmpty());

        // 1 mm: 5 px each side of the plate; the narrowest feature follows, unstored.
        spin(w, "spin_kerf")->setValue(1.0);
        QCOMPARE(read_setting(*open_settings(), SettingKey::KerfMm).toDouble(), 1.0);
        QCOMPARE(spin(w, "spin_min_feature")->value(), 1.0);
        QVERIFY(!read_setting(*open_settings(), SettingKey::MinFeatureMm).isValid());
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !preview->cut_path().isEmpty(), 15000);
        const QRectF box = preview->cut_path().boundingRect();
        QVERIFY2(std::abs(box.left() - 95) < 0.5 && std::abs(box.right() - 305) < 0.5 && std::abs(box.top() - 95) < 0.5 &&
                     std::abs(box.bottom() - 205) < 0.5,
                 qPrintable(QStringLiteral("%1, %2 – %3, %4").arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom())));
        // The path's corners are round: the box's corner itself lies outside it.
        QVERIFY(!preview->cut_path().contains(QPointF(95.5, 95.5)));
        QVERIFY(preview->cut_path().contains(QPointF(97, 150)));

        // Back to 0: no cut path.
        spin(w, "spin_kerf")->setValue(0.0);
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && preview->cut_path().isEmpty(), 15000);
    }

    // A hole narrower than the kerf closes: the warning joins the result's count after a run, and
    // stands alone after a change of the kerf (with the narrowest feature set, no run follows).
    void outlines_the_kerf_closes_are_said_data()
    {
        QTest::addColumn<bool>("kerf_first");
        QTest::newRow("after a run") << true;
        QTest::newRow("after a change of the kerf") << false;
    }
    void outlines_the_kerf_closes_are_said()
    {
        QFETCH(bool, kerf_first);
        write_setting(*open_settings(), SettingKey::MinFeatureMm, 0.1);
        Velmora w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        spin(w, "spin_val")->setValue(40.0);
        if (kerf_first) spin(w, "spin_kerf")->setValue(1.0);
        cv::Mat img = plate();
        img(cv::Rect(150, 140, 6, 20)).setTo(cv::Scalar(255, 255, 255));  // 0.6 mm wide
        w.pictures().load_picture(img);
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && w.contours().size() == 2, 15000);
        const QString dropped = kerf_dropped_summary(1);
        if (kerf_first) {
            QTRY_VERIFY_WITH_TIMEOUT(w.statusBar()->currentMessage().endsWith(QStringLiteral("  |  ") + dropped), 15000);
            QVERIFY(w.statusBar()->currentMessage().size() > dropped.size() + 5);  // the count stands before it
        } else {
            spin(w, "spin_kerf")->setValue(1.0);
            QTRY_COMPARE_WITH_TIMEOUT(w.statusBar()->currentMessage(), dropped, 15000);
        }
        QVERIFY(!test::preview_of(w)->cut_path().isEmpty());
        QVERIFY(test::idle(w));  // no run followed
    }

    // A new picture: the old picture's path goes at once, a change of the kerf before the new
    // outlines are in brings it not back, and the new path is the new picture's.
    void the_cut_path_goes_with_its_picture()
    {
        write_setting(*open_settings(), SettingKey::MinFeatureMm, 0.1);  // no run for a new kerf
        Velmora w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        spin(w, "spin_val")->setValue(40.0);
        spin(w, "spin_kerf")->setValue(1.0);
        w.pictures().load_picture(plate());
        PreviewWidget* preview = test::preview_of(w);
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !preview->cut_path().isEmpty(), 15000);
        // The same plate 100 px further right on a wider picture, still 40 mm wide: 10 px a mm
        // becomes 12.5, half the kerf 6.25 px.
        cv::Mat wider(300, 500, CV_8UC3, cv::Scalar(255, 255, 255));
        wider(cv::Rect(200, 100, 200, 100)).setTo(cv::Scalar(0, 0, 0));
        w.pictures().load_picture(wider);
        QVERIFY(preview->cut_path().isEmpty());
        spin(w, "spin_kerf")->setValue(1.2);
        auto* maker = w.findChild<CutPathMaker*>();
        QVERIFY(maker);
        QTRY_VERIFY_WITH_TIMEOUT(!maker->busy(), 15000);
        QCoreApplication::processEvents();
        QVERIFY(preview->cut_path().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !preview->cut_path().isEmpty(), 15000);
        const QRectF box = preview->cut_path().boundingRect();
        QVERIFY2(std::abs(box.left() - (200 - 7.5)) < 0.5 && std::abs(box.right() - (400 + 7.5)) < 0.5,
                 qPrintable(QStringLiteral("%1 – %2").arg(box.left()).arg(box.right())));
    }

    // Another message shown after the run's count: the warning stands alone rather than joining
    // it.
    void the_warning_stands_alone_after_another_message()
    {
        write_setting(*open_settings(), SettingKey::MinFeatureMm, 0.1);
        Velmora w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        spin(w, "spin_val")->setValue(40.0);
        spin(w, "spin_kerf")->setValue(1.0);
        // After the window's own handler of the result: the path is made later, on its thread.
        connect(&w.cycle(), &ProcessingCycle::succeeded, &w, [&w] { w.statusBar()->showMessage(QStringLiteral("inna wiadomość"), 5000); });
        cv::Mat img = plate();
        img(cv::Rect(150, 140, 6, 20)).setTo(cv::Scalar(255, 255, 255));
        w.pictures().load_picture(img);
        QTRY_COMPARE_WITH_TIMEOUT(w.statusBar()->currentMessage(), kerf_dropped_summary(1), 15000);
    }

    void a_set_minimum_stays()
    {
        write_setting(*open_settings(), SettingKey::MinFeatureMm, 0.5);
        Velmora w;
        spin(w, "spin_kerf")->setValue(0.2);
        QCOMPARE(spin(w, "spin_min_feature")->value(), 0.5);
        QCOMPARE(read_setting(*open_settings(), SettingKey::MinFeatureMm).toDouble(), 0.5);
    }

    void the_kerf_is_stored()
    {
        write_setting(*open_settings(), SettingKey::KerfMm, 0.15);
        Velmora w;
        QCOMPARE(spin(w, "spin_kerf")->value(), 0.15);
        // Unset, the narrowest feature is the kerf.
        QCOMPARE(spin(w, "spin_min_feature")->value(), 0.15);
    }
};

VELMORA_TEST_MAIN(TestKerfWindow)
#include "test_kerf_window.moc"

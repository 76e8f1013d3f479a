// Narrow places in the window: the Output tab's minimum feature width is stored and asks for a run,
// the run's places are marked on the preview and counted in the status bar, and a new export width
// (which makes the minimum another width in pixels) runs again.
#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "corrections/narrow_places.h"
#include "gui/message_box.h"
#include "test_main.h"
#include "window_parts.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPixmap>
#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {
// A black strip with two round bites leaving a neck of rows 146 … 149 (4 px) under x = 200, its
// middle at (200.5, 148); 400 × 300 px, 0.8 px a millimetre at the default width of 500 mm.
cv::Mat strip_with_a_neck()
{
    cv::Mat img(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    img(cv::Rect(40, 130, 320, 40)).setTo(cv::Scalar(0, 0, 0));
    cv::circle(img, cv::Point(200, 115), 30, cv::Scalar(255, 255, 255), cv::FILLED);
    cv::circle(img, cv::Point(200, 180), 30, cv::Scalar(255, 255, 255), cv::FILLED);
    return img;
}

void settle(Velmora& w)
{
    QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !w.contours().empty(), 15000);
}

QDoubleSpinBox* min_feature(Velmora& w)
{
    return test::part<QDoubleSpinBox>(w, "spin_min_feature");
}
// A 100 × 100 white picture fitted into a 300 × 300 preview.
void show_on_white(PreviewWidget& p)
{
    p.resize(300, 300);
    QPixmap white(100, 100);
    white.fill(Qt::white);
    p.set_image_size(100, 100);
    p.set_source_pixmap(white, true);
}

}  // namespace

class TestNarrowPlacesWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        open_settings()->clear();
        set_message_box_hook({});
    }

    void places_are_marked_and_counted()
    {
        Velmora w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // No minimum at first: nothing is looked for.
        QCOMPARE(min_feature(w)->value(), 0.0);
        w.pictures().load_picture(strip_with_a_neck());
        settle(w);
        auto* label = test::part<QLabel>(w, "lbl_narrow");
        PreviewWidget* preview = test::preview_of(w);
        QVERIFY(label->isHidden());
        QVERIFY(preview->narrow_places().empty());

        // 8 mm is 6.4 px here: the 4 px neck is narrower.
        const int runs = w.cycle().requests();
        min_feature(w)->setValue(8.0);
        QCOMPARE(w.cycle().requests(), runs + 1);
        QCOMPARE(read_setting(*open_settings(), SettingKey::MinFeatureMm).toDouble(), 8.0);
        settle(w);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->narrow_places().empty(), 15000);
        QCOMPARE(preview->narrow_places().size(), std::size_t(1));
        const NarrowPlace place = preview->narrow_places().front();
        QCOMPARE(place.kind, NarrowKind::Material);
        QVERIFY(std::abs(place.x - 200.5) <= 2.0 && std::abs(place.y - 148.0) <= 2.0);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), narrow_places_summary(1));
        QVERIFY(label->toolTip().contains(QStringLiteral("8,00")) || label->toolTip().contains(QStringLiteral("8.00")));

        // 2000 mm wide, 8 mm are 1.6 px: the neck is wide enough, and the width alone runs again.
        const int before = w.cycle().requests();
        test::part<QDoubleSpinBox>(w, "spin_val")->setValue(2000.0);
        QVERIFY(w.cycle().requests() > before);
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && preview->narrow_places().empty(), 15000);
        QVERIFY(label->isHidden());
    }

    void the_preview_rings_each_place()
    {
        PreviewWidget p;
        show_on_white(p);
        p.set_narrow_places({{30.5, 60.5, 3.0, NarrowKind::Material}});
        const QImage shot = p.grab().toImage();
        const QPointF c = p.offset() + QPointF(30.5, 60.5) * p.zoom();
        const double r = std::max(7.0, 3.0 * p.zoom() / 2.0 + 4.0);
        // The ring's colour on its circle, left and right of the place; the place itself is clear.
        const auto pinkish = [&](QPointF at) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = shot.pixelColor(at.toPoint() + QPoint(dx, 0));
                if (c.red() > 170 && c.green() < 110 && c.blue() > 70) return true;
            }
            return false;
        };
        QVERIFY(pinkish(c + QPointF(r, 0)));
        QVERIFY(pinkish(c - QPointF(r, 0)));
        QVERIFY(!pinkish(c));
    }

    void material_and_gap_rings_differ_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("material") << int(NarrowKind::Material);
        QTest::newRow("gap") << int(NarrowKind::Gap);
    }
    void material_and_gap_rings_differ()
    {
        QFETCH(int, kind);
        PreviewWidget p;
        show_on_white(p);
        p.set_narrow_places({{50.5, 50.5, 3.0, NarrowKind(kind)}});
        const QImage shot = p.grab().toImage();
        const QPointF c = p.offset() + QPointF(50.5, 50.5) * p.zoom();
        const double r = std::max(7.0, 3.0 * p.zoom() / 2.0 + 4.0);
        // Walk the ring: count its pixels of the material's pink, of the gap's violet, and those left
        // white (a dashed ring's breaks).
        int pink = 0, violet = 0, white_px = 0;
        const int steps = 180;
        for (int i = 0; i < steps; ++i) {
            const double a = 2 * M_PI * i / steps;
            const QColor px = shot.pixelColor((c + QPointF(std::cos(a), std::sin(a)) * r).toPoint());
            if (px.red() > 170 && px.green() < 110 && px.blue() > 70 && px.blue() < 170) ++pink;
            else if (px.red() < 170 && px.green() < 110 && px.blue() > 180) ++violet;
            else if (px.red() > 240 && px.green() > 240 && px.blue() > 240) ++white_px;
        }
        const QString counts = QStringLiteral("pink %1, violet %2, white %3").arg(pink).arg(violet).arg(white_px);
        if (NarrowKind(kind) == NarrowKind::Material) {
            QVERIFY2(pink > steps / 2 && violet == 0 && white_px < steps / 20, qPrintable(counts));
        } else {
            QVERIFY2(violet > steps / 4 && pink == 0 && white_px >= steps / 20, qPrintable(counts));
        }
    }

    void the_preview_draws_the_narrowest_thousand()
    {
        PreviewWidget p;
        std::vector<NarrowPlace> many;
        for (int i = 0; i < 1500; ++i) many.push_back({double(i % 100), double(i / 100), (i * 7919 % 1500) / 100.0, NarrowKind::Gap});
        p.set_narrow_places(many);
        QCOMPARE(p.narrow_places().size(), std::size_t(1000));
        // Widths 0.00 … 14.99 in steps of 0.01, each once: the thousand narrowest are those below 10.
        for (const NarrowPlace& n : p.narrow_places()) QVERIFY(n.width < 10.0);
    }

    void the_minimum_is_stored()
    {
        write_setting(*open_settings(), SettingKey::MinFeatureMm, 0.35);
        Velmora w;
        QCOMPARE(min_feature(w)->value(), 0.35);
    }
};

VELMORA_TEST_MAIN(TestNarrowPlacesWindow)
#include "test_narrow_places_window.moc"

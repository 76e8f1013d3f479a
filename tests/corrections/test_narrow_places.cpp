// Narrow places on drawn parts whose answer is known: a neck of material, a slot and a gap between
// two outlines narrower than the minimum are found where they are, at their width, and wide parts,
// corners, round ends of strokes and the open background beside the border give nothing. Both
// material colours; the count texts.
#include "common/language.h"
#include "corrections/narrow_places.h"
#include "test_main.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <functional>

using namespace velmora;

namespace {
// Scenes draw their material as 0 on 255.
using Scene = std::function<void(cv::Mat&)>;

cv::Mat drawn(const Scene& scene, int w = 220, int h = 200)
{
    cv::Mat m(h, w, CV_8UC1, cv::Scalar(255));
    scene(m);
    return m;
}

// A strip 40 px tall with two round bites, one from above and one from below, leaving a neck of
// rows 96 … 99 (4 px) under x = 100: its narrowest chord's midpoint is (100.5, 98).
void neck(cv::Mat& m)
{
    m(cv::Rect(20, 80, 160, 40)).setTo(0);
    cv::circle(m, {100, 65}, 30, 255, cv::FILLED);
    cv::circle(m, {100, 130}, 30, 255, cv::FILLED);
}

// A plate with a closed slot of columns 98 … 101 (4 px) and rows 50 … 149: centre (100, 100).
void slot(cv::Mat& m)
{
    m(cv::Rect(20, 20, 160, 160)).setTo(0);
    m(cv::Rect(98, 50, 4, 100)).setTo(255);
}

// Two discs whose facing pixels are columns 100 and 105: a gap of 4 px centred on (103, 100.5).
void discs_close(cv::Mat& m)
{
    cv::circle(m, {60, 100}, 40, 0, cv::FILLED);
    cv::circle(m, {145, 100}, 40, 0, cv::FILLED);
}

// A plate with a slot 5 px wide and 80 long turned by 30°, centred on (110, 100).
void turned_slot(cv::Mat& m)
{
    m(cv::Rect(20, 20, 180, 160)).setTo(0);
    cv::Point2f c[4];
    cv::RotatedRect({110, 100}, {80, 5}, 30).points(c);
    std::vector<cv::Point> pts;
    for (const cv::Point2f& p : c) pts.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::fillConvexPoly(m, pts, 255);
}

// Two squares that touch at one corner, (100, 100).
void corner_to_corner(cv::Mat& m)
{
    m(cv::Rect(40, 40, 60, 60)).setTo(0);
    m(cv::Rect(100, 100, 60, 60)).setTo(0);
}

// A plate with a slot, and beside it a bar joined to it by a neck of rows 96 … 98 (3 px): the
// neck's middle column is 195.
void slot_and_neck(cv::Mat& m)
{
    m(cv::Rect(20, 20, 140, 160)).setTo(0);
    m(cv::Rect(88, 50, 4, 100)).setTo(255);
    m(cv::Rect(160, 96, 70, 3)).setTo(0);
    m(cv::Rect(230, 40, 40, 120)).setTo(0);
}

cv::Mat inverted(const cv::Mat& m)
{
    cv::Mat out;
    cv::bitwise_not(m, out);
    return out;
}

QString kind_name(NarrowKind k)
{
    return narrow_kind_key(k);
}
}  // namespace

Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(cv::Rect)
Q_DECLARE_METATYPE(std::optional<double>)

class TestNarrowPlaces : public QObject {
    Q_OBJECT
private slots:
    void narrow_parts_are_found_where_they_are_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<bool>("white_material");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("kind");
        for (const bool white : {false, true}) {
            const QString colour = white ? QStringLiteral("white material: ") : QStringLiteral("black material: ");
            QTest::newRow(qPrintable(colour + "neck")) << Scene(neck) << white << 100.5 << 98.0 << 4.0 << "material";
            QTest::newRow(qPrintable(colour + "slot")) << Scene(slot) << white << 100.0 << 100.0 << 4.0 << "gap";
            QTest::newRow(qPrintable(colour + "gap between discs")) << Scene(discs_close) << white << 103.0 << 100.5 << 4.0 << "gap";
            QTest::newRow(qPrintable(colour + "turned slot")) << Scene(turned_slot) << white << 110.5 << 100.5 << 5.0 << "gap";
        }
    }
    void narrow_parts_are_found_where_they_are()
    {
        QFETCH(Scene, scene);
        QFETCH(bool, white_material);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, width);
        QFETCH(QString, kind);
        // White material is the same drawing with its colours swapped.
        const cv::Mat m = white_material ? inverted(drawn(scene)) : drawn(scene);
        const cv::Mat before = m.clone();
        const std::vector<NarrowPlace> places = find_narrow_places(m, white_material, 8.0);
        QCOMPARE(cv::countNonZero(m != before), 0);
        QCOMPARE(places.size(), std::size_t(1));
        const NarrowPlace& p = places.front();
        QCOMPARE(kind_name(p.kind), kind);
        QVERIFY2(std::abs(p.x - x) <= 2.0 && std::abs(p.y - y) <= 2.0,
                 qPrintable(QStringLiteral("at (%1, %2)").arg(p.x).arg(p.y)));
        QVERIFY2(std::abs(p.width - width) <= 1.0, qPrintable(QStringLiteral("width %1").arg(p.width)));
    }

    void corners_that_touch_are_a_neck()
    {
        // Material touching at a corner is one piece (as the islands count it), joined by a neck of
        // no width; the background on either side is not joined there, so it makes no gap.
        for (const bool white : {false, true}) {
            const cv::Mat m = white ? inverted(drawn(corner_to_corner)) : drawn(corner_to_corner);
            const std::vector<NarrowPlace> places = find_narrow_places(m, white, 4.0);
            QCOMPARE(places.size(), std::size_t(1));
            QCOMPARE(places[0].kind, NarrowKind::Material);
            QVERIFY(std::abs(places[0].x - 100.0) <= 1.0 && std::abs(places[0].y - 100.0) <= 1.0);
            QVERIFY(places[0].width < 1.0);
        }
    }

    void the_material_colour_decides_the_kind()
    {
        // The same drawing read with the other colour as material: the neck is now a gap.
        const std::vector<NarrowPlace> places = find_narrow_places(drawn(neck), true, 8.0);
        QCOMPARE(places.size(), std::size_t(1));
        QCOMPARE(places.front().kind, NarrowKind::Gap);
    }

    void a_neck_and_a_slot_and_nothing_else()
    {
        const std::vector<NarrowPlace> places = find_narrow_places(drawn(slot_and_neck, 300, 200), false, 6.0);
        QCOMPARE(places.size(), std::size_t(2));
        // In order of rows: the slot's middle (row 100) comes after the neck's (row 97.5).
        QCOMPARE(places[0].kind, NarrowKind::Material);
        QVERIFY(std::abs(places[0].x - 195.0) <= 2.0 && std::abs(places[0].y - 97.5) <= 2.0);
        QVERIFY(std::abs(places[0].width - 3.0) <= 1.0);
        QCOMPARE(places[1].kind, NarrowKind::Gap);
        QVERIFY(std::abs(places[1].x - 90.0) <= 2.0 && std::abs(places[1].y - 100.0) <= 2.0);
        QVERIFY(std::abs(places[1].width - 4.0) <= 1.0);
    }

    void wide_parts_give_nothing_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<double>("min_width");
        QTest::newRow("rectangle") << Scene([](cv::Mat& m) { m(cv::Rect(30, 40, 150, 100)).setTo(0); }) << 12.0;
        QTest::newRow("rotated rectangle") << Scene([](cv::Mat& m) {
            cv::Point2f c[4];
            cv::RotatedRect({110, 100}, {140, 80}, 30).points(c);
            std::vector<cv::Point> pts(c, c + 4);
            cv::fillConvexPoly(m, pts, 0);
        }) << 12.0;
        QTest::newRow("disc") << Scene([](cv::Mat& m) { cv::circle(m, {110, 100}, 60, 0, cv::FILLED); }) << 12.0;
        QTest::newRow("equilateral triangle") << Scene([](cv::Mat& m) {
            std::vector<cv::Point> pts{{40, 160}, {180, 160}, {110, 39}};
            cv::fillConvexPoly(m, pts, 0);
        }) << 12.0;
        QTest::newRow("round-ended strokes") << Scene([](cv::Mat& m) {
            cv::line(m, {40, 50}, {180, 60}, 0, 24);
            cv::line(m, {50, 150}, {170, 110}, 0, 17);
        }) << 12.0;
        QTest::newRow("ring") << Scene([](cv::Mat& m) {
            cv::circle(m, {110, 100}, 70, 0, cv::FILLED);
            cv::circle(m, {110, 100}, 50, 255, cv::FILLED);
        }) << 12.0;
        // The border is no outline: 3 px of background beside it is no gap.
        QTest::newRow("rectangle near the border") << Scene([](cv::Mat& m) { m(cv::Rect(3, 3, 214, 194)).setTo(0); }) << 12.0;
        QTest::newRow("plate with a wide slot") << Scene([](cv::Mat& m) {
            m(cv::Rect(20, 20, 160, 160)).setTo(0);
            m(cv::Rect(90, 50, 20, 100)).setTo(255);
        }) << 12.0;
        QTest::newRow("a 4 px neck against a minimum of 4") << Scene(neck) << 4.0;
        QTest::newRow("no minimum") << Scene(neck) << 0.0;
    }
    void wide_parts_give_nothing()
    {
        QFETCH(Scene, scene);
        QFETCH(double, min_width);
        for (const bool white : {false, true}) {
            const cv::Mat m = white ? inverted(drawn(scene)) : drawn(scene);
            const std::vector<NarrowPlace> places = find_narrow_places(m, white, min_width);
            QVERIFY2(places.empty(), qPrintable(places.empty() ? QString()
                                                               : QStringLiteral("%1 places, first at (%2, %3), width %4")
                                                                     .arg(places.size())
                                                                     .arg(places[0].x)
                                                                     .arg(places[0].y)
                                                                     .arg(places[0].width)));
        }
    }

    void the_minimum_is_a_strict_bound_data()
    {
        QTest::addColumn<double>("min_width");
        QTest::addColumn<int>("count");
        QTest::newRow("3.5: the 4 px neck is wide enough") << 3.5 << 0;
        QTest::newRow("5: the neck is narrower") << 5.0 << 1;
    }
    void the_minimum_is_a_strict_bound()
    {
        QFETCH(double, min_width);
        QFETCH(int, count);
        QCOMPARE(static_cast<int>(find_narrow_places(drawn(neck), false, min_width).size()), count);
    }

    void a_thin_bar_is_one_place()
    {
        // A bar 2 px thick and 100 long between two blocks: narrow along its whole length, one place.
        const cv::Mat m = drawn([](cv::Mat& m) {
            m(cv::Rect(10, 60, 40, 80)).setTo(0);
            m(cv::Rect(170, 60, 40, 80)).setTo(0);
            m(cv::Rect(50, 99, 120, 2)).setTo(0);
        });
        const std::vector<NarrowPlace> places = find_narrow_places(m, false, 6.0);
        QCOMPARE(places.size(), std::size_t(1));
        QVERIFY(std::abs(places[0].width - 2.0) <= 1.0);
        QVERIFY(std::abs(places[0].y - 100.0) <= 1.0);
        QVERIFY(places[0].x > 60 && places[0].x < 160);
    }

    void a_thin_stroke_is_one_place_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<double>("min_width");
        QTest::addColumn<double>("width");
        // Strokes placed to a sixteenth of a pixel, as a scan's are: their ragged edges turn down
        // many of the chords along them.
        const auto slanted = [](float thickness) {
            return Scene([thickness](cv::Mat& m) {
                cv::Point2f c[4];
                cv::RotatedRect({200, 150}, {442, thickness}, static_cast<float>(std::atan2(260.0, 360.0) * 180 / CV_PI)).points(c);
                std::vector<cv::Point> pts;
                for (const cv::Point2f& p : c) pts.emplace_back(cvRound(p.x * 16), cvRound(p.y * 16));
                cv::fillConvexPoly(m, pts, 0, cv::LINE_8, 4);
            });
        };
        QTest::newRow("slanted 2.5 px stroke") << slanted(2.5f) << 6.0 << 2.5;
        QTest::newRow("slanted 3.5 px stroke") << slanted(3.5f) << 6.0 << 3.5;
        QTest::newRow("2 px ring") << Scene([](cv::Mat& m) { cv::circle(m, {200 * 16, 150 * 16}, 90 * 16, 0, 2, cv::LINE_8, 4); }) << 8.0 << 2.0;
        QTest::newRow("3 px ring") << Scene([](cv::Mat& m) { cv::circle(m, {200 * 16, 150 * 16}, 120 * 16, 0, 3, cv::LINE_8, 4); }) << 6.0 << 3.0;
    }
    void a_thin_stroke_is_one_place()
    {
        QFETCH(Scene, scene);
        QFETCH(double, min_width);
        QFETCH(double, width);
        for (const bool white : {false, true}) {
            const cv::Mat m = white ? inverted(drawn(scene, 400, 300)) : drawn(scene, 400, 300);
            const std::vector<NarrowPlace> places = find_narrow_places(m, white, min_width);
            QCOMPARE(places.size(), std::size_t(1));
            QCOMPARE(places[0].kind, NarrowKind::Material);
            QVERIFY2(std::abs(places[0].width - width) <= 1.5, qPrintable(QStringLiteral("width %1").arg(places[0].width)));
        }
    }

    void a_strip_against_the_border_is_a_narrow_place_data()
    {
        // A dark scanner edge: two columns or rows of material against the picture's edge, beside a
        // wide plate.
        QTest::addColumn<cv::Rect>("strip");
        QTest::newRow("left") << cv::Rect(0, 0, 2, 200);
        QTest::newRow("right") << cv::Rect(218, 0, 2, 200);
        QTest::newRow("top") << cv::Rect(0, 0, 220, 2);
        QTest::newRow("bottom, away from the corners") << cv::Rect(30, 198, 160, 2);
    }
    void a_strip_against_the_border_is_a_narrow_place()
    {
        QFETCH(cv::Rect, strip);
        const Scene scene = [strip](cv::Mat& m) {
            m(cv::Rect(60, 50, 100, 100)).setTo(0);
            m(strip).setTo(0);
        };
        for (const bool white : {false, true}) {
            const cv::Mat m = white ? inverted(drawn(scene)) : drawn(scene);
            const std::vector<NarrowPlace> places = find_narrow_places(m, white, 6.0);
            QCOMPARE(places.size(), std::size_t(1));
            QCOMPARE(places[0].kind, NarrowKind::Material);
            QVERIFY2(std::abs(places[0].width - 2.0) <= 1.0, qPrintable(QStringLiteral("width %1").arg(places[0].width)));
            // On the strip.
            QVERIFY(places[0].x >= strip.x - 1 && places[0].x <= strip.br().x + 1 && places[0].y >= strip.y - 1 &&
                    places[0].y <= strip.br().y + 1);
        }
    }

    void the_minimum_follows_the_kerf_until_one_is_stored_data()
    {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<double>("kerf");
        QTest::addColumn<double>("mm");
        QTest::newRow("nothing stored, no kerf") << std::optional<double>() << 0.0 << 0.0;
        QTest::newRow("nothing stored, kerf 0.2") << std::optional<double>() << 0.2 << 0.2;
        QTest::newRow("stored 0.5 over kerf 0.2") << std::optional<double>(0.5) << 0.2 << 0.5;
        QTest::newRow("stored 0 switches it off") << std::optional<double>(0.0) << 0.2 << 0.0;
        QTest::newRow("a negative one is off") << std::optional<double>(-1.0) << 0.0 << 0.0;
    }
    void the_minimum_follows_the_kerf_until_one_is_stored()
    {
        QFETCH(std::optional<double>, stored);
        QFETCH(double, kerf);
        QFETCH(double, mm);
        QCOMPARE(min_feature_width_mm(stored, kerf), mm);
    }

    void the_minimum_in_pixels_follows_the_scale()
    {
        // 2000 px exported 200 mm wide: 10 px a millimetre.
        QCOMPARE(min_feature_width_px(0.3, 2000, 200.0), 3.0);
        QCOMPARE(min_feature_width_px(0.0, 2000, 200.0), 0.0);
        QCOMPARE(min_feature_width_px(0.3, 0, 200.0), 0.0);
    }

    void count_texts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("pl 1") << "pl" << 1 << "⚠ 1 wąskie miejsce";
        QTest::newRow("pl 2") << "pl" << 2 << "⚠ 2 wąskie miejsca";
        QTest::newRow("pl 5") << "pl" << 5 << "⚠ 5 wąskich miejsc";
        QTest::newRow("pl 12") << "pl" << 12 << "⚠ 12 wąskich miejsc";
        QTest::newRow("pl 22") << "pl" << 22 << "⚠ 22 wąskie miejsca";
        QTest::newRow("en 1") << "en" << 1 << "⚠ 1 narrow place";
        QTest::newRow("en 2") << "en" << 2 << "⚠ 2 narrow places";
        QTest::newRow("none") << "pl" << 0 << QString();
    }
    void count_texts()
    {
        QFETCH(QString, lang);
        QFETCH(int, n);
        QFETCH(QString, text);
        const QString was = ui_lang();
        set_ui_lang(lang);
        const QString got = narrow_places_summary(n);
        set_ui_lang(was);
        QCOMPARE(got, text);
    }
};

VELMORA_TEST_MAIN(TestNarrowPlaces)
#include "test_narrow_places.moc"

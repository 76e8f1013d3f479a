// The working session: crops and restores of the picture, strokes kept in full-picture pixels,
// undo and clear, and the parameters a run receives.
#include "session/working_session.h"
#include "test_main.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace velmora;

Q_DECLARE_METATYPE(cv::Rect)
Q_DECLARE_METATYPE(cv::Size)

namespace {
// A 400 × 300 picture whose pixel (x, y) holds x % 256 in blue and y % 256 in green, so that a
// crop's corner can be read back from its first pixel.
cv::Mat coordinates_picture()
{
    cv::Mat m(300, 400, CV_8UC3);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x % 256), uchar(y % 256), 7);
    return m;
}
}  // namespace

class TestWorkingSession : public QObject {
    Q_OBJECT
private slots:
    void a_new_session_is_empty()
    {
        WorkingSession s;
        QVERIFY(s.empty());
        QVERIFY(!s.restore());
        QVERIFY(!s.crop(cv::Size(100, 100), cv::Rect(0, 0, 50, 50)));
        QVERIFY(!s.denoise());
        QVERIFY(!s.add_stroke(StrokeTool::Bridge, {QPointF(1, 1)}, 1.5));
        QVERIFY(s.strokes().empty());
        QVERIFY(s.view_strokes(500).empty());
        QCOMPARE(s.scale(500), 0.0);
        QVERIFY(s.run_params(RasterParams{}, RunChoices{}).edits.empty());
    }

    void loading_starts_whole_without_strokes()
    {
        WorkingSession s;
        s.load(coordinates_picture());
        QVERIFY(s.add_stroke(StrokeTool::Cut, {QPointF(5, 5)}, 2.0));
        QVERIFY(s.crop(cv::Size(400, 300), cv::Rect(100, 50, 200, 200)));
        s.load(coordinates_picture());
        QVERIFY(s.strokes().empty());
        QCOMPARE(s.offset(), QPoint(0, 0));
        QCOMPARE(s.working().size(), cv::Size(400, 300));
        // The working picture is a copy: changing it leaves the full one as imported.
        QVERIFY(s.working().data != s.full().data);
    }

    // Crops one after another (each band in the pixels of a preview of the given size), then
    // a restore: the offset adds up, and the working picture is that part of the full one.
    void crops_then_restore_data()
    {
        QTest::addColumn<cv::Size>("shown1");
        QTest::addColumn<cv::Rect>("band1");
        QTest::addColumn<cv::Size>("shown2");
        QTest::addColumn<cv::Rect>("band2");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<cv::Size>("size");
        QTest::addColumn<int>("crops");  // how many of the two were taken
        const cv::Size pic(400, 300);
        QTest::newRow("two crops at the same scale")
            << pic << cv::Rect(100, 50, 200, 200) << cv::Size(200, 200) << cv::Rect(20, 30, 100, 100) << QPoint(120, 80)
            << cv::Size(100, 100) << 2;
        QTest::newRow("preview at half size") << cv::Size(200, 150) << cv::Rect(10, 20, 30, 40) << cv::Size(60, 80)
                                              << cv::Rect(0, 0, 60, 80) << QPoint(20, 40) << cv::Size(60, 80) << 2;
        QTest::newRow("second band too small") << pic << cv::Rect(100, 50, 200, 200) << cv::Size(200, 200)
                                               << cv::Rect(0, 0, 10, 50) << QPoint(100, 50) << cv::Size(200, 200) << 1;
        QTest::newRow("first band outside") << pic << cv::Rect(500, 0, 50, 50) << pic << cv::Rect(350, 250, 100, 100)
                                            << QPoint(350, 250) << cv::Size(50, 50) << 1;
    }
    void crops_then_restore()
    {
        QFETCH(cv::Size, shown1);
        QFETCH(cv::Rect, band1);
        QFETCH(cv::Size, shown2);
        QFETCH(cv::Rect, band2);
        QFETCH(QPoint, offset);
        QFETCH(cv::Size, size);
        QFETCH(int, crops);
        WorkingSession s;
        s.load(coordinates_picture());
        const int taken = int(s.crop(shown1, band1)) + int(s.crop(shown2, band2));
        QCOMPARE(taken, crops);
        QCOMPARE(s.offset(), offset);
        QCOMPARE(s.working().size(), size);
        QCOMPARE(s.working().at<cv::Vec3b>(0, 0), cv::Vec3b(uchar(offset.x() % 256), uchar(offset.y() % 256), 7));
        QVERIFY(s.restore());
        QCOMPARE(s.offset(), QPoint(0, 0));
        QCOMPARE(s.working().size(), cv::Size(400, 300));
        QCOMPARE(cv::norm(s.working(), s.full(), cv::NORM_INF), 0.0);
    }

    void strokes_stay_in_full_picture_pixels_across_crops()
    {
        WorkingSession s;
        s.load(coordinates_picture());
        QVERIFY(s.crop(cv::Size(400, 300), cv::Rect(100, 50, 200, 200)));
        QVERIFY(s.add_stroke(StrokeTool::Bridge, {QPointF(10, 20), QPointF(30.5, 40)}, 1.5));
        QVERIFY(!s.add_stroke(StrokeTool::Bridge, {}, 1.5));  // no points: nothing kept
        QCOMPARE(s.strokes().size(), std::size_t(1));
        QCOMPARE(s.strokes()[0].pts, (std::vector<QPointF>{QPointF(110, 70), QPointF(130.5, 90)}));
        QCOMPARE(s.strokes()[0].tool, StrokeTool::Bridge);
        QCOMPARE(s.strokes()[0].w_mm, 1.5);
        // A second crop moves them in the working picture, not in the full one.
        QVERIFY(s.crop(cv::Size(200, 200), cv::Rect(5, 10, 100, 100)));
        QCOMPARE(s.strokes()[0].pts[0], QPointF(110, 70));
        const std::vector<ViewStroke> shown = s.view_strokes(100.0);  // 100 px over 100 mm: 1 px a mm
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].pts, (std::vector<QPointF>{QPointF(5, 10), QPointF(25.5, 30)}));
        QCOMPARE(shown[0].w_px, 1.5);
        QVERIFY(s.restore());
        QCOMPARE(s.view_strokes(400.0)[0].pts[0], QPointF(110, 70));
    }

    void undo_and_clear()
    {
        WorkingSession s;
        s.load(coordinates_picture());
        const unsigned v0 = s.strokes_version();
        QVERIFY(!s.undo());
        QVERIFY(!s.clear());
        QCOMPARE(s.strokes_version(), v0);  // nothing dropped: no new version
        for (StrokeTool tool : {StrokeTool::Bridge, StrokeTool::Cut, StrokeTool::Erase})
            QVERIFY(s.add_stroke(tool, {QPointF(1, 2)}, 1.0));
        QVERIFY(s.undo());
        QCOMPARE(s.strokes().size(), std::size_t(2));
        QCOMPARE(s.strokes().back().tool, StrokeTool::Cut);
        QVERIFY(s.clear());
        QVERIFY(s.strokes().empty());
        QCOMPARE(s.strokes_version(), v0 + 5);
        // The strokes survive a restore, not a new picture.
        QVERIFY(s.add_stroke(StrokeTool::Bridge, {QPointF(1, 2)}, 1.0));
        QVERIFY(s.restore());
        QCOMPARE(s.strokes().size(), std::size_t(1));
    }

    void unexported_strokes_follow_runs_and_exports()
    {
        WorkingSession s;
        s.load(coordinates_picture());
        s.exported(s.strokes_version());
        QCOMPARE(s.unexported_strokes(), 0);
        QVERIFY(s.add_stroke(StrokeTool::Bridge, {QPointF(1, 2)}, 1.0));
        QVERIFY(s.add_stroke(StrokeTool::Cut, {QPointF(3, 4)}, 1.0));
        QCOMPARE(s.unexported_strokes(), 2);
        s.run_started();
        QVERIFY(s.undo());  // after the run began: its result does not hold this change
        s.result_arrived();
        s.exported(s.result_version());
        QCOMPARE(s.unexported_strokes(), 1);
        s.run_started();
        s.result_arrived();
        s.exported(s.result_version());
        QCOMPARE(s.unexported_strokes(), 0);
        s.set_strokes({});
        QCOMPARE(s.unexported_strokes(), 0);  // none left to lose
    }

    void denoise_turns_the_working_picture_grey()
    {
        WorkingSession s;
        cv::Mat picture(40, 40, CV_8UC3, cv::Scalar(255, 255, 255));
        picture.at<cv::Vec3b>(10, 10) = {0, 0, 0};  // a speck the median removes
        picture.at<cv::Vec3b>(20, 20) = {0, 0, 255};
        s.load(picture);
        QVERIFY(s.denoise());
        QCOMPARE(s.working().at<cv::Vec3b>(10, 10), cv::Vec3b(255, 255, 255));
        const cv::Vec3b p = s.working().at<cv::Vec3b>(20, 20);
        QVERIFY(p[0] == p[1] && p[1] == p[2]);
        QCOMPARE(s.full().at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 0));  // the full picture is untouched
        QVERIFY(s.restore());
        QCOMPARE(s.working().at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 0));
    }

    // One row per material and flag set: the choices pass through, the settings stay, and each
    // stroke becomes the mask edit the material gives its tool, at the width's scale.
    void run_params_data()
    {
        QTest::addColumn<bool>("material_white");
        QTest::addColumn<bool>("find_islands");
        QTest::addColumn<bool>("hide_bg");
        QTest::addColumn<bool>("preview_contours");
        QTest::addColumn<double>("mm_width");
        QTest::addColumn<QList<int>>("values");  // bridge, cut; -1 for the eraser's none
        QTest::addColumn<double>("w_px");        // of the 2 mm strokes
        QTest::newRow("black material, window") << false << true << false << true << 200.0 << QList<int>{0, 255, -1} << 4.0;
        QTest::newRow("white material, window") << true << false << true << true << 400.0 << QList<int>{255, 0, -1} << 2.0;
        QTest::newRow("command line, arcs") << false << true << true << false << 500.0 << QList<int>{0, 255, -1} << 1.6;
        QTest::newRow("narrow strokes floored at 1 px") << true << true << true << false << 2000.0 << QList<int>{255, 0, -1} << 1.0;
    }
    void run_params()
    {
        QFETCH(bool, material_white);
        QFETCH(bool, find_islands);
        QFETCH(bool, hide_bg);
        QFETCH(bool, preview_contours);
        QFETCH(double, mm_width);
        QFETCH(QList<int>, values);
        QFETCH(double, w_px);
        WorkingSession s;
        s.load(coordinates_picture());  // 400 px wide
        QVERIFY(s.crop(cv::Size(400, 300), cv::Rect(0, 0, 400, 200)));  // still 400 px wide
        for (StrokeTool tool : {StrokeTool::Bridge, StrokeTool::Cut, StrokeTool::Erase})
            QVERIFY(s.add_stroke(tool, {QPointF(10, 20)}, 2.0));
        RasterParams settings;
        settings.thresh = 77;
        settings.bw_method = GreyMethod::Green;
        const RunChoices choices{mm_width, hide_bg, material_white, find_islands, preview_contours};
        const RunParams p = s.run_params(settings, choices);
        QCOMPARE(static_cast<const RasterParams&>(p), settings);
        QCOMPARE(p.mm_width, mm_width);
        QCOMPARE(p.hide_bg, hide_bg);
        QCOMPARE(p.material_white, material_white);
        QCOMPARE(p.find_islands, find_islands);
        QCOMPARE(p.preview_contours, preview_contours);
        QCOMPARE(p.edits.size(), std::size_t(3));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(p.edits[i].value.value_or(-1), values[i]);
            QCOMPARE(p.edits[i].w_px, w_px);
            QCOMPARE(p.edits[i].pts, std::vector<QPointF>{QPointF(10, 20)});
        }
        // The free function gives the same for the same strokes, corner and width.
        const RunParams q = velmora::run_params(settings, choices, s.strokes(), s.offset(), s.working().cols);
        QCOMPARE(q.edits.size(), p.edits.size());
        QCOMPARE(q.edits[1].value, p.edits[1].value);
        QCOMPARE(q.edits[1].w_px, p.edits[1].w_px);
        QCOMPARE(q.mm_width, p.mm_width);
    }

    void run_params_without_strokes_or_picture_have_no_edits()
    {
        const std::vector<EditStroke> strokes{{StrokeTool::Bridge, {QPointF(1, 1)}, 1.0}};
        QVERIFY(velmora::run_params(RasterParams{}, RunChoices{}, strokes, QPoint(0, 0), 0).edits.empty());
        QCOMPARE(velmora::run_params(RasterParams{}, RunChoices{}, strokes, QPoint(0, 0), 10).edits.size(), std::size_t(1));
        QVERIFY(velmora::run_params(RasterParams{}, RunChoices{}, {}, QPoint(0, 0), 10).edits.empty());
    }

    // Crops and noise removals in some order: the cut the session reports makes the same working
    // picture again from the full one, pixel for pixel, in a session of its own.
    void cut_makes_the_working_picture_again_data()
    {
        QTest::addColumn<QString>("steps");  // c: crop the middle half, d: remove noise
        QTest::newRow("whole") << QString();
        QTest::newRow("crop") << QStringLiteral("c");
        QTest::newRow("noise then crop") << QStringLiteral("dc");
        QTest::newRow("crop then noise") << QStringLiteral("cd");
        QTest::newRow("crop, noise, crop, noise") << QStringLiteral("cdcd");
        QTest::newRow("noise twice") << QStringLiteral("dd");
    }
    void cut_makes_the_working_picture_again()
    {
        QFETCH(QString, steps);
        cv::Mat picture = coordinates_picture();
        cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));  // a median changes every edge
        WorkingSession s;
        s.load(picture);
        for (const QChar step : steps) {
            if (step == u'c') {
                const cv::Size shown = s.working().size();
                QVERIFY(s.crop(shown, cv::Rect(shown.width / 4, shown.height / 4, shown.width / 2, shown.height / 2)));
            } else {
                QVERIFY(s.denoise());
            }
        }
        const PictureCut cut = s.cut();
        QCOMPARE(cut.crop, cv::Rect(s.offset().x(), s.offset().y(), s.working().cols, s.working().rows));
        QCOMPARE(qsizetype(cut.denoised.size()), steps.count(u'd'));
        WorkingSession again;
        again.load(picture);
        QVERIFY(again.apply_cut(cut));
        QCOMPARE(again.offset(), s.offset());
        QCOMPARE(again.cut(), cut);
        QCOMPARE(again.working().size(), s.working().size());
        QCOMPARE(cv::norm(again.working(), s.working(), cv::NORM_INF), 0.0);
        // A restore forgets the cut.
        QVERIFY(again.restore());
        QCOMPARE(again.cut(), (PictureCut{cv::Rect(0, 0, 400, 300), {}}));
    }

    // The order is kept because it shows at the edges: noise removed over the whole picture and
    // then cropped differs from the crop's own noise removal along the crop's border.
    void noise_removal_before_a_crop_differs_at_the_edge()
    {
        cv::Mat picture(300, 400, CV_8UC3);
        cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
        const cv::Rect middle(100, 75, 200, 150);
        const std::optional<cv::Mat> before = cut_picture(picture, {middle, {cv::Rect(0, 0, 400, 300)}});
        const std::optional<cv::Mat> after = cut_picture(picture, {middle, {middle}});
        QVERIFY(before && after);
        QVERIFY(cv::norm(*before, *after, cv::NORM_INF) > 0);
        // Inside, a pixel away from the border, they agree.
        const cv::Rect inner(1, 1, middle.width - 2, middle.height - 2);
        QCOMPARE(cv::norm((*before)(inner), (*after)(inner), cv::NORM_INF), 0.0);
    }

    void cuts_that_do_not_fit_data()
    {
        QTest::addColumn<cv::Rect>("crop");
        QTest::addColumn<cv::Rect>("noise");  // empty: no noise removal
        QTest::addColumn<bool>("fits");
        QTest::newRow("whole") << cv::Rect(0, 0, 400, 300) << cv::Rect() << true;
        QTest::newRow("corner") << cv::Rect(399, 299, 1, 1) << cv::Rect() << true;
        QTest::newRow("past the right") << cv::Rect(1, 0, 400, 300) << cv::Rect() << false;
        QTest::newRow("past the bottom") << cv::Rect(0, 299, 10, 2) << cv::Rect() << false;
        QTest::newRow("negative corner") << cv::Rect(-1, 0, 10, 10) << cv::Rect() << false;
        QTest::newRow("empty") << cv::Rect(10, 10, 0, 10) << cv::Rect() << false;
        QTest::newRow("x + width past int") << cv::Rect(2147483000, 0, 2000, 10) << cv::Rect() << false;
        QTest::newRow("within the noise crop") << cv::Rect(20, 20, 10, 10) << cv::Rect(10, 10, 50, 50) << true;
        QTest::newRow("outside the noise crop") << cv::Rect(5, 20, 10, 10) << cv::Rect(10, 10, 50, 50) << false;
        QTest::newRow("noise crop outside") << cv::Rect(20, 20, 10, 10) << cv::Rect(10, 10, 500, 50) << false;
    }
    void cuts_that_do_not_fit()
    {
        QFETCH(cv::Rect, crop);
        QFETCH(cv::Rect, noise);
        QFETCH(bool, fits);
        PictureCut cut{crop, {}};
        if (!noise.empty()) cut.denoised.push_back(noise);
        QCOMPARE(cut_fits(cv::Size(400, 300), cut), fits);
        WorkingSession s;
        s.load(coordinates_picture());
        QCOMPARE(s.apply_cut(cut), fits);
        // Refused: the working picture is as it was.
        if (!fits) QCOMPARE(s.working().size(), cv::Size(400, 300));
        else QCOMPARE(s.working().size(), crop.size());
    }
};

VELMORA_TEST_MAIN(TestWorkingSession)
#include "test_working_session.moc"

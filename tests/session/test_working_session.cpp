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
};

VELMORA_TEST_MAIN(TestWorkingSession)
#include "test_working_session.moc"

// Cropping and noise removal of the working picture.
#include "import/working_picture.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

// Registering cv::Rect and cv::Size as metatypes lets the QTest data columns below hold them and
// QFETCH read them back.
Q_DECLARE_METATYPE(cv::Rect)
Q_DECLARE_METATYPE(cv::Size)

class TestWorkingPicture : public QObject {
    Q_OBJECT
private slots:
    void crop_rect_data()
    {
        QTest::addColumn<cv::Size>("size");
        QTest::addColumn<cv::Size>("shown");
        QTest::addColumn<cv::Rect>("band");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<cv::Rect>("expected");
        const cv::Size pic(400, 300);
        QTest::newRow("same scale") << pic << pic << cv::Rect(100, 50, 200, 200) << true << cv::Rect(100, 50, 200, 200);
        // The picture is twice the preview's width (400 / 200), so every band coordinate and size
        // doubles: 10,20,30,40 becomes 20,40,60,80.
        QTest::newRow("preview at half size") << pic << cv::Size(200, 150) << cv::Rect(10, 20, 30, 40) << true
                                              << cv::Rect(20, 40, 60, 80);
        // The scale is 100 / 30, about 3.33. Scaled values are cut down rather than rounded: 1
        // gives 3.33, which becomes 3, and 10 gives 33.3, which becomes 33.
        QTest::newRow("scaled corner truncated") << cv::Size(100, 100) << cv::Size(30, 30) << cv::Rect(1, 1, 10, 10)
                                                 << true << cv::Rect(3, 3, 33, 33);
        // A band is taken only when it is more than 10 px in both width and height. These two rows
        // and the next one pin that limit exactly.
        QTest::newRow("10 px wide is ignored") << pic << pic << cv::Rect(0, 0, 10, 40) << false << cv::Rect();
        QTest::newRow("11 px wide is taken") << pic << pic << cv::Rect(0, 0, 11, 40) << true << cv::Rect(0, 0, 11, 40);
        QTest::newRow("10 px high is ignored") << pic << pic << cv::Rect(0, 0, 40, 10) << false << cv::Rect();
        // The band runs 50 px past the right and bottom edges of the 400×300 picture, so it is cut
        // back to the 50×50 part that lies inside.
        QTest::newRow("clipped at the edge") << pic << pic << cv::Rect(350, 250, 100, 100) << true
                                             << cv::Rect(350, 250, 50, 50);
        QTest::newRow("outside the picture") << pic << pic << cv::Rect(500, 0, 50, 50) << false << cv::Rect();
        // A zero-sized preview gives no rectangle at all, whatever the band is.
        QTest::newRow("no preview") << pic << cv::Size(0, 0) << cv::Rect(0, 0, 50, 50) << false << cv::Rect();
    }
    void crop_rect()
    {
        QFETCH(cv::Size, size);
        QFETCH(cv::Size, shown);
        QFETCH(cv::Rect, band);
        QFETCH(bool, taken);
        QFETCH(cv::Rect, expected);
        const std::optional<cv::Rect> cut = velmora::crop_rect(size, shown, band);
        QCOMPARE(cut.has_value(), taken);
        // `cut` is dereferenced only when a value is expected. On a mismatch, the message prints
        // the rectangle that was actually returned.
        if (taken) QVERIFY2(*cut == expected, qPrintable(QStringLiteral("%1,%2 %3×%4").arg(cut->x).arg(cut->y).arg(cut->width).arg(cut->height)));
    }

    void denoising_removes_specks_and_turns_grey()
    {
        cv::Mat img(40, 40, CV_8UC3, cv::Scalar(255, 255, 255));
        img.at<cv::Vec3b>(10, 10) = {0, 0, 0};     // a speck
        img.at<cv::Vec3b>(20, 20) = {0, 0, 255};  // a red dot, grey afterwards
        // A solid 10×10 black block (25..34) must survive, unlike the lone pixel at 10,10.
        img(cv::Rect(25, 25, 10, 10)).setTo(cv::Scalar(0, 0, 0));
        const cv::Mat out = denoised(img);
        QCOMPARE(out.type(), CV_8UC3);
        QCOMPARE(out.at<cv::Vec3b>(10, 10), cv::Vec3b(255, 255, 255));
        QCOMPARE(out.at<cv::Vec3b>(30, 30), cv::Vec3b(0, 0, 0));  // a solid area stays
        // Equal channels in every pixel show that the output is grey, including at the former red
        // dot.
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.cols; ++x) {
                const cv::Vec3b p = out.at<cv::Vec3b>(y, x);
                QVERIFY(p[0] == p[1] && p[1] == p[2]);
            }
        // The input's speck is still black, so `denoised` worked on a copy and left `img` alone.
        QCOMPARE(img.at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 0));  // the input is untouched
    }
};

VELMORA_TEST_MAIN(TestWorkingPicture)
#include "test_working_picture.moc"

// Raster preprocessing: each step's arithmetic on small images.
#include "test_main.h"
#include "vectorize/preprocess.h"

#include <QtTest>

using namespace velmora;

namespace {
// Builds a one-row 8-bit image from the listed levels; the cast wraps anything outside 0..255, so
// every caller here passes levels already in that range.
cv::Mat row(const std::vector<int>& values)
{
    cv::Mat m(1, static_cast<int>(values.size()), CV_8U);
    int i = 0;
    for (int v : values) m.at<uchar>(0, i++) = static_cast<uchar>(v);
    return m;
}
// Reads the first row back as ints so that QCOMPARE can print and compare whole rows.
std::vector<int> values(const cv::Mat& m)
{
    std::vector<int> out;
    for (int i = 0; i < m.cols; ++i) out.push_back(m.at<uchar>(0, i));
    return out;
}
}  // namespace

class TestPreprocess : public QObject {
    Q_OBJECT
private slots:
    void grey_methods_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("bw_thresh");
        QTest::addColumn<int>("expected");
        // The pixel is blue 10, green 20, red 30 (OpenCV order).
        QTest::newRow("luminance") << 0 << 128 << 22;  // 0.299·30 + 0.587·20 + 0.114·10 = 21.85
        // Luminance of this pixel rounds to 22, so a bw_thresh of 21 gives white. The next row,
        // with 22, gives black: the pixel must be strictly greater than the threshold.
        QTest::newRow("threshold above") << 1 << 21 << 255;
        QTest::newRow("threshold equal") << 1 << 22 << 0;
        QTest::newRow("red") << 2 << 128 << 30;
        QTest::newRow("green") << 3 << 128 << 20;
        QTest::newRow("blue") << 4 << 128 << 10;
        // Casting 9 to GreyMethod names no listed method, and the result matches luminance, so
        // unknown methods fall back to it.
        QTest::newRow("unknown as luminance") << 9 << 128 << 22;
    }
    void grey_methods()
    {
        QFETCH(int, method);
        QFETCH(int, bw_thresh);
        QFETCH(int, expected);
        // One BGR pixel, so the row's number is the whole result of the conversion.
        const cv::Mat px(1, 1, CV_8UC3, cv::Scalar(10, 20, 30));
        QCOMPARE(int(to_grey(px, static_cast<GreyMethod>(method), bw_thresh).at<uchar>(0, 0)), expected);
    }

    void invert()
    {
        // Each level v becomes 255 − v.
        QCOMPARE(values(invert_grey(row({0, 40, 255}))), std::vector<int>({255, 215, 0}));
    }

    void brightness_and_contrast_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<std::vector<int>>("expected");
        // The expected rows fit v·(1 + contrast/100) + brightness, taken as an absolute value and
        // then saturated. Here 40 − 100 = −60 becomes 60, and 255 − 100 = 155.
        QTest::newRow("brightness -100: absolute value") << -100 << 0 << std::vector<int>({60, 0, 100, 155});
        QTest::newRow("contrast -100: |brightness|") << -30 << -100 << std::vector<int>({30, 30, 30, 30});
        QTest::newRow("contrast +50 saturates") << 0 << 50 << std::vector<int>({60, 150, 255, 255});
        // 255·0.5 + 1 = 128.5 and 40·0.5 + 1 = 21; the half goes to the even neighbour, 128.
        QTest::newRow("rounding") << 1 << -50 << std::vector<int>({21, 51, 101, 128});  // 128.5 rounds to even
    }
    void brightness_and_contrast()
    {
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(std::vector<int>, expected);
        QCOMPARE(values(brightness_contrast(row({40, 100, 200, 255}), brightness, contrast)), expected);
    }

    void autocontrast_stretches_without_cutoff_data()
    {
        QTest::addColumn<std::vector<int>>("in");
        QTest::addColumn<std::vector<int>>("out");
        // Range 50..150: 100 maps to (100 − 50)·255/100 = 127.5, cut to 127.
        QTest::newRow("middle truncated") << std::vector<int>{50, 100, 150} << std::vector<int>{0, 127, 255};
        // With a single level there is no range to stretch, so the image comes back as it was.
        QTest::newRow("one grey unchanged") << std::vector<int>{77, 77, 77} << std::vector<int>{77, 77, 77};
        QTest::newRow("two neighbours") << std::vector<int>{0, 1} << std::vector<int>{0, 255};
        // (10 − 0)·255/25 = 102 exactly.
        QTest::newRow("0..25: brightest is 255") << std::vector<int>{0, 10, 25} << std::vector<int>{0, 102, 255};
        QTest::newRow("3..58") << std::vector<int>{3, 58} << std::vector<int>{0, 255};
        QTest::newRow("exact thirds") << std::vector<int>{0, 1, 2, 3} << std::vector<int>{0, 85, 170, 255};
        // (201 − 200)·255/55 ≈ 4.6, cut to 4.
        QTest::newRow("200..255") << std::vector<int>{200, 201, 255} << std::vector<int>{0, 4, 255};
    }
    void autocontrast_stretches_without_cutoff()
    {
        QFETCH(std::vector<int>, in);
        QFETCH(std::vector<int>, out);
        QCOMPARE(values(autocontrast(row(in))), out);
    }

    void autocontrast_maps_every_range_onto_0_to_255()
    {
        // Every (darkest, brightest) pair: the ends land on 0 and 255 exactly, and each level in
        // between on ⌊(v − lo)·255 / (hi − lo)⌋.
        for (int lo = 0; lo < 256; ++lo) {
            // lo < hi always, so 255·256/2 = 32 640 pairs are checked and no case divides by zero.
            for (int hi = lo + 1; hi < 256; ++hi) {
                cv::Mat m(1, 3, CV_8U);
                const int mid = (lo + hi) / 2;
                m.at<uchar>(0) = static_cast<uchar>(lo);
                m.at<uchar>(1) = static_cast<uchar>(mid);
                m.at<uchar>(2) = static_cast<uchar>(hi);
                const cv::Mat r = autocontrast(m);
                // All terms are non-negative, so the integer division here is the floor that the
                // rule above names.
                if (r.at<uchar>(0) != 0 || r.at<uchar>(2) != 255 || r.at<uchar>(1) != (mid - lo) * 255 / (hi - lo))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2)").arg(lo).arg(hi)));
            }
        }
    }

    void adaptive_offset_table()
    {
        // The table pins both ends, ±15, and the sign change between 127 and 128. The ends are the
        // C values of −15 and 15 that the adaptive cases in binarisation_rules rely on.
        QCOMPARE(adaptive_offset(0), -15);
        QCOMPARE(adaptive_offset(127), -1);
        QCOMPARE(adaptive_offset(128), 0);
        QCOMPARE(adaptive_offset(255), 15);
    }

    void smoothing_element_table()
    {
        // The rows fit max(1, s / 20) with integer division: 39 still gives 1, and 40 gives 2.
        QCOMPARE(smoothing_radius(1), 1);
        QCOMPARE(smoothing_radius(19), 1);
        QCOMPARE(smoothing_radius(20), 1);
        QCOMPARE(smoothing_radius(39), 1);
        QCOMPARE(smoothing_radius(40), 2);
        QCOMPARE(smoothing_radius(60), 3);
        QCOMPARE(smoothing_radius(80), 4);
        QCOMPARE(smoothing_radius(100), 5);
    }

    void smoothing_closes_small_gaps()
    {
        cv::Mat m(20, 20, CV_8U, cv::Scalar(255));
        // This mask's white count is 399.
        m.at<uchar>(10, 10) = 0;  // a one-pixel hole in white: closing fills it
        // A radius of 1 closes the hole and brings the count to 400, while a radius of 0 leaves
        // the mask unchanged.
        QCOMPARE(cv::countNonZero(smooth_mask(m, 1)), 400);
        QCOMPARE(cv::countNonZero(smooth_mask(m, 0)), 399);
    }

    void binarisation_rules()
    {
        // Two flat halves, 60 and 200.
        cv::Mat img(40, 40, CV_8U, cv::Scalar(60));
        img(cv::Rect(20, 0, 20, 40)).setTo(200);
        RasterParams p;
        p.thresh = 0;  // Otsu splits the two levels
        // 800 is the right half, 20 × 40 pixels at level 200.
        QCOMPARE(cv::countNonZero(binarize(img, p)), 800);
        p.thresh = 199;
        QCOMPARE(cv::countNonZero(binarize(img, p)), 800);
        p.thresh = 200;  // "greater than": 200 is not
        // The level 200 is not above a threshold of 200, so nothing is white.
        QCOMPARE(cv::countNonZero(binarize(img, p)), 0);

        RasterParams canny;
        canny.canny = true;
        RasterParams both = canny;
        both.adaptive = true;
        const cv::Mat edges = binarize(img, canny);
        QVERIFY(cv::countNonZero(edges) > 0);
        QVERIFY(cv::countNonZero(edges) < 40 * 10);  // a band along the edge, thickened
        // With both flags set, the result equals Canny alone, so Canny takes precedence over the
        // adaptive threshold.
        QCOMPARE(cv::countNonZero(binarize(img, both) != edges), 0);

        RasterParams adaptive;
        adaptive.adaptive = true;
        adaptive.thresh = 0;  // C = −15: flat regions are "brighter than mean − C"? mean + 15: no
        const cv::Mat a = binarize(img, adaptive);
        QCOMPARE(int(a.at<uchar>(20, 5)), 0);
        adaptive.thresh = 255;  // C = 15: flat regions pass
        QCOMPARE(int(binarize(img, adaptive).at<uchar>(20, 5)), 255);
    }
};

VELMORA_TEST_MAIN(TestPreprocess)
#include "test_preprocess.moc"

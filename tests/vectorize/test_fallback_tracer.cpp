// The fallback tracer's limits, and the count of a mask's outlines that they rest on: masks drawn
// here whose regions are known (checkerboards, grids of squares, a staircase).
#include "diagnostics/failure.h"
#include "test_main.h"
#include "vectorize/fallback_tracer.h"
#include "vectorize/mask_outlines.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {

// A one-pixel checkerboard, white at the top-left corner.
cv::Mat checkerboard(int w, int h)
{
    cv::Mat m(h, w, CV_8UC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.at<uchar>(y, x) = (x + y) % 2 ? 0 : 255;
    return m;
}

// n × n black squares of 4 × 4 pixels, 4 pixels apart, on white: n² holes of the white.
cv::Mat grid_of_squares(int n)
{
    cv::Mat m(8 * n + 4, 8 * n + 4, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m(cv::Rect(4 + 8 * i, 4 + 8 * j, 4, 4)).setTo(0);
    return m;
}

// Black below a staircase that climbs one row every three columns: one region of each colour,
// but a first-pixel count that sees a new region at every step.
cv::Mat staircase()
{
    cv::Mat m(40, 120, CV_8UC1, cv::Scalar(255));
    for (int x = 0; x < 120; ++x) m(cv::Rect(x, 39 - x / 3, 1, x / 3 + 1)).setTo(0);
    return m;
}

}  // namespace

class TestFallbackTracer : public QObject {
    Q_OBJECT
private slots:
    void regions_are_counted_data()
    {
        QTest::addColumn<cv::Mat>("mask");
        QTest::addColumn<long long>("white");
        QTest::addColumn<long long>("black");
        QTest::addColumn<long long>("first_white");  // the one-pass count: at least the regions
        QTest::addColumn<long long>("first_black");
        QTest::addColumn<long long>("boundary");
        QTest::newRow("all white") << cv::Mat(5, 7, CV_8UC1, cv::Scalar(255)) << 1LL << 0LL << 1LL << 0LL << 20LL;
        QTest::newRow("all black") << cv::Mat(5, 7, CV_8UC1, cv::Scalar(0)) << 0LL << 1LL << 0LL << 1LL << 0LL;
        QTest::newRow("checkerboard 6 × 4") << checkerboard(6, 4) << 12LL << 12LL << 12LL << 12LL << 12LL;
        QTest::newRow("grid of 5 × 5 squares") << grid_of_squares(5) << 1LL << 25LL << 1LL << 25LL << 172LL + 25 * 16;
        QTest::newRow("one column") << cv::Mat((cv::Mat_<uchar>(5, 1) << 255, 0, 0, 255, 255)) << 2LL << 1LL << 2LL << 1LL << 3LL;
        QTest::newRow("one row") << cv::Mat((cv::Mat_<uchar>(1, 5) << 0, 255, 0, 0, 255)) << 2LL << 2LL << 2LL << 2LL << 2LL;
        // Its black region is met first at every step, the white one only once.
        QTest::newRow("staircase") << staircase() << 1LL << 1LL << 1LL << 40LL << -1LL;
    }
    void regions_are_counted()
    {
        QFETCH(cv::Mat, mask);
        QFETCH(long long, white);
        QFETCH(long long, black);
        QFETCH(long long, first_white);
        QFETCH(long long, first_black);
        QFETCH(long long, boundary);
        const MaskOutlines exact = count_regions(mask);
        QCOMPARE(exact.white_regions, white);
        QCOMPARE(exact.black_regions, black);
        const MaskOutlines first = count_first_pixels(mask);
        QCOMPARE(first.white_regions, first_white);
        QCOMPARE(first.black_regions, first_black);
        QCOMPARE(first.boundary_px, exact.boundary_px);
        if (boundary >= 0) QCOMPARE(first.boundary_px, boundary);
        // Exact only where the first count passes a limit.
        QCOMPARE(count_mask_outlines(mask, first.outlines(), first.black_regions).white_regions, first_white);
        QCOMPARE(count_mask_outlines(mask, first.outlines() - 1, LLONG_MAX).white_regions, white);
        QCOMPARE(count_mask_outlines(mask, LLONG_MAX, first.black_regions - 1).black_regions, black);
    }

    // A limit one short of what the mask holds refuses it, naming the count and the limit; at the
    // limit it is traced. An 8000² checkerboard took 8.3–9.7 GB and over 300 s in OpenCV before.
    void masks_past_a_limit_are_refused_data()
    {
        QTest::addColumn<cv::Mat>("mask");
        QTest::addColumn<int>("limit");  // 0 outlines, 1 holes, 2 boundary pixels
        QTest::addColumn<long long>("count");
        QTest::addColumn<QString>("says");
        QTest::newRow("outlines") << grid_of_squares(30) << 0 << 901LL
                                  << "Zastępcze śledzenie konturów: maska ma 901 konturów, a najwyżej 900 mieści się w pamięci.";
        QTest::newRow("holes") << grid_of_squares(30) << 1 << 900LL
                               << "Zastępcze śledzenie konturów: maska ma 900 czarnych obszarów, a najwyżej 899 da się "
                                  "prześledzić w rozsądnym czasie.";
        QTest::newRow("boundary pixels") << grid_of_squares(30) << 2 << 972LL + 900 * 16
                                         << "Zastępcze śledzenie konturów: maska ma 15372 pikseli brzegu, a najwyżej 15371 "
                                            "mieści się w pamięci.";
        QTest::newRow("checkerboard 300²") << checkerboard(300, 300) << 1 << 45000LL
                                           << "Zastępcze śledzenie konturów: maska ma 45000 czarnych obszarów, a najwyżej "
                                              "44999 da się prześledzić w rozsądnym czasie.";
    }
    void masks_past_a_limit_are_refused()
    {
        QFETCH(cv::Mat, mask);
        QFETCH(int, limit);
        QFETCH(long long, count);
        QFETCH(QString, says);
        FallbackLimits at_count;
        (limit == 0 ? at_count.max_outlines : limit == 1 ? at_count.max_holes : at_count.max_boundary_px) = count;
        const ContourList traced = findcontours_fallback(mask, 0, 0, at_count);
        // Every square; of the checkerboard only the outer edge of its white, the one-pixel holes being specks.
        QCOMPARE(traced.size(), std::size_t(mask.rows == 300 ? 1 : 900));
        FallbackLimits one_short = at_count;
        (limit == 0 ? one_short.max_outlines : limit == 1 ? one_short.max_holes : one_short.max_boundary_px) = count - 1;
        try {
            findcontours_fallback(mask, 0, 0, one_short);
            QFAIL("traced past its limit");
        } catch (const Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), says);
        }
    }

    void the_defaults_bound_memory_and_time()
    {
        const FallbackLimits limits;
        QCOMPARE(limits.max_outlines, FALLBACK_MAX_OUTLINES);
        QCOMPARE(limits.max_holes, FALLBACK_MAX_HOLES);
        QCOMPARE(limits.max_boundary_px, FALLBACK_MAX_BOUNDARY_PX);
        QCOMPARE(limits.timeout_ms, POTRACE_TIMEOUT_MS);
        QVERIFY(FALLBACK_MAX_OUTLINES <= MAX_RUN_OUTLINES);
        // A 2000² checkerboard (four million regions) is refused before OpenCV is asked.
        try {
            findcontours_fallback(checkerboard(2000, 2000), 0, 0);
            QFAIL("a 2000² checkerboard was traced");
        } catch (const Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("4000000 konturów")), e.what());
        }
    }

    // A time limit already passed stops the trace at its first look at the clock.
    void a_trace_past_its_time_limit_fails()
    {
        FallbackLimits no_time;
        no_time.timeout_ms = -1;
        try {
            findcontours_fallback(grid_of_squares(3), 0, 0, no_time);
            QFAIL("traced past its time limit");
        } catch (const Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Zastępcze śledzenie konturów nie zakończyło się")), e.what());
        }
    }

    // Within the limits the trace is what it was: every square, by the white pixels around it.
    void squares_within_the_limits_are_traced()
    {
        const ContourList traced = findcontours_fallback(grid_of_squares(4), 0, 0);
        QCOMPARE(traced.size(), std::size_t(16));
        for (const Contour& c : traced) QCOMPARE(c.boundingRect().size(), QSizeF(5, 5));
    }
};

VELMORA_TEST_MAIN(TestFallbackTracer)
#include "test_fallback_tracer.moc"

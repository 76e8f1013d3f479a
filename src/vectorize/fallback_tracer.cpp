#include "vectorize/fallback_tracer.h"

#include "common/texts.h"
#include "diagnostics/failure.h"
#include "vectorize/mask_outlines.h"

#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

#include <vector>

namespace velmora {

ContourList findcontours_fallback(const cv::Mat& mask, int epsilon, int min_area, const FallbackLimits& limits)
{
    QElapsedTimer clock;
    clock.start();
    const auto in_time = [&] {
        if (clock.elapsed() > limits.timeout_ms)
            throw Error(T("Zastępcze śledzenie konturów nie zakończyło się w ciągu {seconds} sekund i zostało przerwane.",
                          {{"seconds", limits.timeout_ms / 1000}}));
    };
    const MaskOutlines size = count_mask_outlines(mask, limits.max_outlines, limits.max_holes);
    if (size.outlines() > limits.max_outlines)
        throw Error(T("Zastępcze śledzenie konturów: maska ma {n} konturów, a najwyżej {max} mieści się w pamięci.",
                      {{"n", size.outlines()}, {"max", limits.max_outlines}}));
    if (size.black_regions > limits.max_holes)
        throw Error(T("Zastępcze śledzenie konturów: maska ma {n} czarnych obszarów, a najwyżej {max} da się prześledzić w "
                      "rozsądnym czasie.",
                      {{"n", size.black_regions}, {"max", limits.max_holes}}));
    if (size.boundary_px > limits.max_boundary_px)
        throw Error(T("Zastępcze śledzenie konturów: maska ma {n} pikseli brzegu, a najwyżej {max} mieści się w pamięci.",
                      {{"n", size.boundary_px}, {"max", limits.max_boundary_px}}));

    // Every boundary pixel kept: their lengths tell specks from outlines. This list is let go
    // before the compressed one is made (the two side by side doubled the peak); both passes find
    // the same borders in the same order.
    std::vector<char> speck;
    {
        std::vector<std::vector<cv::Point>> boundaries;
        cv::findContours(mask, boundaries, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
        speck.reserve(boundaries.size());
        for (const auto& b : boundaries) speck.push_back(b.size() < static_cast<std::size_t>(MIN_CONTOUR_POINTS));
    }
    in_time();
    std::vector<std::vector<cv::Point>> found;
    cv::findContours(mask, found, cv::RETR_CCOMP, cv::CHAIN_APPROX_TC89_KCOS);
    CV_Assert(found.size() == speck.size());
    in_time();
    const double ratio = epsilon / 2000.0;
    const cv::Rect picture(0, 0, mask.cols, mask.rows);
    ContourList out;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (k % 4096 == 0) in_time();
        auto& c = found[k];
        if (speck[k]) continue;
        if (c.size() == 4 && cv::boundingRect(c) == picture) continue;  // the picture's edge
        if (cv::contourArea(c) <= min_area) continue;
        if (ratio > 0) {
            std::vector<cv::Point> approx;
            cv::approxPolyDP(c, approx, ratio * cv::arcLength(c, true), true);
            c = std::move(approx);
        }
        if (c.size() < 3) continue;  // simplified down to a line: no outline to cut
        Contour poly;
        poly.reserve(static_cast<qsizetype>(c.size()));
        for (const cv::Point& p : c) poly.append(QPointF(p.x, p.y));
        out.push_back(std::move(poly));
        std::vector<cv::Point>().swap(c);  // OpenCV's copy goes as ours is made
    }
    return out;
}

}  // namespace velmora

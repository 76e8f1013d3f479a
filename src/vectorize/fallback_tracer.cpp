#include "vectorize/fallback_tracer.h"

#include <opencv2/imgproc.hpp>

#include <vector>

namespace velmora {

ContourList findcontours_fallback(const cv::Mat& mask, int epsilon, int min_area)
{
    std::vector<std::vector<cv::Point>> found, boundaries;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(mask, found, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_TC89_KCOS);
    // The same borders in the same order, every boundary pixel kept: their lengths tell specks
    // from outlines. A second pass costs little, and only when potrace cannot serve.
    cv::findContours(mask, boundaries, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    const double ratio = epsilon / 2000.0;
    const cv::Rect picture(0, 0, mask.cols, mask.rows);
    ContourList out;
    for (std::size_t k = 0; k < found.size(); ++k) {
        auto& c = found[k];
        if (boundaries[k].size() < static_cast<std::size_t>(MIN_CONTOUR_POINTS)) continue;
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
    }
    return out;
}

}  // namespace velmora

#include "vectorize/fallback_tracer.h"

#include <opencv2/imgproc.hpp>

#include <vector>

namespace velmora {

ContourList findcontours_fallback(const cv::Mat& mask, int epsilon, int min_area)
{
    std::vector<std::vector<cv::Point>> found;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(mask, found, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_TC89_KCOS);
    const double ratio = epsilon / 2000.0;
    ContourList out;
    for (auto& c : found) {
        if (cv::contourArea(c) <= min_area) continue;
        if (ratio > 0) {
            std::vector<cv::Point> approx;
            cv::approxPolyDP(c, approx, ratio * cv::arcLength(c, true), true);
            c = std::move(approx);
        }
        Contour poly;
        poly.reserve(static_cast<qsizetype>(c.size()));
        for (const cv::Point& p : c) poly.append(QPointF(p.x, p.y));
        out.push_back(std::move(poly));
    }
    return out;
}

}  // namespace velmora

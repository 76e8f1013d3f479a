// Pages for tracing tests and benchmarks, one channel, 0 black and 255 white.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <numeric>

namespace velmora::test {

// A dense page: a grey gradient, white at the top to black at the bottom, ordered-dithered with an
// 8 × 8 clustered-dot screen, as halftone printing does. Separate dots at the top, dots touching at
// their corners in the middle, a black net with white holes at the bottom.
inline cv::Mat dithered_gradient(int width, int height)
{
    // The screen: cells filled from the centre outwards, so each grey level is one round dot.
    std::array<int, 64> order{};
    std::iota(order.begin(), order.end(), 0);
    const auto dist = [](int k) {
        const double dx = k % 8 - 3.5, dy = k / 8 - 3.5;
        return dx * dx + dy * dy + 1e-3 * k;  // ties broken in a fixed order
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return dist(a) < dist(b); });
    std::array<int, 64> rank{};
    for (int i = 0; i < 64; ++i) rank[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = i;

    cv::Mat page(height, width, CV_8UC1);
    for (int r = 0; r < height; ++r) {
        const double grey = 255.0 * (1.0 - static_cast<double>(r) / std::max(1, height - 1));
        auto* row = page.ptr<uchar>(r);
        for (int c = 0; c < width; ++c) {
            const double level = (rank[static_cast<std::size_t>((r % 8) * 8 + c % 8)] + 0.5) * 256.0 / 64.0;
            row[c] = grey < level ? 0 : 255;
        }
    }
    return page;
}

// Squares holding rings holding discs, an island in a hole of an island, 900 × 1200.
inline cv::Mat nested_shapes()
{
    cv::Mat m(1200, 900, CV_8UC1, cv::Scalar(255));
    for (int gy = 0; gy < 4; ++gy) {
        for (int gx = 0; gx < 3; ++gx) {
            const cv::Point c(150 + gx * 300, 150 + gy * 300);
            cv::rectangle(m, cv::Rect(c.x - 130, c.y - 130, 260, 260), 0, cv::FILLED);
            cv::circle(m, c, 110, 255, cv::FILLED);
            cv::circle(m, c, 95, 0, 10);
            cv::circle(m, c, 70, 0, 8);
            cv::circle(m, c, 30 + 5 * gx, 0, cv::FILLED);
            cv::circle(m, c, 10, 255, cv::FILLED);
            cv::circle(m, c, 4, 0, cv::FILLED);
        }
    }
    return m;
}

}  // namespace velmora::test

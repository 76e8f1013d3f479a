/*
 * Maps a crop band drawn on a preview back onto the full picture's pixels, and makes the grey,
 * median-filtered copy used for noise removal; neither function keeps any state.
 */
#include "import/working_picture.h"

#include <opencv2/imgproc.hpp>

namespace velmora {

std::optional<cv::Rect> crop_rect(cv::Size size, cv::Size shown, cv::Rect band)
{
    if (shown.width <= 0 || shown.height <= 0) return std::nullopt;
    // Preview-to-picture factors: a picture 4000 wide shown 800 wide gives sx = 5, so a band at x
    // 100, 200 wide becomes x 500, 1000 wide.
    const double sx = static_cast<double>(size.width) / shown.width;
    const double sy = static_cast<double>(size.height) / shown.height;
    const int x = static_cast<int>(band.x * sx), y = static_cast<int>(band.y * sy);
    const int w = static_cast<int>(band.width * sx), h = static_cast<int>(band.height * sy);
    if (w <= 10 || h <= 10) return std::nullopt;
    // Intersecting with the picture's frame clips a band that runs past an edge.
    const cv::Rect cut = cv::Rect(x, y, w, h) & cv::Rect(0, 0, size.width, size.height);
    if (cut.empty()) return std::nullopt;
    return cut;
}

cv::Mat denoised(const cv::Mat& bgr)
{
    cv::Mat grey, filtered, out;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::medianBlur(grey, filtered, 3);
    cv::cvtColor(filtered, out, cv::COLOR_GRAY2BGR);
    return out;
}

}  // namespace velmora

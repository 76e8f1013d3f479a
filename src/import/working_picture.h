// The working picture: what the user has made of the imported one by cropping and noise
// removal. Pure functions; the window keeps the pictures.
#pragma once

#include <opencv2/core.hpp>

#include <optional>

namespace velmora {

// The part of a picture of `size` pixels that a crop band selects, the band being given in
// the pixels of a preview of `shown` pixels. Nothing when the band, scaled, is 10 pixels or
// less either way, or falls outside the picture; otherwise its corner and size are truncated
// to whole pixels and the part is clipped to the picture.
std::optional<cv::Rect> crop_rect(cv::Size size, cv::Size shown, cv::Rect band);

// One pass of a 3 × 3 median over the grey form; the result is grey in three channels.
cv::Mat denoised(const cv::Mat& bgr);

}  // namespace velmora

// Raster preprocessing of one run: grey conversion, corrections, binarisation and smoothing.
// Pure functions on OpenCV images; every grey image is 8-bit single-channel.
#pragma once

#include "vectorize/vector_params.h"

#include <opencv2/core.hpp>

namespace velmora {

inline constexpr double CLAHE_CLIP_LIMIT = 2.0;
inline constexpr int CLAHE_TILES = 8;

// Step 1: luminance, luminance thresholded at bw_thresh, red, green or blue; a number that is no
// GreyMethod as luminance.
cv::Mat to_grey(const cv::Mat& bgr, GreyMethod method, int bw_thresh);
// Step 2: v → 255 − v.
cv::Mat invert_grey(const cv::Mat& grey);
// Step 3: |alpha·v + beta| rounded and saturated (convertScaleAbs), alpha = 1 + contrast/100,
// beta = brightness. Unchanged when both are 0.
cv::Mat brightness_contrast(const cv::Mat& grey, int brightness, int contrast);
// Step 4: darkest → 0, brightest → 255, linear in between with fractions truncated; a
// single-valued image is left as it is.
cv::Mat autocontrast(const cv::Mat& grey);
// Step 5: CLAHE, clip limit 2.0, 8 × 8 tiles.
cv::Mat equalize(const cv::Mat& grey);
// Step 6: Gaussian blur with a (2·blur + 1)² kernel, sigma from the kernel; unchanged at 0.
cv::Mat blur_grey(const cv::Mat& grey, int blur);
// Step 8: Canny + one dilation, adaptive Gaussian, Otsu (thresh 0) or fixed threshold.
// With `level` given, it is set to the grey level the mask was cut at (mask 255 where grey > level)
// when one level made it (a fixed or Otsu threshold), to −1 otherwise.
cv::Mat binarize(const cv::Mat& blurred, const RasterParams& p, double* level = nullptr);
// Step 9: closing then opening with an ellipse of (2k + 1)², k = max(1, smooth/20); unchanged at 0.
cv::Mat smooth_mask(const cv::Mat& mask, int smooth);

// Steps 1–5: the equalised grey picture, from which the background and the mask are made. The
// colour picture is let go as soon as its grey form exists: move in one no longer needed.
// With `grey_levels` given, also whether the grey picture held more than two values before it
// was equalised (equalising a black-and-white drawing by tiles gives each tile its own two).
cv::Mat equalized_grey(cv::Mat bgr, const RasterParams& p, bool* grey_levels = nullptr);
// Whether the picture holds more than two grey values.
bool has_grey_levels(const cv::Mat& grey);
// Steps 6–9: the mask of an equalised grey picture.
// With `blurred` and `level` given, also the blurred grey picture thresholded and its level (as
// binarize gives it): where the mask's edge lies between pixels.
cv::Mat mask_from_grey(const cv::Mat& grey, const RasterParams& p, cv::Mat* blurred = nullptr, double* level = nullptr);

// The adaptive threshold's offset C = trunc(thresh/255·30) − 15.
int adaptive_offset(int thresh);
// The smoothing element's half size k.
int smoothing_radius(int smooth);

}  // namespace velmora

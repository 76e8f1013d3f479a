// The contour finder used when potrace cannot serve: OpenCV's findContours on the white pixels.
#pragma once

#include "vectorize/contour.h"

#include <opencv2/core.hpp>

namespace velmora {

// Outer boundaries and holes (RETR_CCOMP, TC89-KCOS chains) whose area exceeds min_area; with
// epsilon > 0 each is approximated within epsilon/2000 of its perimeter. Whole-pixel coordinates.
ContourList findcontours_fallback(const cv::Mat& mask, int epsilon, int min_area);

}  // namespace velmora

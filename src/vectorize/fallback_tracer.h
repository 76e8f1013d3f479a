// The contour finder used when potrace cannot serve: OpenCV's findContours on the white pixels.
#pragma once

#include "vectorize/contour.h"

#include <opencv2/core.hpp>

namespace velmora {

// Outer boundaries and holes (RETR_CCOMP, TC89-KCOS chains) whose area exceeds min_area; with
// epsilon > 0 each is approximated within epsilon/2000 of its perimeter. Whole-pixel coordinates.
// Specks are dropped by the length of their traced boundary (fewer than MIN_CONTOUR_POINTS
// pixels), not by the points left after compression: a rectangle compresses to 4 corners and is
// still an outline. The picture's own edge, which white reaching every side of the picture traces,
// is no outline of the artwork and is left out.
ContourList findcontours_fallback(const cv::Mat& mask, int epsilon, int min_area);

}  // namespace velmora

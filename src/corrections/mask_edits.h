// Correction strokes burnt into the mask of a run.
#pragma once

#include "corrections/mask_edit.h"

#include <opencv2/core.hpp>

#include <vector>

namespace velmora {

// The mask with the strokes applied in drawing order.
cv::Mat apply_mask_edits(const cv::Mat& mask, const std::vector<MaskEdit>& edits);

}  // namespace velmora

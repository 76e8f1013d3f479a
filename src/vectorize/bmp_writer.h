// The mask as a 1-bit BMP, the input format potrace reads.
#pragma once

#include "common/outcome.h"

#include <QString>

#include <opencv2/core.hpp>

namespace velmora {

// Mask value 0 becomes black (palette index 0), anything else white (index 1). Rows bottom-up,
// padded to 4 bytes; white_rows_below white rows follow the mask's last row. A failure saying why
// when the file cannot be written.
Outcome<void> write_mask_bmp(const cv::Mat& mask, const QString& path, int white_rows_below = 0);

}  // namespace velmora

#include "corrections/mask_edits.h"

namespace velmora {

cv::Mat apply_mask_edits(const cv::Mat& mask, const std::vector<MaskEdit>& /*edits*/)
{
    // Burning strokes in arrives with the corrections subsystem; until then the mask is traced as it is.
    return mask;
}

}  // namespace velmora

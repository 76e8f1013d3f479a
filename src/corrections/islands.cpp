#include "corrections/islands.h"

namespace velmora {

IslandReport find_islands(const cv::Mat& /*binary*/, bool /*material_white*/, int /*min_area*/)
{
    // Island detection arrives with the corrections subsystem; until then a run finds none.
    return {};
}

}  // namespace velmora

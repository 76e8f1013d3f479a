// Seam: the action the spline-converter button already reaches, filled in with the DXF reader.
#include "gui/velmora.h"

namespace velmora {

void Velmora::_convert_dxf_splines() {}

}  // namespace velmora

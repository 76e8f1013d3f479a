// Seams: actions that the controls already reach and that subsystems still to come fill in:
// corrections (bridge bar) and the DXF spline tool. Until then they do nothing.
#include "gui/velmora.h"

namespace velmora {

void Velmora::_bridge_toggle(bool /*on*/) {}
void Velmora::_bridge_sync() {}
void Velmora::_bridge_undo() {}
void Velmora::_bridge_escape() {}
void Velmora::_bridge_scale_changed() {}
bool Velmora::_bridge_flush(const std::function<void()>& /*action*/)
{
    return false;
}
void Velmora::_convert_dxf_splines() {}

}  // namespace velmora

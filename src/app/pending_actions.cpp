// Actions that the controls already reach and that other subsystems fill in: corrections (bridge
// bar), presets, update check and the DXF spline tool. Until then they do nothing.
#include "app/velmora.h"

namespace velmora {

void Velmora::_bridge_toggle(bool /*on*/) {}
void Velmora::_bridge_sync() {}
void Velmora::_bridge_undo() {}
void Velmora::_bridge_escape() {}
void Velmora::_bridge_scale_changed() {}
void Velmora::_on_preset_activated(int /*index*/) {}
void Velmora::_save_preset_as() {}
void Velmora::_delete_preset() {}
void Velmora::_reset_defaults() {}
void Velmora::_reload_preset_combo(const QString& /*key*/) {}
void Velmora::_on_param_edited() {}
void Velmora::_show_update_dialog() {}
bool Velmora::_bridge_flush(const std::function<void()>& /*action*/)
{
    return false;
}
void Velmora::_convert_dxf_splines() {}

}  // namespace velmora

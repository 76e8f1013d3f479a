// The last session: every parameter, the width, the preset and the open tab, written when the
// window closes and read back once while it is built.
#include "gui/velmora.h"

#include "common/settings_keys.h"
#include "diagnostics/log.h"
#include "gui/preset_controls.h"
#include "gui/settings_panel.h"
#include "gui/top_bar.h"
#include "presets/session_record.h"

#include <QSettings>

namespace velmora {

void Velmora::_save_session()
{
    // Nothing here may keep the window from closing.
    try {
        write_setting(*settings, SettingKey::SessionState,
                      session_state_text(presets->_current_params(), top_bar->mm_width()));
        write_setting(*settings, SettingKey::SessionPreset, presets->current_key());
        write_setting(*settings, SettingKey::UiTab, settings_panel->current_tab());
        settings->sync();
    } catch (...) {
    }
}

void Velmora::_restore_session()
{
    const std::optional<SessionRecord> record =
        parse_session_state(read_setting(*settings, SettingKey::SessionState).toString());
    if (record) {
        for (const QString& line : session_log_lines(*record)) log_line(line);
        presets->_apply_params(record->params, record->mm_width);
        presets->_select_preset_if_match(read_setting(*settings, SettingKey::SessionPreset).toString());
    } else {
        presets->_apply_params(DEFAULT_PARAMS, DEFAULT_MM_WIDTH);
        presets->_select_preset_if_match(first_builtin_key());
    }
}

}  // namespace velmora

// Reaching the main window's controls in tests the way its style does: by object name.
#pragma once

#include "gui/preview_widget.h"
#include "gui/corrections_controller.h"
#include "gui/picture_controller.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/spinner_overlay.h"
#include "gui/velmora.h"

#include <QtGlobal>

namespace velmora::test {

// The named child of the window; a missing name ends the test process, naming it.
template <class T>
T* part(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("the window has no %s", name);
    return found;
}

inline PreviewWidget* preview_of(const Velmora& w)
{
    return part<PreviewWidget>(w, "preview");
}

inline SettingsPanel* settings_panel_of(const Velmora& w)
{
    SettingsPanel* p = w.findChild<SettingsPanel*>();
    if (!p) qFatal("the window has no settings panel");
    return p;
}

inline SpinnerOverlay* spinner_of(const Velmora& w)
{
    SpinnerOverlay* s = w.findChild<SpinnerOverlay*>();
    if (!s) qFatal("the window has no spinner");
    return s;
}

// Neither a run in progress nor one waiting for its quiet period.
inline bool idle(const Velmora& w)
{
    return !w.cycle().running() && !w.cycle().waiting();
}

}  // namespace velmora::test

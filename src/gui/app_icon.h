// The application icon, searched beside the program at start.
#pragma once

#include <QString>
#include <QStringList>

class QApplication;

namespace velmora {

// Folders searched for the icon, in order: the installed data folder (share/velmora beside the
// program's bin folder), then the program's own folder.
QStringList app_icon_dirs();
// First existing icon file in dirs, or an empty text.
QString app_icon_path(const QStringList& dirs = app_icon_dirs());
// Sets the process identity (Windows: the application user-model id; elsewhere the desktop
// entry's name) and the icon of all windows; true when an icon was loaded.
bool apply_app_icon(QApplication& app, const QStringList& dirs = app_icon_dirs());

}  // namespace velmora

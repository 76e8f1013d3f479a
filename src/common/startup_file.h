// The file the program is started with: `velmora FILE`, which is how a file manager opens a
// file with it (the desktop entry's Exec line).
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace velmora {

// arguments as the application object leaves them (the program's name first, Qt's own options
// already taken out). The first argument that is not an option, or any after "--", as an
// absolute path (a relative one is taken in working_dir); a file:// address as its local file.
// Empty when there is none.
QString startup_file(const QStringList& arguments, const QString& working_dir = QDir::currentPath());

}  // namespace velmora

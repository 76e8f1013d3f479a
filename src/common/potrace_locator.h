// Where the potrace program is.
#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// "potrace.exe" on Windows, "potrace" elsewhere.
QString potrace_file_name();
// Folders searched before the search path: the installed data folder, then the program's folder.
QStringList potrace_dirs();
// The first existing potrace in dirs, else the one on the search path, else the bare name (so that
// starting it fails and the fallback tracer takes over).
QString potrace_exe(const QStringList& dirs = potrace_dirs());

}  // namespace velmora

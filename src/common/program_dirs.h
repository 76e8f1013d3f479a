// Where the program's own files are: an installed program sits in …/bin with its data in
// …/share/velmora; a build tree has everything beside the executable.
#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The installed data folder and the executable's folder, in that order (empty without an
// application object).
QStringList program_data_dirs();
// The program runs from an installation (its data folder exists).
bool runs_installed();

}  // namespace velmora

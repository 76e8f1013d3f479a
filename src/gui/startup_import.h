// The file the program is started with, imported as if it had been chosen in the open dialog.
#pragma once

#include <QStringList>

namespace velmora {

class JobController;
class PictureController;

// Imports startup_file(arguments), if any, once the event loop runs: after the window is shown,
// so that the import's messages and questions have their window. An unreadable file says so in
// the status bar, as from the open dialog. A job file (.velmora) opens through jobs, when given,
// as from the job menu.
void import_startup_file(PictureController& pictures, const QStringList& arguments, JobController* jobs = nullptr);

}  // namespace velmora

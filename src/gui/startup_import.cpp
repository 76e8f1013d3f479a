/*
 * Finds the file named among the start-up arguments and queues its opening for the event loop's
 * first pass. A job-file name goes to the job controller when one is given; any other path is
 * imported as a picture.
 */
#include "gui/startup_import.h"

#include "common/startup_file.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/job_controller.h"
#include "gui/picture_controller.h"
#include "session/job_file.h"

#include <QTimer>

namespace velmora {

void import_startup_file(PictureController& pictures, const QStringList& arguments, JobController* jobs)
{
    const QString path = startup_file(arguments);
    if (path.isEmpty()) return;
    // Without a job controller, a job file falls through to the picture import below.
    if (jobs && is_job_file_name(path)) {
        QTimer::singleShot(0, jobs, [jobs, path] {
            crumb(QStringLiteral("Otwórz zadanie: plik z wiersza poleceń"));
            jobs->open_job_file(path);
        });
        return;
    }
    QTimer::singleShot(0, &pictures, [&pictures, path] {
        crumb(QStringLiteral("Import: plik z wiersza poleceń"));
        pictures.import_file(path);
    });
}

}  // namespace velmora

#include "gui/startup_import.h"

#include "common/startup_file.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/picture_controller.h"

#include <QTimer>

namespace velmora {

void import_startup_file(PictureController& pictures, const QStringList& arguments)
{
    const QString path = startup_file(arguments);
    if (path.isEmpty()) return;
    QTimer::singleShot(0, &pictures, [&pictures, path] {
        crumb(QStringLiteral("Import: plik z wiersza poleceń"));
        pictures.import_file(path);
    });
}

}  // namespace velmora

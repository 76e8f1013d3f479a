/*
 * Finds the icon file in the given folders and installs it as the icon of every window. Before
 * that it sets the identity the desktop shell groups the windows by.
 */
#include "gui/app_icon.h"

#include "common/product.h"
#include "gui/window_constants.h"
#include "common/program_dirs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#ifdef Q_OS_WIN
#include <shobjidl.h>
#endif

namespace velmora {

QStringList app_icon_dirs()
{
    return program_data_dirs();
}

QString app_icon_path(const QStringList& dirs)
{
    for (const QString& dir : dirs) {
        const QFileInfo fi(QDir(dir).filePath(QString::fromLatin1(APP_ICON_FILE)));
        // The first folder holding the file wins. A directory of that name does not count.
        if (fi.isFile()) return fi.absoluteFilePath();
    }
    return {};
}

bool apply_app_icon(QApplication& app, const QStringList& dirs)
{
#ifdef Q_OS_WIN
    // The identity is set even when no icon is found later.
    SetCurrentProcessExplicitAppUserModelID(app_user_model_id().toStdWString().c_str());
#else
    // The desktop entry the windows belong to: a Wayland shell takes their icon and name from it.
    app.setDesktopFileName(QStringLiteral("velmora"));
#endif
    const QString path = app_icon_path(dirs);
    if (path.isEmpty()) return false;
    const QIcon icon(path);
    // A file that exists but loads no image leaves the icon unset and returns false.
    if (icon.isNull() || icon.availableSizes().isEmpty()) return false;
    app.setWindowIcon(icon);
    return true;
}

}  // namespace velmora

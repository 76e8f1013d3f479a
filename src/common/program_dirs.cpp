/*
 * Locates the program's own files from the executable's folder, which needs the application
 * object; both functions give nothing without it.
 */
#include "common/program_dirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {
QString installed_data_dir(const QString& exe_dir)
{
    // Example: /usr/bin gives /usr/bin/../share/velmora, left uncleaned; program_data_dirs lists
    // it before /usr/bin itself.
    return QDir(exe_dir).filePath(QStringLiteral("../share/velmora"));
}
}  // namespace

QStringList program_data_dirs()
{
    if (!QCoreApplication::instance()) return {};
    const QString exe_dir = QCoreApplication::applicationDirPath();
    return {installed_data_dir(exe_dir), exe_dir};
}

bool runs_installed()
{
    if (!QCoreApplication::instance()) return false;
    return QFileInfo(installed_data_dir(QCoreApplication::applicationDirPath())).isDir();
}

}  // namespace velmora

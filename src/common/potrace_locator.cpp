/*
 * Finds the potrace executable: a file of that name in the given folders in their order, then one
 * on the search path, then the bare name.
 */
#include "common/potrace_locator.h"

#include "common/program_dirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

QString potrace_file_name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("potrace.exe");
#else
    return QStringLiteral("potrace");
#endif
}

QStringList potrace_dirs()
{
    return program_data_dirs();
}

QString potrace_exe(const QStringList& dirs)
{
    for (const QString& dir : dirs) {
        const QFileInfo fi(QDir(dir).filePath(potrace_file_name()));
        // isFile follows links and accepts any regular file, whether or not it can be executed.
        if (fi.isFile()) return fi.absoluteFilePath();
    }
    const QString on_path = QStandardPaths::findExecutable(QStringLiteral("potrace"));
    return on_path.isEmpty() ? QStringLiteral("potrace") : on_path;
}

}  // namespace velmora

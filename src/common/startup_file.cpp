#include "common/startup_file.h"

#include <QFileInfo>
#include <QUrl>

namespace velmora {

QString startup_file(const QStringList& arguments, const QString& working_dir)
{
    bool options_end = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!options_end && a == QLatin1String("--")) {
            options_end = true;
            continue;
        }
        // An option the program does not know is passed over rather than opened as a file.
        if (!options_end && a.startsWith(u'-') && a.size() > 1) continue;
        if (a.isEmpty()) continue;
        // Some file managers hand over an address even for %f.
        const QUrl url(a);
        const QString path = a.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && url.isLocalFile() ? url.toLocalFile() : a;
        return QDir::cleanPath(QDir(working_dir).absoluteFilePath(path));
    }
    return {};
}

}  // namespace velmora

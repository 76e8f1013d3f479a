/*
 * Writes the bytes through QSaveFile, returning empty text on success or the error.
 */
#include "export/safe_save.h"

#include <QSaveFile>

namespace velmora {

QString save_file_atomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    // A short write counts as a failure.
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return why;
    }
    if (!f.commit()) return f.errorString();
    return {};
}

}  // namespace velmora

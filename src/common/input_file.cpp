#include "common/input_file.h"

#include "common/texts.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace velmora {

QString not_a_regular_input(const QString& path)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists() || info.isFile()) return {};
    if (info.isDir()) return T("wejście jest folderem, nie zwykłym plikiem");
    return T("wejście nie jest zwykłym plikiem");
#else
    // stat, not lstat: a link to a regular file is read; a link to a device is not.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return T("wejście jest urządzeniem, nie zwykłym plikiem");
    if (S_ISFIFO(st.st_mode)) return T("wejście jest kolejką FIFO, nie zwykłym plikiem");
    if (S_ISSOCK(st.st_mode)) return T("wejście jest gniazdem, nie zwykłym plikiem");
    if (S_ISDIR(st.st_mode)) return T("wejście jest folderem, nie zwykłym plikiem");
    return T("wejście nie jest zwykłym plikiem");
#endif
}

}  // namespace velmora

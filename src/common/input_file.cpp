/*
 * Tells what kind of file-system node a path is, and reads regular files up to a size cap, so that
 * devices, FIFOs, sockets and folders are refused before any read. file_node uses QFileInfo on
 * Windows and stat elsewhere. check_regular_input turns the kind into a message, and
 * read_regular_file runs that check, then the open, then a read bounded by the cap.
 */
#include "common/input_file.h"

#include "common/texts.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace velmora {

FileNode file_node(const QString& path)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    // On Windows only Absent, Regular, Folder and Other can come back; the device, FIFO and socket
    // kinds are told apart only through stat.
    if (!info.exists()) return FileNode::Absent;
    if (info.isFile()) return FileNode::Regular;
    return info.isDir() ? FileNode::Folder : FileNode::Other;
#else
    // stat, not lstat: a link to a regular file is a regular file; a link to a device is not.
    struct stat st {};
    // Any stat failure, whether the path is missing or permission is denied, counts as Absent.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return FileNode::Absent;
    if (S_ISREG(st.st_mode)) return FileNode::Regular;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileNode::Device;
    if (S_ISFIFO(st.st_mode)) return FileNode::Fifo;
    if (S_ISSOCK(st.st_mode)) return FileNode::Socket;
    if (S_ISDIR(st.st_mode)) return FileNode::Folder;
    return FileNode::Other;
#endif
}

Outcome<void> check_regular_input(const QString& path)
{
    switch (file_node(path)) {
    case FileNode::Absent:
    // A missing path passes the check, so the later open reports it with its own error string.
    case FileNode::Regular: return {};
    case FileNode::Device: return Failure{T("wejście jest urządzeniem, nie zwykłym plikiem")};
    case FileNode::Fifo: return Failure{T("wejście jest kolejką FIFO, nie zwykłym plikiem")};
    case FileNode::Socket: return Failure{T("wejście jest gniazdem, nie zwykłym plikiem")};
    case FileNode::Folder: return Failure{T("wejście jest folderem, nie zwykłym plikiem")};
    case FileNode::Other: break;
    }
    return Failure{T("wejście nie jest zwykłym plikiem")};
}

Outcome<QByteArray> read_regular_file(const QString& path, qint64 max_bytes)
{
    if (const Outcome<void> regular = check_regular_input(path); !regular) return Failure{regular.error()};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Failure{f.errorString()};
    // Reading one byte past the cap shows that a file is too large even when f.size() does not:
    // with a 1 MiB cap, up to 1048577 bytes are read, and 1048577 means too many.
    QByteArray bytes = f.read(max_bytes + 1);
    if (bytes.size() > max_bytes || f.size() > max_bytes)
        return Failure{T("plik ma ponad {max} MB, więcej niż się tu czyta", {{"max", max_bytes >> 20}})};
    return bytes;
}

}  // namespace velmora

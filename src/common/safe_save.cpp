#include "common/safe_save.h"

#include "common/input_file.h"
#include "common/texts.h"

#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velmora {

namespace {
void (*before_replace)() = nullptr;

// Puts the written bytes on the disk; false (with errno set) when the system cannot.
bool sync_to_disk(int fd)
{
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

// All the bytes to fd; false with errno set when the system refuses some. Written here rather
// than through QFileDevice, whose error text for a full disk is "Unknown error".
bool write_all(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const int chunk = static_cast<int>(std::min<qsizetype>(left, qsizetype(1) << 30));
#ifdef Q_OS_WIN
        const int n = ::_write(fd, at, static_cast<unsigned>(chunk));
#else
        const auto n = ::write(fd, at, static_cast<std::size_t>(chunk));
#endif
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;  // nothing taken and no reason given: a full device
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// Empty when path does not exist or is a regular file (through any links); otherwise why it is
// not written over.
QString not_a_regular_file(const QString& path)
{
    switch (file_node(path)) {
    case FileNode::Absent:
    case FileNode::Regular: return {};
    case FileNode::Device: return T("cel jest urządzeniem, nie zwykłym plikiem; nic nie zapisano");
    case FileNode::Fifo: return T("cel jest kolejką FIFO, nie zwykłym plikiem; nic nie zapisano");
    case FileNode::Socket: return T("cel jest gniazdem, nie zwykłym plikiem; nic nie zapisano");
    case FileNode::Folder: return T("cel jest folderem, nie zwykłym plikiem; nic nie zapisano");
    case FileNode::Other: break;
    }
    return T("cel nie jest zwykłym plikiem; nic nie zapisano");
}
}  // namespace

void set_before_replace_hook(void (*hook)())
{
    before_replace = hook;
}

QString write_failure_text(int error)
{
    switch (error) {
    case ENOSPC: return T("brak miejsca na dysku");
    case EFBIG: return T("plik przekroczyłby największy rozmiar, na jaki pozwala system");
#ifdef EDQUOT
    case EDQUOT: return T("przekroczono przydział miejsca na dysku");
#endif
    case EIO: return T("błąd wejścia/wyjścia urządzenia");
    case EROFS: return T("dysk jest tylko do odczytu");
    case EACCES:
    case EPERM: return T("brak uprawnień do zapisu");
    default: break;
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

Outcome<void> save_file_atomically(const QString& path, const QByteArray& bytes)
{
    // QSaveFile renames its temporary file over whatever the path names, a device or a FIFO too,
    // and follows a link to one: an ordinary file would take the node's place.
    if (QString why = not_a_regular_file(path); !why.isEmpty()) return Failure{std::move(why)};
    QSaveFile f(path);
    // Unbuffered, written, synced and replaced here, each step checked: QSaveFile::commit does not
    // notice a write that fails only when its buffer is flushed (a full disk), and would then put
    // a truncated file in place of the old one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return Failure{f.errorString()};
    QString why;
    if (!write_all(f.handle(), bytes) || !sync_to_disk(f.handle())) why = write_failure_text(errno);
    // Checked again at the last moment: the target may have been replaced by a device meanwhile.
    if (why.isEmpty()) why = not_a_regular_file(path);
    if (!why.isEmpty()) {
        f.cancelWriting();
        return Failure{std::move(why)};
    }
    if (before_replace) before_replace();
    if (!f.commit()) return Failure{f.errorString()};
    return {};
}

}  // namespace velmora

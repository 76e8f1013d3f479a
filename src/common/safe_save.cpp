#include "common/safe_save.h"

#include <QSaveFile>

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
}  // namespace

void set_before_replace_hook(void (*hook)())
{
    before_replace = hook;
}

QString save_file_atomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    // Unbuffered, flushed and synced here, each step checked: QSaveFile::commit does not notice a
    // write that fails only when its buffer is flushed (a full disk), and would then put a
    // truncated file in place of the old one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return f.errorString();
    QString why;
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        why = f.errorString();
    } else if (!sync_to_disk(f.handle())) {
        why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!why.isEmpty()) {
        f.cancelWriting();
        return why;
    }
    if (before_replace) before_replace();
    if (!f.commit()) return f.errorString();
    return {};
}

}  // namespace velmora

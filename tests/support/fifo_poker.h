// Opens a FIFO's writing end now and then and closes it at once: a reader blocked in open() then
// reads an empty file and fails in its own way, so that code that opens a FIFO it should refuse
// fails its test instead of hanging it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::test {

class FifoPoker {
public:
    explicit FifoPoker(const QString& path) : _path(QFile::encodeName(path))
    {
        _thread = std::thread([this] {
            while (!_stop) {
                if (const int fd = ::open(_path.constData(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~FifoPoker()
    {
        _stop = true;
        _thread.join();
    }
    FifoPoker(const FifoPoker&) = delete;
    FifoPoker& operator=(const FifoPoker&) = delete;

private:
    QByteArray _path;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

}  // namespace velmora::test

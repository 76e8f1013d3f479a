// Standard output and error forwarded line by line into the error log. The replacement works at
// the file-descriptor level, so printf, std::cout, Qt and C libraries are all caught.
#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

namespace velmora {

class StreamToLog {
public:
    // wrapped_fd: where the text still goes (the original stream), or -1 when there is none.
    StreamToLog(QString tag, int wrapped_fd);

    // Passes the bytes on to the wrapped stream, and logs every complete line that is not blank as
    // "[timestamp] [tag] line". Text after the last line break waits for the next one. Returns the
    // number of bytes received.
    qsizetype write(const QByteArray& bytes);
    void flush();
    bool isatty() const { return false; }

private:
    QString _tag;
    int _wrapped_fd;
    QByteArray _buffer;
    std::mutex _mutex;
};

// Replaces descriptors 1 and 2 by pipes read by background threads that feed a StreamToLog each,
// tagged "stdout" and "stderr". Once per process; later calls do nothing.
void redirect_standard_streams();
// The standard error the process started with (before the redirection), or -1 when it had none.
int original_stderr_fd();

}  // namespace velmora

#include "diagnostics/stream_to_log.h"

#include "diagnostics/log.h"

#include <cstdio>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define read _read
#define write _write
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace velmora {

namespace {

int ORIGINAL_STDERR = 2;

void write_all(int fd, const char* data, qsizetype n)
{
    while (fd >= 0 && n > 0) {
        const auto w = ::write(fd, data, static_cast<unsigned>(n));
        if (w <= 0) return;  // the wrapped stream failing does not matter to the log
        data += w;
        n -= w;
    }
}

bool is_blank(const QByteArray& line)
{
    for (char c : line) {
        if (!(c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')) return false;
    }
    return true;
}

#ifdef _WIN32
int make_pipe(int fds[2])
{
    return _pipe(fds, 65536, _O_BINARY);
}
#else
int make_pipe(int fds[2])
{
    return ::pipe(fds);
}
#endif

// Moves descriptor `target` onto a new pipe; a detached thread forwards what arrives.
void capture(int target, const char* tag, int wrapped)
{
    int fds[2];
    if (make_pipe(fds) != 0) return;
    if (dup2(fds[1], target) < 0) return;
    ::close(fds[1]);
    auto* stream = new StreamToLog(QString::fromLatin1(tag), wrapped);  // lives as long as the process
    std::thread([stream, fd = fds[0]] {
        char buf[4096];
        for (;;) {
            const auto n = ::read(fd, buf, sizeof buf);
            if (n <= 0) return;
            stream->write(QByteArray(buf, static_cast<qsizetype>(n)));
        }
    }).detach();
}

}  // namespace

StreamToLog::StreamToLog(QString tag, int wrapped_fd) : _tag(std::move(tag)), _wrapped_fd(wrapped_fd) {}

qsizetype StreamToLog::write(const QByteArray& bytes)
{
    write_all(_wrapped_fd, bytes.constData(), bytes.size());
    std::lock_guard guard(_mutex);
    _buffer += bytes;
    qsizetype nl;
    while ((nl = _buffer.indexOf('\n')) >= 0) {
        const QByteArray line = _buffer.left(nl);
        _buffer.remove(0, nl + 1);
        if (is_blank(line)) continue;
        QByteArray text = line;
        if (text.endsWith('\r')) text.chop(1);
        log_line(QStringLiteral("[") + _tag + QStringLiteral("] ") + QString::fromUtf8(text));
    }
    return bytes.size();
}

void StreamToLog::flush()
{
    // Writes to the wrapped descriptor are unbuffered: nothing is held back here.
}

void redirect_standard_streams()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::fflush(stdout);
        std::fflush(stderr);
        // The originals stay open: text still reaches the console, when there is one.
        const int out = dup(1);
        const int err = dup(2);
        ORIGINAL_STDERR = err;
        capture(1, "stdout", out);
        capture(2, "stderr", err);
        // A pipe would make stdout fully buffered: keep it line by line, as on a console.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    });
}

int original_stderr_fd()
{
    return ORIGINAL_STDERR;
}

}  // namespace velmora

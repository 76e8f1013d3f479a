// A full disk, simulated for this process: while a FileSizeLimit lives, writing past the given
// size in any file fails (EFBIG) instead of raising SIGXFSZ. Works for root too, unlike
// read-only permissions.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace velmora::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        _old_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limited = _old;
        limited.rlim_cur = bytes;
        _active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &_old);  // the soft limit may rise again up to the unchanged hard one
        std::signal(SIGXFSZ, _old_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return _active; }

private:
    rlimit _old{};
    void (*_old_handler)(int) = nullptr;
    bool _active = false;
};

}  // namespace velmora::test

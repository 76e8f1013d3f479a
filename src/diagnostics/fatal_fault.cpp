/*
 * Writes a crash dump to an already open file descriptor when the process dies of a fatal fault,
 * then lets the process die as it would have. On Windows an unhandled-exception filter writes the
 * exception code, the thread and the raw frame addresses. On POSIX the handlers for SIGSEGV,
 * SIGBUS, SIGILL, SIGFPE and SIGABRT run on an alternate stack and write the faulting thread's
 * stack. They then signal each other thread in turn with a real-time signal whose handler writes
 * that thread's own stack, and finally restore the default action and re-raise.
 * install_fatal_fault_handler must run first, because it sets the descriptor all the handlers
 * write to.
 */
#include "diagnostics/fatal_fault.h"

#ifdef _WIN32

#include <windows.h>
#include <dbghelp.h>
#include <io.h>

#include <cstdio>

namespace velmora {

namespace {
int FAULT_FD = -1;

void put(const char* s)
{
    _write(FAULT_FD, s, static_cast<unsigned>(strlen(s)));
}

LONG WINAPI on_unhandled(EXCEPTION_POINTERS* info)
{
    char line[128];
    // The code and the thread id are printed with %lX and %lu, which match DWORD's unsigned long.
    std::snprintf(line, sizeof line, "\n=== Błąd krytyczny: wyjątek 0x%08lX w wątku %lu ===\n",
                  info->ExceptionRecord->ExceptionCode, GetCurrentThreadId());
    put(line);
    void* frames[62];
    const USHORT n = CaptureStackBackTrace(0, 62, frames, nullptr);
    for (USHORT i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "  [%u] %p\n", i, frames[i]);
        put(line);
    }
    _commit(FAULT_FD);
    return EXCEPTION_CONTINUE_SEARCH;  // the process dies as it would have
}
}  // namespace

void install_fatal_fault_handler(int fd)
{
    FAULT_FD = fd;
    SetUnhandledExceptionFilter(on_unhandled);
}

}  // namespace velmora

#else  // POSIX

#include <atomic>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <execinfo.h>
#define VELMORA_HAVE_BACKTRACE 1
#endif

namespace velmora {

namespace {

// Everything below runs inside signal handlers: only async-signal-safe calls (write, syscall,
// nanosleep, sigaction, raise), no allocation, no locks.
int FAULT_FD = -1;
int DUMP_SIGNAL = 0;                 // real-time signal asking another thread for its stack
std::atomic<int> DUMPS_DONE{0};
std::atomic<bool> IN_FATAL{false};
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void put(const char* s)
{
    const size_t n = strlen(s);
    [[maybe_unused]] const auto w = ::write(FAULT_FD, s, n);
}

void put_number(long v)
{
    char buf[24];
    char* p = buf + sizeof buf;
    *--p = '\0';
    const bool neg = v < 0;
    // The magnitude is taken in unsigned arithmetic so the most negative long does not overflow.
    unsigned long u = neg ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg) *--p = '-';
    put(p);
}

const char* signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (naruszenie ochrony pamięci)";
    case SIGBUS: return "SIGBUS (błąd szyny)";
    case SIGILL: return "SIGILL (niedozwolona instrukcja)";
    case SIGFPE: return "SIGFPE (błąd arytmetyczny)";
    case SIGABRT: return "SIGABRT (przerwanie programu)";
    default: return "?";
    }
}

long thread_id()
{
    return static_cast<long>(syscall(SYS_gettid));
}

void dump_own_stack()
{
#ifdef VELMORA_HAVE_BACKTRACE
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, FAULT_FD);
#else
    put("  (stos niedostępny na tej platformie)\n");
#endif
}

void on_dump_request(int)
{
    put("\n--- Wątek ");
    put_number(thread_id());
    put(" (najnowsze wywołanie pierwsze) ---\n");
    dump_own_stack();
    // The counter tells dump_other_threads that this thread has finished its dump.
    DUMPS_DONE.fetch_add(1);
}

void sleep_ms(long ms)
{
    // Example: 10 ms becomes 0 s and 10,000,000 ns.
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Asks every other thread of the process, one after another, to write its own stack.
void dump_other_threads(long self)
{
    const int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY);
    if (dir < 0) return;
    alignas(8) char buf[4096];
    const pid_t pid = getpid();
    for (;;) {
        // Directory entries are read with the raw getdents64 system call into a stack buffer,
        // which needs no allocation.
        const long n = syscall(SYS_getdents64, dir, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            // Mirrors the kernel's linux_dirent64 layout. name is the start of the NUL-terminated
            // entry name.
            struct Entry {
                unsigned long long ino;
                long long off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* e = reinterpret_cast<const Entry*>(buf + off);
            off += e->reclen;
            // Entries such as . and .. are skipped. The others are thread ids written in decimal.
            if (e->name[0] < '0' || e->name[0] > '9') continue;
            long tid = 0;
            for (const char* c = e->name; *c; ++c) tid = tid * 10 + (*c - '0');
            if (tid == self) continue;
            // The count is read before the signal is sent, so the wait below ends as soon as the
            // target's handler adds one.
            const int before = DUMPS_DONE.load();
            if (syscall(SYS_tgkill, pid, tid, DUMP_SIGNAL) != 0) continue;
            // A thread that has the signal blocked, or is stuck, costs at most 300 ms.
            for (int i = 0; i < 30 && DUMPS_DONE.load() == before; ++i) sleep_ms(10);
        }
    }
    ::close(dir);
}

void on_fatal(int sig, siginfo_t*, void*)
{
    // Only the first fatal signal writes a dump. A fault during the dump, or one on another
    // thread, skips straight to re-raising.
    if (!IN_FATAL.exchange(true)) {
        const long self = thread_id();
        put("\n=== Błąd krytyczny: ");
        put(signal_name(sig));
        put(" w wątku ");
        put_number(self);
        put(" ===\n--- Wątek ");
        put_number(self);
        put(", w którym wystąpił błąd (najnowsze wywołanie pierwsze) ---\n");
        dump_own_stack();
        dump_other_threads(self);
        put("=== Koniec zrzutu ===\n");
        // fsync forces the dump to disk before the process is killed.
        fsync(FAULT_FD);
    }
    // Die of the same signal, as without the handler.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

void install_alternate_stack()
{
    // A stack overflow leaves no stack to run the handler on: give it one of its own.
    static char stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = stack;
    ss.ss_size = sizeof stack;
    sigaltstack(&ss, nullptr);
}

}  // namespace

void install_fatal_fault_handler(int fd)
{
    // A negative descriptor or a second call installs nothing.
    if (fd < 0 || FAULT_FD >= 0) return;
    FAULT_FD = fd;
#ifdef VELMORA_HAVE_BACKTRACE
    // The first backtrace() loads the unwinder: do it now, not inside a handler.
    void* warm[4];
    backtrace(warm, 4);
#endif
    install_alternate_stack();

    // The dump handler has SA_RESTART, so system calls it interrupts in a thread are resumed.
    DUMP_SIGNAL = SIGRTMIN + 2;
    struct sigaction dump{};
    dump.sa_handler = on_dump_request;
    sigemptyset(&dump.sa_mask);
    dump.sa_flags = SA_RESTART;
    sigaction(DUMP_SIGNAL, &dump, nullptr);

    struct sigaction fatal{};
    fatal.sa_sigaction = on_fatal;
    sigemptyset(&fatal.sa_mask);
    // SA_ONSTACK runs the fatal handler on the alternate stack installed above.
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int sig : FATAL_SIGNALS) sigaction(sig, &fatal, nullptr);
}

}  // namespace velmora

#endif

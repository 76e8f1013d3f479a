/*
 * Builds error reports and sends them where they go. log_exception describes a failure, counts it
 * by the last 400 characters of that description, and writes build_report's text (system, program
 * state, breadcrumbs, traceback) to the error log. excepthook adds a copy on the original standard
 * error and the window's on_unhandled callback. thread_excepthook and run_guarded cover other
 * threads, and terminate_handler reports before aborting. Shared state is read under log_lock, and
 * callbacks are copied out and called after the lock is released.
 */
#include "diagnostics/error_report.h"

#include "common/product.h"
#include "common/program_dirs.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/crash_state.h"
#include "diagnostics/failure.h"
#include "diagnostics/log.h"
#include "diagnostics/stream_to_log.h"
#include "common/potrace_locator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <opencv2/core/version.hpp>

#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#define write _write
#else
#include <unistd.h>
#endif

namespace velmora {

namespace {

const QString SEPARATOR(72, u'=');

void print_to_original_stderr(const QString& text)
{
    // A negative descriptor means there is no original standard error to write to, so the text is
    // dropped.
    const int fd = original_stderr_fd();
    if (fd < 0) return;
    const QByteArray bytes = text.toUtf8() + '\n';
    [[maybe_unused]] const auto w = ::write(fd, bytes.constData(), static_cast<unsigned>(bytes.size()));
}

QString current_thread_name()
{
    const QThread* t = QThread::currentThread();
    const QString name = t ? t->objectName() : QString();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

}  // namespace

bool on_gui_thread()
{
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString system_info()
{
    QStringList lines;
    // Each item runs on its own: one that throws or returns an empty text is left out, and the
    // remaining lines are joined.
    const auto add = [&lines](const std::function<QString()>& item) {
        try {
            const QString s = item();
            if (!s.isEmpty()) lines << s;
        } catch (...) {
        }
    };
    add([] { return product_line(); });
    add([] {
        return QStringLiteral("System: ") + QSysInfo::prettyProductName() + QStringLiteral(" (") +
               QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion() + u' ' + QSysInfo::currentCpuArchitecture() +
               u')';
    });
    add([] {
        QString compiler;
#if defined(__clang__)
        compiler = QStringLiteral("Clang ") + QStringLiteral(__clang_version__);
#elif defined(__GNUC__)
        compiler = QStringLiteral("GCC ") + QStringLiteral(__VERSION__);
#elif defined(_MSC_VER)
        compiler = QStringLiteral("MSVC ") + QString::number(_MSC_VER);
#endif
        return QStringLiteral("Środowisko: program natywny C++20 (") + compiler + QStringLiteral("), ") +
               (runs_installed() ? QStringLiteral("wersja zainstalowana") : QStringLiteral("uruchomiony spoza instalacji"));
    });
    add([] { return QStringLiteral("Qt: ") + QString::fromLatin1(qVersion()); });
    add([] {
        return QStringLiteral("OpenCV: ") + QStringLiteral(CV_VERSION) + QStringLiteral("  DXF: moduł własny (R2000)") +
               QStringLiteral("  tablice: cv::Mat (OpenCV ") + QStringLiteral(CV_VERSION) + u')';
    });
    add([] {
        const QString exe = potrace_exe();
        // potrace counts as found only when its path is absolute and names an existing file.
        const bool found = QFileInfo(exe).isAbsolute() && QFileInfo(exe).isFile();
        return QStringLiteral("potrace: ") + (found ? exe : QStringLiteral("BRAK (fallback findContours)"));
    });
    return lines.join(u'\n');
}

QString app_context()
{
    try {
        std::function<QStringList()> provider;
        bool has_window = false;
        {
            std::lock_guard guard(log_lock());
            has_window = crash_state().has_window;
            provider = crash_state().app_context;
        }
        if (!has_window || !provider) return QStringLiteral("(okno główne jeszcze nie utworzone)");
        return provider().join(u'\n');
    } catch (...) {
        return {};
    }
}

QString build_report(const QString& title, const QString& tb_text)
{
    QString r;
    r += SEPARATOR + u'\n';
    r += QStringLiteral("[") + now_stamp() + QStringLiteral("]  ") + title + u'\n';
    r += SEPARATOR + u'\n';
    r += system_info() + u'\n';
    r += QStringLiteral("\n--- Stan programu ---\n") + app_context() + u'\n';
    r += QStringLiteral("\n--- Ostatnie akcje ---\n");
    const QStringList crumbs = breadcrumbs();
    r += crumbs.isEmpty() ? QStringLiteral("(brak)") : crumbs.join(u'\n');
    r += u'\n';
    QString tb = tb_text;
    while (!tb.isEmpty() && tb.back().isSpace()) tb.chop(1);
    r += QStringLiteral("\n--- Traceback ---\n") + tb + u'\n';
    return r;
}

QString log_exception(const QString& where, std::exception_ptr exc)
{
    try {
        const QString tb_text = describe_failure(exc);
        // The key is the tail of the description, which holds the innermost frames, the type and
        // the message. Failures with the same tail share one count.
        const QString key = tb_text.right(400);
        int n = 0;
        {
            std::lock_guard guard(log_lock());
            n = ++crash_state().seen[key];
        }
        // Example: the fifth occurrence is logged with the notice, and the sixth and later ones
        // return an empty text.
        if (n > REPORTS_PER_FAILURE) return {};
        QString title = where.isEmpty() ? QStringLiteral("BŁĄD") : QStringLiteral("BŁĄD: ") + where;
        if (n == REPORTS_PER_FAILURE) title += QStringLiteral("  (kolejne wystąpienia tego błędu nie będą logowane)");
        const QString report = build_report(title, tb_text);
        log_write(report);
        return report;
    } catch (...) {
        return {};
    }
}

void excepthook(std::exception_ptr exc)
{
    try {
        const QString report = log_exception(QStringLiteral("nieobsłużony wyjątek"), exc);
        print_to_original_stderr(describe_failure(exc));
        std::function<void(const QString&, const QString&)> ui;
        {
            std::lock_guard guard(log_lock());
            ui = crash_state().on_unhandled;
        }
        // The callback runs outside the lock. It gets the full report, which is empty once the
        // failure is over its limit, and the one-line summary.
        if (ui) ui(report, short_failure(exc));
    } catch (...) {
    }
}

void thread_excepthook(const QString& thread_name, std::exception_ptr exc)
{
    log_exception(QStringLiteral("wątek ") + (thread_name.isEmpty() ? QStringLiteral("?") : thread_name), exc);
}

void terminate_handler()
{
    // The flag lets only the first entry report. A second terminate, for instance one raised by a
    // failure inside the report, goes straight to abort.
    static std::atomic<bool> entered{false};
    if (!entered.exchange(true)) {
        if (auto exc = std::current_exception()) {
            // On the GUI thread it logs and prints like excepthook but shows no dialog. On any
            // other thread the report names the thread.
            if (on_gui_thread()) {
                log_exception(QStringLiteral("nieobsłużony wyjątek"), exc);
                print_to_original_stderr(describe_failure(exc));
            } else {
                thread_excepthook(current_thread_name(), exc);
            }
        }
    }
    std::abort();
}

void run_guarded(const QString& thread_name, const std::function<void()>& body) noexcept
{
    try {
        body();
    } catch (...) {
        thread_excepthook(thread_name, std::current_exception());
    }
}

}  // namespace velmora

/*
 * Writes the mask as a BMP into a temporary folder of its own, runs potrace on it as a child
 * process with a memory cap, waits for it in short slices while watching an abort flag and a
 * time-out, and reads the SVG it wrote back into paths. default_potrace_settings pairs the located
 * program with the default time-out, memory limit and default_jobs' count, and potrace_arguments
 * builds the command line that run_potrace_child passes. A child that cannot start, exits
 * abnormally, leaves no readable SVG or is aborted yields nullopt, which sends the caller to the
 * fallback tracer. A folder or bitmap that cannot be made, or a run past the time-out, throws
 * Error instead.
 */
#include "vectorize/potrace_runner.h"

#include "common/number_text.h"
#include "common/texts.h"
#include "diagnostics/failure.h"
#include "vectorize/bmp_writer.h"
#include "common/potrace_locator.h"
#include "vectorize/svg_path_reader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <algorithm>

namespace velmora {

PotraceSettings default_potrace_settings()
{
    return {potrace_exe(), POTRACE_TIMEOUT_MS, POTRACE_MEMORY_LIMIT_MB, default_jobs()};
}

int default_jobs()
{
    return std::max(1, QThread::idealThreadCount());
}

QStringList potrace_arguments(const QString& bmp, const QString& svg, int turdsize, double alphamax, double opttol)
{
    // turdsize is clamped to at least 1, so 0 or a negative value still gives "-t 1"; alphamax and
    // opttol are written with three decimals, e.g. 0.2 as "0.200".
    return {bmp,
            QStringLiteral("-s"),
            QStringLiteral("-o"),
            svg,
            QStringLiteral("--flat"),
            QStringLiteral("-t"),
            QString::number(std::max(1, turdsize)),
            QStringLiteral("-a"),
            fixed_qtext(alphamax, 3),
            QStringLiteral("--opttolerance"),
            fixed_qtext(opttol, 3)};
}

std::optional<std::vector<PotracePath>> run_potrace_child(const cv::Mat& mask, double alphamax, double opttol,
                                                          int turdsize, const PotraceSettings& settings,
                                                          PotraceTiming* timing, const std::atomic<bool>* abort,
                                                          int white_rows_below)
{
    QElapsedTimer clock;
    clock.start();
    // The folder and both files are removed when dir goes out of scope, so on every return and
    // every throw below.
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("velmora-potrace-XXXXXX")));
    if (!dir.isValid()) throw Error(T("Nie można utworzyć folderu tymczasowego: {why}", {{"why", dir.errorString()}}));
    const QString bmp = dir.filePath(QStringLiteral("img.bmp"));
    const QString svg = dir.filePath(QStringLiteral("img.svg"));
    if (const Outcome<void> written = write_mask_bmp(mask, bmp, white_rows_below); !written)
        throw Error(T("Nie można zapisać pliku {path}: {why}", {{"path", bmp}, {"why", written.error()}}));
    if (timing) timing->write_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    const QStringList args = potrace_arguments(bmp, svg, turdsize, alphamax, opttol);
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);  // captured, not used
    // Megabytes to bytes by a shift of 20, with a non-positive setting raised to 1 MB; 2048 gives
    // 2 147 483 648 bytes.
    const unsigned long long limit_bytes = static_cast<unsigned long long>(std::max(1LL, settings.memory_limit_mb)) << 20;
#ifdef Q_OS_WIN
    child.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* a) { a->flags |= POTRACE_NO_WINDOW; });
#else
    // Set in the child between fork and exec: only potrace is limited.
    child.setChildProcessModifier([limit_bytes] {
        const rlimit limit{static_cast<rlim_t>(limit_bytes), static_cast<rlim_t>(limit_bytes)};
        // RLIMIT_AS caps the child's whole address space, so an allocation past it fails inside
        // potrace alone.
        setrlimit(RLIMIT_AS, &limit);
    });
#endif
    child.start(settings.exe, args);
    // Not starting within the time-out (capped at 30 s) counts as potrace not serving.
    if (!child.waitForStarted(std::min(settings.timeout_ms, 30000))) return std::nullopt;
#ifdef Q_OS_WIN
    // Put into a job that caps its memory as soon as it runs. The job (and its limit) lasts while
    // its handle is open, until this function has waited for the child.
    struct Job {
        HANDLE h = CreateJobObjectW(nullptr, nullptr);
        ~Job()
        {
            if (h) CloseHandle(h);
        }
    } job;
    // If the job cannot be made or the process cannot be opened, the child runs on without a
    // memory cap; the process handle is closed at once, the job's in ~Job.
    if (job.h) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
        info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        info.ProcessMemoryLimit = static_cast<SIZE_T>(limit_bytes);
        SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &info, sizeof info);
        if (HANDLE p = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(child.processId()))) {
            AssignProcessToJobObject(job.h, p);
            CloseHandle(p);
        }
    }
#endif
    // Waited for in short slices, so that an aborted run ends its child at once instead of
    // letting it trace on (16 s for three quick changes on the halftone page, against 6.4 s).
    QElapsedTimer waited;
    waited.start();
    const auto stop_child = [&child] {
        child.kill();
        child.waitForFinished(5000);
    };
    // Each slice lasts ABORT_POLL_MS; the NotRunning check ends the loop when the child has
    // already gone and waitForFinished returns false.
    while (!child.waitForFinished(ABORT_POLL_MS)) {
        if (child.state() == QProcess::NotRunning) break;
        if (abort && abort->load()) {
            stop_child();
            return std::nullopt;
        }
        // The time-out counts from the child's start, so writing the bitmap is not part of it.
        if (waited.elapsed() >= settings.timeout_ms) {
            stop_child();
            throw Error(T("Polecenie „{command}” nie zakończyło się w ciągu {seconds} sekund i zostało przerwane.",
                          {{"command", settings.exe + u' ' + args.join(u' ')}, {"seconds", settings.timeout_ms / 1000.0}}));
        }
    }
    // Checked again because the flag may have been set during the last slice, in which the child
    // finished.
    if (abort && abort->load()) return std::nullopt;
    if (timing) timing->child_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // A crash or non-zero exit, such as one caused by the memory cap, falls back rather than
    // throws.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return std::nullopt;
    if (!QFileInfo(svg).isFile()) return std::nullopt;

    clock.restart();
    Outcome<std::vector<PotracePath>> paths = read_svg_paths(svg);
    if (timing) timing->read_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!paths) return std::nullopt;  // unreadable output: the fallback tracer takes over
    return std::move(paths).value();
}

}  // namespace velmora

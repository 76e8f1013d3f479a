// Runs the potrace program on a mask in a temporary folder of its own and reads its SVG back.
#pragma once

#include "vectorize/trace_geometry.h"

#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>

#include <atomic>
#include <optional>
#include <vector>

namespace velmora {

inline constexpr int POTRACE_TIMEOUT_MS = 60000;
// How often a waiting run looks at its abort flag.
inline constexpr int ABORT_POLL_MS = 25;
#ifdef Q_OS_WIN
inline constexpr unsigned long POTRACE_NO_WINDOW = 0x08000000;  // CREATE_NO_WINDOW
#else
inline constexpr unsigned long POTRACE_NO_WINDOW = 0;
#endif

// The most memory a potrace child may take: beyond it potrace fails, and the run falls back as
// after any failed trace. An A0 page at 600 dpi traces in a tenth of it.
inline constexpr long long POTRACE_MEMORY_LIMIT_MB = 2048;

// Which program to run, how long to wait, how much memory each child gets and how many children
// may trace at once; tests substitute them.
struct PotraceSettings {
    QString exe;
    int timeout_ms = POTRACE_TIMEOUT_MS;
    long long memory_limit_mb = POTRACE_MEMORY_LIMIT_MB;
    int jobs = 1;
};
// The located program, with one job per core.
PotraceSettings default_potrace_settings();
// One job per core of this machine.
int default_jobs();

// Where a potrace call spent its time, in milliseconds. When the mask is traced in bands, split_ms
// is the time to choose them, write_ms and read_ms the longest of the bands', and child_ms the
// rest of the wall-clock time until the last band was read: the four add up to the whole.
struct PotraceTiming {
    double split_ms = 0;
    double write_ms = 0;
    double child_ms = 0;
    double read_ms = 0;
    int bands = 1;
};

// The exact argument list: bmp -s -o svg --flat -t max(1, turdsize) -a 1.000 --opttolerance 0.200.
QStringList potrace_arguments(const QString& bmp, const QString& svg, int turdsize, double alphamax, double opttol);

// The paths potrace traced, or nullopt when potrace cannot serve (not found, not startable, exit
// status not zero, no SVG, unreadable SVG): the caller then uses the fallback tracer. Also nullopt
// when `abort` is set while the child runs: the child is killed at once (within ABORT_POLL_MS).
// Throws Error when the bitmap cannot be written or the child runs past the time-out (it is
// killed first). The temporary folder is removed in every case. white_rows_below white rows are
// traced beneath the mask (see banded_trace.h).
std::optional<std::vector<PotracePath>> run_potrace_child(const cv::Mat& mask, double alphamax, double opttol,
                                                          int turdsize, const PotraceSettings& settings,
                                                          PotraceTiming* timing = nullptr,
                                                          const std::atomic<bool>* abort = nullptr,
                                                          int white_rows_below = 0);

}  // namespace velmora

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

// Which program to run, how long to wait and how much memory it gets; tests substitute them.
struct PotraceSettings {
    QString exe;
    int timeout_ms = POTRACE_TIMEOUT_MS;
    long long memory_limit_mb = POTRACE_MEMORY_LIMIT_MB;
};
PotraceSettings default_potrace_settings();

// Where a potrace call spent its time, in milliseconds.
struct PotraceTiming {
    double write_ms = 0;
    double child_ms = 0;
    double read_ms = 0;
};

// The exact argument list: bmp -s -o svg --flat -t max(1, turdsize) -a 1.000 --opttolerance 0.200.
QStringList potrace_arguments(const QString& bmp, const QString& svg, int turdsize, double alphamax, double opttol);

// The paths potrace traced, or nullopt when potrace cannot serve (not found, not startable, exit
// status not zero, no SVG, unreadable SVG): the caller then uses the fallback tracer. Also nullopt
// when `abort` is set while the child runs: the child is killed at once (within ABORT_POLL_MS).
// Throws Error when the bitmap cannot be written or the child runs past the time-out (it is
// killed first). The temporary folder is removed in every case.
std::optional<std::vector<PotracePath>> run_potrace_child(const cv::Mat& mask, double alphamax, double opttol,
                                                          int turdsize, const PotraceSettings& settings,
                                                          PotraceTiming* timing = nullptr,
                                                          const std::atomic<bool>* abort = nullptr);

}  // namespace velmora

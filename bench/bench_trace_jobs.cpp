// Tracing on several cores. The dense page (a 2480 × 3508 gradient, ordered-dithered with an 8 × 8
// clustered-dot screen, made here) runs through velmora-trace end to end to an arc DXF, beside the
// potrace program alone on the same mask, for --jobs 1 and 2; then the halftone benchmark page's
// whole vectorization run for jobs 1 and 2. Also the bands chosen and each band's potrace time.
//   bench_trace_jobs [HALFTONE_PAGE]
#include "trace_pages.h"

#include "common/potrace_locator.h"
#include "session/working_session.h"
#include "vectorize/banded_trace.h"
#include "vectorize/bmp_writer.h"
#include "vectorize/pipeline.h"
#include "vectorize/preprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>

using namespace velmora;

namespace {

// Converts the timer's nanoseconds to milliseconds as a double, e.g. 1,500,000 ns to 1.5 ms.
double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Wall-clock time of a program run to its end; negative when it fails.
double run_ms(const QString& program, const QStringList& args)
{
    QProcess p;
    // The child's error output passes straight to this process's own, so a failing run's message
    // is seen while its time reads -1.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // A run has up to 600,000 ms, ten minutes; a timeout, a crash or a nonzero exit code all give
    // -1, which prints as a negative time in the table.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    return ms(t);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The folder and everything written into it are removed when dir goes out of scope at the end
    // of main.
    QTemporaryDir dir;
    const QString page_png = dir.filePath(QStringLiteral("dense.png"));
    const cv::Mat page = test::dithered_gradient(2480, 3508);
    cv::imwrite(page_png.toStdString(), page);

    // The mask velmora-trace traces, with the settings it uses when given none.
    cv::Mat bgr;
    // The grey page is turned into three channels before the preprocessing steps, so the mask
    // comes from the same steps a colour picture takes.
    cv::cvtColor(page, bgr, cv::COLOR_GRAY2BGR);
    const VectorParams params = normalize_params(QJsonObject{});
    const cv::Mat mask = mask_from_grey(equalized_grey(bgr, params), params);
    const QString mask_bmp = dir.filePath(QStringLiteral("mask.bmp"));
    // Without the bitmap there is nothing for potrace to trace, so the benchmark stops with 1.
    if (const Outcome<void> written = write_mask_bmp(mask, mask_bmp); !written) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(mask_bmp), qPrintable(written.error()));
        return 1;
    }
    // Integer division, clamped at zero: a min_area of 25 gives 2, and a negative one gives 0.
    const int turdsize = std::max(0, params.min_area / 10);

    std::printf("dense page 2480 x 3508, %d cores\n", default_jobs());
    for (int jobs : {2, 3, 4}) {
        QElapsedTimer t;
        t.start();
        // Only the choice of bands is timed here; each band is then traced on its own below.
        const std::vector<TraceBand> bands = trace_bands(mask, jobs);
        std::printf("  bands for %d jobs (%.0f ms):", jobs, ms(t));
        for (const TraceBand& b : bands) {
            PotraceTiming band_timing;
            // Each band's rows are traced alone; the last argument is the number of mask rows
            // below the band, e.g. 1754 for a band ending at row 1754 of 3508.
            run_potrace_child(mask.rowRange(b.top, b.bottom), POTRACE_ALPHAMAX, POTRACE_OPTTOL, turdsize,
                              default_potrace_settings(), &band_timing, nullptr, mask.rows - b.bottom);
            std::printf("  rows %d–%d potrace %.0f ms;", b.top, b.bottom, band_timing.child_ms);
        }
        std::printf("\n");
    }

    const QString svg = dir.filePath(QStringLiteral("alone.svg"));
    const QString dxf = dir.filePath(QStringLiteral("dense.dxf"));
    const QString trace = QStringLiteral(VELMORA_TRACE_PROGRAM);
    std::printf("  %-34s %10s %10s %8s\n", "", "run ms", "potrace ms", "ratio");
    for (int jobs : {1, 2}) {
        // Side by side: potrace alone, then the whole velmora-trace run, twice each.
        for (int round = 0; round < 2; ++round) {
            // Same bitmap, turdsize and potrace constants as the bands above, so the only
            // difference from velmora-trace is the rest of its run.
            const double alone = run_ms(potrace_exe(), potrace_arguments(mask_bmp, svg, turdsize, POTRACE_ALPHAMAX, POTRACE_OPTTOL));
            const double whole = run_ms(trace, {page_png, QStringLiteral("-o"), dxf, QStringLiteral("--mode"),
                                                QStringLiteral("arcs"), QStringLiteral("--jobs"), QString::number(jobs)});
            std::printf("  velmora-trace --jobs %d (arc DXF)     %10.0f %10.0f %8.3f\n", jobs, whole, alone, whole / alone);
        }
    }

    if (argc > 1) {
        const cv::Mat halftone = cv::imread(argv[1], cv::IMREAD_COLOR);
        if (halftone.empty()) {
            std::fprintf(stderr, "%s: cannot read\n", argv[1]);
            return 2;
        }
        std::printf("%s: the window's run (islands, preview outlines, background)\n", argv[1]);
        double first = 0;
        // Jobs 1 runs first, so first is set before any later level divides by it.
        for (int jobs : {1, 2, 3}) {
            RunChoices window;
            window.find_islands = true;
            const RunParams run = run_params(params, window, {}, QPoint(), halftone.cols);
            PotraceSettings tracer = default_potrace_settings();
            tracer.jobs = jobs;
            double best = 0;
            RunTimings timings;
            for (int round = 0; round < 3; ++round) {
                QElapsedTimer t;
                t.start();
                // A fresh clone each round, so every round starts from the whole picture.
                const RunResult out = *vectorize_picture(halftone.clone(), run, tracer);
                const double whole = ms(t);
                // The timings kept are those of the fastest round, so the stage breakdown matches
                // the printed best time.
                if (round == 0 || whole < best) {
                    best = whole;
                    timings = out.timings;
                }
            }
            if (jobs == 1) first = best;
            // The potrace total sums splitting, bitmap writing, the child and reading back.
            std::printf("  jobs %d: %7.0f ms (best of 3), %.2f x jobs 1; potrace %.0f ms in %d band(s), bands chosen in %.0f ms\n",
                        jobs, best, best / first,
                        timings.potrace.split_ms + timings.potrace.write_ms + timings.potrace.child_ms + timings.potrace.read_ms,
                        timings.potrace.bands, timings.potrace.split_ms);
        }
    }
    return 0;
}

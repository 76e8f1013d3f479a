// The kerf offset of one vectorization run (default parameters) per picture: apply_kerf on the
// export geometry of each profile, for black and for white material, against the geometry itself;
// and the preview's cut path (geometry, offset and pixel path together), with what the window's
// thread spends handing a run's outlines over to it. Goal: the offset of the halftone page under 1 s.
//   bench_kerf PICTURE... [--width MM] [--kerf MM] [--jobs N]
#include "geometry/export_geometry.h"
#include "geometry/kerf_offset.h"
#include "vectorize/pipeline.h"
#include "vectorize/potrace_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace velmora;

namespace {

// The best of three: this is a shared machine.
template <typename F>
double best_ms(F&& stage)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        stage();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (i == 0 || ms < best) best = ms;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList pictures;
    double width = DEFAULT_MM_WIDTH, kerf = 0.2;
    int jobs = default_jobs();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc)
            width = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--kerf") == 0 && i + 1 < argc)
            kerf = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else
            pictures << QString::fromLocal8Bit(argv[i]);
    }
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "usage: %s PICTURE... [--width MM] [--kerf MM]\n", argv[0]);
        return 1;
    }
    for (const QString& picture : pictures) {
        cv::Mat img = cv::imread(picture.toStdString(), cv::IMREAD_COLOR);
        if (img.empty()) {
            std::fprintf(stderr, "%s: cannot read\n", qPrintable(picture));
            return 2;
        }
        const int w = img.cols, h = img.rows;
        const RunResult out = *vectorize_picture(std::move(img), RunParams{});
        std::printf("%s: %d x %d px at %.1f mm, kerf %.2f mm, %d jobs\n", qPrintable(picture), w, h, width, kerf, jobs);
        for (const ExportProfile profile : {ExportProfile::Standard, ExportProfile::Refined, ExportProfile::Lines}) {
            ExportOptions options;
            options.profile = profile;
            options.circles = profile == ExportProfile::Refined;
            options.jobs = jobs;
            ExportGeometry g;
            const double geometry_ms =
                best_ms([&] { g = build_export_geometry(w, h, width, PathMode::Arcs, out.contours, out.geometry, options); });
            std::size_t vertices = 0;
            for (const BulgePolyline& p : g.polylines) vertices += p.size();
            std::printf("  %-8s geometry %8.1f ms  (%zu outlines, %zu vertices)\n", qPrintable(export_profile_key(profile)), geometry_ms,
                        g.polylines.size(), vertices);
            for (const bool white : {false, true}) {
                KerfResult r;
                std::size_t after = 0;
                const double kerf_ms = best_ms([&] {
                    ExportGeometry copy = g;
                    r = apply_kerf(copy, kerf, white, jobs);
                    after = 0;
                    for (const BulgePolyline& p : copy.polylines) after += p.size();
                });
                std::printf("           kerf, %s %8.1f ms  (%d dropped, %zu vertices)\n", white ? "white" : "black", kerf_ms,
                            r.dropped, after);
            }
        }
        CutPath cut;
        const double preview_ms =
            best_ms([&] { cut = kerf_cut_path(w, h, width, PathMode::Arcs, out.contours, out.geometry, kerf, false, jobs); });
        std::printf("  preview cut path  %8.1f ms  (%d dropped, %d path elements)\n", preview_ms, cut.dropped,
                    cut.path.elementCount());
        // The window makes the path on a thread of its own; on its own thread it only copies the
        // outlines and curves over.
        const double handover_ms = best_ms([&] {
            const ContourList contours = out.contours;
            const std::optional<TraceGeometry> geometry = out.geometry;
        });
        std::printf("  window's hand-over %7.1f ms\n", handover_ms);
    }
    return 0;
}

// Centre lines of a picture: the whole run (grey picture, mask, thinning, graph, smoothing) and
// the export geometry (fitting, ordering), median of a few rounds, with the figures --json gives.
//   bench_centerline [--width MM] [--rounds N] PICTURE...
#include "geometry/export_geometry.h"
#include "geometry/open_paths.h"
#include "vectorize/pipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

using namespace velmora;

namespace {
// Converts the timer's elapsed nanoseconds to milliseconds as a double, keeping the
// sub-millisecond part that QElapsedTimer::elapsed() would round away.
double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Takes the samples by value so sorting leaves the caller's vector alone; for an even count it
// returns the upper middle value, e.g. {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives v[2] = 3, and
// an empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double width = DEFAULT_MM_WIDTH;
    int rounds = 5;
    std::vector<const char*> pictures;
    // --width and --rounds take the next argument only when one follows; otherwise the flag itself
    // is taken as a picture. --rounds is held to at least 1, so "--rounds 0" still runs once;
    // every other argument is a picture path.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--width") && i + 1 < argc) width = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else pictures.push_back(argv[i]);
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "usage: %s [--width MM] [--rounds N] PICTURE...\n", argv[0]);
        return 1;
    }
    for (const char* path : pictures) {
        const cv::Mat img = cv::imread(path, cv::IMREAD_COLOR);
        if (img.empty()) {
            std::fprintf(stderr, "%s: cannot read\n", path);
            return 2;
        }
        RunParams params;
        params.centerline = true;
        params.mm_width = width;
        params.hide_bg = true;  // as velmora-trace runs
        std::vector<double> whole, run, thinning, geometry;
        RunResult out;
        ExportGeometry g;
        // Each round clones the picture afresh and times the run and the geometry separately; t
        // keeps running across both, so whole is their sum. Only the last round's out and g are
        // used for the counts and lengths printed below.
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            out = *vectorize_picture(img.clone(), params);
            run.push_back(ms(t));
            thinning.push_back(out.timings.sampling_ms);
            QElapsedTimer tg;
            tg.start();
            g = build_export_geometry(img.cols, img.rows, width, PathMode::Centerline, out.contours, std::nullopt);
            geometry.push_back(ms(tg));
            whole.push_back(ms(t));
        }
        std::size_t vertices = 0;
        for (const BulgePolyline& p : g.polylines) vertices += p.size();
        // The same travel measure on the path ends in the order the run traced them and in the
        // order the export geometry puts them, so the two figures show what ordering saves.
        const double before = travel_length(path_ends(img.cols, img.rows, width, out.contours));
        const double after = travel_length(path_ends(g));
        // Millimetres per picture pixel, e.g. 200 mm over 2000 px gives 0.1, so a median stroke
        // width of 5 px prints as 0.50 mm.
        const double px = width / img.cols;
        std::printf("%s: %d x %d px at %.1f mm, %zu paths, %zu vertices, %d areas too wide\n", path, img.cols, img.rows, width,
                    g.polylines.size(), vertices, out.centerline ? out.centerline->wide_areas : 0);
        std::printf("  whole (run + geometry) %8.1f ms   (goal < 1000 ms on the text page at 300 dpi)\n", median(whole));
        std::printf("  run                    %8.1f ms\n", median(run));
        std::printf("    of which centre lines %7.1f ms\n", median(thinning));
        std::printf("  geometry (fit, order)  %8.1f ms\n", median(geometry));
        std::printf("  cut length %.1f mm; pen-up travel %.1f mm as traced, %.1f mm ordered\n", cut_length(g), before, after);
        if (out.centerline)
            std::printf("  stroke width %.2f mm (%.2f … %.2f)\n", out.centerline->widths.median * px, out.centerline->widths.min * px,
                        out.centerline->widths.max * px);
    }
    return 0;
}

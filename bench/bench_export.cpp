// Export of one vectorization run (default parameters) per picture: the time of each stage against
// the run itself, how many vertices arcs mode writes against lines mode, the export profiles (their
// cost and vertices), and what the checked export adds to an export.
//   bench_export PICTURE... [--width MM]
#include "dxf/dxf_document.h"
#include "geometry/bulge_arc.h"
#include "export/export_check.h"
#include "export/export_confirmation.h"
#include "export/export_formats.h"
#include "geometry/export_geometry.h"
#include "export/plt_writer.h"
#include "common/safe_save.h"
#include "export/svg_writer.h"
#include "vectorize/pipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <algorithm>
#include <cstring>

using namespace velmora;

namespace {

// Elapsed nanoseconds as fractional milliseconds.
double ms_since(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Keeps the fastest of the rounds; the first round sets the starting value, and zero or negative
// rounds return 0.
template <typename F>
double best_of(int rounds, F&& stage)
{
    double best = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        stage();
        const double ms = ms_since(t);
        if (i == 0 || ms < best) best = ms;
    }
    return best;
}

template <typename F>
double best_of_three(F&& stage)
{
    return best_of(3, stage);
}

// Counts every vertex of every polyline.
std::size_t vertices(const ExportGeometry& g)
{
    std::size_t n = 0;
    for (const BulgePolyline& p : g.polylines) n += p.size();
    return n;
}

// Lines mode of the same picture at one epsilon: the contours of a run with that setting.
std::size_t line_vertices(const cv::Mat& img, int epsilon, double width)
{
    // A whole run with only epsilon changed, then lines-mode geometry from its contours with no
    // trace geometry, so each call repeats the full vectorization.
    RunParams params;
    params.epsilon = epsilon;
    const RunResult out = *vectorize_picture(img, params);
    return vertices(build_export_geometry(img.cols, img.rows, width, PathMode::Lines, out.contours, std::nullopt));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList pictures;
    double width = DEFAULT_MM_WIDTH;
    // --width is read wherever it appears; everything else is a picture, so a trailing --width
    // with no value becomes a path that fails to read and ends the program with 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
            width = std::atof(argv[++i]);
        } else {
            pictures << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "usage: %s PICTURE... [--width MM]\n", argv[0]);
        return 1;
    }
    // Saved files go into a temporary directory that Qt removes when dir goes out of scope at the
    // end of main.
    QTemporaryDir dir;
    for (const QString& picture : pictures) {
        const cv::Mat img = cv::imread(picture.toStdString(), cv::IMREAD_COLOR);
        if (img.empty()) {
            std::fprintf(stderr, "%s: cannot read\n", qPrintable(picture));
            return 2;
        }
        // The run is given a moved copy so img stays whole for the later runs of line_vertices.
        cv::Mat copy = img.clone();
        QElapsedTimer t;
        t.start();
        const RunResult out = *vectorize_picture(std::move(copy), RunParams{});
        const double run_ms = ms_since(t);

        // Each export stage is timed three times and the best time kept: this is a shared machine.
        ExportGeometry arcs;
        // Arc geometry from the run's contours and trace geometry; the same arcs feed the DXF, SVG
        // and PLT writers below.
        const double geometry_ms = best_of_three([&] {
            arcs = build_export_geometry(img.cols, img.rows, width, PathMode::Arcs, out.contours, out.geometry);
        });
        QByteArray dxf, svg, plt;
        const double dxf_ms = best_of_three([&] { dxf = dxf_document(arcs); });
        QString failed;
        // failed holds the save's error text; empty means the save worked, otherwise the DXF save
        // line is flagged FAILED.
        const double save_ms =
            best_of_three([&] { failed = save_file_atomically(dir.filePath(QStringLiteral("out.dxf")), dxf).error(); });
        const double svg_ms = best_of_three([&] { svg = svg_document(arcs).value_or(QByteArray()); });
        const double plt_ms = best_of_three([&] { plt = plt_document(arcs); });

        // Only geometry, DXF text and save make up the arc export; SVG and PLT are timed but left
        // out of the ratio to the run.
        const double arc_export = geometry_ms + dxf_ms + save_ms;
        // A vertex with a nonzero bulge starts an arc edge, so this counts arcs.
        std::size_t arc_edges = 0;
        for (const BulgePolyline& p : arcs.polylines)
            for (const BulgeVertex& v : p) arc_edges += v.bulge != 0;

        std::printf("%s: %d x %d px at %.1f mm, %zu outlines\n", qPrintable(picture), img.cols, img.rows, width,
                    arcs.polylines.size());
        std::printf("  vectorization run        %8.1f ms\n", run_ms);
        std::printf("  arc geometry             %8.1f ms  (%zu vertices, %zu arcs)\n", geometry_ms, vertices(arcs),
                    arc_edges);
        std::printf("  DXF text                 %8.1f ms  (%.1f MB)\n", dxf_ms, dxf.size() / 1048576.0);
        std::printf("  DXF save                 %8.1f ms%s\n", save_ms, failed.isEmpty() ? "" : "  FAILED");
        std::printf("  SVG text                 %8.1f ms  (%.1f MB)\n", svg_ms, svg.size() / 1048576.0);
        std::printf("  PLT text                 %8.1f ms  (%.1f MB)\n", plt_ms, plt.size() / 1048576.0);
        std::printf("  arc DXF export / run = %.3f  (goal: well under 1)\n", arc_export / run_ms);
        std::size_t lines_at_0 = 0;
        // Lines mode at three epsilons against the arc vertex count; the count at epsilon 0 is
        // kept as the yardstick for the profiles below.
        for (int epsilon : {0, 10, 100}) {
            const std::size_t lines = line_vertices(img, epsilon, width);
            if (epsilon == 0) lines_at_0 = lines;
            std::printf("  lines mode at epsilon %3d: %zu vertices, %.2f x the arc vertices\n", epsilon, lines,
                        static_cast<double>(lines) / static_cast<double>(vertices(arcs)));
        }

        // The profiles, on one thread and on every core; then the checked export of each format. A
        // page of many outlines is measured once: three rounds of every check take minutes.
        const int rounds = out.geometry && out.geometry->paths.size() == 1 && arcs.polylines.size() > 20000 ? 1 : 3;
        // rounds is 1 when the run's geometry has exactly one path and the arc geometry holds over
        // 20000 outlines, else 3.
        for (const ExportProfileInfo& info : export_profiles()) {
            ExportGeometry g;
            // As the window and velmora-trace export: the refined profile with its circles.
            const bool circles = info.profile == ExportProfile::Refined;
            // The same profile built on one thread and on default_jobs() threads; g keeps the
            // second build, which the round-outline survey and the format checks below use.
            const double one = best_of(rounds, [&] {
                g = build_export_geometry(img.cols, img.rows, width, PathMode::Arcs, out.contours, out.geometry,
                                          {info.profile, DEFAULT_CHORD_TOL_MM, 1, circles});
            });
            const double all = best_of(rounds, [&] {
                g = build_export_geometry(img.cols, img.rows, width, PathMode::Arcs, out.contours, out.geometry,
                                          {info.profile, DEFAULT_CHORD_TOL_MM, default_jobs(), circles});
            });
            std::printf("  profile %-9s geometry %8.1f ms (1 thread) %8.1f ms (%d); %zu vertices, %lld arcs, %lld circles; "
                        "lines at epsilon 0 / these = %.2f; geometry / run = %.3f\n",
                        info.key, one, all, default_jobs(), vertices(g), count_arcs(g), count_circles(g),
                        static_cast<double>(lines_at_0) / static_cast<double>(vertices(g)), all / run_ms);
            if (info.profile == ExportProfile::Refined) {
                // Fitted to the picture's edge (above) against fitted to the curves alone (the
                // mask let go), and with circles found.
                std::optional<TraceGeometry> curves = out.geometry;
                // curves is a copy of the run's geometry with its mask and grey released, so the
                // fit has only the curves to go on.
                if (curves) curves->mask.release(), curves->grey.release();
                ExportGeometry from_curves, with_circles;
                const double curves_ms = best_of(rounds, [&] {
                    from_curves = build_export_geometry(img.cols, img.rows, width, PathMode::Arcs, out.contours, curves,
                                                        {info.profile, DEFAULT_CHORD_TOL_MM, default_jobs()});
                });
                // The refined options again with circles switched on, so the time can be set
                // against the plain refined build.
                ExportOptions circles{info.profile, DEFAULT_CHORD_TOL_MM, default_jobs()};
                circles.circles = true;
                const double circles_ms = best_of(rounds, [&] {
                    with_circles = build_export_geometry(img.cols, img.rows, width, PathMode::Arcs, out.contours, out.geometry, circles);
                });
                // std::count returns a difference type, hence %td in the print below.
                const auto circle_count = [](const ExportGeometry& e) {
                    return std::count(e.shapes.begin(), e.shapes.end(), OutlineShape::Circle);
                };
                std::printf("    from the curves alone %8.1f ms (%d); %zu vertices; geometry / run = %.3f\n", curves_ms,
                            default_jobs(), vertices(from_curves), curves_ms / run_ms);
                std::printf("    with circles          %8.1f ms (%d); %zu vertices, %td circles; geometry / run = %.3f\n",
                            circles_ms, default_jobs(), vertices(with_circles), circle_count(with_circles), circles_ms / run_ms);
                // The round shapes (outlines whose every edge is an arc), the three largest: how
                // many arcs each, and how far their radii spread from the outline's mean.
                std::vector<const BulgePolyline*> round;
                // An outline counts as round only if every vertex has a nonzero bulge, i.e. every
                // edge is an arc.
                for (const BulgePolyline& p : g.polylines)
                    if (std::all_of(p.begin(), p.end(), [](const BulgeVertex& v) { return v.bulge != 0; })) round.push_back(&p);
                // The span of the outline's x coordinates, e.g. vertices at x 10, 12.5 and 15 give
                // 5; the sort puts the widest outlines first.
                const auto extent = [](const BulgePolyline* p) {
                    double lo = 1e300, hi = -1e300;
                    for (const BulgeVertex& v : *p) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
                    return hi - lo;
                };
                std::sort(round.begin(), round.end(), [&](auto* a, auto* b) { return extent(a) > extent(b); });
                for (std::size_t i = 0; i < std::min<std::size_t>(3, round.size()); ++i) {
                    const BulgePolyline& p = *round[i];
                    std::vector<double> radii;
                    // The modulo closes the outline: the last vertex's edge runs back to vertex 0,
                    // and each edge's radius comes from its endpoints and bulge.
                    for (std::size_t k = 0; k < p.size(); ++k) {
                        const BulgeVertex& a = p[k];
                        const BulgeVertex& b = p[(k + 1) % p.size()];
                        radii.push_back(arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge).r);
                    }
                    double mean = 0, spread = 0;
                    for (double r : radii) mean += r / static_cast<double>(radii.size());
                    // The largest relative deviation from the mean radius, e.g. radii 2.0, 2.1 and
                    // 1.9 have mean 2.0 and spread 0.05, printed as 5.000 %.
                    for (double r : radii) spread = std::max(spread, std::abs(r - mean) / mean);
                    std::printf("    round outline %zu: %.1f mm across, %zu arcs, mean radius %.3f mm, radii within %.3f %% of it\n",
                                i + 1, extent(&p), p.size(), mean, 100 * spread);
                }
            }
            // For each format: write the bytes, save them, then check them against g and the run's
            // geometry; the export total is the all-core geometry plus write plus save, and a
            // missing deviation prints as -1.
            for (const ExportFormat& f : export_formats()) {
                QByteArray bytes;
                const double write = best_of(rounds, [&] { bytes = f.document(g, default_jobs()).value_or(QByteArray()); });
                const double save = best_of(rounds, [&] { (void)save_file_atomically(dir.filePath(QStringLiteral("p.") + QLatin1String(f.extension)), bytes); });
                ExportCheck check;
                const double checked = best_of(rounds, [&] { check = check_export(f, bytes, g, out.geometry, img.cols, img.rows, width, default_jobs()); });
                std::printf("    %s: export %7.1f ms, check %7.1f ms (%.0f %% of the export), largest deviation %.4f mm (allowed %.4f)%s\n",
                            f.tag, all + write + save, checked, 100 * checked / (all + write + save),
                            check.max_deviation_mm.value_or(-1), check.allowed_mm, check.within() ? "" : "  OUT OF TOLERANCE");
            }
        }
    }
    return 0;
}

// Export of one vectorization run (default parameters) per picture: the time of each stage against
// the run itself, and how many vertices arcs mode writes against lines mode.
//   bench_export PICTURE... [--width MM]
#include "dxf/dxf_document.h"
#include "export/export_geometry.h"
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
#include <cstring>

using namespace velmora;

namespace {

double ms_since(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

template <typename F>
double best_of_three(F&& stage)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        stage();
        const double ms = ms_since(t);
        if (i == 0 || ms < best) best = ms;
    }
    return best;
}

std::size_t vertices(const ExportGeometry& g)
{
    std::size_t n = 0;
    for (const BulgePolyline& p : g.polylines) n += p.size();
    return n;
}

// Lines mode of the same picture at one epsilon: the contours of a run with that setting.
std::size_t line_vertices(const cv::Mat& img, int epsilon, double width)
{
    RunParams params;
    params.epsilon = epsilon;
    const RunResult out = *vectorize_picture(img, params);
    return vertices(build_export_geometry(img.cols, img.rows, width, false, out.contours, std::nullopt));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList pictures;
    double width = DEFAULT_MM_WIDTH;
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
    QTemporaryDir dir;
    for (const QString& picture : pictures) {
        const cv::Mat img = cv::imread(picture.toStdString(), cv::IMREAD_COLOR);
        if (img.empty()) {
            std::fprintf(stderr, "%s: cannot read\n", qPrintable(picture));
            return 2;
        }
        cv::Mat copy = img.clone();
        QElapsedTimer t;
        t.start();
        const RunResult out = *vectorize_picture(std::move(copy), RunParams{});
        const double run_ms = ms_since(t);

        // Each export stage is timed three times and the best time kept: this is a shared machine.
        ExportGeometry arcs;
        const double geometry_ms = best_of_three([&] {
            arcs = build_export_geometry(img.cols, img.rows, width, true, out.contours, out.geometry);
        });
        QByteArray dxf, svg, plt;
        const double dxf_ms = best_of_three([&] { dxf = dxf_document(arcs); });
        QString failed;
        const double save_ms =
            best_of_three([&] { failed = save_file_atomically(dir.filePath(QStringLiteral("out.dxf")), dxf); });
        const double svg_ms = best_of_three([&] { svg = svg_document(arcs).value_or(QByteArray()); });
        const double plt_ms = best_of_three([&] { plt = plt_document(arcs); });

        const double arc_export = geometry_ms + dxf_ms + save_ms;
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
        for (int epsilon : {0, 10, 100}) {
            const std::size_t lines = line_vertices(img, epsilon, width);
            std::printf("  lines mode at epsilon %3d: %zu vertices, %.2f x the arc vertices\n", epsilon, lines,
                        static_cast<double>(lines) / static_cast<double>(vertices(arcs)));
        }
    }
    return 0;
}

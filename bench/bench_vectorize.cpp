// One whole vectorization run (default parameters) per picture, with the time of each stage, the
// potrace child's own time on the same mask, and the peak memory of the process.
//   bench_vectorize PICTURE...
#include "vectorize/pipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <sys/resource.h>

using namespace velmora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE...\n", argv[0]);
        return 1;
    }
    // ru_maxrss is the peak resident size, counted in kilobytes on Linux, so dividing by 1024
    // gives MB.
    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    std::printf("process at start (libraries loaded): %.1f MB\n", start.ru_maxrss / 1024.0);
    // The first unreadable picture ends the program with 2, and the pictures after it are never
    // run.
    for (int i = 1; i < argc; ++i) {
        const cv::Mat img = cv::imread(argv[i], cv::IMREAD_COLOR);
        if (img.empty()) {
            std::fprintf(stderr, "%s: cannot read\n", argv[i]);
            return 2;
        }
        RunParams params;
        cv::Mat copy = img.clone();  // the run lets its picture go early, as the window's does
        QElapsedTimer t;
        // The timer starts after the clone, so copying the picture is not counted in the whole
        // run.
        t.start();
        const RunResult out = *vectorize_picture(std::move(copy), params);
        const double whole = static_cast<double>(t.nsecsElapsed()) / 1e6;
        const RunTimings& s = out.timings;
        // The ratio's baseline is the work the run cannot avoid: preprocessing and the potrace
        // child.
        const double base = s.preprocess_ms + s.potrace.child_ms;
        std::size_t points = 0;
        for (const Contour& c : out.contours) points += static_cast<std::size_t>(c.size());
        std::size_t segments = 0;
        // Curves exist only when geometry is set; otherwise the segment count stays 0.
        if (out.geometry) {
            for (const PotracePath& p : out.geometry->paths) segments += p.size();
        }
        rusage ru{};
        // This is the peak of the process so far, so with several pictures it may belong to an
        // earlier, larger one.
        getrusage(RUSAGE_SELF, &ru);
        std::printf("%s: %d x %d px, %zu contours, %zu points%s\n", argv[i], img.cols, img.rows, out.contours.size(),
                    points, s.used_fallback ? " (fallback tracer)" : "");
        std::printf("  whole run           %8.1f ms\n", whole);
        std::printf("  preprocessing       %8.1f ms\n", s.preprocess_ms);
        std::printf("  corrections/islands %8.1f ms\n", s.corrections_ms);
        std::printf("  bitmap write        %8.1f ms\n", s.potrace.write_ms);
        std::printf("  potrace child       %8.1f ms\n", s.potrace.child_ms);
        std::printf("  SVG read            %8.1f ms\n", s.potrace.read_ms);
        std::printf("  sampling + RDP      %8.1f ms\n", s.sampling_ms);
        std::printf("  background picture  %8.1f ms\n", s.outputs_ms);
        std::printf("  ratio whole / (potrace child + preprocessing) = %.3f  (goal <= 1.3)\n", whole / base);
        // Sizes are counts times element sizes over 1,048,576; a QPointF holds two doubles, so one
        // million points come to about 15.3 MB.
        std::printf("  potrace curves: %zu segments (%.1f MB); contours: %.1f MB of points\n", segments,
                    segments * sizeof(Segment) / 1048576.0, points * sizeof(QPointF) / 1048576.0);
        // The original img is still held, so its size can be reported: 2480 × 3508 pixels × 3
        // bytes is about 24.9 MB.
        std::printf("  peak memory (max RSS so far) %.1f MB; picture pixel bytes %.1f MB\n", ru.ru_maxrss / 1024.0,
                    img.total() * img.elemSize() / 1048576.0);
    }
    return 0;
}

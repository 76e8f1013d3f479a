// The narrow-place search of a page: the page's mask (threshold 128) searched at minimum widths
// from a laser's kerf to a router bit's, the page exported at A4's 210 mm.
//   bench_narrow_places [--mm WIDTH] PICTURE...   (--mm: only that minimum)
#include "corrections/narrow_places.h"

#include <QElapsedTimer>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace velmora;

int main(int argc, char** argv)
{
    std::vector<double> minimums{0.2, 0.5, 1.0, 3.0};
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--mm") {
        minimums = {std::atof(argv[2])};
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "bench_narrow_places [--mm WIDTH] PICTURE...\n");
        return 2;
    }
    constexpr double PAGE_MM = 210.0;
    constexpr int RUNS = 7;
    for (int a = first; a < argc; ++a) {
        const cv::Mat grey = cv::imread(argv[a], cv::IMREAD_GRAYSCALE);
        if (grey.empty()) {
            std::fprintf(stderr, "cannot read %s\n", argv[a]);
            return 1;
        }
        cv::Mat mask;
        cv::threshold(grey, mask, 128, 255, cv::THRESH_BINARY);
        std::printf("%s (%d × %d)\n", argv[a], mask.cols, mask.rows);
        for (const double mm : minimums) {
            const double px = min_feature_width_px(mm, mask.cols, PAGE_MM);
            std::vector<double> times;
            std::size_t found = 0;
            for (int i = 0; i < RUNS; ++i) {
                QElapsedTimer t;
                t.start();
                found = find_narrow_places(mask, false, px).size();
                times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            }
            std::sort(times.begin(), times.end());
            std::printf("  minimum %.1f mm (%.1f px): %zu places, median %.1f ms, best %.1f ms\n", mm, px, found,
                        times[times.size() / 2], times.front());
        }
    }
    return 0;
}

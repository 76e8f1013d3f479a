// Bridge proposals on whole pages: a drawn stencil page of 100 rings (goal < 300 ms), and each
// picture given, as black material and as a stencil (white material); the halftone page has tens
// of thousands of islands, of which the largest 400 are looked at (goal < 3 s). The mask is the
// run's (default settings); the bridge is the window's default width at the default export width.
//   bench_bridge_proposals [PICTURE...]
#include "bench_timing.h"
#include "corrections/bridge_proposals.h"
#include "corrections/mask_edits.h"
#include "vectorize/pipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {
// An A4 page at 300 dpi: 10 × 10 cut-away rings in a black sheet, each holding an island.
cv::Mat ring_page()
{
    cv::Mat page(3508, 2480, CV_8UC3, cv::Scalar(0, 0, 0));
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            const cv::Point c(180 + col * 236, 200 + row * 330);
            cv::circle(page, c, 100, cv::Scalar(255, 255, 255), cv::FILLED);
            cv::circle(page, c, 60 + (row + col) % 5 * 5, cv::Scalar(0, 0, 0), cv::FILLED);
        }
    return page;
}

void measure(const char* name, const cv::Mat& picture, bool material_white, double goal_ms)
{
    RunParams params;
    params.material_white = material_white;
    cv::Mat mask;
    const double mask_ms = median_ms(3, [&] { mask = corrected_mask(picture, params); });
    const double px = std::max(1.0, BRIDGE_DEFAULT_MM * px_per_mm(picture.cols, params.mm_width));
    BridgeProposals p;
    const double ms = median_ms(3, [&] { p = propose_bridges(mask, material_white, px, {ISLANDS_MAX_DRAWN, params.min_area}); });
    std::vector<MaskEdit> edits;
    for (const BridgeProposal& b : p.bridges) edits.push_back({stroke_value(StrokeTool::Bridge, material_white), {b.island, b.other}, px});
    const int left = find_islands(apply_mask_edits(mask, edits), material_white, params.min_area).count;
    std::printf("  %-28s %s material: %6d islands, %3d looked at, %3zu bridges of %.1f px, %d untied, %d islands left   "
                "propose_bridges %.0f ms median of 3   goal < %.0f ms   (the window adds the run's mask: %.0f ms)\n",
                name, material_white ? "white" : "black", p.islands, p.considered, p.bridges.size(), px, p.untied, left, ms, goal_ms,
                mask_ms);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    measure("ring page (drawn, 100 rings)", ring_page(), false, 300);
    for (int i = 1; i < argc; ++i) {
        const cv::Mat img = cv::imread(argv[i], cv::IMREAD_COLOR);
        if (img.empty()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        for (bool white : {false, true}) measure(argv[i], img, white, 3000);
    }
    return 0;
}

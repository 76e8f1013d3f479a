// Where a mask may be cut into horizontal bands that potrace traces on its own, each band giving
// exactly the paths, in exactly the order, that one trace of the whole mask gives for its rows.
//
// Why this holds: potrace finds each outline from the top-left pixel of a part it has not yet
// visited, scanning rows top-down, and writes every outer path followed by its holes and, depth
// first, what lies inside them. An outline depends only on its own pixels, on the parts nested
// inside it and, where two pixels meet only at a corner, on the pixels within four of that corner
// (potrace's turn rule counts them). A band whose edges cut none of these ties traces alike alone,
// and its outer paths all come before those of the bands below it.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <vector>

namespace velmora {

// Rows [top, bottom) of the mask.
struct TraceBand {
    int top = 0;
    int bottom = 0;
    bool operator==(const TraceBand&) const = default;
};

// Below this many boundary edges a page is traced in one piece: starting a second tracer would
// cost more than it saves.
inline constexpr long long MIN_SPLIT_EDGES = 20000;

// At most `jobs` bands covering every row of the mask in order, balanced by boundary length
// (what potrace's time follows). Traced parts are the mask's zero pixels, as potrace sees them in
// the bitmap we write. One band when jobs ≤ 1, the page is small, nothing can be cut, or `cancel`
// is set while the mask is looked at.
std::vector<TraceBand> trace_bands(const cv::Mat& mask, int jobs, long long min_split_edges = MIN_SPLIT_EDGES,
                                   const std::atomic<bool>* cancel = nullptr);

// The rows each band must keep together: true at row r when a cut between rows r − 1 and r would
// separate parts that potrace traces together. Index 0 and rows() are always free. For tests and
// the benchmark.
std::vector<bool> tied_rows(const cv::Mat& mask);

}  // namespace velmora

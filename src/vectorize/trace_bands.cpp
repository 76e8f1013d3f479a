#include "vectorize/trace_bands.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace velmora {

namespace {

// How far potrace's turn rule looks from a corner where two pixels meet diagonally: four pixels
// on each side.
constexpr int TURN_REACH = 4;

struct DisjointSets {
    std::vector<int> parent;
    explicit DisjointSets(int n) : parent(static_cast<std::size_t>(n)) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int a)
    {
        while (parent[static_cast<std::size_t>(a)] != a) {
            int& up = parent[static_cast<std::size_t>(a)];
            up = parent[static_cast<std::size_t>(up)];
            a = up;
        }
        return a;
    }
    void unite(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
};

struct FirstPixel {
    int row = -1;
    int col = -1;
};

// What the band choice needs of a mask: which cuts are tied, and each row's boundary edges.
struct MaskTies {
    std::vector<bool> tied;         // rows + 1 entries
    std::vector<long long> edges;  // per row
};

// nullopt when `cancel` is set on the way.
std::optional<MaskTies> analyse(const cv::Mat& mask, const std::atomic<bool>* cancel = nullptr)
{
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    CV_Assert(mask.type() == CV_8UC1);
    const int rows = mask.rows, cols = mask.cols;
    MaskTies out;
    out.tied.assign(static_cast<std::size_t>(rows) + 1, false);
    out.edges.assign(static_cast<std::size_t>(rows), 0);
    if (rows == 0 || cols == 0) return out;

    cv::Mat black = mask == 0;  // what potrace traces
    cv::Mat white = mask != 0;
    cv::Mat black_labels, white_labels;
    // Parts joined at a corner may be one outline for potrace, and a hole it sees may leak at a
    // corner: parts in 8-connectivity and holes in 4 group at least what potrace groups.
    const int n_black = cv::connectedComponents(black, black_labels, 8, CV_32S);
    if (cancelled()) return std::nullopt;
    const int n_white = cv::connectedComponents(white, white_labels, 4, CV_32S);
    if (cancelled()) return std::nullopt;

    std::vector<FirstPixel> black_first(static_cast<std::size_t>(n_black)), white_first(static_cast<std::size_t>(n_white));
    std::vector<int> black_last_row(static_cast<std::size_t>(n_black), -1);
    std::vector<char> white_outside(static_cast<std::size_t>(n_white), 0);
    for (int r = 0; r < rows; ++r) {
        const int* bl = black_labels.ptr<int>(r);
        const int* wl = white_labels.ptr<int>(r);
        const uchar* b = black.ptr<uchar>(r);
        const uchar* below = r + 1 < rows ? black.ptr<uchar>(r + 1) : nullptr;
        long long edges = 0;
        for (int c = 0; c < cols; ++c) {
            if (const int l = bl[c]; l != 0) {
                FirstPixel& f = black_first[static_cast<std::size_t>(l)];
                if (f.row < 0) f = {r, c};
                black_last_row[static_cast<std::size_t>(l)] = r;
            } else {
                const int w = wl[c];
                FirstPixel& f = white_first[static_cast<std::size_t>(w)];
                if (f.row < 0) f = {r, c};
                if (r == 0 || r == rows - 1 || c == 0 || c == cols - 1) white_outside[static_cast<std::size_t>(w)] = 1;
            }
            const bool here = b[c] != 0;
            edges += here != (c + 1 < cols && b[c + 1] != 0);
            edges += here != (below && below[c] != 0);
            if (c == 0) edges += here;
            if (r == 0) edges += here;
        }
        out.edges[static_cast<std::size_t>(r)] = edges;
    }

    DisjointSets sets(n_black);
    // A part inside a hole goes with the part around the hole: the region just above a region's
    // first pixel is the one that encloses it.
    for (int l = 1; l < n_black; ++l) {
        const FirstPixel f = black_first[static_cast<std::size_t>(l)];
        if (f.row <= 0) continue;
        const int w = white_labels.at<int>(f.row - 1, f.col);
        if (white_outside[static_cast<std::size_t>(w)]) continue;
        const FirstPixel hole = white_first[static_cast<std::size_t>(w)];
        sets.unite(l, black_labels.at<int>(hole.row - 1, hole.col));
    }
    if (cancelled()) return std::nullopt;
    // Where two pixels meet only at a corner, potrace's turn depends on every pixel near it.
    for (int r = 0; r + 1 < rows; ++r) {
        if (r % 256 == 0 && cancelled()) return std::nullopt;
        const uchar* top = black.ptr<uchar>(r);
        const uchar* bottom = black.ptr<uchar>(r + 1);
        for (int c = 0; c + 1 < cols; ++c) {
            const uchar a = top[c], b = top[c + 1];
            if (a == b || a != bottom[c + 1] || b != bottom[c]) continue;
            const int own = black_labels.at<int>(r, a ? c : c + 1);
            const int r0 = std::max(0, r + 1 - TURN_REACH), r1 = std::min(rows, r + 1 + TURN_REACH);
            const int c0 = std::max(0, c + 1 - TURN_REACH), c1 = std::min(cols, c + 1 + TURN_REACH);
            for (int y = r0; y < r1; ++y) {
                const int* bl = black_labels.ptr<int>(y);
                for (int x = c0; x < c1; ++x)
                    if (bl[x] != 0 && bl[x] != own) sets.unite(bl[x], own);
            }
        }
    }

    // Every group spans its rows; no cut may fall inside a span.
    std::vector<int> top(static_cast<std::size_t>(n_black), rows), bottom(static_cast<std::size_t>(n_black), -1);
    for (int l = 1; l < n_black; ++l) {
        const auto g = static_cast<std::size_t>(sets.find(l));
        top[g] = std::min(top[g], black_first[static_cast<std::size_t>(l)].row);
        bottom[g] = std::max(bottom[g], black_last_row[static_cast<std::size_t>(l)]);
    }
    std::vector<int> cover(static_cast<std::size_t>(rows) + 2, 0);
    for (int g = 1; g < n_black; ++g) {
        const auto i = static_cast<std::size_t>(g);
        if (bottom[i] > top[i]) {
            ++cover[static_cast<std::size_t>(top[i]) + 1];
            --cover[static_cast<std::size_t>(bottom[i]) + 1];
        }
    }
    int depth = 0;
    for (int r = 1; r < rows; ++r) {
        depth += cover[static_cast<std::size_t>(r)];
        out.tied[static_cast<std::size_t>(r)] = depth > 0;
    }
    return out;
}

}  // namespace

std::vector<bool> tied_rows(const cv::Mat& mask)
{
    return analyse(mask)->tied;
}

std::vector<TraceBand> trace_bands(const cv::Mat& mask, int jobs, long long min_split_edges, const std::atomic<bool>* cancel)
{
    const int rows = mask.rows;
    const std::vector<TraceBand> whole{{0, rows}};
    if (jobs <= 1 || rows < 2) return whole;
    const std::optional<MaskTies> analysed = analyse(mask, cancel);
    if (!analysed) return whole;
    const MaskTies& ties = *analysed;
    std::vector<long long> before(static_cast<std::size_t>(rows) + 1, 0);  // edges in rows < r
    for (int r = 0; r < rows; ++r)
        before[static_cast<std::size_t>(r) + 1] = before[static_cast<std::size_t>(r)] + ties.edges[static_cast<std::size_t>(r)];
    const long long total = before.back();
    if (total < min_split_edges) return whole;

    std::vector<int> free_cuts;
    for (int r = 1; r < rows; ++r)
        if (!ties.tied[static_cast<std::size_t>(r)]) free_cuts.push_back(r);

    std::vector<TraceBand> bands;
    int from = 0;
    for (int k = 1; k < jobs && !free_cuts.empty(); ++k) {
        // The free cut whose share of the edges is closest to k / jobs.
        const long long target = total * k / jobs;
        auto it = std::lower_bound(free_cuts.begin(), free_cuts.end(), target,
                                   [&](int r, long long t) { return before[static_cast<std::size_t>(r)] < t; });
        int cut = it == free_cuts.end() ? free_cuts.back() : *it;
        if (it != free_cuts.begin()) {
            const int previous = *std::prev(it);
            if (std::llabs(before[static_cast<std::size_t>(previous)] - target) <
                std::llabs(before[static_cast<std::size_t>(cut)] - target))
                cut = previous;
        }
        // No band without an edge to trace.
        if (cut <= from || before[static_cast<std::size_t>(cut)] == before[static_cast<std::size_t>(from)] ||
            before[static_cast<std::size_t>(cut)] == total)
            continue;
        bands.push_back({from, cut});
        from = cut;
    }
    bands.push_back({from, rows});
    return bands;
}

}  // namespace velmora

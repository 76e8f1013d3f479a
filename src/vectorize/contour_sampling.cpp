/*
 * Turns potrace curves into point outlines in picture pixels. Each path is cut into pieces
 * wherever one segment's start lies more than JUMP_THRESHOLD from the previous segment's end. Each
 * piece's segments are sampled into points, scaled down by ten and flipped in y against img_h.
 * Each outline is then dropped or simplified by Ramer–Douglas–Peucker in _finalize_contour. Large
 * jobs sample the second half of the pieces on another thread and append its outlines after the
 * first half's, so the output order matches the input.
 */
#include "vectorize/contour_sampling.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <iterator>
#include <utility>

namespace velmora {

// Linear in epsilon: 0 gives RDP_TOL_BASE, 100 gives RDP_TOL_BASE + RDP_TOL_RANGE, 50 lies halfway
// between.
double rdp_tolerance(int epsilon)
{
    return RDP_TOL_BASE + epsilon / 100.0 * RDP_TOL_RANGE;
}

namespace {

// One outline's run of segments: a path cut at its gaps.
struct Piece {
    const PotracePath* path;
    // Half-open range [begin, end) of segment indices into *path, which must outlive the piece.
    std::size_t begin, end;
};

std::vector<Piece> split_at_gaps(const std::vector<PotracePath>& paths)
{
    std::vector<Piece> pieces;
    for (const PotracePath& path : paths) {
        std::size_t begin = 0;
        for (std::size_t i = 1; i < path.size(); ++i) {
            const QPointF gap = path[i].start() - path[i - 1].end();
            // Compared squared, so no square root is taken per segment.
            if (gap.x() * gap.x() + gap.y() * gap.y() > JUMP_THRESHOLD * JUMP_THRESHOLD) {
                pieces.push_back({&path, begin, i});
                begin = i;
            }
        }
        pieces.push_back({&path, begin, path.size()});  // also an empty path: nothing to keep
    }
    return pieces;
}

ContourList sample_pieces(const Piece* first, const Piece* last, int img_h, int min_area, double rdp_tol)
{
    ContourList contours;
    Contour points;  // reused: resize(0) keeps its capacity
    points.reserve(4096);
    for (const Piece* piece = first; piece != last; ++piece) {
        points.resize(0);
        for (std::size_t i = piece->begin; i < piece->end; ++i) {
            const Segment& seg = (*piece->path)[i];
            const int n = _seg_samples(seg);
            for (int j = 0; j < n; ++j) {
                // t runs over [0, 1) and never reaches 1: a segment's end point is the next
                // segment's start at j = 0, so it is not doubled.
                const QPointF p = seg_point(seg, static_cast<double>(j) / n);
                points.append(QPointF(p.x() / 10.0, img_h - p.y() / 10.0));
            }
        }
        // Works on one piece at a time; an empty piece gives no points and is dropped here.
        _finalize_contour(points, min_area, rdp_tol, contours);
    }
    return contours;
}

}  // namespace

ContourList sample_potrace_paths(const std::vector<PotracePath>& paths, int img_h, int min_area, double rdp_tol)
{
    const std::vector<Piece> pieces = split_at_gaps(paths);
    const Piece* begin = pieces.data();
    const Piece* end = begin + pieces.size();
    // Pieces are independent: a big job is shared with a second core, the halves joined in order
    // (halftone page: 1250 ms on one core).
    std::size_t segments = 0;
    for (const PotracePath& p : paths) segments += p.size();
    if (segments < 20000) return sample_pieces(begin, end, img_h, min_area, rdp_tol);
    std::size_t half = 0;
    const Piece* middle = begin;
    // Walks pieces until they hold half the segments, e.g. 30000 segments in three pieces of
    // 10000: half reaches 20000 at the second, so the second thread takes only the third.
    while (middle != end && half < segments / 2) {
        half += middle->end - middle->begin;
        ++middle;
    }
    // Pieces point into `paths` and `pieces`, both kept alive until get() returns below.
    auto second = std::async(std::launch::async, sample_pieces, middle, end, img_h, min_area, rdp_tol);
    ContourList contours = sample_pieces(begin, middle, img_h, min_area, rdp_tol);
    ContourList rest = second.get();
    contours.insert(contours.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return contours;
}

void _finalize_contour(const Contour& points, int min_area, double rdp_tol, ContourList& contours)
{
    // Drops fewer than three points, a bounding box smaller than min_area, or a result left with
    // fewer than three points.
    if (points.size() < 3) return;
    const QRectF box = points.boundingRect();
    if (box.width() * box.height() < min_area) return;
    Contour simple = _rdp_simplify(points, rdp_tol);
    if (simple.size() >= 3) contours.push_back(std::move(simple));
}

// Iterative Douglas–Peucker with an explicit stack of index ranges; the first and last points are
// always kept.
Contour _rdp_simplify(const Contour& points, double epsilon)
{
    const qsizetype n = points.size();
    if (n < 3) return points;
    // Reused between calls on the same thread: a halftone page simplifies some 10⁵ outlines.
    thread_local std::vector<char> keep;
    thread_local std::vector<std::pair<qsizetype, qsizetype>> stack;
    keep.assign(static_cast<std::size_t>(n), 1);
    stack.clear();
    stack.emplace_back(0, n - 1);
    while (!stack.empty()) {
        const auto [s, e] = stack.back();
        stack.pop_back();
        if (e <= s + 1) continue;
        const QPointF a = points[s];
        const QPointF d = points[e] - a;
        const double l2 = d.x() * d.x() + d.y() * d.y();
        double best = -1.0;
        qsizetype index = s + 1;
        for (qsizetype k = s + 1; k < e; ++k) {
            if (!keep[static_cast<std::size_t>(k)]) continue;
            const QPointF ap = points[k] - a;
            double dist;
            // Ends of the range coincide, so the distance is to that point.
            if (l2 == 0.0) {
                dist = std::sqrt(ap.x() * ap.x() + ap.y() * ap.y());
            } else {
                const double t = (ap.x() * d.x() + ap.y() * d.y()) / l2;  // not clamped: distance to the line
                const double ox = ap.x() - d.x() * t, oy = ap.y() - d.y() * t;
                dist = std::sqrt(ox * ox + oy * oy);
            }
            if (dist > best) {
                best = dist;
                index = k;
            }
        }
        if (best > epsilon) {
            stack.emplace_back(s, index);
            stack.emplace_back(index, e);
        } else {
            // No interior point lies farther than epsilon from the chord, so all of them are
            // dropped.
            std::fill(keep.begin() + s + 1, keep.begin() + e, 0);
        }
    }
    qsizetype kept = 0;
    for (char k : keep) kept += k;
    Contour out;
    out.reserve(kept);
    for (qsizetype k = 0; k < n; ++k) {
        if (keep[static_cast<std::size_t>(k)]) out.append(points[k]);
    }
    return out;
}

}  // namespace velmora

/*
 * Orders paths for short pen-up travel in two stages. First a greedy walk runs the nearest free
 * path next, which EndGrid finds. Then bounded 2-opt passes reverse runs of that order. EndGrid
 * keeps a reference to the ends vector and marks taken paths, so it must not outlive the vector.
 * travel_length measures travel either in listed order or in an OrderedPath order.
 */
#include "geometry/path_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

double dist(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPointF entry(const PathEnds& p, bool reversed)
{
    return reversed ? p.end : p.start;
}

QPointF exit(const PathEnds& p, bool reversed)
{
    return reversed ? p.start : p.end;
}

// Buckets of a grid over the paths' ends, so that the nearest free path is found by looking at
// the cells around the pen in growing rings instead of at every path (a text page has thousands).
class EndGrid {
public:
    // The grid spans the box of all ends, with cells sized so that about one path falls in each on
    // average. For example, 100 paths over 50 × 20 give cells of sqrt(1000 / 100) ≈ 3.16, which
    // makes 16 × 7 cells.
    explicit EndGrid(const std::vector<PathEnds>& paths) : paths_(paths), free_(paths.size(), 1)
    {
        double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (const PathEnds& p : paths)
            for (QPointF q : {p.start, p.end}) {
                x0 = std::min(x0, q.x());
                y0 = std::min(y0, q.y());
                x1 = std::max(x1, q.x());
                y1 = std::max(y1, q.y());
            }
        x0_ = x0;
        y0_ = y0;
        const double area = std::max(1e-12, (x1 - x0) * (y1 - y0));
        cell_ = std::max(1e-9, std::sqrt(area / static_cast<double>(std::max<std::size_t>(1, paths.size()))));
        // When every end lies on one line or point, the area gives no usable size, so the cell
        // becomes a sixteenth of the longer side instead, or 1e-9 / 16 when all ends coincide.
        if (x1 - x0 < 1e-9 || y1 - y0 < 1e-9) cell_ = std::max({x1 - x0, y1 - y0, 1e-9}) / 16;
        // Each side is capped at 4096 cells. col and row clamp points beyond the last cell into
        // it.
        nx_ = std::clamp(static_cast<long>((x1 - x0) / cell_) + 1, 1L, 4096L);
        ny_ = std::clamp(static_cast<long>((y1 - y0) / cell_) + 1, 1L, 4096L);
        cells_.resize(static_cast<std::size_t>(nx_ * ny_));
        for (std::size_t i = 0; i < paths.size(); ++i) {
            cells_[cell_of(paths[i].start)].push_back(i);
            // A path whose ends coincide is filed only once, under its start.
            if (dist(paths[i].start, paths[i].end) > 0) cells_[cell_of(paths[i].end)].push_back(i);
        }
    }

    void take(std::size_t i) { free_[i] = 0; }

    // The nearest free path to p and whether it is entered at its end.
    OrderedPath nearest(QPointF p) const
    {
        const long cx = col(p.x()), cy = row(p.y());
        OrderedPath best;
        double best_d = std::numeric_limits<double>::max();
        // Rings grow outward from the pen's cell, and each ring scans only the cells exactly that
        // many steps away (Chebyshev distance).
        for (long ring = 0; ring < std::max(nx_, ny_); ++ring) {
            // Every point in ring r + 1 and beyond is at least r cells away.
            if (best_d < static_cast<double>(ring - 1) * cell_) break;
            for (long y = cy - ring; y <= cy + ring; ++y) {
                if (y < 0 || y >= ny_) continue;
                for (long x = cx - ring; x <= cx + ring; ++x) {
                    if (x < 0 || x >= nx_) continue;
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) != ring) continue;
                    for (std::size_t i : cells_[static_cast<std::size_t>(y * nx_ + x)]) {
                        if (!free_[i]) continue;
                        const double ds = dist(p, paths_[i].start), de = dist(p, paths_[i].end);
                        // Ties between starts go to the lower index, which keeps the result
                        // deterministic. An end replaces the best only when strictly nearer, so a
                        // ring is entered at its start.
                        if (ds < best_d || (ds == best_d && i < best.index)) {
                            best_d = ds;
                            best = {i, false};
                        }
                        if (de < best_d) {
                            best_d = de;
                            best = {i, true};
                        }
                    }
                }
            }
        }
        // The last ring reaches every cell from any starting cell, so while a free path remains
        // one is found. With none free, best stays at index 0.
        return best;
    }

private:
    // A pen outside the grid is clamped to the border cell, so the search still begins inside the
    // grid.
    long col(double x) const { return std::clamp(static_cast<long>((x - x0_) / cell_), 0L, nx_ - 1); }
    long row(double y) const { return std::clamp(static_cast<long>((y - y0_) / cell_), 0L, ny_ - 1); }
    std::size_t cell_of(QPointF p) const { return static_cast<std::size_t>(row(p.y()) * nx_ + col(p.x())); }

    const std::vector<PathEnds>& paths_;
    std::vector<char> free_;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    long nx_ = 1, ny_ = 1;
    std::vector<std::vector<std::size_t>> cells_;
};

}  // namespace

double travel_length(const std::vector<PathEnds>& paths)
{
    double t = 0;
    // Counts each move from a path's end to the next path's start as listed, with no reversal. One
    // path or none gives 0.
    for (std::size_t i = 1; i < paths.size(); ++i) t += dist(paths[i - 1].end, paths[i].start);
    return t;
}

double travel_length(const std::vector<PathEnds>& paths, const std::vector<OrderedPath>& order)
{
    double t = 0;
    for (std::size_t i = 1; i < order.size(); ++i)
        t += dist(exit(paths[order[i - 1].index], order[i - 1].reversed), entry(paths[order[i].index], order[i].reversed));
    return t;
}

std::vector<OrderedPath> order_paths(const std::vector<PathEnds>& paths, QPointF from)
{
    std::vector<OrderedPath> order;
    if (paths.empty()) return order;
    order.reserve(paths.size());
    EndGrid grid(paths);
    QPointF pen = from;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const OrderedPath next = grid.nearest(pen);
        grid.take(next.index);
        order.push_back(next);
        // The pen leaves from the exit of the path just run: its end, or its start when it is
        // reversed.
        pen = exit(paths[next.index], next.reversed);
    }

    // 2-opt: running paths i … j backwards (each one reversed) when that shortens the two pen-up
    // moves around them. An open route: nothing before the first path or after the last.
    const std::size_t n = order.size();
    // in and out give the entry and exit that order[k] would have if flipped, without changing it.
    const auto in = [&](std::size_t k, bool flip) {
        return entry(paths[order[k].index], order[k].reversed != flip);
    };
    const auto out = [&](std::size_t k, bool flip) {
        return exit(paths[order[k].index], order[k].reversed != flip);
    };
    // At most 8 passes run, and the loop stops early after a pass with no improvement.
    for (int pass = 0; pass < 8; ++pass) {
        bool improved = false;
        for (std::size_t i = 0; i < n; ++i) {
            // Each run spans at most TWO_OPT_WINDOW + 1 paths, so each pass tries about n × 401
            // runs at most.
            const std::size_t last = std::min(n - 1, i + TWO_OPT_WINDOW);
            for (std::size_t j = i; j <= last; ++j) {
                double before = 0, after = 0;
                // Only the two moves at the edges of the run change. The moves inside i … j are
                // the same pairs run backwards, so their lengths stay the same.
                if (i > 0) {
                    before += dist(out(i - 1, false), in(i, false));
                    // Once the run is reversed, it is entered at j flipped, which is j's old exit.
                    after += dist(out(i - 1, false), in(j, true));
                }
                if (j + 1 < n) {
                    before += dist(out(j, false), in(j + 1, false));
                    after += dist(out(i, true), in(j + 1, false));
                }
                // The 1e-9 margin keeps rounding noise from flipping runs back and forth.
                if (after < before - 1e-9) {
                    std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j) + 1);
                    for (std::size_t k = i; k <= j; ++k) order[k].reversed = !order[k].reversed;
                    improved = true;
                }
            }
        }
        if (!improved) break;
    }
    // A ring has its ends together: reversing it changes nothing, so it is never marked reversed.
    for (OrderedPath& o : order)
        if (paths[o.index].start == paths[o.index].end) o.reversed = false;
    return order;
}

}  // namespace velmora

#include "vectorize/centerline.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// Neighbour bits, clockwise from north: N NE E SE S SW W NW.
constexpr int DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

bool bit(int code, int k)
{
    return (code >> k) & 1;
}

// Zhang & Suen, "A fast parallel algorithm for thinning digital patterns" (CACM 1984): which
// neighbourhoods let a pixel go in the first and the second sub-pass.
std::array<std::array<bool, 256>, 2> zhang_suen_table()
{
    std::array<std::array<bool, 256>, 2> t{};
    for (int c = 0; c < 256; ++c) {
        const int b = std::popcount(static_cast<unsigned>(c));
        int a = 0;
        for (int k = 0; k < 8; ++k) a += !bit(c, k) && bit(c, (k + 1) % 8);
        const bool n = bit(c, 0), e = bit(c, 2), s = bit(c, 4), w = bit(c, 6);
        const bool ok = b >= 2 && b <= 6 && a == 1;
        t[0][c] = ok && !(n && e && s) && !(e && s && w);
        t[1][c] = ok && !(n && e && w) && !(n && s && w);
    }
    return t;
}

// Zhang–Suen leaves two-pixel steps on diagonals, which would read as junctions: a pixel of at
// least two neighbours that all hang together (8-connected among themselves) goes without cutting
// anything.
std::array<bool, 256> redundant_table()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (std::popcount(static_cast<unsigned>(c)) < 2) continue;
        std::array<int, 8> group{};
        for (int k = 0; k < 8; ++k) group[k] = k;
        const auto find = [&](int k) {
            while (group[k] != k) k = group[k];
            return k;
        };
        for (int k = 0; k < 8; ++k) {
            if (!bit(c, k)) continue;
            const int next = (k + 1) % 8;
            if (bit(c, next)) group[find(next)] = find(k);
            const int skip = (k + 2) % 8;
            if (k % 2 == 0 && bit(c, skip)) group[find(skip)] = find(k);  // N and E touch across NE
        }
        int groups = 0;
        for (int k = 0; k < 8; ++k) groups += bit(c, k) && find(k) == k;
        t[c] = groups == 1;
    }
    return t;
}

// The skeleton over a picture with a free border of one pixel: 1 = skeleton, 0 = empty.
class Skeleton {
public:
    Skeleton(const cv::Mat& mask) : w_(mask.cols + 2), h_(mask.rows + 2), px_(static_cast<std::size_t>(w_) * h_, 0)
    {
        for (int k = 0; k < 8; ++k) off_[k] = DY[k] * w_ + DX[k];
        for (int y = 0; y < mask.rows; ++y) {
            const uint8_t* row = mask.ptr<uint8_t>(y);
            uint8_t* dst = px_.data() + static_cast<std::size_t>(y + 1) * w_ + 1;
            for (int x = 0; x < mask.cols; ++x) dst[x] = row[x] == 0;
        }
    }

    int width() const { return w_; }
    int code(int i) const
    {
        int c = 0;
        for (int k = 0; k < 8; ++k) c |= (px_[i + off_[k]] != 0) << k;
        return c;
    }
    int offset(int k) const { return off_[k]; }
    uint8_t& at(int i) { return px_[static_cast<std::size_t>(i)]; }

    // Thins in place; returns the skeleton's pixels. Each pass visits only the pixels next to one
    // removed in the pass before: on the text page 1.4 M visits instead of 17 passes over 8.7 M
    // pixels (OpenCV's ximgproc::thinning, which scans the whole picture every pass, took 17 s there).
    template <class Aborted>
    std::vector<int> thin(const Aborted& aborted)
    {
        static const auto table = zhang_suen_table();
        std::vector<uint8_t> queued(px_.size(), 0);
        std::vector<int> todo;
        for (int y = 1; y < h_ - 1; ++y)
            for (int x = 1; x < w_ - 1; ++x) {
                const int i = y * w_ + x;
                if (px_[i] && code(i) != 255) {
                    todo.push_back(i);
                    queued[i] = 1;
                }
            }
        std::vector<int> gone, next;
        bool changed = true;
        while (changed) {
            if (aborted()) return {};
            changed = false;
            for (int sub = 0; sub < 2; ++sub) {
                gone.clear();
                next.clear();
                for (int i : todo) {
                    if (!px_[i]) continue;
                    if (table[sub][code(i)]) gone.push_back(i);
                    else next.push_back(i);
                }
                for (int i : todo) queued[i] = 0;
                for (int i : next) queued[i] = 1;
                for (int i : gone) px_[i] = 0;
                for (int i : gone)
                    for (int k = 0; k < 8; ++k) {
                        const int j = i + off_[k];
                        if (px_[j] && !queued[j]) {
                            queued[j] = 1;
                            next.push_back(j);
                        }
                    }
                changed = changed || !gone.empty();
                todo.swap(next);
            }
        }
        // The skeleton is every pixel left; those never queued again lie inside the strokes' last
        // pass and are among `todo` or were never at an edge (impossible once thinning ends).
        static const auto redundant = redundant_table();
        std::vector<int> left;
        for (int i : todo)
            if (px_[i]) left.push_back(i);
        std::sort(left.begin(), left.end());
        std::vector<int> kept;
        for (int i : left) {
            if (redundant[code(i)]) px_[i] = 0;
            else kept.push_back(i);
        }
        return kept;
    }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
    std::array<int, 8> off_{};
};

constexpr double WIDE_PERCENTILE = 0.75;
constexpr double DOT_MIN_WIDTH = 2.0;   // px; a part of the drawing narrower is a speck
constexpr double DOT_MIN_RADIUS = 0.5;  // px
constexpr int DOT_POINTS = 8;

constexpr double SPUR_SHORT = 0.5;  // any end branch shorter than this share of the junction's width
constexpr double SPUR_LONG = 1.2;   // one up to this share narrower halfway than SPUR_MIDDLE of it
constexpr double SPUR_MIDDLE = 0.6;
constexpr double SPUR_IN_LINE = 0.85;  // cos 148°: an end branch this nearly opposite another is no spur

struct Node {
    QPointF centre;
    double width = 0;  // local stroke width, px
};

struct Edge {
    int a = -1, b = -1;  // nodes; both -1 for a ring without junctions
    std::vector<QPointF> pts;
    std::vector<char> fixed;  // per point: a junction point that smoothing keeps
    bool alive = true;
    bool ring = false;
};

double length_of(const std::vector<QPointF>& pts)
{
    double l = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) l += std::hypot(pts[i].x() - pts[i - 1].x(), pts[i].y() - pts[i - 1].y());
    return l;
}

double percentile(std::vector<double>& v, double q)
{
    if (v.empty()) return 0;
    const auto k = static_cast<std::ptrdiff_t>(std::lround(q * static_cast<double>(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<std::size_t>(k)];
}

// A stroke of n pixels across has its centre pixel n/2 (even n) or (n + 1)/2 (odd) from the
// nearest empty pixel: 2d − 0.5 is within half a pixel of n either way.
double width_at(float d)
{
    return std::max(1.0, 2.0 * d - 0.5);
}

class Graph {
public:
    std::vector<Node> nodes;
    std::vector<Edge> edges;

    int degree(int n) const { return static_cast<int>(degrees_[static_cast<std::size_t>(n)]); }

    void count_degrees()
    {
        degrees_.assign(nodes.size(), 0);
        for (const Edge& e : edges) {
            if (!e.alive || e.ring) continue;
            ++degrees_[static_cast<std::size_t>(e.a)];
            ++degrees_[static_cast<std::size_t>(e.b)];
        }
    }

    // For each node, the ends of the live branches there: 2 × branch at its start, 2 × branch + 1
    // at its end.
    std::vector<std::vector<int>> branch_ends_at_nodes() const
    {
        std::vector<std::vector<int>> at(nodes.size());
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            if (!e.alive || e.ring) continue;
            at[static_cast<std::size_t>(e.a)].push_back(static_cast<int>(i) * 2);
            at[static_cast<std::size_t>(e.b)].push_back(static_cast<int>(i) * 2 + 1);
        }
        return at;
    }

    // Spurs: a branch from a free end to a junction, shorter than the stroke there. Thinning grows
    // one into every corner of a thick stroke's end: 0.7 stroke widths long at a square end, over
    // one at a slanted one (the top of a "V"), narrowing steadily to nothing in the corner, so
    // half as wide as the junction halfway. A real arm can be as short (the right end of a "4"'s
    // bar) but is a whole stroke wide halfway, 0.7 of a crossing's width.
    template <class Depth>
    bool prune(const Depth& depth)
    {
        count_degrees();
        const std::vector<std::vector<int>> at = branch_ends_at_nodes();
        // A spur leaves its junction slanted, about 45° off the stroke it ends; two short arms that
        // run on in line with each other (the crossbar of a "t" or an "f") are drawn. (In line with
        // a long branch says nothing: so does the spur into the notch between an "m"'s arches.)
        const auto short_end = [&](int end) {
            const Edge& e = edges[static_cast<std::size_t>(end / 2)];
            const int far = end % 2 == 0 ? e.b : e.a;
            return e.a != e.b && degree(far) == 1 && length_of(e.pts) < SPUR_LONG * nodes[static_cast<std::size_t>(end % 2 == 0 ? e.a : e.b)].width;
        };
        const auto in_line = [&](int end, int junction) {
            const QPointF d = outward_direction(end, nodes[static_cast<std::size_t>(junction)].width);
            for (int other : at[static_cast<std::size_t>(junction)]) {
                if (other / 2 == end / 2 || !short_end(other)) continue;
                const QPointF o = outward_direction(other, nodes[static_cast<std::size_t>(junction)].width);
                if (d.x() * o.x() + d.y() * o.y() < -SPUR_IN_LINE) return true;
            }
            return false;
        };
        std::vector<int> spurs;
        bool any = false;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            Edge& e = edges[i];
            if (!e.alive || e.ring) continue;
            if (e.a == e.b) {  // a few pixels round a thinning left-over at a junction
                if (length_of(e.pts) < nodes[static_cast<std::size_t>(e.a)].width) {
                    e.alive = false;
                    any = true;
                }
                continue;
            }
            const int da = degree(e.a), db = degree(e.b);
            const int junction = da == 1 && db >= 3 ? e.b : db == 1 && da >= 3 ? e.a : -1;
            if (junction < 0) continue;
            const double wj = nodes[static_cast<std::size_t>(junction)].width;
            const double middle = width_at(static_cast<float>(depth(e.pts[e.pts.size() / 2])));
            const double len = length_of(e.pts);
            if ((len < SPUR_SHORT * wj || (len < SPUR_LONG * wj && middle <= SPUR_MIDDLE * wj)) &&
                !in_line(static_cast<int>(i) * 2 + (junction == e.a ? 0 : 1), junction))
                spurs.push_back(static_cast<int>(i));
        }
        for (int i : spurs) edges[static_cast<std::size_t>(i)].alive = false;
        any = any || !spurs.empty();
        if (any) merge_through();
        return any;
    }

    // The direction in which edge end (edge·2 + side) leaves its node, over `reach` of it (half the
    // edge at most).
    QPointF outward_direction(int end, double reach) const
    {
        const Edge& e = edges[static_cast<std::size_t>(end / 2)];
        const bool back = end % 2 == 1;
        const std::size_t n = e.pts.size();
        const QPointF from = back ? e.pts[n - 1] : e.pts[0];
        const double limit = std::min(reach, length_of(e.pts) / 2);
        double run = 0;
        QPointF to = from;
        for (std::size_t k = 1; k < n && run < limit; ++k) {
            const QPointF& a = back ? e.pts[n - k] : e.pts[k - 1];
            to = back ? e.pts[n - 1 - k] : e.pts[k];
            run += std::hypot(to.x() - a.x(), to.y() - a.y());
        }
        const QPointF d = to - from;
        const double l = std::hypot(d.x(), d.y());
        return l > 1e-9 ? d / l : QPointF(0, 0);
    }

    // A node left with two branches joins them into one; one left with a loop only makes a ring.
    void merge_through()
    {
        count_degrees();
        std::vector<std::vector<int>> at(nodes.size());
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            if (!e.alive || e.ring) continue;
            at[static_cast<std::size_t>(e.a)].push_back(static_cast<int>(i));
            if (e.b != e.a) at[static_cast<std::size_t>(e.b)].push_back(static_cast<int>(i));
        }
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            if (degree(static_cast<int>(n)) != 2) continue;
            std::vector<int> live;
            for (int i : at[n])
                if (edges[static_cast<std::size_t>(i)].alive) live.push_back(i);
            const int node = static_cast<int>(n);
            if (live.size() == 1) {  // a loop through this node alone
                Edge& e = edges[static_cast<std::size_t>(live[0])];
                if (e.a == node && e.b == node) {
                    e.ring = true;
                    e.a = e.b = -1;
                }
                continue;
            }
            if (live.size() != 2) continue;
            Edge& e1 = edges[static_cast<std::size_t>(live[0])];
            Edge& e2 = edges[static_cast<std::size_t>(live[1])];
            // e1 ends at the node, e2 starts there.
            if (e1.b != node) reverse(e1);
            if (e2.a != node) reverse(e2);
            e1.pts.insert(e1.pts.end(), e2.pts.begin() + 1, e2.pts.end());
            e1.fixed.insert(e1.fixed.end(), e2.fixed.begin() + 1, e2.fixed.end());
            e1.b = e2.b;
            e2.alive = false;
            // e2's far node now holds e1 instead.
            auto& far = at[static_cast<std::size_t>(e1.b)];
            std::replace(far.begin(), far.end(), live[1], live[0]);
        }
    }

    // Lines crossing at a slant thin into two junctions joined by a short bridge; corrected one
    // at a time, each paired the bridge with one branch, and a 30° cross came out as a V and two
    // stubs. Junctions a bridge shorter than their stroke apart become one junction, where every
    // branch is cut back and paired with the one it runs on into.
    void merge_close_junctions()
    {
        count_degrees();
        std::vector<int> root(nodes.size());
        for (std::size_t n = 0; n < root.size(); ++n) root[n] = static_cast<int>(n);
        const auto find = [&](int n) {
            while (root[static_cast<std::size_t>(n)] != n) n = root[static_cast<std::size_t>(n)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(n)])];
            return n;
        };
        const std::vector<std::vector<int>> at = branch_ends_at_nodes();
        // A longer bridge (1.9 stroke widths at 30°) joins them only where all the other branches'
        // lines run through one point: two tees a short bar apart (an "H") have two lines a bar apart.
        const auto lines_meet = [&](int bridge, double width) {
            double sxx = 0, sxy = 0, syy = 0, bx = 0, by = 0;
            std::vector<std::pair<QPointF, QPointF>> lines;
            for (int node : {edges[static_cast<std::size_t>(bridge)].a, edges[static_cast<std::size_t>(bridge)].b})
                for (int end : at[static_cast<std::size_t>(node)]) {
                    if (end / 2 == bridge || !edges[static_cast<std::size_t>(end / 2)].alive) continue;
                    std::vector<QPointF> p = edges[static_cast<std::size_t>(end / 2)].pts;
                    if (end % 2 == 1) std::reverse(p.begin(), p.end());
                    // From one to two widths out, past thinning's bend.
                    std::size_t i = 0;
                    double run = 0;
                    while (i + 1 < p.size() && run < width) run += std::hypot(p[i + 1].x() - p[i].x(), p[i + 1].y() - p[i].y()), ++i;
                    std::size_t j = i;
                    while (j + 1 < p.size() && run < 2 * width) run += std::hypot(p[j + 1].x() - p[j].x(), p[j + 1].y() - p[j].y()), ++j;
                    QPointF t = p[j] - p[i];
                    const double l = std::hypot(t.x(), t.y());
                    if (l < 1e-9 || run < 2 * width) return false;
                    t /= l;
                    lines.push_back({p[i], t});
                    const double m11 = 1 - t.x() * t.x(), m12 = -t.x() * t.y(), m22 = 1 - t.y() * t.y();
                    sxx += m11;
                    sxy += m12;
                    syy += m22;
                    bx += m11 * p[i].x() + m12 * p[i].y();
                    by += m12 * p[i].x() + m22 * p[i].y();
                }
            const double det = sxx * syy - sxy * sxy;
            if (det < 1e-3 * static_cast<double>(lines.size() * lines.size())) return false;
            const QPointF x((syy * bx - sxy * by) / det, (sxx * by - sxy * bx) / det);
            for (const auto& [a, t] : lines) {
                const QPointF d = x - a;
                if (std::abs(d.x() * t.y() - d.y() * t.x()) > 0.25 * width + 1) return false;
            }
            return true;
        };
        bool any = false;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            Edge& e = edges[i];
            if (!e.alive || e.ring || e.a == e.b || degree(e.a) < 3 || degree(e.b) < 3) continue;
            const double width = std::max(nodes[static_cast<std::size_t>(e.a)].width, nodes[static_cast<std::size_t>(e.b)].width);
            const double len = length_of(e.pts);
            if (len >= 3 * width || (len >= width && !lines_meet(static_cast<int>(i), width))) continue;
            e.alive = false;
            root[static_cast<std::size_t>(find(e.b))] = find(e.a);
            any = true;
        }
        if (!any) return;
        std::vector<QPointF> sum(nodes.size(), QPointF(0, 0));
        std::vector<int> count(nodes.size(), 0);
        std::vector<double> width(nodes.size(), 0);
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const auto r = static_cast<std::size_t>(find(static_cast<int>(n)));
            sum[r] += nodes[n].centre;
            ++count[r];
            width[r] = std::max(width[r], nodes[n].width);
        }
        for (std::size_t n = 0; n < nodes.size(); ++n)
            if (count[n] > 1) nodes[n] = {sum[n] / static_cast<double>(count[n]), width[n]};
        for (Edge& e : edges) {
            if (!e.alive || e.ring) continue;
            e.a = find(e.a);
            e.b = find(e.b);
            // A second bridge between the same two junctions is a thinning left-over.
            if (e.a == e.b && length_of(e.pts) < 2 * nodes[static_cast<std::size_t>(e.a)].width) e.alive = false;
        }
        count_degrees();
    }

    static void reverse(Edge& e)
    {
        std::reverse(e.pts.begin(), e.pts.end());
        std::reverse(e.fixed.begin(), e.fixed.end());
        std::swap(e.a, e.b);
    }

private:
    std::vector<int> degrees_;
};

struct EndAt {
    int edge;
    int side;  // 0: the edge starts at the junction, 1: it ends there
    QPointF dir;
};

// The branch's points in order away from the junction.
std::vector<QPointF> outward(const Edge& e, int side)
{
    std::vector<QPointF> p = e.pts;
    if (side == 1) std::reverse(p.begin(), p.end());
    return p;
}

// Thinning bends a branch towards the junction over about a stroke width, and puts the junction
// where the strokes' middle is widest, not where their centre lines cross. Each branch is cut back
// by a stroke width, its direction taken from the next stroke width of it, and the junction moved to
// the point nearest (least squares) to all branch lines; the branches that continue each other (more
// than 120° apart) are paired so that the path runs straight through.
template <class Depth>
void correct_junction(Graph& g, int node, const std::vector<int>& ends_here, std::vector<int>& partner, const Depth& depth)
{
    const Node& n = g.nodes[static_cast<std::size_t>(node)];
    const double reach = std::max(1.5, n.width);
    std::vector<EndAt> ends;
    for (int end : ends_here) ends.push_back({end / 2, end % 2, {}});
    if (ends.size() < 3) return;
    struct Cut {
        std::size_t keep_from;  // index into the outward points
        QPointF anchor;
    };
    std::vector<Cut> cuts;
    double sxx = 0, sxy = 0, syy = 0, bx = 0, by = 0;
    for (EndAt& end : ends) {
        const Edge& e = g.edges[static_cast<std::size_t>(end.edge)];
        const std::vector<QPointF> p = outward(e, end.side);
        const int other = end.side == 0 ? e.b : e.a;
        const double total = length_of(p);
        // Never more than half a branch between two junctions (or a loop), nor all of one that ends free.
        // Never more than a quarter of a branch between two junctions (or a loop): the rest up to
        // its middle gives the direction, clear of the other junction's bend. Of a branch that ends
        // free, never into the bend at its end (three quarters of a stroke).
        const bool free_end = other != node && g.degree(other) == 1;
        const double limit = free_end ? total - 0.75 * reach : total / 4;
        const double cut_len = std::clamp(reach, 0.0, std::max(0.0, limit / 2));
        std::size_t i = 0;
        double run = 0;
        while (i + 1 < p.size() && run + std::hypot(p[i + 1].x() - p[i].x(), p[i + 1].y() - p[i].y()) <= cut_len) {
            run += std::hypot(p[i + 1].x() - p[i].x(), p[i + 1].y() - p[i].y());
            ++i;
        }
        std::size_t j = i;
        double ahead = 0;
        while (j + 1 < p.size() && ahead < std::min(reach, std::max(1.0, (free_end ? limit : total / 2) - run))) {
            ahead += std::hypot(p[j + 1].x() - p[j].x(), p[j + 1].y() - p[j].y());
            ++j;
        }
        QPointF d = p[j] - p[i];
        const double dl = std::hypot(d.x(), d.y());
        if (dl < 1e-9) {
            d = p.back() - p.front();
        }
        const double l = std::hypot(d.x(), d.y());
        end.dir = l > 1e-9 ? d / l : QPointF(0, 0);
        cuts.push_back({i, p[i]});
        // Σ (I − t tᵀ)(x − a) = 0.
        const double tx = end.dir.x(), ty = end.dir.y();
        const double m11 = 1 - tx * tx, m12 = -tx * ty, m22 = 1 - ty * ty;
        sxx += m11;
        sxy += m12;
        syy += m22;
        bx += m11 * p[i].x() + m12 * p[i].y();
        by += m12 * p[i].x() + m22 * p[i].y();
    }
    QPointF meet = n.centre;
    const double det = sxx * syy - sxy * sxy;
    if (det > 1e-3 * static_cast<double>(ends.size() * ends.size())) {
        const QPointF x((syy * bx - sxy * by) / det, (sxx * by - sxy * bx) / det);
        // Where curved strokes meet (the middle of an "m") their directions can cross outside the
        // ink: then the skeleton's junction stays.
        if (std::hypot(x.x() - n.centre.x(), x.y() - n.centre.y()) <= 1.5 * reach && depth(x) >= 0.25 * n.width) meet = x;
    }
    for (std::size_t k = 0; k < ends.size(); ++k) {
        Edge& e = g.edges[static_cast<std::size_t>(ends[k].edge)];
        // Cut on the edge's own order: a loop has both its ends here.
        const std::size_t m = e.pts.size();
        const std::size_t drop = cuts[k].keep_from;
        if (ends[k].side == 0) {
            e.pts.erase(e.pts.begin(), e.pts.begin() + static_cast<std::ptrdiff_t>(drop));
            e.fixed.erase(e.fixed.begin(), e.fixed.begin() + static_cast<std::ptrdiff_t>(drop));
            e.pts.insert(e.pts.begin(), meet);
            e.fixed.insert(e.fixed.begin(), 1);
        } else {
            e.pts.resize(m - drop);
            e.fixed.resize(m - drop);
            e.pts.push_back(meet);
            e.fixed.push_back(1);
        }
    }
    // Pairs, most nearly opposite first.
    struct Pair {
        double dot;
        std::size_t i, j;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < ends.size(); ++i)
        for (std::size_t j = i + 1; j < ends.size(); ++j)
            pairs.push_back({ends[i].dir.x() * ends[j].dir.x() + ends[i].dir.y() * ends[j].dir.y(), i, j});
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.dot < b.dot; });
    std::vector<char> used(ends.size(), 0);
    for (const Pair& p : pairs) {
        if (p.dot > -0.5) break;
        if (used[p.i] || used[p.j]) continue;
        used[p.i] = used[p.j] = 1;
        const int ei = ends[p.i].edge * 2 + ends[p.i].side, ej = ends[p.j].edge * 2 + ends[p.j].side;
        partner[static_cast<std::size_t>(ei)] = ej;
        partner[static_cast<std::size_t>(ej)] = ei;
    }
}

// [1 2 1]/4 a few times: the skeleton's pixel steps become a line within a tenth of a pixel of the
// stroke's middle, and a circle of radius r shrinks by about passes/(4r) pixels.
constexpr int SMOOTH_PASSES = 4;

void smooth(std::vector<QPointF>& p, const std::vector<char>& fixed, bool ring)
{
    const std::size_t n = p.size();
    if (n < 3) return;
    std::vector<QPointF> q(n);
    for (int pass = 0; pass < SMOOTH_PASSES; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const bool end = !ring && (i == 0 || i + 1 == n);
            if (end || fixed[i]) {
                q[i] = p[i];
                continue;
            }
            const QPointF& a = p[i == 0 ? n - 1 : i - 1];
            const QPointF& b = p[i + 1 == n ? 0 : i + 1];
            q[i] = (a + 2 * p[i] + b) / 4;
        }
        p.swap(q);
    }
}

// Thinning rounds a stroke's corner over about a stroke width: an "L" of 8 px lost 1.7 px, a "Z"
// of 51° 5.9 px. Where the path turns sharply between two straight runs, the runs' lines are
// extended to where they meet, if that point lies in the ink.
template <class Depth>
void restore_corners(std::vector<QPointF>& pts, std::vector<char>& fixed, const Depth& depth)
{
    const std::size_t n = pts.size();
    if (n < 5) return;
    std::vector<double> along(n, 0);
    for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + std::hypot(pts[i].x() - pts[i - 1].x(), pts[i].y() - pts[i - 1].y());
    const auto index_at = [&](double s) {
        return static_cast<std::size_t>(std::lower_bound(along.begin(), along.end(), s) - along.begin());
    };
    // A chord's direction, or nothing if the points between stray from it.
    const auto straight = [&](std::size_t a, std::size_t b, QPointF& dir) {
        QPointF d = pts[b] - pts[a];
        const double l = std::hypot(d.x(), d.y());
        if (b <= a + 1 || l < 1e-9) return false;
        dir = d / l;
        for (std::size_t k = a; k <= b; ++k) {
            if (fixed[k]) return false;
            const QPointF q = pts[k] - pts[a];
            if (std::abs(q.x() * dir.y() - q.y() * dir.x()) > 1.0) return false;
        }
        return true;
    };
    std::vector<QPointF> out_pts;
    std::vector<char> out_fixed;
    std::vector<std::size_t> out_from;  // the index in pts each point came from
    std::size_t i = 0;
    while (i < n) {
        const double w = width_at(static_cast<float>(depth(pts[i])));
        const double bend = std::max(w, 3.0), run = std::max(2 * w, 8.0);
        bool done = false;
        // The corner: where the turn between the path a bend before and after is sharpest.
        const auto turn = [&](std::size_t k) {
            const QPointF a = pts[k] - pts[index_at(along[k] - bend)], c = pts[index_at(along[k] + bend)] - pts[k];
            const double la = std::hypot(a.x(), a.y()), lc = std::hypot(c.x(), c.y());
            return la > 1e-9 && lc > 1e-9 ? (a.x() * c.x() + a.y() * c.y()) / la / lc : 1.0;
        };
        const bool corner = along[i] > bend && along.back() - along[i] > bend && !fixed[i] && turn(i) < std::cos(0.6) &&
                            turn(i - 1) >= turn(i) && turn(i + 1) > turn(i);
        // An acute corner is rounded for longer (about w / 2 / tan(angle / 2)): the runs are looked for
        // one, one and a half and two widths away.
        for (double away = bend; corner && !done && away <= 2 * bend && along[i] > away + run && along.back() - along[i] > away + run; away += bend / 2) {
            const std::size_t b0 = index_at(along[i] - away - run), b1 = index_at(along[i] - away);
            const std::size_t f0 = index_at(along[i] + away), f1 = std::min(n - 1, index_at(along[i] + away + run));
            QPointF u, v;
            if (straight(b0, b1, u) && straight(f0, f1, v)) {
                const double cross = u.x() * v.y() - u.y() * v.x();
                if (std::abs(cross) > 0.4) {
                    const QPointF d = pts[f0] - pts[b1];
                    const double t = (d.x() * v.y() - d.y() * v.x()) / cross;
                    const QPointF x = pts[b1] + t * u;
                    if (t > 0 && std::hypot(x.x() - pts[i].x(), x.y() - pts[i].y()) < 1.5 * away && depth(x) >= 0.3 * w) {
                        // Drop the rounded points between the runs, keeping what is already out.
                        while (!out_from.empty() && out_from.back() > b1) {
                            out_pts.pop_back();
                            out_fixed.pop_back();
                            out_from.pop_back();
                        }
                        out_pts.push_back(x);
                        out_fixed.push_back(1);
                        out_from.push_back(i);
                        i = f0;
                        done = true;
                    }
                }
            }
        }
        if (!done) {
            out_pts.push_back(pts[i]);
            out_fixed.push_back(fixed[i]);
            out_from.push_back(i);
            ++i;
        }
    }
    pts.swap(out_pts);
    fixed.swap(out_fixed);
}

// Thinning bends a free end towards one corner of the stroke's end over about half a stroke
// width (2.9 px off on a slanted 8 px stroke), more where the end is cut at a slant. Three quarters
// of a width are cut off and the path runs on straight, in the direction of the stroke before it.
template <class Depth>
void straighten_end(std::vector<QPointF>& pts, std::vector<char>& fixed, bool at_back, const Depth& depth)
{
    if (at_back) {
        std::reverse(pts.begin(), pts.end());
        std::reverse(fixed.begin(), fixed.end());
    }
    double width = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(pts.size(), 24); ++i) width = std::max(width, width_at(static_cast<float>(depth(pts[i]))));
    const double cut = 0.75 * width;
    std::vector<double> along(pts.size(), 0);
    for (std::size_t i = 1; i < pts.size(); ++i)
        along[i] = along[i - 1] + std::hypot(pts[i].x() - pts[i - 1].x(), pts[i].y() - pts[i - 1].y());
    const double span = std::max(width, 8.0);
    if (cut >= 1 && along.back() > cut + span) {
        // Past the cut, and on to where the path runs well inside the stroke again (an acute
        // corner draws it along the edge for longer).
        std::size_t a = 0;
        while (along[a] < cut || (along[a] < 2 * width && depth(pts[a]) < 0.3 * width)) ++a;
        std::size_t b = a;
        // The direction over a width, at least 8 px: a thin stroke's pixel steps tilt a shorter one.
        while (b + 1 < pts.size() && along[b] - along[a] < span) ++b;
        QPointF t = pts[a] - pts[b];
        const double l = std::hypot(t.x(), t.y());
        bool usable = l > 1e-9;
        for (std::size_t i = a; i < b && usable; ++i) usable = !fixed[i];
        if (usable) {
            t /= l;
            // On while the stroke is still as wide around the path: a pen of the stroke's width
            // stopping there draws the stroke's end (half a width before a flat end, at a round
            // end's centre). Thinning stopped up to 6 px short on a slanted 8 px stroke.
            // The depth read by pixel wavers by half a pixel either way along a slanted stroke.
            const double keep = std::min(width / 2, depth(pts[a])) - 1.0;
            double s = 0;
            while (s < 2 * width && depth(pts[a] + (s + 0.5) * t) >= keep) s += 0.5;
            const QPointF tip = pts[a] + s * t;
            pts.erase(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(a));
            fixed.erase(fixed.begin(), fixed.begin() + static_cast<std::ptrdiff_t>(a));
            pts.insert(pts.begin(), tip);
            fixed.insert(fixed.begin(), 0);
        }
    }
    if (at_back) {
        std::reverse(pts.begin(), pts.end());
        std::reverse(fixed.begin(), fixed.end());
    }
}

}  // namespace

bool is_ring(const Contour& path)
{
    return path.size() > 2 && path.front() == path.back();
}

CenterLines trace_centerlines(const cv::Mat& mask, double max_width_px, const std::atomic<bool>* abort)
{
    CV_Assert(mask.type() == CV_8UC1);
    CenterLines out;
    if (mask.empty()) return out;
    const auto aborted = [abort] { return abort && abort->load(std::memory_order_relaxed); };
    Skeleton sk(mask);
    std::vector<int> pixels = sk.thin(aborted);
    if (aborted()) return {};
    const int w = sk.width();
    const auto point_of = [w](int i) { return QPointF(i % w - 0.5, i / w - 0.5); };

    // Distances to the nearest empty pixel, read only at the skeleton. The 5 × 5 mask is within 2 %
    // of the true distance.
    cv::Mat ink;
    cv::compare(mask, 0, ink, cv::CMP_EQ);
    cv::Mat dist;
    cv::distanceTransform(ink, dist, cv::DIST_L2, cv::DIST_MASK_5);
    const auto width_of = [&](int i) { return width_at(dist.at<float>(i / w - 1, i % w - 1)); };
    // How deep in the ink a point lies (0 outside).
    const auto depth_at = [&](QPointF q) {
        const int x = static_cast<int>(std::floor(q.x())), y = static_cast<int>(std::floor(q.y()));
        if (x < 0 || y < 0 || x >= dist.cols || y >= dist.rows) return 0.0;
        return static_cast<double>(dist.at<float>(y, x));
    };

    // Too wide to be a stroke: a connected part of the skeleton whose stroke width (the 75th
    // percentile along its branches, junction pixels left out) is over the limit goes whole, and
    // counts once. Pixel by pixel, the corner of an L or the middle of a tee drawn just under the
    // limit was wide (an 18 px L's corner reads 25 px) and split the stroke there.
    if (max_width_px > 0) {
        std::vector<int> kept, part;
        for (int i : pixels) {
            if (sk.at(i) != 1) continue;
            part.assign(1, i);
            sk.at(i) = 3;
            for (std::size_t m = 0; m < part.size(); ++m)
                for (int k = 0; k < 8; ++k) {
                    const int j = part[m] + sk.offset(k);
                    if (sk.at(j) == 1) {
                        sk.at(j) = 3;
                        part.push_back(j);
                    }
                }
            std::vector<double> along, all;
            for (int c : part) {
                int n = 0;
                for (int k = 0; k < 8; ++k) n += sk.at(c + sk.offset(k)) != 0;
                (n == 2 ? along : all).push_back(width_of(c));
            }
            if (along.empty()) along.swap(all);
            const bool wide = percentile(along, WIDE_PERCENTILE) > max_width_px;
            out.wide_areas += wide;
            for (int c : part) {
                if (wide) sk.at(c) = 4;
                else kept.push_back(c);
            }
        }
        for (int i : pixels) sk.at(i) = sk.at(i) == 4 ? 0 : 1;
        std::sort(kept.begin(), kept.end());
        pixels.swap(kept);
    }
    if (pixels.empty()) return out;

    {
        std::vector<double> widths;
        widths.reserve(pixels.size());
        for (int i : pixels) widths.push_back(width_of(i));
        out.widths.median = percentile(widths, 0.5);
        out.widths.min = percentile(widths, 0.05);
        out.widths.max = percentile(widths, 0.95);
    }

    // Nodes: free ends (one neighbour) and junctions (three or more, touching pixels together).
    Graph g;
    std::unordered_map<int, int> node_of;
    for (int i : pixels) {
        const int deg = std::popcount(static_cast<unsigned>(sk.code(i)));
        if (deg == 2 || node_of.count(i)) continue;
        const int id = static_cast<int>(g.nodes.size());
        std::vector<int> members{i};
        node_of[i] = id;
        if (deg >= 3) {
            for (std::size_t m = 0; m < members.size(); ++m)
                for (int k = 0; k < 8; ++k) {
                    const int j = members[m] + sk.offset(k);
                    if (sk.at(j) && !node_of.count(j) && std::popcount(static_cast<unsigned>(sk.code(j))) >= 3) {
                        node_of[j] = id;
                        members.push_back(j);
                    }
                }
        }
        QPointF c(0, 0);
        double width = 0;
        for (int m : members) {
            c += point_of(m);
            width = std::max(width, width_of(m));
        }
        g.nodes.push_back({c / static_cast<double>(members.size()), width});
    }

    // Branches: walked from every node along pixels of two neighbours; 2 marks a walked pixel.
    const auto add_edge = [&](int from, std::vector<int>& chain, int to) {
        Edge e;
        e.a = from;
        e.b = to;
        for (int c : chain) e.pts.push_back(point_of(c));
        e.fixed.assign(e.pts.size(), 0);
        g.edges.push_back(std::move(e));
    };
    for (int start : pixels) {
        const auto found = node_of.find(start);
        if (found == node_of.end()) continue;
        const int id = found->second;
        for (int k = 0; k < 8; ++k) {
            const int q = start + sk.offset(k);
            if (!sk.at(q)) continue;
            if (const auto it = node_of.find(q); it != node_of.end()) {
                if (it->second == id || q < start) continue;  // the same junction; or found from q's side
                std::vector<int> chain{start, q};
                add_edge(id, chain, it->second);
                continue;
            }
            if (sk.at(q) == 2) continue;
            std::vector<int> chain{start, q};
            sk.at(q) = 2;
            int prev = start, cur = q, end = -1;
            for (;;) {
                int next = -1;
                for (int m = 0; m < 8; ++m) {
                    const int j = cur + sk.offset(m);
                    if (j != prev && sk.at(j)) {
                        next = j;
                        break;
                    }
                }
                if (next < 0) break;  // cannot happen on a pixel of two neighbours; ends the branch
                if (const auto nt = node_of.find(next); nt != node_of.end()) {
                    chain.push_back(next);
                    end = nt->second;
                    break;
                }
                if (sk.at(next) == 2) break;
                sk.at(next) = 2;
                chain.push_back(next);
                prev = cur;
                cur = next;
            }
            add_edge(id, chain, end < 0 ? id : end);
        }
    }
    // Rings without a node: every pixel left unwalked has two neighbours.
    for (int i : pixels) {
        if (sk.at(i) != 1 || node_of.count(i)) continue;
        std::vector<int> chain{i};
        sk.at(i) = 2;
        int prev = -1, cur = i;
        for (;;) {
            int next = -1;
            for (int m = 0; m < 8; ++m) {
                const int j = cur + sk.offset(m);
                if (j != prev && sk.at(j) == 1) {
                    next = j;
                    break;
                }
            }
            if (next < 0) break;
            sk.at(next) = 2;
            chain.push_back(next);
            prev = cur;
            cur = next;
        }
        Edge e;
        for (int c : chain) e.pts.push_back(point_of(c));
        e.pts.push_back(e.pts.front());
        e.fixed.assign(e.pts.size(), 0);
        e.ring = true;
        g.edges.push_back(std::move(e));
    }

    // Which drawn part each branch belongs to, and each part's middle and width: a dot (the dot of
    // an "i", a full stop) thins to a pixel or a knot of junction pixels and gives no branch, or
    // only spurs that pruning takes away; it gets a path of its own below.
    std::vector<int> part(g.nodes.size());
    for (std::size_t n = 0; n < part.size(); ++n) part[n] = static_cast<int>(n);
    const auto root = [&part](int n) {
        while (part[static_cast<std::size_t>(n)] != n) n = part[static_cast<std::size_t>(n)] = part[static_cast<std::size_t>(part[static_cast<std::size_t>(n)])];
        return n;
    };
    for (const Edge& e : g.edges)
        if (!e.ring) part[static_cast<std::size_t>(root(e.a))] = root(e.b);
    std::vector<int> part_of_edge(g.edges.size(), -1);
    for (std::size_t i = 0; i < g.edges.size(); ++i)
        if (!g.edges[i].ring) part_of_edge[i] = root(g.edges[i].a);
    struct Blob {
        QPointF sum;
        int count = 0;
        double width = 0;
        bool traced = false;
    };
    std::vector<Blob> blobs(g.nodes.size());
    for (std::size_t n = 0; n < g.nodes.size(); ++n) {
        Blob& b = blobs[static_cast<std::size_t>(root(static_cast<int>(n)))];
        b.sum += g.nodes[n].centre;
        ++b.count;
        b.width = std::max(b.width, g.nodes[n].width);
    }

    g.merge_through();
    for (int round = 0; round < 3 && g.prune(depth_at); ++round) {
    }
    g.merge_close_junctions();
    g.count_degrees();

    // The branch ends at each node (edge·2 + side), listed once: looking them up among all the
    // branches for every junction took 188 s on the halftone page (345 k branches).
    std::vector<std::vector<int>> ends_at = g.branch_ends_at_nodes();
    std::vector<int> partner(g.edges.size() * 2, -1);
    for (std::size_t n = 0; n < g.nodes.size(); ++n) {
        if (aborted()) return {};
        if (g.degree(static_cast<int>(n)) >= 3) correct_junction(g, static_cast<int>(n), ends_at[n], partner, depth_at);
    }

    // Paths: from every branch end without a partner through the paired ends; what is left over are
    // closed chains of pairs.
    std::vector<char> done(g.edges.size(), 0);
    const auto walk = [&](int edge, int side, bool closed) {
        std::vector<QPointF> pts;
        std::vector<char> fixed;
        int e = edge, s = side;
        while (e >= 0 && !done[static_cast<std::size_t>(e)]) {
            done[static_cast<std::size_t>(e)] = 1;
            Edge& ed = g.edges[static_cast<std::size_t>(e)];
            std::vector<QPointF> p = ed.pts;
            std::vector<char> f = ed.fixed;
            if (s == 1) {
                std::reverse(p.begin(), p.end());
                std::reverse(f.begin(), f.end());
            }
            const std::size_t skip = pts.empty() ? 0 : 1;
            pts.insert(pts.end(), p.begin() + static_cast<std::ptrdiff_t>(skip), p.end());
            fixed.insert(fixed.end(), f.begin() + static_cast<std::ptrdiff_t>(skip), f.end());
            const int next = partner[static_cast<std::size_t>(e * 2 + (1 - s))];
            if (next < 0) break;
            e = next / 2;
            s = next % 2;
        }
        if (pts.size() < 2) return;
        if (part_of_edge[static_cast<std::size_t>(edge)] >= 0) blobs[static_cast<std::size_t>(part_of_edge[static_cast<std::size_t>(edge)])].traced = true;
        if (closed) {
            if (pts.front() != pts.back()) pts.push_back(pts.front());
            fixed.resize(pts.size(), 0);
            // Smoothed without the repeated point, as a cycle.
            pts.pop_back();
            fixed.pop_back();
            smooth(pts, fixed, true);
            pts.push_back(pts.front());
        } else {
            for (int end = 0; end < 2; ++end) {
                if (!fixed[end == 0 ? 0 : pts.size() - 1]) straighten_end(pts, fixed, end == 1, depth_at);
            }
            restore_corners(pts, fixed, depth_at);
            smooth(pts, fixed, false);
        }
        out.paths.push_back(Contour(pts.begin(), pts.end()));
    };
    for (std::size_t i = 0; i < g.edges.size(); ++i) {
        const Edge& e = g.edges[i];
        if (!e.alive || e.ring || done[i]) continue;
        for (int side = 0; side < 2; ++side)
            if (!done[i] && partner[i * 2 + static_cast<std::size_t>(side)] < 0) walk(static_cast<int>(i), side, false);
    }
    for (std::size_t i = 0; i < g.edges.size(); ++i) {
        const Edge& e = g.edges[i];
        if (!e.alive || done[i]) continue;
        walk(static_cast<int>(i), 0, true);
    }
    // A dot becomes a small ring round its middle, a quarter of its width across: a pen plotter
    // lowered there draws the dot with that short move, a laser marks it, and no writer or CAM
    // program drops it as a zero-length stroke would be. Specks under 2 px across stay out (noise).
    for (std::size_t n = 0; n < blobs.size(); ++n) {
        const Blob& b = blobs[n];
        if (b.count == 0 || b.traced || b.width < DOT_MIN_WIDTH) continue;
        const QPointF c = b.sum / static_cast<double>(b.count);
        const double r = std::max(DOT_MIN_RADIUS, b.width / 4);
        Contour ring;
        for (int k = 0; k < DOT_POINTS; ++k) {
            const double a = 2 * std::numbers::pi * k / DOT_POINTS;
            ring.append(QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)));
        }
        ring.append(ring.front());
        out.paths.push_back(ring);
    }
    return out;
}

}  // namespace velmora

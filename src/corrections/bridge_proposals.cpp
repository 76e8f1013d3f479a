#include "corrections/bridge_proposals.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <tuple>

namespace velmora {

namespace {
// What a piece of material is to the proposals.
enum class Role : unsigned char { Obstacle, Anchor, Island };

// One way across the gap from an island: from its edge pixel `a` to the edge pixel `b` of the
// piece `target`, through the background region `band`.
struct Candidate {
    cv::Point a, b;
    int target = 0;
    int band = 0;
    float length = 0;
    // Settled when first needed: -1 unknown, 0 not allowed, 1 allowed.
    signed char allowed = -1;
    bool thin = false;  // lands on material thinner than half the bridge
    float unbacked = 0;  // the bridge's width not landing on material at its ends, in pixels
    float score() const { return length + unbacked; }
};

struct Pieces {
    cv::Mat material_labels;    // 8-connected material, 0 for background
    cv::Mat background_labels;  // 4-connected background, 0 for material
    cv::Mat stats;
    cv::Mat background_stats;
    std::vector<int> hole;  // per piece: the background region just above its first pixel
    std::vector<Role> role;
    std::vector<int> island_index;  // per piece: its place among the considered islands, or -1
};

int find_root(std::vector<int>& parent, int i)
{
    while (parent[static_cast<std::size_t>(i)] != i) {
        parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        i = parent[static_cast<std::size_t>(i)];
    }
    return i;
}

class Proposer {
    // A bridge made: the island that took it, its end there and its other end, and the island
    // it landed on (or the top-level material).
    struct Tie {
        int island;
        cv::Point end;
        cv::Point other_end;
        bool to_top_level;
        int other_island;
    };

public:
    Proposer(const cv::Mat& mask, bool material_white, double bridge_px, const BridgeLimits& limits)
        : _w(bridge_px), _r(std::max(bridge_px / 2.0, 0.75)), _limits(limits)
    {
        cv::compare(mask, material_white ? 255 : 0, _material, cv::CMP_EQ);
    }

    BridgeProposals run()
    {
        BridgeProposals out;
        if (!find_islands_of_mask(out)) return out;
        collect_candidates();
        tie_islands(out);
        add_second_bridges(out);
        return out;
    }

private:
    // Labels the material (8-connected, as it is traced) and the background (4-connected). A piece
    // is top-level when the background just above its first pixel in raster order touches the
    // picture's edge (that pixel cannot be material: it would belong to the piece and come
    // earlier), as find_islands decides.
    bool find_islands_of_mask(BridgeProposals& out)
    {
        cv::Mat background, centroids;
        cv::bitwise_not(_material, background);
        const int nm = cv::connectedComponentsWithStats(_material, _p.material_labels, _p.stats, centroids, 8, CV_32S);
        const int nb = cv::connectedComponentsWithStats(background, _p.background_labels, _p.background_stats, centroids, 4, CV_32S);
        const int w = _material.cols, h = _material.rows;
        std::vector<char> outside(static_cast<std::size_t>(nb), 0);
        for (int x = 0; x < w; ++x)
            outside[static_cast<std::size_t>(_p.background_labels.at<int>(0, x))] =
                outside[static_cast<std::size_t>(_p.background_labels.at<int>(h - 1, x))] = 1;
        for (int y = 0; y < h; ++y)
            outside[static_cast<std::size_t>(_p.background_labels.at<int>(y, 0))] =
                outside[static_cast<std::size_t>(_p.background_labels.at<int>(y, w - 1))] = 1;

        _p.role.assign(static_cast<std::size_t>(nm), Role::Obstacle);
        _p.island_index.assign(static_cast<std::size_t>(nm), -1);
        _p.hole.assign(static_cast<std::size_t>(nm), 0);
        const long long min_bbox = std::max(4, _limits.min_area);
        std::vector<int> islands;
        for (int c = 1; c < nm; ++c) {
            const int top = _p.stats.at<int>(c, cv::CC_STAT_TOP), left = _p.stats.at<int>(c, cv::CC_STAT_LEFT);
            const int* row = _p.material_labels.ptr<int>(top);
            int x = left;
            while (row[x] != c) ++x;
            if (top > 0) _p.hole[static_cast<std::size_t>(c)] = _p.background_labels.at<int>(top - 1, x);
            const bool top_level = top == 0 || outside[static_cast<std::size_t>(_p.hole[static_cast<std::size_t>(c)])];
            if (top_level) {
                _p.role[static_cast<std::size_t>(c)] = Role::Anchor;
                continue;
            }
            if (bbox_area(c) >= min_bbox) islands.push_back(c);
        }
        out.islands = static_cast<int>(islands.size());
        // The largest first, as the island overlay draws them.
        std::stable_sort(islands.begin(), islands.end(), [&](int a, int b) { return bbox_area(a) > bbox_area(b); });
        if (islands.size() > static_cast<std::size_t>(std::max(0, _limits.max_islands)))
            islands.resize(static_cast<std::size_t>(std::max(0, _limits.max_islands)));
        out.considered = static_cast<int>(islands.size());
        _islands = islands;
        for (std::size_t k = 0; k < islands.size(); ++k) {
            _p.role[static_cast<std::size_t>(islands[k])] = Role::Island;
            _p.island_index[static_cast<std::size_t>(islands[k])] = static_cast<int>(k);
        }
        _candidates.resize(islands.size());
        return !islands.empty();
    }

    long long bbox_area(int c) const
    {
        return static_cast<long long>(_p.stats.at<int>(c, cv::CC_STAT_WIDTH)) * _p.stats.at<int>(c, cv::CC_STAT_HEIGHT);
    }

    // Every crossing from an island runs through the cut-away around it (the hole just above its
    // first pixel) to material on that hole's edge, so each such hole is searched on its own, in its
    // box: every pixel of the hole learns its nearest pixel outside it (a distance transform with
    // a label per source pixel), which lies on the hole's edge. Where two neighbours have nearest
    // pixels in different pieces, the pair of those pixels is a way across the gap between them;
    // the shortest crossing between two pieces passes through such a meeting place, its middle on
    // the border of their regions. On the page of 100 rings the boxes hold half the page's pixels
    // (251 ms for the whole page, 201 ms by the holes; the text page 283 and 117 ms).
    void collect_candidates()
    {
        std::vector<int> holes;
        for (int c : _islands) holes.push_back(_p.hole[static_cast<std::size_t>(c)]);
        std::sort(holes.begin(), holes.end());
        holes.erase(std::unique(holes.begin(), holes.end()), holes.end());
        for (int h : holes) collect_in_hole(h);
        for (auto& list : _candidates) {
            std::sort(list.begin(), list.end(), [](const Candidate& p, const Candidate& q) {
                return std::tie(p.length, p.a.y, p.a.x, p.b.y, p.b.x) < std::tie(q.length, q.a.y, q.a.x, q.b.y, q.b.x);
            });
            list.erase(std::unique(list.begin(), list.end(), [](const Candidate& p, const Candidate& q) { return p.a == q.a && p.b == q.b; }),
                       list.end());
        }
    }

    void collect_in_hole(int h)
    {
        const cv::Mat& st = _p.background_stats;
        const int x0 = std::max(0, st.at<int>(h, cv::CC_STAT_LEFT) - 1), y0 = std::max(0, st.at<int>(h, cv::CC_STAT_TOP) - 1);
        const int x1 = std::min(_material.cols, st.at<int>(h, cv::CC_STAT_LEFT) + st.at<int>(h, cv::CC_STAT_WIDTH) + 1);
        const int y1 = std::min(_material.rows, st.at<int>(h, cv::CC_STAT_TOP) + st.at<int>(h, cv::CC_STAT_HEIGHT) + 1);
        const cv::Rect box(x0, y0, x1 - x0, y1 - y0);
        const cv::Mat bg = _p.background_labels(box);
        cv::Mat in_hole;
        cv::compare(bg, h, in_hole, cv::CMP_EQ);
        cv::Mat dist, labels;
        cv::distanceTransform(in_hole, dist, labels, cv::DIST_L2, cv::DIST_MASK_5, cv::DIST_LABEL_PIXEL);
        dist.release();
        const int w = box.width, bh = box.height;
        // The label of a pixel outside the hole is its own: find where each label lives.
        double max_label = 0;
        cv::minMaxLoc(labels, nullptr, &max_label);
        std::vector<int> where(static_cast<std::size_t>(max_label) + 1, -1);
        for (int y = 0; y < bh; ++y) {
            const uchar* m = in_hole.ptr<uchar>(y);
            const int* l = labels.ptr<int>(y);
            for (int x = 0; x < w; ++x)
                if (!m[x]) where[static_cast<std::size_t>(l[x])] = y * w + x;
        }
        // Pieces by box pixel; 0 for another cut-away touching the hole at a corner.
        const auto piece_at = [&](int idx) { return _p.material_labels.at<int>(y0 + idx / w, x0 + idx % w); };
        const auto add = [&](int island_pixel, int other_pixel, int other_piece) {
            const int island = piece_at(island_pixel);
            const int k = island > 0 ? _p.island_index[static_cast<std::size_t>(island)] : -1;
            if (k < 0 || _p.role[static_cast<std::size_t>(other_piece)] == Role::Obstacle) return;
            const cv::Point a(x0 + island_pixel % w, y0 + island_pixel / w), b(x0 + other_pixel % w, y0 + other_pixel / w);
            _candidates[static_cast<std::size_t>(k)].push_back({a, b, other_piece, h, static_cast<float>(std::hypot(a.x - b.x, a.y - b.y))});
        };
        for (int y = 0; y < bh; ++y) {
            const uchar* m = in_hole.ptr<uchar>(y);
            for (int x = 0; x < w; ++x) {
                for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                    if (nx >= w || ny >= bh) continue;
                    if (!m[x] && !in_hole.at<uchar>(ny, nx)) continue;
                    const int np = where[static_cast<std::size_t>(labels.at<int>(y, x))];
                    const int nq = where[static_cast<std::size_t>(labels.at<int>(ny, nx))];
                    if (np < 0 || nq < 0) continue;
                    const int cp = piece_at(np), cq = piece_at(nq);
                    if (cp == cq || cp == 0 || cq == 0) continue;
                    add(np, nq, cq);
                    add(nq, np, cp);
                }
            }
        }
    }

    static QPointF centre(cv::Point p) { return QPointF(p.x + 0.5, p.y + 0.5); }

    // Whether the stroke across c may be painted: every pixel it paints (the centre rule of the
    // mask edits) is the island, the target, or background of the band it crosses. A cap reaching
    // through a thin island into the cut-away behind it is allowed: any stroke ending there would.
    // Also notes whether the material at the landing is thinner than half the bridge.
    bool allowed(Candidate& c, int island)
    {
        if (c.allowed >= 0) return c.allowed != 0;
        const QPointF a = centre(c.a), b = centre(c.b);
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double len2 = dx * dx + dy * dy;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x(), b.x()) - _r - 1)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y(), b.y()) - _r - 1)));
        const int x1 = std::min(_material.cols, static_cast<int>(std::ceil(std::max(a.x(), b.x()) + _r + 1)));
        const int y1 = std::min(_material.rows, static_cast<int>(std::ceil(std::max(a.y(), b.y()) + _r + 1)));
        bool ok = true;
        for (int y = y0; y < y1 && ok; ++y) {
            const int* ml = _p.material_labels.ptr<int>(y);
            const int* bl = _p.background_labels.ptr<int>(y);
            for (int x = x0; x < x1; ++x) {
                const double cx = x + 0.5 - a.x(), cy = y + 0.5 - a.y();
                const double t = len2 > 1e-12 ? std::clamp((cx * dx + cy * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = cx - t * dx, ey = cy - t * dy;
                if (ex * ex + ey * ey > _r * _r) continue;
                if (ml[x] != 0) {
                    if (ml[x] != island && ml[x] != c.target) {
                        ok = false;
                        break;
                    }
                } else if (bl[x] != c.band && t > 0.0) {
                    ok = false;
                    break;
                }
            }
        }
        c.allowed = ok ? 1 : 0;
        // The bridge's full width should land on the island and on the target: one pixel behind
        // each end, across the width, count the pixels that are not theirs.
        if (ok && len2 > 1e-12) {
            const double l = std::sqrt(len2), ux = dx / l, uy = dy / l;
            int missing = 0, samples = 0;
            for (double s = -_w / 2 + 0.5; s <= _w / 2 - 0.5 + 1e-9; s += 1.0, samples += 2) {
                const auto piece = [&](double px, double py) {
                    const int x = static_cast<int>(std::floor(px)), y = static_cast<int>(std::floor(py));
                    return x < 0 || y < 0 || x >= _material.cols || y >= _material.rows ? 0 : _p.material_labels.at<int>(y, x);
                };
                missing += piece(a.x() - ux - s * uy, a.y() - uy + s * ux) != island;
                missing += piece(b.x() + ux - s * uy, b.y() + uy + s * ux) != c.target;
            }
            if (samples > 0) c.unbacked = static_cast<float>(_w * missing / samples);
        }
        // A landing holds when the target fills a good part of the disc of the bridge's width
        // around it: about half on a straight edge, a quarter on a square corner, 2 / (π r) on a
        // hairline of one pixel. Below a quarter it is thin.
        if (ok && _r >= 2.0) {
            const int bx0 = std::max(0, static_cast<int>(std::floor(b.x() - _r))), bx1 = std::min(_material.cols, static_cast<int>(std::ceil(b.x() + _r)));
            const int by0 = std::max(0, static_cast<int>(std::floor(b.y() - _r))), by1 = std::min(_material.rows, static_cast<int>(std::ceil(b.y() + _r)));
            int held = 0, disc = 0;
            for (int y = by0; y < by1; ++y)
                for (int x = bx0; x < bx1; ++x) {
                    const double ex = x + 0.5 - b.x(), ey = y + 0.5 - b.y();
                    if (ex * ex + ey * ey > _r * _r) continue;
                    ++disc;
                    held += _p.material_labels.at<int>(y, x) == c.target;
                }
            c.thin = held * 4 < disc;
        }
        return ok;
    }

    static bool better(const Candidate& p, const Candidate& q) { return std::pair(p.thin, p.score()) < std::pair(q.thin, q.score()); }

    // The best allowed crossing from island k to a piece outside its group, or null.
    Candidate* best_out_of_group(int k, std::vector<int>& parent, int group)
    {
        Candidate* best = nullptr;
        const int island = _islands[static_cast<std::size_t>(k)];
        for (Candidate& c : _candidates[static_cast<std::size_t>(k)]) {
            if (best && !best->thin && c.length > best->score()) break;  // sorted by length: nothing later beats it
            if (find_root(parent, node_of(c.target)) == group) continue;
            if (!allowed(c, island)) continue;
            if (!best || better(c, *best)) best = &c;
        }
        return best ? middle_of_run(k, *best, [](const Candidate&) { return true; }) : nullptr;
    }

    // Between parallel edges many crossings are equally short (within a pixel), and the first in
    // raster order sits at the island's corner, half the bridge off the island (a square in a
    // square hole: at its top-left pixel). Take the middle of the run of such crossings instead:
    // the allowed ones to the same piece, about as long, in about the same direction, whose island
    // ends join up along the edge with best's.
    template <class Keep>
    Candidate* middle_of_run(int k, Candidate& best, Keep keep)
    {
        const int island = _islands[static_cast<std::size_t>(k)];
        const double dx = best.b.x - best.a.x, dy = best.b.y - best.a.y;
        const double dl = std::hypot(dx, dy);
        if (dl < 1e-9) return &best;
        std::vector<Candidate*> near;
        for (Candidate& c : _candidates[static_cast<std::size_t>(k)]) {
            if (c.length > best.score() + 1.0f) break;
            if (c.target != best.target || c.band != best.band || !keep(c)) continue;
            const double ex = c.b.x - c.a.x, ey = c.b.y - c.a.y, el = std::hypot(ex, ey);
            if (el < 1e-9 || (ex * dx + ey * dy) < 0.97 * el * dl) continue;  // within 14°
            if (!allowed(c, island) || c.thin != best.thin || c.score() > best.score() + 1.0f) continue;
            near.push_back(&c);
        }
        // Grow the run from best through island ends at most 2 px apart.
        std::vector<char> in_run(near.size(), 0);
        std::vector<cv::Point> frontier{best.a};
        std::vector<Candidate*> run;
        while (!frontier.empty()) {
            const cv::Point p = frontier.back();
            frontier.pop_back();
            for (std::size_t i = 0; i < near.size(); ++i) {
                if (in_run[i] || std::abs(near[i]->a.x - p.x) > 2 || std::abs(near[i]->a.y - p.y) > 2) continue;
                in_run[i] = 1;
                run.push_back(near[i]);
                frontier.push_back(near[i]->a);
            }
        }
        if (run.empty()) return &best;
        // Place along the edge: across best's direction.
        const auto along = [&](const Candidate* c) { return ((c->a.x - best.a.x) * -dy + (c->a.y - best.a.y) * dx) / dl; };
        double lo = along(run.front()), hi = lo;
        for (const Candidate* c : run) lo = std::min(lo, along(c)), hi = std::max(hi, along(c));
        const double mid = (lo + hi) / 2;
        Candidate* pick = run.front();
        for (Candidate* c : run)
            if (std::pair(std::abs(along(c) - mid), c->length) < std::pair(std::abs(along(pick) - mid), pick->length)) pick = c;
        return pick;
    }

    // Top-level pieces are all one node, the root; each island is its own.
    int node_of(int piece) const
    {
        return _p.role[static_cast<std::size_t>(piece)] == Role::Anchor ? _root : 1 + _p.island_index[static_cast<std::size_t>(piece)];
    }

    // Borůvka's rounds: every group of islands not yet held takes its best crossing out of the
    // group, shortest first, skipping one that closes a loop; each round at least halves the
    // groups, so a few rounds tie everything that can be tied.
    void tie_islands(BridgeProposals& out)
    {
        const int n = static_cast<int>(_islands.size());
        std::vector<int> parent(static_cast<std::size_t>(n) + 1);
        std::iota(parent.begin(), parent.end(), 0);
        _ties.clear();
        while (true) {
            std::vector<std::pair<int, Candidate*>> best_of_group(static_cast<std::size_t>(n) + 1, {-1, nullptr});
            for (int k = 0; k < n; ++k) {
                const int g = find_root(parent, 1 + k);
                if (g == find_root(parent, _root)) continue;
                Candidate* c = best_out_of_group(k, parent, g);
                auto& slot = best_of_group[static_cast<std::size_t>(g)];
                if (c && (!slot.second || better(*c, *slot.second))) slot = {k, c};
            }
            std::vector<std::pair<int, Candidate*>> edges;
            for (const auto& e : best_of_group)
                if (e.second) edges.push_back(e);
            if (edges.empty()) break;
            std::sort(edges.begin(), edges.end(), [](const auto& p, const auto& q) { return better(*p.second, *q.second); });
            bool joined = false;
            for (const auto& [k, c] : edges) {
                const int g = find_root(parent, 1 + k), t = find_root(parent, node_of(c->target));
                if (g == t) continue;
                parent[static_cast<std::size_t>(g)] = t;
                joined = true;
                out.bridges.push_back({centre(c->a), centre(c->b)});
                const int landed = node_of(c->target);
                _ties.push_back({k, c->a, c->b, landed == _root, landed == _root ? -1 : landed - 1});
            }
            if (!joined) break;
        }
        const int root = find_root(parent, _root);
        for (int k = 0; k < n; ++k)
            if (find_root(parent, 1 + k) != root) ++out.untied;
    }

    // The bridges make a tree rooted at the top-level material: each island is held by the one
    // bridge towards it (what hangs from the island holds nothing). A long island can turn about
    // that bridge: it gets a second, the best crossing whose island end lies at least half the
    // island's longest side from the first, to material not hanging from it. Islands tied to each
    // other hang together on the one bridge that ties them to the top-level material, and a long
    // block of them can swing about it as well: it gets a second bridge out of the block, far from
    // the first, unless one of its islands' second bridges leads out of it already.
    void add_second_bridges(BridgeProposals& out)
    {
        const int n = static_cast<int>(_islands.size());
        // The tree: node n is the top-level material; each island's parent and the end of the
        // bridge that holds it, found outwards from the top level.
        std::vector<std::vector<std::pair<int, std::size_t>>> next(static_cast<std::size_t>(n) + 1);
        for (std::size_t i = 0; i < _ties.size(); ++i) {
            const int a = _ties[i].island, b = _ties[i].to_top_level ? n : _ties[i].other_island;
            next[static_cast<std::size_t>(a)].push_back({b, i});
            next[static_cast<std::size_t>(b)].push_back({a, i});
        }
        std::vector<int> parent(static_cast<std::size_t>(n) + 1, -1);
        std::vector<cv::Point> held_at(static_cast<std::size_t>(n));
        std::vector<int> order{n};
        parent[static_cast<std::size_t>(n)] = n;
        for (std::size_t q = 0; q < order.size(); ++q)
            for (const auto& [m, i] : next[static_cast<std::size_t>(order[q])]) {
                if (parent[static_cast<std::size_t>(m)] >= 0) continue;
                parent[static_cast<std::size_t>(m)] = order[q];
                held_at[static_cast<std::size_t>(m)] = _ties[i].island == m ? _ties[i].end : _ties[i].other_end;
                order.push_back(m);
            }
        // Whether island j hangs from island k (or is k).
        const auto hangs_from = [&](int j, int k) {
            for (int guard = 0; j != n && j >= 0 && guard <= n; ++guard, j = parent[static_cast<std::size_t>(j)])
                if (j == k) return true;
            return false;
        };
        std::vector<Tie> seconds;
        for (int k = 0; k < n; ++k) {
            if (parent[static_cast<std::size_t>(k)] < 0) continue;  // untied
            const int longest = std::max(_p.stats.at<int>(_islands[static_cast<std::size_t>(k)], cv::CC_STAT_WIDTH),
                                         _p.stats.at<int>(_islands[static_cast<std::size_t>(k)], cv::CC_STAT_HEIGHT));
            if (longest <= BRIDGE_SECOND_SPAN * _w) continue;
            const auto holds = [&](const Candidate& c) {
                const int node = node_of(c.target);
                return node == _root || !hangs_from(node - 1, k);
            };
            if (const std::optional<Tie> t = second_bridge({k}, held_at[static_cast<std::size_t>(k)], longest / 2.0, holds, out))
                seconds.push_back(*t);
        }

        std::vector<int> block(static_cast<std::size_t>(n));
        std::iota(block.begin(), block.end(), 0);
        for (const Tie& t : _ties)
            if (!t.to_top_level) {
                const int a = find_root(block, t.island), b = find_root(block, t.other_island);
                if (a != b) block[static_cast<std::size_t>(a)] = b;
            }
        const auto outside = [&](int root, const Tie& t) { return t.to_top_level || find_root(block, t.other_island) != root; };
        for (const Tie& anchor : _ties) {
            if (!anchor.to_top_level) continue;
            const int root = find_root(block, anchor.island);
            std::vector<int> members;
            cv::Rect box;
            for (int k = 0; k < n; ++k) {
                if (find_root(block, k) != root) continue;
                members.push_back(k);
                const int c = _islands[static_cast<std::size_t>(k)];
                const cv::Rect r(_p.stats.at<int>(c, cv::CC_STAT_LEFT), _p.stats.at<int>(c, cv::CC_STAT_TOP),
                                 _p.stats.at<int>(c, cv::CC_STAT_WIDTH), _p.stats.at<int>(c, cv::CC_STAT_HEIGHT));
                box = box.empty() ? r : box | r;
            }
            const int longest = std::max(box.width, box.height);
            if (members.size() < 2 || longest <= BRIDGE_SECOND_SPAN * _w) continue;
            if (std::any_of(seconds.begin(), seconds.end(),
                            [&](const Tie& t) { return find_root(block, t.island) == root && outside(root, t); }))
                continue;
            second_bridge(members, anchor.end, longest / 2.0,
                          [&](const Candidate& c) {
                              const int node = node_of(c.target);
                              return node == _root || find_root(block, node - 1) != root;
                          },
                          out);
        }
    }

    // The best crossing from one of the islands whose island end lies at least `apart` from
    // `first` and whose target `leads_out` accepts, in the middle of its run; added to the bridges.
    template <class LeadsOut>
    std::optional<Tie> second_bridge(const std::vector<int>& from, cv::Point first, double apart, LeadsOut leads_out,
                                     BridgeProposals& out)
    {
        const auto far_enough = [&](const Candidate& c) { return std::hypot(c.a.x - first.x, c.a.y - first.y) >= apart; };
        Candidate* best = nullptr;
        int best_k = -1;
        for (const int k : from) {
            for (Candidate& c : _candidates[static_cast<std::size_t>(k)]) {
                if (best && !best->thin && c.length > best->score()) break;
                if (!far_enough(c) || !leads_out(c)) continue;
                if (!allowed(c, _islands[static_cast<std::size_t>(k)])) continue;
                if (!best || better(c, *best)) best = &c, best_k = k;
            }
        }
        if (!best) return std::nullopt;
        best = middle_of_run(best_k, *best, [&](const Candidate& c) { return far_enough(c) && leads_out(c); });
        out.bridges.push_back({centre(best->a), centre(best->b)});
        const int node = node_of(best->target);
        return Tie{best_k, best->a, best->b, node == _root, node == _root ? -1 : node - 1};
    }

    const double _w, _r;
    const BridgeLimits _limits;
    static constexpr int _root = 0;
    cv::Mat _material;
    Pieces _p;
    std::vector<int> _islands;                   // considered islands' pieces, largest first
    std::vector<std::vector<Candidate>> _candidates;  // per considered island, shortest first
    std::vector<Tie> _ties;  // the bridges tie_islands made
};
}  // namespace

BridgeProposals propose_bridges(const cv::Mat& mask, bool material_white, double bridge_px, const BridgeLimits& limits)
{
    if (mask.empty() || mask.type() != CV_8UC1 || !std::isfinite(bridge_px) || bridge_px <= 0) return {};
    return Proposer(mask, material_white, bridge_px, limits).run();
}

std::vector<EditStroke> bridge_strokes(const std::vector<BridgeProposal>& bridges, QPoint view_off, double w_mm)
{
    std::vector<EditStroke> out;
    out.reserve(bridges.size());
    const QPointF off(view_off);
    for (const BridgeProposal& b : bridges) out.push_back({StrokeTool::Bridge, {b.island + off, b.other + off}, w_mm});
    return out;
}

}  // namespace velmora

#include "geometry/arc_deviation.h"

#include "geometry/bulge_arc.h"
#include "vectorize/segment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace velmora {

namespace {

// One edge: a straight segment, or an arc about a centre.
struct Edge {
    QPointF a, b;
    bool arc = false;
    QPointF centre;
    double r = 0, sweep = 0;
    double length = 0;

    QPointF at(double u) const
    {
        if (!arc) return a + (b - a) * u;
        const double t = std::atan2(a.y() - centre.y(), a.x() - centre.x()) + sweep * u;
        return {centre.x() + r * std::cos(t), centre.y() + r * std::sin(t)};
    }

    // Within the arc's sector the distance from its circle; beyond it, from the nearer end.
    double distance(QPointF p) const
    {
        if (!arc) return distance_to_segment(p, a, b);
        const QPointF u = p - centre;
        if (in_sector(u)) return std::abs(std::sqrt(u.x() * u.x() + u.y() * u.y()) - r);
        return std::sqrt(std::min(squared(p - a), squared(p - b)));
    }

    // Whether the direction u from the centre lies between the arc's ends, by cross products (no
    // angles: this runs for every tested point).
    bool in_sector(QPointF u) const
    {
        const double sign = sweep > 0 ? 1.0 : -1.0;
        const QPointF ua = a - centre, ub = b - centre;
        const auto cross = [](QPointF x, QPointF y) { return x.x() * y.y() - x.y() * y.x(); };
        if (std::abs(sweep) <= M_PI) return sign * cross(ua, u) >= 0 && sign * cross(u, ub) >= 0;
        // Beyond half a turn: everywhere but the gap from b on round to a, which is less than half.
        return !(sign * cross(ub, u) > 0 && sign * cross(u, ua) > 0);
    }

    // The largest distance from a point of the chord q0 → q1 to this edge, where it is simply
    // known: from a segment it is largest at an end (the distance is convex along a line); inside
    // an arc's sector of at most half a turn (which is convex), off the circle outwards at an
    // end and inwards where the chord passes nearest the centre. Negative where not known.
    double max_along(QPointF q0, QPointF q1) const
    {
        if (!arc) return std::max(distance_to_segment(q0, a, b), distance_to_segment(q1, a, b));
        const QPointF u0 = q0 - centre, u1 = q1 - centre;
        if (std::abs(sweep) > M_PI || !in_sector(u0) || !in_sector(u1)) return -1;
        const double out = std::max(std::sqrt(squared(u0)), std::sqrt(squared(u1))) - r;
        const double in = r - distance_to_segment(centre, q0, q1);
        return std::max({out, in, 0.0});
    }

    static double squared(QPointF v) { return v.x() * v.x() + v.y() * v.y(); }
};

Edge make_edge(QPointF a, QPointF b, double bulge)
{
    Edge e;
    e.a = a;
    e.b = b;
    if (bulge == 0 || a == b) {
        e.length = std::hypot(b.x() - a.x(), b.y() - a.y());
        return e;
    }
    const CenterSweep cs = arc_center_sweep(a.x(), a.y(), b.x(), b.y(), bulge);
    e.arc = true;
    e.centre = {cs.cx, cs.cy};
    e.r = cs.r;
    e.sweep = cs.sweep;
    e.length = cs.r * std::abs(cs.sweep);
    return e;
}

// Deeper than this a stretch is 2⁻²⁴ of its path: a distance that close to the limit counts as
// beyond it.
constexpr int MAX_HALVINGS = 24;

// Whether dist stays within limit along a path of the given length from p0 to p1, given its values
// at both ends; mid(a, b) is the path's point halfway between two of its points. Between two tested
// points a distance exceeds neither end's value by more than the way to that end, so at most
// (d0 + d1 + way) / 2; a stretch where that bound is beyond the limit is halved.
template <class Mid, class Dist>
bool path_within(QPointF p0, QPointF p1, double length, const Mid& mid, Dist&& dist, double d0, double d1, double limit)
{
    if (d0 > limit || d1 > limit) return false;
    struct Stretch {
        QPointF p0;
        double d0;
        QPointF p1;
        double d1, length;
        int depth;
    };
    std::array<Stretch, MAX_HALVINGS + 2> stack;
    std::size_t top = 0;
    stack[top++] = {p0, d0, p1, d1, length, 0};
    while (top > 0) {
        const Stretch s = stack[--top];
        if ((s.d0 + s.d1 + s.length) / 2 <= limit) continue;
        if (s.depth >= MAX_HALVINGS) return false;
        const QPointF pm = mid(s.p0, s.p1);
        const double dm = dist(pm);
        if (dm > limit) return false;
        stack[top++] = {pm, dm, s.p1, s.d1, s.length / 2, s.depth + 1};
        stack[top++] = {s.p0, s.d0, pm, dm, s.length / 2, s.depth + 1};
    }
    return true;
}

// Distance from a point to an open polyline. Successive points lie near each other, so the search
// starts at the last nearest edge and walks while the distance falls: any edge's distance bounds
// the nearest from above, which is all the bound needs, and only a point that seems beyond the
// limit is measured against every edge (the walk stops at the first dip; measured on a text page,
// searching every edge for points merely not plainly near took most of the refined fit's time).
class PolylineDistance {
public:
    PolylineDistance(std::span<const QPointF> points, double exact_above)
        : _points(points), _exact_above2(exact_above * exact_above)
    {
    }

    double operator()(QPointF p)
    {
        const std::size_t edges = _points.size() - 1;
        const auto d2 = [&](std::size_t k) { return squared_distance_to_segment(p, _points[k], _points[k + 1]); };
        std::size_t k = _hint;
        double best = d2(k);
        bool moved = false;
        while (k + 1 < edges) {
            const double d = d2(k + 1);
            if (d >= best) break;
            best = d;
            ++k;
            moved = true;
        }
        while (!moved && k > 0) {
            const double d = d2(k - 1);
            if (d >= best) break;
            best = d;
            --k;
        }
        if (best > _exact_above2) {
            for (std::size_t j = 0; j < edges; ++j) {
                const double d = d2(j);
                if (d < best) best = d, k = j;
            }
        }
        _hint = k;
        return std::sqrt(best);
    }

private:
    std::span<const QPointF> _points;
    double _exact_above2;
    std::size_t _hint = 0;
};

// A sufficient test for one arc, in one pass: when every polyline point lies in the arc's sector
// and no chord crosses the gap beside it (a chord turns about the centre by less than the gap), the
// polyline turns steadily from the arc's start to its end, so every polyline point faces a point of
// the arc at its own angle and every arc point a polyline point at its angle. Both ways the
// distance is then at most the polyline's largest distance from the circle, which is exact on each
// chord. On the halftone page the refined fit spent most of its time halving arcs without it.
// The polyline may also end on the ray from the centre through the arc's end (ends_on_ray) rather
// than in the arc's end point: a biarc's curve cut where it crosses the joint's normal.
bool arc_follows_simply(const Edge& e, std::span<const QPointF> curve, double limit, bool ends_on_ray = false)
{
    const double span = std::abs(e.sweep);
    // A chord turns by less than the gap of 2π − span when the cosine of its turn is larger.
    const double gap_cos = span > M_PI ? std::cos(span) : -2.0;
    // From the arc's start to its end (or the ray through it): the turn covers the whole arc.
    const auto same = [](QPointF p, QPointF q) { return p.x() == q.x() && p.y() == q.y(); };  // not Qt's fuzzy ==
    if (!same(curve.front(), e.a) || (!ends_on_ray && !same(curve.back(), e.b))) return false;
    const std::size_t in_sector = ends_on_ray ? curve.size() - 1 : curve.size();
    for (std::size_t k = 0; k < in_sector; ++k)
        if (!e.in_sector(curve[k] - e.centre)) return false;
    for (std::size_t k = 0; k + 1 < curve.size(); ++k) {
        const QPointF u0 = curve[k] - e.centre, u1 = curve[k + 1] - e.centre;
        const double l0 = std::sqrt(Edge::squared(u0)), l1 = std::sqrt(Edge::squared(u1));
        const double out = std::max(l0, l1) - e.r;
        const double in = e.r - distance_to_segment(e.centre, curve[k], curve[k + 1]);
        // Beyond the limit, or a chord through the centre (whose turn is undefined).
        if (out > limit || in > limit || in >= e.r) return false;
        if (u0.x() * u1.x() + u0.y() * u1.y() <= gap_cos * l0 * l1) return false;
    }
    return true;
}

// The same for a biarc whose arcs meet tangentially, so that both centres lie on the joint's normal:
// the polyline is cut where it crosses that normal, once, near the joint, and each part is tested
// against its arc.
bool biarc_follows_simply(const Edge& e1, const Edge& e2, std::span<const QPointF> curve, double limit)
{
    const QPointF pm = e1.b;
    const QPointF n = pm - e1.centre;
    const auto cross = [](QPointF x, QPointF y) { return x.x() * y.y() - x.y() * y.x(); };
    const auto dot = [](QPointF x, QPointF y) { return x.x() * y.x() + x.y() * y.y(); };
    const QPointF to2 = e2.centre - pm;
    if (std::abs(cross(n, to2)) > 1e-9 * std::sqrt(Edge::squared(n) * Edge::squared(to2))) return false;
    // Which side of the normal each point lies on: the first arc's side, then the second's.
    const auto side = [&](QPointF p) { return cross(n, p - pm); };
    const double first_side = side(e1.a);
    std::size_t cut = 0;
    while (cut + 1 < curve.size() && side(curve[cut + 1]) * first_side > 0) ++cut;
    if (cut + 1 >= curve.size()) return false;
    for (std::size_t k = cut + 1; k < curve.size(); ++k)
        if (side(curve[k]) * first_side > 0) return false;
    // Where the chord crosses the normal, put onto it exactly.
    const QPointF p = curve[cut], q = curve[cut + 1];
    const double sp = side(p), sq = side(q);
    QPointF x = p + (q - p) * (sp / (sp - sq));
    x = pm + n * (dot(x - pm, n) / Edge::squared(n));
    if (dot(x - e1.centre, pm - e1.centre) <= 0 || dot(x - e2.centre, pm - e2.centre) <= 0) return false;
    thread_local std::vector<QPointF> part;
    part.assign(curve.begin(), curve.begin() + static_cast<std::ptrdiff_t>(cut) + 1);
    part.push_back(x);
    if (!arc_follows_simply(e1, part, limit, true)) return false;
    // The second part runs from the normal to the end: reversed, it ends on the ray.
    Edge back = e2;
    std::swap(back.a, back.b);
    back.sweep = -e2.sweep;
    part.assign(curve.rbegin(), curve.rend() - static_cast<std::ptrdiff_t>(cut) - 1);
    part.push_back(x);
    return arc_follows_simply(back, part, limit, true);
}

}  // namespace

bool edges_follow_curve(std::span<const BulgeVertex> vertices, QPointF end, std::span<const QPointF> curve, double limit)
{
    if (vertices.empty() || curve.size() < 2) return false;
    // Kept from call to call: this runs for every fitted arc.
    thread_local std::vector<Edge> edges;
    edges.clear();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const BulgeVertex& v = vertices[i];
        const QPointF b = i + 1 < vertices.size() ? QPointF(vertices[i + 1].x, vertices[i + 1].y) : end;
        edges.push_back(make_edge({v.x, v.y}, b, v.bulge));
    }
    if (edges.size() == 1 && edges[0].arc && arc_follows_simply(edges[0], curve, limit)) return true;
    if (edges.size() == 2 && edges[0].arc && edges[1].arc && biarc_follows_simply(edges[0], edges[1], curve, limit)) return true;
    const auto to_edges = [&](QPointF p) {
        double best = std::numeric_limits<double>::infinity();
        for (const Edge& e : edges) best = std::min(best, e.distance(p));
        return best;
    };
    // The curve's chords against the edges.
    double d0 = to_edges(curve[0]);
    if (d0 > limit) return false;
    for (std::size_t k = 0; k + 1 < curve.size(); ++k) {
        const QPointF a = curve[k], b = curve[k + 1];
        const double d1 = to_edges(b);
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // Settled at once where the ends are near enough, or where one edge keeps the whole chord
        // within the limit; halved where neither shows it.
        bool settled = d0 <= limit && d1 <= limit && (d0 + d1 + length) / 2 <= limit;
        for (std::size_t i = 0; i < edges.size() && !settled && d1 <= limit; ++i) {
            const double most = edges[i].max_along(a, b);
            settled = most >= 0 && most <= limit;
        }
        const auto halfway = [](QPointF p, QPointF q) { return (p + q) / 2; };
        if (!settled && !path_within(a, b, length, halfway, to_edges, d0, d1, limit)) return false;
        d0 = d1;
    }
    // The edges against the curve's chords.
    PolylineDistance to_curve(curve, limit);
    for (const Edge& e : edges) {
        if (!e.arc) {
            const auto halfway = [](QPointF p, QPointF q) { return (p + q) / 2; };
            if (!path_within(e.a, e.b, e.length, halfway, to_curve, to_curve(e.a), to_curve(e.b), limit)) return false;
            continue;
        }
        // Halfway along an arc of less than half a turn: the chord's midpoint pushed out onto the
        // circle (no angles). Arcs are cut into quarter turns at most first.
        const auto halfway = [&](QPointF p, QPointF q) {
            const QPointF m = (p + q) / 2 - e.centre;
            const double l = std::sqrt(m.x() * m.x() + m.y() * m.y());
            return l > 0 ? e.centre + m * (e.r / l) : e.centre;
        };
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(e.sweep) / (M_PI / 2))));
        QPointF p0 = e.a;
        double d0 = to_curve(p0);
        for (int k = 1; k <= pieces; ++k) {
            const QPointF p1 = k == pieces ? e.b : e.at(static_cast<double>(k) / pieces);
            const double d1 = to_curve(p1);
            if (!path_within(p0, p1, e.length / pieces, halfway, to_curve, d0, d1, limit)) return false;
            p0 = p1;
            d0 = d1;
        }
    }
    return true;
}

}  // namespace velmora

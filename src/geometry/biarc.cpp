/*
 * Turns traced Potrace paths into closed outlines of bulge vertices, where each vertex starts an
 * edge that runs to the next vertex. A line segment adds only its start point. A cubic is fitted
 * by a biarc: one arc from each end along the curve's end tangents, meeting at a joint. The fit is
 * measured at 15 points and then checked densely with edges_follow_curve. A cubic that fails is
 * halved and each half fitted again, down to ARC_MAX_DEPTH, where a straight edge takes its place.
 */
#include "geometry/biarc.h"

#include "geometry/arc_deviation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {
double norm(QPointF v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

double dist_to_segment(QPointF a, QPointF b, QPointF p)
{
    const QPointF c = b - a;
    const double l2 = _dot(c, c);
    // The projection parameter is clamped to 0..1, so a point beyond either end is measured to
    // that end.
    const double t = std::clamp(_dot(p - a, c) / l2, 0.0, 1.0);
    return norm(p - (a + c * t));
}
}  // namespace

std::optional<QPointF> _unit(QPointF z)
{
    const double n = norm(z);
    if (n > 1e-12) return z / n;
    return std::nullopt;
}

double _cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double _dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

Tangents _bez_tangents(QPointF p0, QPointF c1, QPointF c2, QPointF p3)
{
    // When a control point coincides with p0, the next one is tried, then p3; a tangent stays
    // nullopt only when all of them coincide.
    Tangents t;
    for (QPointF v : {c1 - p0, c2 - p0, p3 - p0}) {
        if ((t.start = _unit(v))) break;
    }
    for (QPointF v : {p3 - c2, p3 - c1, p3 - p0}) {
        if ((t.end = _unit(v))) break;
    }
    return t;
}

double _bulge_from_start_tangent(QPointF a, QPointF b, QPointF t)
{
    const QPointF c = b - a;
    // The tangent's angle to the chord is half the arc's sweep, so tan(θ/2) is the bulge
    // tan(sweep/4). For example, a tangent square to the chord gives θ = 90°, bulge 1, a half
    // circle.
    const double theta = std::atan2(_cross(t, c), _dot(t, c));
    return std::tan(theta / 2.0);
}

double _bulge_from_end_tangent(QPointF a, QPointF b, QPointF t)
{
    const QPointF c = b - a;
    // Mirrors the start case: the angle from the chord to the end tangent is also half the sweep.
    const double phi = std::atan2(_cross(c, t), _dot(c, t));
    return std::tan(phi / 2.0);
}

EdgeCircle edge_circle(QPointF a, QPointF b, double bulge)
{
    EdgeCircle e;
    e.a = a;
    e.b = b;
    const QPointF c = b - a;
    const double l = norm(c);
    if (l < 1e-12) {
        e.kind = EdgeCircle::Kind::Point;
    } else if (std::abs(bulge) < 1e-9) {
        e.kind = EdgeCircle::Kind::Segment;
    } else {
        const CenterSweep cs = arc_center_sweep(a.x(), a.y(), b.x(), b.y(), bulge);
        e.r = cs.r;
        e.centre = QPointF(cs.cx, cs.cy);
    }
    return e;
}

double EdgeCircle::distance(QPointF p) const
{
    switch (kind) {
    case Kind::Point: return norm(p - a);
    case Kind::Segment: return dist_to_segment(a, b, p);
    case Kind::Circle: break;
    }
    // Measured from the whole circle, not only the arc's sector, so a point beyond the arc's ends
    // can still read as near.
    return std::abs(norm(p - centre) - r);
}

double _dist_to_arc(QPointF a, QPointF b, double bulge, QPointF p)
{
    return edge_circle(a, b, bulge).distance(p);
}

std::optional<Biarc> _biarc(QPointF p1, QPointF t1, QPointF p2, QPointF t2)
{
    const QPointF v = p2 - p1;
    const QPointF t = t1 + t2;
    // With tangent stubs of common length d, q1 = p1 + d·t1 and q2 = p2 − d·t2, requiring |q2 −
    // q1| = 2d gives den·d² + 2(v·t)d − |v|² = 0, whose positive root is taken below.
    const double den = 2.0 * (1.0 - _dot(t1, t2));
    const double vt = _dot(v, t);
    double d = 0;
    if (std::abs(den) < 1e-9) {
        // Parallel tangents leave the equation linear. It has a positive d only when p2 lies ahead
        // along t2.
        const double vt2 = _dot(v, t2);
        if (vt2 <= 1e-12) return std::nullopt;
        d = _dot(v, v) / (4.0 * vt2);
    } else {
        d = (-vt + std::sqrt(vt * vt + den * _dot(v, v))) / den;
    }
    // The joint is the midpoint of q1 and q2.
    const QPointF pm = (p1 + p2 + (t1 - t2) * d) / 2.0;
    // A joint on an end point would leave one arc with no chord.
    if (norm(pm - p1) < 1e-9 || norm(p2 - pm) < 1e-9) return std::nullopt;
    return Biarc{pm, _bulge_from_start_tangent(p1, pm, t1), _bulge_from_end_tangent(pm, p2, t2)};
}

namespace {
bool within_bulge_limit(const Biarc& arc)
{
    return std::abs(arc.bulge1) <= ARC_MAX_BULGE && std::abs(arc.bulge2) <= ARC_MAX_BULGE;
}
}  // namespace

bool biarc_accepted(const Biarc& arc, double error, double tol, int depth)
{
    // At the deepest level the error no longer counts, but the bulge limit still does.
    return within_bulge_limit(arc) && (error <= tol || depth >= ARC_MAX_DEPTH);
}

namespace {
// Whether the biarc follows the cubic within tol everywhere, not only at the 15 points: measured on
// the text page, arcs kept by those points alone stood 0.072 mm off a curve with a tolerance of
// 0.051 mm, where they swing away between the points or past the joint.
bool follows_cubic(const Segment& s, const std::array<BulgeVertex, 2>& arcs, double tol)
{
    const double chord_error = CURVE_CHORD_SHARE * tol;
    const int n = pieces_within(s, chord_error);
    thread_local std::vector<QPointF> curve;  // kept from call to call: this runs for every biarc
    curve.clear();
    // n chords at even parameter steps, with p3 appended exactly so the polyline ends where the
    // arcs do.
    for (int k = 0; k < n; ++k) curve.push_back(seg_point(s, static_cast<double>(k) / n));
    curve.push_back(s.p3);
    return edges_follow_curve(arcs, s.p3, curve, EDGE_SHARE * tol);
}

// The recursion of _bezier_to_biarcs, appending to one list instead of joining lists per level.
void fit_cubic(const Segment& s, double tol, int depth, std::vector<BulgeVertex>& out)
{
    const Tangents tan = _bez_tangents(s.p0, s.p1, s.p2, s.p3);
    std::optional<Biarc> arc;
    if (tan.start && tan.end) arc = _biarc(s.p0, *tan.start, s.p3, *tan.end);
    if (arc && within_bulge_limit(*arc)) {
        // Each arc's circle once, not once per measured point.
        const EdgeCircle first = edge_circle(s.p0, arc->pm, arc->bulge1);
        const EdgeCircle second = edge_circle(arc->pm, s.p3, arc->bulge2);
        double error = 0;
        // Interior points at sixteenths. Each is scored by the nearer of the two circles.
        for (int k = 1; k <= 15; ++k) {
            const QPointF q = seg_point(s, k / 16.0);
            error = std::max(error, std::min(first.distance(q), second.distance(q)));
        }
        if (biarc_accepted(*arc, error, tol, depth)) {
            const auto clean = [](double b) { return std::abs(b) < 1e-7 ? 0.0 : b; };
            const std::array<BulgeVertex, 2> arcs{{{s.p0.x(), s.p0.y(), clean(arc->bulge1)}, {arc->pm.x(), arc->pm.y(), clean(arc->bulge2)}}};
            // Above the deepest level the points' verdict is checked densely before it is kept.
            if (depth >= ARC_MAX_DEPTH || follows_cubic(s, arcs, tol)) {
                out.insert(out.end(), arcs.begin(), arcs.end());
                return;
            }
        }
    }
    // A straight edge from p0. It ends at whatever vertex the next segment adds.
    if (depth >= ARC_MAX_DEPTH) {
        out.push_back({s.p0.x(), s.p0.y(), 0.0});
        return;
    }
    const auto [head, tail] = seg_halve(s);
    fit_cubic(head, tol, depth + 1, out);
    fit_cubic(tail, tol, depth + 1, out);
}
}  // namespace

std::vector<BulgeVertex> _bezier_to_biarcs(const Segment& s, double tol, int depth)
{
    std::vector<BulgeVertex> out;
    fit_cubic(s, tol, depth, out);
    return out;
}

BulgePolyline outline_arcs(const std::vector<PotracePath>& paths, const OutlineSource& source, double tol)
{
    const PotracePath& path = paths[source.path];
    BulgePolyline poly;
    poly.reserve(2 * (source.end - source.begin));  // a biarc per curve, as most curves need
    for (std::size_t i = source.begin; i < source.end; ++i) {
        const Segment& s = path[i];
        if (s.kind == Segment::Kind::Line) {
            // Near-zero lines are skipped so no two vertices coincide.
            if (_seg_length(s) < 1e-9) continue;
            poly.push_back({s.p0.x(), s.p0.y(), 0.0});
        } else {
            fit_cubic(s, tol, 0, poly);
        }
    }
    return poly;
}

std::vector<BulgePolyline> potrace_paths_to_arcs(const std::vector<PotracePath>& paths, double tol, int min_area_px)
{
    std::vector<BulgePolyline> out;
    for (const OutlineSource& source : outline_sources(paths, min_area_px)) {
        BulgePolyline poly = outline_arcs(paths, source, tol);
        // Outlines with fewer than two vertices are dropped.
        if (poly.size() >= 2) out.push_back(std::move(poly));
    }
    return out;
}

}  // namespace velmora

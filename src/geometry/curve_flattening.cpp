/*
 * Turns one outline's segments into straight edges. Each line adds its start point, and each cubic
 * is halved until flat, adding the start of every piece; each end point comes as the next vertex.
 */
#include "geometry/curve_flattening.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Caps the recursion, so a tol of zero or less still ends, at up to 2^24 pieces per cubic.
constexpr int MAX_HALVINGS = 24;

// The curve lies in its control points' hull: within tol of the chord when they are.
void flatten_cubic(const Segment& s, double tol, int depth, BulgePolyline& out)
{
    if (depth >= MAX_HALVINGS ||
        std::max(distance_to_segment(s.p1, s.p0, s.p3), distance_to_segment(s.p2, s.p0, s.p3)) <= tol) {
        out.push_back({s.p0.x(), s.p0.y(), 0.0});
        return;
    }
    const auto [head, tail] = seg_halve(s);
    // Head before tail keeps the vertices in order along the curve.
    flatten_cubic(head, tol, depth + 1, out);
    flatten_cubic(tail, tol, depth + 1, out);
}

}  // namespace

BulgePolyline flatten_outline(const std::vector<PotracePath>& paths, const OutlineSource& source, double tol)
{
    BulgePolyline out;
    const PotracePath& path = paths[source.path];
    for (std::size_t i = source.begin; i < source.end; ++i) {
        const Segment& s = path[i];
        if (s.kind == Segment::Kind::Line) {
            // A line of zero length adds no vertex, so no zero-length edge is drawn.
            if (s.p0 != s.p3) out.push_back({s.p0.x(), s.p0.y(), 0.0});
        } else {
            flatten_cubic(s, tol, 0, out);
        }
    }
    return out;
}

}  // namespace velmora

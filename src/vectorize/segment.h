// Path segments of the potrace curves: straight lines and cubic Béziers, with the operations the
// tracer and the arc fitting need. Units are whatever the caller's points are (potrace units here).
#pragma once

#include <QPointF>

#include <utility>

namespace velmora {

// A line (p0 → p3; p1, p2 unused) or a cubic Bézier (p0, p1, p2, p3).
struct Segment {
    enum class Kind { Line, Cubic };
    Kind kind = Kind::Line;
    QPointF p0, p1, p2, p3;

    static Segment line(QPointF a, QPointF b) { return {Kind::Line, a, a, b, b}; }
    static Segment cubic(QPointF a, QPointF c1, QPointF c2, QPointF b) { return {Kind::Cubic, a, c1, c2, b}; }
    QPointF start() const { return p0; }
    QPointF end() const { return p3; }

    bool operator==(const Segment&) const = default;
};

struct BBox {
    double xmin, xmax, ymin, ymax;
};

// The point at parameter t ∈ [0, 1]: linear interpolation, or the Bernstein form of the cubic.
QPointF seg_point(const Segment& s, double t);
// The two halves at t (de Casteljau); halving is split at 0.5.
std::pair<Segment, Segment> seg_split(const Segment& s, double t);
inline std::pair<Segment, Segment> seg_halve(const Segment& s) { return seg_split(s, 0.5); }
// The tight bounding box (extrema of the curve, not of its control points).
BBox seg_bbox(const Segment& s);

// Distance from p to the straight segment a–b (to a when they coincide), and its square (for
// nearest-edge searches, which need no root until the end).
double distance_to_segment(QPointF p, QPointF a, QPointF b);
double squared_distance_to_segment(QPointF p, QPointF a, QPointF b);

// How many equal steps of t keep every chord within max_error of the curve: n chords stand off a
// cubic by at most 3/4 of its larger second difference / n². 1 for a line.
int pieces_within(const Segment& s, double max_error);

// A leading underscore marks the product's documented names for these steps; they stay public
// so that the tests can check each step alone.
// Arc length by the adaptive 16-point Gauss–Legendre rule (tolerance 1e-9, depth at most 44).
double _seg_length(const Segment& s);
// A more accurate arc length (64 sub-intervals of the 16-point rule), to settle borderline counts.
double seg_length_precise(const Segment& s);
// Samples for a segment: one per 3 units of length, at least 3.
int _seg_samples(const Segment& s);

inline constexpr double LEN_TOL = 1e-9;
inline constexpr double SAMPLE_STEP = 3.0;

}  // namespace velmora

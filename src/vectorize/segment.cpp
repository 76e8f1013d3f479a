/*
 * Geometry for path segments that are either straight lines or cubic Béziers. It covers
 * evaluation, de Casteljau splitting, a tight bounding box from the roots of the derivative, and
 * point-to-segment distance. Arc length uses 16-point Gauss–Legendre quadrature over the Speed
 * functor: adaptively in _seg_length, and over 64 fixed pieces in seg_length_precise. _seg_samples
 * calls the precise version only when the adaptive length puts the sample count on an integer
 * boundary. pieces_within bounds how many chords keep a flattened cubic within a tolerance.
 */
#include "vectorize/segment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

// 16-point Gauss–Legendre rule on [−1, 1] (nodes are roots of P16; weights 2/((1−x²)P16'(x)²)).
constexpr std::array<double, 16> GL_X = {
    -0.98940093499164994, -0.9445750230732326,  -0.86563120238783176, -0.755404408355003,
    -0.61787624440264377, -0.45801677765722737, -0.28160355077925892, -0.095012509837637441,
    0.095012509837637441, 0.28160355077925892,  0.45801677765722737,  0.61787624440264377,
    0.755404408355003,    0.86563120238783176,  0.9445750230732326,   0.98940093499164994};
// The weights add up to 2, the length of [−1, 1], so a constant speed integrates exactly.
constexpr std::array<double, 16> GL_W = {
    0.027152459411754058, 0.062253523938647776, 0.095158511682492897, 0.12462897125553395,
    0.14959598881657682,  0.16915651939500256,  0.18260341504492361,  0.18945061045506847,
    0.18945061045506847,  0.18260341504492361,  0.16915651939500256,  0.14959598881657682,
    0.12462897125553395,  0.095158511682492897, 0.062253523938647776, 0.027152459411754058};

// At depth 44 an interval is 2⁻⁴⁴ of the parameter range wide, which bounds both the recursion and
// the stack below.
constexpr int MAX_DEPTH = 44;

QPointF lerp(QPointF a, QPointF b, double t)
{
    return a + (b - a) * t;
}

// Speed |B'(t)| of a cubic, from c0 = 3(P1−P0), c1 = 6(P2−P1), c2 = 3(P3−P2).
struct Speed {
    QPointF c0, c1, c2;
    // This is B′(t) = c0·u² + c1·u·t + c2·t², the Bernstein form of the derivative, with the 2 of
    // the middle term folded into c1.
    double operator()(double t) const
    {
        const double u = 1.0 - t;
        const double a = u * u, b = u * t, c = t * t;
        const double x = c0.x() * a + c1.x() * b + c2.x() * c;
        const double y = c0.y() * a + c1.y() * b + c2.y() * c;
        return std::sqrt(x * x + y * y);  // hypot's overflow care is not needed at these magnitudes
    }
};

Speed speed_of(const Segment& s)
{
    return {3.0 * (s.p1 - s.p0), 6.0 * (s.p2 - s.p1), 3.0 * (s.p3 - s.p2)};
}

double gl_part(const Speed& speed, double a, double e)
{
    // The nodes on [−1, 1] are mapped onto [a, e] by a + h(x + 1), and h is the Jacobian of that
    // map.
    const double h = (e - a) / 2.0;
    double sum = 0.0;
    for (std::size_t k = 0; k < GL_X.size(); ++k) sum += GL_W[k] * speed(a + h * (GL_X[k] + 1.0));
    return h * sum;
}

// Parameters in (0, 1) where one coordinate of the cubic has an extremum.
void extrema(double p0, double p1, double p2, double p3, std::vector<double>& out)
{
    // B'(t)/3 = a t² + b t + c
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    const auto keep = [&out](double t) {
        if (t > 0.0 && t < 1.0) out.push_back(t);
    };
    if (std::abs(a) < 1e-12) {
        // When the quadratic term vanishes the derivative is linear, with its single root at −c/b;
        // when b vanishes as well there is none.
        if (std::abs(b) > 1e-12) keep(-c / b);
        return;
    }
    const double disc = b * b - 4 * a * c;
    // A negative discriminant means the derivative never reaches zero, so the coordinate is
    // monotonic and its extremes are the end points.
    if (disc < 0) return;
    const double r = std::sqrt(disc);
    keep((-b + r) / (2 * a));
    keep((-b - r) / (2 * a));
}

}  // namespace

QPointF seg_point(const Segment& s, double t)
{
    // A line uses only p0 and p3; its p1 and p2 are ignored.
    if (s.kind == Segment::Kind::Line) return lerp(s.p0, s.p3, t);
    const double u = 1.0 - t;
    return s.p0 * (u * u * u) + s.p1 * (3 * u * u * t) + s.p2 * (3 * u * t * t) + s.p3 * (t * t * t);
}

std::pair<Segment, Segment> seg_split(const Segment& s, double t)
{
    if (s.kind == Segment::Kind::Line) {
        const QPointF m = lerp(s.p0, s.p3, t);
        return {Segment::line(s.p0, m), Segment::line(m, s.p3)};
    }
    const QPointF a = lerp(s.p0, s.p1, t), b = lerp(s.p1, s.p2, t), c = lerp(s.p2, s.p3, t);
    const QPointF d = lerp(a, b, t), e = lerp(b, c, t);
    // m is the curve point at t. Together with a, d (left half) and e, c (right half) it gives two
    // cubics that trace exactly the original curve.
    const QPointF m = lerp(d, e, t);
    return {Segment::cubic(s.p0, a, d, m), Segment::cubic(m, e, c, s.p3)};
}

BBox seg_bbox(const Segment& s)
{
    // The box starts from the end points; interior extrema can only widen it.
    BBox box{std::min(s.p0.x(), s.p3.x()), std::max(s.p0.x(), s.p3.x()), std::min(s.p0.y(), s.p3.y()),
             std::max(s.p0.y(), s.p3.y())};
    if (s.kind == Segment::Kind::Line) return box;
    std::vector<double> ts;
    extrema(s.p0.x(), s.p1.x(), s.p2.x(), s.p3.x(), ts);
    // The roots for x and y share one list, and each curve point found widens both axes, which can
    // only hold or grow the box.
    extrema(s.p0.y(), s.p1.y(), s.p2.y(), s.p3.y(), ts);
    for (double t : ts) {
        const QPointF p = seg_point(s, t);
        box.xmin = std::min(box.xmin, p.x());
        box.xmax = std::max(box.xmax, p.x());
        box.ymin = std::min(box.ymin, p.y());
        box.ymax = std::max(box.ymax, p.y());
    }
    return box;
}

double _seg_length(const Segment& s)
{
    if (s.kind == Segment::Kind::Line) {
        const QPointF d = s.p3 - s.p0;
        return std::hypot(d.x(), d.y());
    }
    const Speed speed = speed_of(s);
    struct Item {
        double a, e, estimate;
        int depth;
    };
    // A small fixed stack: depth ≤ 44 bounds its size at 45 entries.
    Item stack[MAX_DEPTH + 2];
    int top = 0;
    // The first entry carries the whole-interval estimate, which its two halves are checked
    // against.
    stack[top++] = {0.0, 1.0, gl_part(speed, 0.0, 1.0), 0};
    double total = 0.0;
    while (top > 0) {
        const Item it = stack[--top];
        const double m = (it.a + it.e) / 2.0;
        const double left = gl_part(speed, it.a, m);
        const double right = gl_part(speed, m, it.e);
        // An interval is accepted when its halves agree with its own estimate to LEN_TOL, or when
        // the depth limit stops further splitting. Their sum, the finer value, is what gets added.
        if (std::abs(left + right - it.estimate) <= LEN_TOL || it.depth >= MAX_DEPTH) {
            total += left + right;
        } else {
            stack[top++] = {it.a, m, left, it.depth + 1};
            stack[top++] = {m, it.e, right, it.depth + 1};  // the right half is taken next
        }
    }
    return total;
}

double seg_length_precise(const Segment& s)
{
    if (s.kind == Segment::Kind::Line) return _seg_length(s);
    const Speed speed = speed_of(s);
    constexpr int PIECES = 64;
    double total = 0.0;
    // 64 fixed pieces cost 1024 speed evaluations, however smooth the curve is.
    for (int i = 0; i < PIECES; ++i) total += gl_part(speed, double(i) / PIECES, double(i + 1) / PIECES);
    return total;
}

int _seg_samples(const Segment& s)
{
    double q = _seg_length(s) / SAMPLE_STEP;
    // When length/3 lies within 1e-6 of a whole number, quadrature error could push the floor
    // either way. For a length near 12, q ≈ 4 might floor to 3 or to 4, so the more accurate
    // length decides.
    if (std::abs(q - std::round(q)) <= 1e-6) q = seg_length_precise(s) / SAMPLE_STEP;
    // Short segments still get 3 samples: a length of 5 gives q ≈ 1.67, floor 1, raised to 3.
    return std::max(3, static_cast<int>(std::floor(q)));
}

double squared_distance_to_segment(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // t is the projection of p onto the line, clamped to the segment's ends. For coinciding end
    // points t stays 0, so the distance is measured to a.
    const double t = len2 > 0 ? std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0) : 0.0;
    const double ex = p.x() - a.x() - t * dx, ey = p.y() - a.y() - t * dy;
    return ex * ex + ey * ey;
}

int pieces_within(const Segment& s, double max_error)
{
    if (s.kind == Segment::Kind::Line) return 1;
    // bend is the larger second difference of the control points, 0 for control points evenly
    // spaced on a line.
    const double bend = std::max(std::hypot(s.p0.x() - 2 * s.p1.x() + s.p2.x(), s.p0.y() - 2 * s.p1.y() + s.p2.y()),
                                 std::hypot(s.p1.x() - 2 * s.p2.x() + s.p3.x(), s.p1.y() - 2 * s.p2.y() + s.p3.y()));
    // For example, bend 12 and max_error 0.25 give sqrt(36) = 6 chords. The clamp keeps a straight
    // cubic (bend 0) at one piece.
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * bend / max_error))), 1, 100000);
}

double distance_to_segment(QPointF p, QPointF a, QPointF b)
{
    return std::sqrt(squared_distance_to_segment(p, a, b));
}

}  // namespace velmora

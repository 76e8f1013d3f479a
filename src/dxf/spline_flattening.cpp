#include "dxf/spline_flattening.h"

#include <algorithm>
#include <cmath>

namespace velmora::dxf {

namespace {

constexpr int MAX_DEGREE = 15;
constexpr std::size_t MAX_FIT_POINTS = 100'000;
constexpr int MAX_SPLIT_DEPTH = 24;  // a knot span in at most 16 million pieces

struct Nurbs {
    int p = 3;
    std::vector<double> knots;
    std::vector<double> w;
    std::vector<QPointF> cp;

    // de Boor in homogeneous coordinates on the span [knots[k], knots[k+1]].
    QPointF at(double t, int k) const
    {
        double hx[MAX_DEGREE + 1], hy[MAX_DEGREE + 1], hw[MAX_DEGREE + 1];
        for (int j = 0; j <= p; ++j) {
            const std::size_t i = static_cast<std::size_t>(j + k - p);
            hw[j] = w[i];
            hx[j] = cp[i].x() * w[i];
            hy[j] = cp[i].y() * w[i];
        }
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double lo = knots[static_cast<std::size_t>(j + k - p)];
                const double hi = knots[static_cast<std::size_t>(j + 1 + k - r)];
                const double a = hi - lo == 0 ? 0.0 : (t - lo) / (hi - lo);
                hx[j] = (1 - a) * hx[j - 1] + a * hx[j];
                hy[j] = (1 - a) * hy[j - 1] + a * hy[j];
                hw[j] = (1 - a) * hw[j - 1] + a * hw[j];
            }
        return hw[p] == 0 ? QPointF(hx[p], hy[p]) : QPointF(hx[p] / hw[p], hy[p] / hw[p]);
    }
};

double distance_to_segment(QPointF q, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(q - a, d) / len2, 0.0, 1.0) : 0.0;
    const QPointF e = q - (a + t * d);
    return std::hypot(e.x(), e.y());
}

// The system of a global interpolation is banded: every row has its entries within BAND columns
// of the diagonal. Stored by diagonals, it is solved by Gaussian elimination with partial pivoting
// in time and memory proportional to its size, however many fit points there are.
constexpr int BAND = 3;

class BandMatrix {
public:
    explicit BandMatrix(std::size_t n) : n(n), cells(n * WIDTH, 0.0) {}
    double& at(std::size_t r, std::size_t c) { return cells[r * WIDTH + (c + BAND - r)]; }
    bool inside(std::size_t r, std::size_t c) const { return c + BAND >= r && c <= r + 2 * BAND; }
    std::size_t size() const { return n; }

private:
    // Columns r − BAND … r + 2·BAND: the band and the room its elimination fills.
    static constexpr std::size_t WIDTH = 3 * BAND + 1;
    std::size_t n;
    std::vector<double> cells;
};

bool solve(BandMatrix& m, std::vector<QPointF>& rhs)
{
    const std::size_t n = m.size();
    for (std::size_t c = 0; c < n; ++c) {
        const std::size_t last_row = std::min(n - 1, c + BAND);
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r <= last_row; ++r)
            if (std::abs(m.at(r, c)) > std::abs(m.at(pivot, c))) pivot = r;
        if (std::abs(m.at(pivot, c)) < 1e-14) return false;
        const std::size_t last_col = std::min(n - 1, c + 2 * BAND);
        if (pivot != c) {
            for (std::size_t k = c; k <= last_col; ++k) {
                const double a = m.inside(c, k) ? m.at(c, k) : 0.0, b = m.inside(pivot, k) ? m.at(pivot, k) : 0.0;
                if (m.inside(c, k)) m.at(c, k) = b;
                if (m.inside(pivot, k)) m.at(pivot, k) = a;
            }
            std::swap(rhs[pivot], rhs[c]);
        }
        for (std::size_t r = c + 1; r <= last_row; ++r) {
            const double f = m.at(r, c) / m.at(c, c);
            if (f == 0) continue;
            for (std::size_t k = c; k <= last_col; ++k)
                if (m.inside(r, k) && m.inside(c, k)) m.at(r, k) -= f * m.at(c, k);
            rhs[r] -= f * rhs[c];
        }
    }
    for (std::size_t c = n; c-- > 0;) {
        QPointF v = rhs[c];
        for (std::size_t k = c + 1; k <= std::min(n - 1, c + 2 * BAND); ++k) v -= m.at(c, k) * rhs[k];
        rhs[c] = v / m.at(c, c);
    }
    return true;
}

// B-spline basis functions of degree p at t on span k (Piegl & Tiller A2.2).
void basis(const std::vector<double>& U, int k, double t, int p, double* N)
{
    double left[MAX_DEGREE + 1], right[MAX_DEGREE + 1];
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[static_cast<std::size_t>(k + 1 - j)];
        right[j] = U[static_cast<std::size_t>(k + j)] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            const double tmp = den == 0 ? 0.0 : N[r] / den;
            N[r] = saved + right[r + 1] * tmp;
            saved = left[j - r] * tmp;
        }
        N[j] = saved;
    }
}

// The knot span [U[k], U[k+1]) holding t, p ≤ k < n, by bisection.
int span_of(const std::vector<double>& U, int p, int n, double t)
{
    if (t >= U[static_cast<std::size_t>(n)]) return n - 1;
    const auto first = U.begin() + p + 1, last = U.begin() + n;
    return static_cast<int>(std::upper_bound(first, last, t) - U.begin()) - 1;
}

// Cubic interpolation of fit points with chord-length parameters and end derivatives, as CAD
// programs make a spline from fit points: n + 2 control points for n points.
std::optional<Nurbs> from_fit_points(const SplineData& s)
{
    std::vector<QPointF> q;
    for (const QPointF& f : s.fit)
        if (q.empty() || f != q.back()) q.push_back(f);
    const std::size_t n = q.size();
    if (n < 2 || n > MAX_FIT_POINTS) return std::nullopt;
    std::vector<double> u(n, 0.0);
    double total = 0;
    for (std::size_t i = 1; i < n; ++i) u[i] = total += std::hypot(q[i].x() - q[i - 1].x(), q[i].y() - q[i - 1].y());
    if (total <= 0) return std::nullopt;
    for (double& v : u) v /= total;
    u.back() = 1.0;
    // End derivatives: the stored tangents' directions, else estimated from the neighbouring
    // points; their length is the chord-length scale of the parameters.
    const auto unit = [](QPointF v) {
        const double l = std::hypot(v.x(), v.y());
        return l > 0 ? v / l : v;
    };
    // Five-point estimate of the end directions (Akima's weights), as CAD programs do.
    const auto estimate = [&](bool start) {
        if (n == 2) return unit(q[1] - q[0]);
        // dq(k) = q[k+1] − q[k] for k = 0 … n−2, continued linearly by two on both sides.
        const auto dq = [&](long k) -> QPointF {
            const long last = static_cast<long>(n) - 2;
            if (k >= 0 && k <= last) return q[static_cast<std::size_t>(k + 1)] - q[static_cast<std::size_t>(k)];
            if (k == -1) return 2.0 * (q[1] - q[0]) - (q[2] - q[1]);
            if (k == -2) return 2.0 * (2.0 * (q[1] - q[0]) - (q[2] - q[1])) - (q[1] - q[0]);
            const QPointF a = q[n - 1] - q[n - 2], b = q[n - 2] - q[n - 3];
            const QPointF e1 = 2.0 * a - b;
            return k == last + 1 ? e1 : 2.0 * e1 - a;
        };
        const auto cross = [](QPointF a, QPointF b) { return std::abs(a.x() * b.y() - a.y() * b.x()); };
        const long k = start ? -1 : static_cast<long>(n) - 2;  // tangent at the point between dq(k) and dq(k+1)
        const double v1 = cross(dq(k - 1), dq(k)), v2 = cross(dq(k + 1), dq(k + 2));
        const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
        return unit((1.0 - alpha) * dq(k) + alpha * dq(k + 1));
    };
    const QPointF d0 = (s.start_tangent && *s.start_tangent != QPointF() ? unit(*s.start_tangent) : estimate(true)) * total;
    const QPointF dn = (s.end_tangent && *s.end_tangent != QPointF() ? unit(*s.end_tangent) : estimate(false)) * total;

    const int p = 3;
    const std::size_t m = n + 2;  // control points
    Nurbs out;
    out.p = p;
    out.knots.assign(4, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) out.knots.push_back(u[i]);
    out.knots.insert(out.knots.end(), 4, 1.0);
    // Rows: P0 = Q0; derivative at 0; Q1 … Qn-2; derivative at 1; Pm-1 = Qn-1 (Piegl & Tiller 9.2.2).
    BandMatrix a(m);
    std::vector<QPointF> rhs(m);
    a.at(0, 0) = 1;
    rhs[0] = q[0];
    const double k0 = out.knots[4] - out.knots[1];
    a.at(1, 0) = -1, a.at(1, 1) = 1;
    rhs[1] = d0 * (k0 / p);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        double N[MAX_DEGREE + 1];
        const int k = span_of(out.knots, p, static_cast<int>(m), u[i]);
        basis(out.knots, k, u[i], p, N);
        for (int j = 0; j <= p; ++j) a.at(i + 1, static_cast<std::size_t>(k - p + j)) = N[j];
        rhs[i + 1] = q[i];
    }
    const double k1 = out.knots[m + 2] - out.knots[m - 1];
    a.at(m - 2, m - 2) = -1, a.at(m - 2, m - 1) = 1;
    rhs[m - 2] = dn * (k1 / p);
    a.at(m - 1, m - 1) = 1;
    rhs[m - 1] = q[n - 1];
    if (!solve(a, rhs)) return std::nullopt;
    out.cp = std::move(rhs);
    out.w.assign(m, 1.0);
    return out;
}

std::optional<Nurbs> from_control_points(const SplineData& s)
{
    Nurbs out;
    out.p = s.degree;
    out.cp = s.control;
    const std::size_t n = out.cp.size();
    const int p = out.p;
    if (p < 1 || p > MAX_DEGREE || n < static_cast<std::size_t>(p) + 1) return std::nullopt;
    if (s.knots.empty()) {  // clamped and uniform, as a writer that leaves them out means
        out.knots.assign(static_cast<std::size_t>(p) + 1, 0.0);
        for (std::size_t i = 1; i + p < n; ++i) out.knots.push_back(static_cast<double>(i));
        out.knots.insert(out.knots.end(), static_cast<std::size_t>(p) + 1, static_cast<double>(n - static_cast<std::size_t>(p)));
    } else if (s.knots.size() == n + static_cast<std::size_t>(p) + 1) {
        out.knots = s.knots;
    } else {
        return std::nullopt;
    }
    if (!std::is_sorted(out.knots.begin(), out.knots.end())) return std::nullopt;
    out.w = s.weights.size() == n ? s.weights : std::vector<double>(n, 1.0);
    for (double w : out.w)
        if (!(w > 0)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::vector<QPointF>> flatten_spline(const SplineData& s, double tol, std::size_t max_points, std::size_t* work)
{
    std::size_t evaluations = 0;
    struct Report {
        std::size_t* to;
        const std::size_t& n;
        ~Report()
        {
            if (to) *to = n;
        }
    } report{work, evaluations};
    const std::optional<Nurbs> curve = s.control.empty() ? from_fit_points(s) : from_control_points(s);
    if (!curve) return std::nullopt;
    // The curve lies within its control points' box. One more than ten billion tolerances across
    // (a thousand kilometres in millimetres) is a broken file, not a drawing: not worth the time.
    {
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (const QPointF& q : curve->cp) x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x()), y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
        if (!(std::max(x1 - x0, y1 - y0) <= tol * 1e10)) return std::nullopt;
    }
    const Nurbs& c = *curve;
    const int n = static_cast<int>(c.cp.size());
    const int p = c.p;
    const double lo = c.knots[static_cast<std::size_t>(p)], hi = c.knots[static_cast<std::size_t>(n)];
    if (!(hi > lo)) return std::nullopt;

    std::vector<QPointF> out;
    bool too_many = false;
    // What a curve may cost: points and evaluations both bounded, so that a curve far larger
    // than its tolerance (coordinates of 1e300 in a broken file) gives up quickly instead of
    // splitting without end.
    const std::size_t max_evaluations = 4 * max_points;
    const auto at = [&](double t, int k) {
        too_many |= ++evaluations > max_evaluations;
        return c.at(t, k);
    };
    // Each knot span is a polynomial (or rational) piece: split until the chord is within the
    // tolerance at the quarter points, never accepting a piece before two splits.
    const auto piece = [&](auto&& self, double a, double b, QPointF pa, QPointF pb, int k, int depth) -> void {
        if (too_many) return;
        const double m = (a + b) / 2;
        const QPointF pm = at(m, k);
        if (depth >= 2) {
            const QPointF q1 = at((a + m) / 2, k), q3 = at((m + b) / 2, k);
            const double err = std::max({distance_to_segment(pm, pa, pb), distance_to_segment(q1, pa, pb), distance_to_segment(q3, pa, pb)});
            if (err <= tol * 0.5 || depth >= MAX_SPLIT_DEPTH) {
                out.push_back(pb);
                too_many |= out.size() > max_points;
                return;
            }
        }
        self(self, a, m, pa, pm, k, depth + 1);
        self(self, m, b, pm, pb, k, depth + 1);
    };
    out.push_back(c.at(lo, p));
    for (int k = p; k < n; ++k) {
        const double a = c.knots[static_cast<std::size_t>(k)], b = c.knots[static_cast<std::size_t>(k + 1)];
        if (!(b > a)) continue;
        piece(piece, a, b, at(a, k), at(b, k), k, 0);
        if (too_many) return std::nullopt;
    }
    // Repeated points say nothing; a curve of no length cannot be drawn.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    for (const QPointF& q : out)
        if (!std::isfinite(q.x()) || !std::isfinite(q.y())) return std::nullopt;
    if (out.size() < 2) return std::nullopt;
    return out;
}

}  // namespace velmora::dxf

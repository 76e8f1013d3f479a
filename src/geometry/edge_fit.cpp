#include "geometry/edge_fit.h"

#include "geometry/biarc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr double PI = std::numbers::pi;
// Edge points in a first piece: short enough that few run round a corner, long enough to say which
// way they run (8 is two pixels either way of a 45° edge).
constexpr std::size_t FIRST_PIECE = 8;
constexpr std::size_t MAX_FIT_POINTS = 8000;
// How much worse than either piece alone a joined fit may be, as a share of the allowance.
constexpr double JOIN_GROWTH = 0.25;
// Edges that cross at less than this (the sine of 15°) are taken to run into each other where
// they touch.
constexpr double GLANCING = 0.2588;
// The edges drawn are checked at this many steps each against the points they stand for and as
// many again either side; edge points lie up to a pixel apart (potrace units).
constexpr int STRAY_SAMPLES = 8;
// How far past the allowance a point may end up once the vertices sit where the fits meet.
constexpr double VERIFY_SHARE = 1.35;
constexpr std::size_t SIDE_POINTS = 8;
constexpr double STRAY_GAP = 7.5;

double wrap_angle(double a)
{
    while (a > PI) a -= 2 * PI;
    while (a <= -PI) a += 2 * PI;
    return a;
}

double angle_of(QPointF p, QPointF c)
{
    return std::atan2(p.y() - c.y(), p.x() - c.x());
}

// Solves the 3 × 3 system m·x = b by Cramer's rule; false when it is singular.
bool solve3(const double m[3][3], const double b[3], double x[3])
{
    const auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    if (!std::isfinite(d) || std::abs(d) < 1e-300) return false;
    for (int k = 0; k < 3; ++k) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = j == k ? b[i] : m[i][j];
        x[k] = det(a) / d;
    }
    return true;
}

}  // namespace

std::optional<CircleFit> fit_circle(const QPointF* first, const QPointF* last)
{
    const std::ptrdiff_t n = last - first;
    if (n < 3) return std::nullopt;
    double mx = 0, my = 0;
    for (const QPointF* p = first; p != last; ++p) mx += p->x(), my += p->y();
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    // Kåsa: the centre (u, v) from the data's moments about its centroid.
    double suu = 0, suv = 0, svv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
    for (const QPointF* p = first; p != last; ++p) {
        const double u = p->x() - mx, v = p->y() - my;
        suu += u * u, suv += u * v, svv += v * v;
        suuu += u * u * u, svvv += v * v * v, suvv += u * v * v, svuu += v * u * u;
    }
    const double det = suu * svv - suv * suv;
    if (!(det > 1e-12 * (suu + svv) * (suu + svv))) return std::nullopt;
    const double uc = (svv * (suuu + suvv) - suv * (svvv + svuu)) / (2 * det);
    const double vc = (suu * (svvv + svuu) - suv * (suuu + suvv)) / (2 * det);
    double cx = mx + uc, cy = my + vc;
    double r = std::sqrt(uc * uc + vc * vc + (suu + svv) / static_cast<double>(n));
    // Gauss–Newton on the distances themselves: the algebraic fit favours small circles on short
    // arcs.
    const auto cost = [&](double x, double y, double rr) {
        double s = 0;
        for (const QPointF* p = first; p != last; ++p) {
            const double e = std::hypot(p->x() - x, p->y() - y) - rr;
            s += e * e;
        }
        return s;
    };
    double current = cost(cx, cy, r);
    for (int it = 0; it < 10; ++it) {
        double m[3][3] = {}, g[3] = {};
        for (const QPointF* p = first; p != last; ++p) {
            const double dx = p->x() - cx, dy = p->y() - cy;
            const double d = std::hypot(dx, dy);
            if (d < 1e-12) continue;
            const double j[3] = {-dx / d, -dy / d, -1.0};
            const double e = d - r;
            for (int a = 0; a < 3; ++a) {
                g[a] -= j[a] * e;
                for (int b = 0; b < 3; ++b) m[a][b] += j[a] * j[b];
            }
        }
        double step[3];
        if (!solve3(m, g, step)) break;
        const double next = cost(cx + step[0], cy + step[1], r + step[2]);
        if (!(next <= current)) break;
        cx += step[0], cy += step[1], r += step[2];
        const bool settled = current - next <= 1e-12 * (current + 1e-300);
        current = next;
        if (settled || std::hypot(step[0], step[1]) + std::abs(step[2]) < 1e-9 * r) break;
    }
    if (!std::isfinite(r) || r <= 0) return std::nullopt;
    CircleFit fit{{cx, cy}, r, 0};
    for (const QPointF* p = first; p != last; ++p) fit.max_error = std::max(fit.max_error, std::abs(std::hypot(p->x() - cx, p->y() - cy) - r));
    return fit;
}

std::optional<LineFit> fit_line(const QPointF* first, const QPointF* last)
{
    const std::ptrdiff_t n = last - first;
    if (n < 2) return std::nullopt;
    double mx = 0, my = 0;
    for (const QPointF* p = first; p != last; ++p) mx += p->x(), my += p->y();
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0, sxy = 0, syy = 0;
    for (const QPointF* p = first; p != last; ++p) {
        const double u = p->x() - mx, v = p->y() - my;
        sxx += u * u, sxy += u * v, syy += v * v;
    }
    if (sxx + syy < 1e-18) return std::nullopt;
    const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
    LineFit fit{{mx, my}, {std::cos(theta), std::sin(theta)}, 0};
    for (const QPointF* p = first; p != last; ++p)
        fit.max_error = std::max(fit.max_error, std::abs((p->x() - mx) * fit.direction.y() - (p->y() - my) * fit.direction.x()));
    return fit;
}

namespace {

// One run of edge points [begin, end) (end may pass n: the outline goes round) and what fits it.
struct Piece {
    std::size_t begin = 0, end = 0;
    bool arc = false;
    LineFit line;
    CircleFit circle;
    double error = 0;
};

class OutlineFitter {
public:
    OutlineFitter(const std::vector<QPointF>& points, double allowance) : _p(points), _n(points.size()), _allow(allowance) {}

    QPointF at(std::size_t i) const { return _p[i % _n]; }

    // The run fitted again with the same kind of edge (after its ends moved).
    std::optional<Piece> refit(const Piece& old, std::size_t begin, std::size_t end)
    {
        gather(begin, end);
        const QPointF* f = _buffer.data();
        const QPointF* l = f + _buffer.size();
        Piece piece;
        piece.begin = begin;
        piece.end = end;
        if (!old.arc || _buffer.size() < 3) {
            const std::optional<LineFit> line = fit_line(f, l);
            if (!line) return std::nullopt;
            piece.line = *line;
            piece.error = line->max_error;
            return piece;
        }
        const std::optional<CircleFit> circle = fit_circle(f, l);
        if (!circle) return std::nullopt;
        piece.arc = true;
        piece.circle = *circle;
        piece.error = circle->max_error;
        return piece;
    }

    // The line through the run when it keeps within the allowance (straight runs are lines), else
    // the circle when it does and the run turns one way round less than a full turn.
    std::optional<Piece> fit(std::size_t begin, std::size_t end)
    {
        gather(begin, end);
        const QPointF* f = _buffer.data();
        const QPointF* l = f + _buffer.size();
        Piece piece;
        piece.begin = begin;
        piece.end = end;
        if (_buffer.size() <= 2) {
            if (auto line = fit_line(f, l)) piece.line = *line;
            else piece.line = {_buffer.front(), {1, 0}, 0};
            return piece;
        }
        const std::optional<LineFit> line = fit_line(f, l);
        if (line && line->max_error <= _allow) {
            piece.line = *line;
            piece.error = line->max_error;
            return piece;
        }
        const std::optional<CircleFit> circle = fit_circle(f, l);
        if (!circle || circle->max_error > _allow) return std::nullopt;
        double turn = 0;
        for (std::size_t i = 1; i < _buffer.size(); ++i)
            turn += wrap_angle(angle_of(_buffer[i], circle->centre) - angle_of(_buffer[i - 1], circle->centre));
        if (std::abs(turn) > 1.9 * PI) return std::nullopt;
        piece.arc = true;
        piece.circle = *circle;
        piece.error = circle->max_error;
        return piece;
    }

    // The run as pieces that fit, halved until they do (two points always do).
    void split_into(std::size_t begin, std::size_t end, std::vector<Piece>& out)
    {
        if (auto piece = fit(begin, end)) {
            out.push_back(*piece);
            return;
        }
        const std::size_t mid = begin + (end - begin) / 2;
        split_into(begin, mid, out);
        split_into(mid, end, out);
    }

    double distance(const Piece& piece, QPointF p) const
    {
        if (piece.arc) return std::abs(std::hypot(p.x() - piece.circle.centre.x(), p.y() - piece.circle.centre.y()) - piece.circle.r);
        const QPointF d = p - piece.line.point;
        return std::abs(d.x() * piece.line.direction.y() - d.y() * piece.line.direction.x());
    }

    QPointF project(const Piece& piece, QPointF p) const
    {
        if (piece.arc) {
            const QPointF c = piece.circle.centre;
            const double d = std::hypot(p.x() - c.x(), p.y() - c.y());
            if (d < 1e-12) return c + QPointF(piece.circle.r, 0);
            return c + (p - c) * (piece.circle.r / d);
        }
        const QPointF d = p - piece.line.point;
        const double s = d.x() * piece.line.direction.x() + d.y() * piece.line.direction.y();
        return piece.line.point + piece.line.direction * s;
    }

private:
    void gather(std::size_t begin, std::size_t end)
    {
        _buffer.clear();
        for (std::size_t i = begin; i < end; ++i) _buffer.push_back(at(i));
    }

    const std::vector<QPointF>& _p;
    std::size_t _n;
    double _allow;
    std::vector<QPointF> _buffer;
};

// Where two fitted pieces meet: the crossing of their line or circle nearest to `near` when it
// lies within reach, else halfway between near's feet on both (pieces that touch without crossing).
QPointF junction(const OutlineFitter& f, const Piece& a, const Piece& b, QPointF near, double reach, double touch)
{
    std::vector<QPointF> crossings;
    std::optional<QPointF> tangent;
    const auto line_circle = [&](const LineFit& l, const CircleFit& c) {
        const QPointF d = c.centre - l.point;
        const double s = d.x() * l.direction.x() + d.y() * l.direction.y();
        const QPointF foot = l.point + l.direction * s;
        const double h = std::hypot(c.centre.x() - foot.x(), c.centre.y() - foot.y());
        // A line that touches the circle within the allowance runs into it at the foot: its two
        // crossings (if any) lie far apart either side, where neither says where the arc begins.
        if (std::abs(h - c.r) <= touch && h > 1e-12) {
            tangent = (foot + c.centre + (foot - c.centre) * (c.r / h)) / 2;
            return;
        }
        if (h > c.r) return;
        const double k = std::sqrt(c.r * c.r - h * h);
        // Crossing at a glancing angle the line still runs into the circle: where exactly it
        // crosses, the allowance leaves open by far more than where it touches.
        if (k < GLANCING * c.r && h > 1e-12) {
            tangent = (foot + c.centre + (foot - c.centre) * (c.r / h)) / 2;
            return;
        }
        crossings.push_back(foot + l.direction * k);
        crossings.push_back(foot - l.direction * k);
    };
    if (!a.arc && !b.arc) {
        const QPointF d1 = a.line.direction, d2 = b.line.direction;
        const double cross = d1.x() * d2.y() - d1.y() * d2.x();
        if (std::abs(cross) > 1e-9) {
            const QPointF w = b.line.point - a.line.point;
            const double s = (w.x() * d2.y() - w.y() * d2.x()) / cross;
            crossings.push_back(a.line.point + d1 * s);
        }
    } else if (a.arc != b.arc) {
        line_circle(a.arc ? b.line : a.line, a.arc ? a.circle : b.circle);
    } else {
        const QPointF c1 = a.circle.centre, c2 = b.circle.centre;
        const double r1 = a.circle.r, r2 = b.circle.r;
        const double d = std::hypot(c2.x() - c1.x(), c2.y() - c1.y());
        if (d > 1e-12 && (std::abs(d - (r1 + r2)) <= touch || std::abs(d - std::abs(r1 - r2)) <= touch)) {
            // Circles that touch: where the line of their centres meets them.
            const QPointF u = (c2 - c1) / d;
            const double side = std::abs(d - (r1 + r2)) <= touch ? 1.0 : (r1 >= r2 ? 1.0 : -1.0);
            const QPointF p1 = c1 + u * (side * r1);
            const QPointF p2 = std::abs(d - (r1 + r2)) <= touch ? c2 - u * r2 : c2 + u * (side * r2);
            tangent = (p1 + p2) / 2;
        } else if (d > 1e-12 && d <= r1 + r2 && d >= std::abs(r1 - r2)) {
            const double x = (d * d + r1 * r1 - r2 * r2) / (2 * d);
            const double y = std::sqrt(std::max(0.0, r1 * r1 - x * x));
            const QPointF u = (c2 - c1) / d, v(-u.y(), u.x());
            if (y < GLANCING * std::min(r1, r2)) {
                const double side = x >= 0 ? 1.0 : -1.0;
                tangent = c1 + u * (side * r1);
            }
            crossings.push_back(c1 + u * x + v * y);
            crossings.push_back(c1 + u * x - v * y);
        }
    }
    if (tangent && std::hypot(tangent->x() - near.x(), tangent->y() - near.y()) <= reach) return *tangent;
    double best = reach;
    std::optional<QPointF> chosen;
    for (const QPointF& x : crossings) {
        const double dist = std::hypot(x.x() - near.x(), x.y() - near.y());
        if (dist <= best) best = dist, chosen = x;
    }
    if (chosen) return *chosen;
    return (f.project(a, near) + f.project(b, near)) / 2;
}

CircleFit snapped(CircleFit c, double step)
{
    if (step > 0) {
        const double d = std::round(2 * c.r / step) * step;
        if (d > 0) c.r = d / 2;
    }
    return c;
}

BulgePolyline circle_polyline(const CircleFit& c, bool ccw)
{
    const double b = ccw ? 1.0 : -1.0;
    return {{c.centre.x() + c.r, c.centre.y(), b}, {c.centre.x() - c.r, c.centre.y(), b}};
}

}  // namespace

double fitted_reach(const EdgeFitOptions& options)
{
    return options.allowance * VERIFY_SHARE;
}

std::optional<FittedOutline> fit_circle_to_edge(const OutlineEdge& edge, const EdgeFitOptions& options)
{
    const std::vector<QPointF>& p = edge.points;
    if (p.size() < 8) return std::nullopt;
    const std::optional<CircleFit> c = fit_circle(p.data(), p.data() + p.size());
    if (!c || c->max_error > options.allowance) return std::nullopt;
    // The points must go round the centre once, as an outline round it does.
    double turn = 0;
    for (std::size_t i = 0; i < p.size(); ++i) turn += wrap_angle(angle_of(p[(i + 1) % p.size()], c->centre) - angle_of(p[i], c->centre));
    if (std::abs(std::abs(turn) - 2 * PI) > 0.1) return std::nullopt;
    const CircleFit s = snapped(*c, options.snap_step);
    return FittedOutline{circle_polyline(s, turn > 0), true, std::abs(s.r - c->r)};
}

std::optional<FittedOutline> fit_outline_to_edge(const OutlineEdge& edge, const EdgeFitOptions& options)
{
    const std::vector<QPointF>& p = edge.points;
    const std::size_t n = p.size();
    if (n < 4) return std::nullopt;
    if (options.circles)
        if (auto c = fit_circle_to_edge(edge, options)) return c;
    // Joining pieces costs by their number squared: a halftone page's few outlines of 50 000
    // points and more took 2.6 s of its 3.2 s of fitting. Those keep their curves' outline.
    if (n > MAX_FIT_POINTS) return std::nullopt;

    OutlineFitter f(p, options.allowance);
    // The curve's segments first, each run of points beside one in short pieces (halved where
    // one does not fit): a segment of potrace's may run past where a straight edge turns round.
    std::vector<Piece> pieces;
    for (std::size_t b = 0; b < n;) {
        std::size_t e = b + 1;
        while (e < n && edge.segment[e] == edge.segment[b]) ++e;
        const std::size_t chunks = (e - b + FIRST_PIECE - 1) / FIRST_PIECE;
        for (std::size_t k = 0; k < chunks; ++k) f.split_into(b + (e - b) * k / chunks, b + (e - b) * (k + 1) / chunks, pieces);
        b = e;
    }
    // Then neighbours joined while one line or circle fits both about as well as each fitted
    // its own points, the closest fit first: a corner's arc that took in some of the straight
    // edge beside it would stand off both by more.
    const double grow = options.allowance * JOIN_GROWTH;
    // A piece's indices may pass n; the one after a starts where a ends.
    const auto normalise = [n](Piece& piece) {
        if (piece.begin >= n) piece.begin -= n, piece.end -= n;
    };
    const auto join = [&](std::size_t i) -> std::optional<Piece> {
        const std::size_t m = pieces.size();
        const Piece& a = pieces[i];
        const Piece& b = pieces[(i + 1) % m];
        const std::size_t end = a.end + (b.end - b.begin);
        if (end - a.begin >= n) return std::nullopt;
        std::optional<Piece> both = f.fit(a.begin, end);
        if (both && both->error > std::max(a.error, b.error) + grow) return std::nullopt;
        return both;
    };
    const auto merge = [&] {
        std::vector<std::optional<Piece>> joined(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) joined[i] = pieces.size() > 2 ? join(i) : std::nullopt;
        while (pieces.size() > 2) {
            std::size_t best = pieces.size();
            for (std::size_t i = 0; i < pieces.size(); ++i)
                if (joined[i] && (best == pieces.size() || joined[i]->error < joined[best]->error)) best = i;
            if (best == pieces.size()) break;
            const std::size_t m = pieces.size();
            const std::size_t next = (best + 1) % m;
            pieces[best] = *joined[best];
            normalise(pieces[best]);
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(next));
            joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(next));
            const std::size_t mm = pieces.size();
            if (mm <= 2) break;
            const std::size_t at = next == 0 ? mm - 1 : best;
            joined[at] = join(at);
            joined[(at + mm - 1) % mm] = join((at + mm - 1) % mm);
        }
    };
    // A piece of a few points left at a corner would cut it off: its points go to the piece
    // before, when each lies near enough one of its neighbours.
    const auto absorb = [&] {
        for (std::size_t i = 0; i < pieces.size() && pieces.size() > 2;) {
            const std::size_t count = pieces.size();
            const Piece& piece = pieces[i];
            Piece& before = pieces[(i + count - 1) % count];
            const Piece& after = pieces[(i + 1) % count];
            bool near = piece.end - piece.begin <= FIRST_PIECE;
            for (std::size_t k = piece.begin; k < piece.end && near; ++k)
                near = std::min(f.distance(before, f.at(k)), f.distance(after, f.at(k))) <= options.allowance;
            if (!near) {
                ++i;
                continue;
            }
            // Its points stand off the piece before by up to the allowance: what it now fits them to.
            for (std::size_t k = piece.begin; k < piece.end; ++k) before.error = std::max(before.error, f.distance(before, f.at(k)));
            before.end += piece.end - piece.begin;
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        }
    };
    // Where two pieces meet, points go to the one that fits them closer, and both are fitted again.
    const auto settle = [&] {
        const std::size_t m = pieces.size();
        for (int pass = 0; pass < 3 && m >= 2; ++pass) {
            bool moved = false;
            for (std::size_t i = 0; i < m; ++i) {
                Piece& a = pieces[i];
                Piece& b = pieces[(i + 1) % m];
                const std::size_t b_end = a.end + (b.end - b.begin);  // b's end counted on from a's
                std::size_t cut = a.end;
                while (cut - a.begin > 3 && f.distance(b, f.at(cut - 1)) < f.distance(a, f.at(cut - 1))) --cut;
                if (cut == a.end)
                    while (b_end - cut > 3 && f.distance(a, f.at(cut)) < f.distance(b, f.at(cut))) ++cut;
                if (cut == a.end) continue;
                const std::optional<Piece> na = f.refit(a, a.begin, cut);
                const std::optional<Piece> nb = f.refit(b, cut, b_end);
                if (!na || !nb || na->error > std::max(options.allowance, a.error) || nb->error > std::max(options.allowance, b.error)) continue;
                a = *na;
                b = *nb;
                normalise(b);
                moved = true;
            }
            if (!moved) break;
        }
    };
    for (int round = 0; round < 2; ++round) {
        merge();
        absorb();
        settle();
    }
    const std::size_t m = pieces.size();
    if (m < 2) return std::nullopt;

    // Vertices where neighbouring fits meet.
    const double reach = std::max(40.0, 4 * options.allowance);
    std::vector<QPointF> vertex(m);
    for (std::size_t i = 0; i < m; ++i) {
        const Piece& a = pieces[(i + m - 1) % m];
        const Piece& b = pieces[i];
        const QPointF near = (f.at(a.end - 1) + f.at(b.begin)) / 2;
        vertex[i] = junction(f, a, b, near, reach, options.allowance / 2);
    }
    BulgePolyline out;
    std::vector<std::size_t> owner;  // the piece each output edge draws
    for (std::size_t i = 0; i < m; ++i) {
        const Piece& piece = pieces[i];
        const QPointF v0 = vertex[i], v1 = vertex[(i + 1) % m];
        if (!piece.arc) {
            out.push_back({v0.x(), v0.y(), 0.0});
            owner.push_back(i);
            continue;
        }
        const QPointF c = piece.circle.centre;
        double sweep = 0, last = angle_of(v0, c);
        for (std::size_t k = piece.begin; k < piece.end; ++k) {
            const double a = angle_of(f.at(k), c);
            sweep += wrap_angle(a - last);
            last = a;
        }
        sweep += wrap_angle(angle_of(v1, c) - last);
        // Arcs of more than three quarters of a turn are cut in equal parts.
        const int parts = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (1.5 * PI) - 1e-9)));
        const double a0 = angle_of(v0, c);
        for (int k = 0; k < parts; ++k) {
            const QPointF start = k == 0 ? v0
                                         : c + QPointF(std::cos(a0 + sweep * k / parts), std::sin(a0 + sweep * k / parts)) *
                                                   piece.circle.r;
            const double bulge = std::tan(sweep / parts / 4);
            out.push_back({start.x(), start.y(), std::abs(bulge) < 1e-9 ? 0.0 : bulge});
            owner.push_back(i);
        }
    }
    // Every point within the allowance of the edges drawn for its piece or the ones beside them.
    const std::size_t edges = out.size();
    std::vector<EdgeCircle> drawn;
    drawn.reserve(edges);
    for (std::size_t e = 0; e < edges; ++e) {
        const BulgeVertex& a = out[e];
        const BulgeVertex& b = out[(e + 1) % edges];
        drawn.push_back(edge_circle({a.x, a.y}, {b.x, b.y}, a.bulge));
    }
    // The vertices moved onto where the fits meet may leave a point a little further out.
    const double slack = fitted_reach(options);
    std::size_t e = 0;
    for (std::size_t i = 0; i < m; ++i) {
        while (e < edges && owner[e] < i) ++e;
        for (std::size_t k = pieces[i].begin; k < pieces[i].end; ++k) {
            const QPointF q = f.at(k);
            double best = drawn[e].distance(q);
            for (std::size_t d = 1; d <= 2 && best > slack; ++d) {
                best = std::min(best, drawn[(e + d) % edges].distance(q));
                best = std::min(best, drawn[(e + edges - d) % edges].distance(q));
            }
            if (best > slack) return std::nullopt;
        }
    }
    // And every edge drawn near the points: a vertex put where two fits cross far from them, or
    // an arc round the wrong way, would stand off between them.
    e = 0;
    const double reach_out = slack + STRAY_GAP;
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t first = pieces[i].begin + n - SIDE_POINTS, last = pieces[i].end + n + SIDE_POINTS;
        for (; e < edges && owner[e] == i; ++e) {
            const BulgeVertex& a = out[e];
            const BulgeVertex& b = out[(e + 1) % edges];
            for (int k = 0; k <= STRAY_SAMPLES; ++k) {
                const double t = static_cast<double>(k) / STRAY_SAMPLES;
                QPointF q;
                if (a.bulge == 0) {
                    q = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                } else {
                    const double sweep = 4 * std::atan(a.bulge);
                    const QPointF c = drawn[e].centre;
                    const double start = std::atan2(a.y - c.y(), a.x - c.x()) + t * sweep;
                    q = c + QPointF(std::cos(start), std::sin(start)) * drawn[e].r;
                }
                double best = 1e300;
                for (std::size_t j = first; j < last && best > reach_out; ++j) {
                    const QPointF d = f.at(j) - q;
                    best = std::min(best, std::hypot(d.x(), d.y()));
                }
                if (best > reach_out) return std::nullopt;
            }
        }
    }
    return FittedOutline{std::move(out), false};
}

}  // namespace velmora

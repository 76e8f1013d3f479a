#include "geometry/kerf_offset.h"

#include "common/language.h"
#include "common/parallel_chunks.h"
#include "common/polish_plural.h"
#include "geometry/bulge_arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {
namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
// Fewer outlines than this are offset on one thread (as the geometry is converted).
constexpr std::size_t KERF_MIN_CHUNK = 2000;
// Millimetres below which two points are one: far under any format's resolution (0.0001 mm),
// far over the rounding of the sums that make them.
constexpr double SAME_POINT_MM = 1e-9;

struct P {
    double x = 0, y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double cross(P a, P b) { return a.x * b.y - a.y * b.x; }
double norm(P a) { return std::hypot(a.x, a.y); }

enum class Join { Meet, Round, Straight };

// One offset edge: its ends as the offset made them (s, e), as its neighbours cut them (ts, te),
// and the original edge's ends (v0, v1), about which the round joins turn.
struct Edge {
    bool arc = false;
    P s, e, ts, te, v0, v1;
    P c;                // an arc's centre
    double r = 0;       // its radius after the offset
    double sweep = 0;   // its signed sweep before any cut
    double bulge = 0;   // and its bulge
    bool alive = true;
    Join join = Join::Meet;  // how it meets the next edge
};

double angle_of(P p, P c) { return std::atan2(p.y - c.y, p.x - c.x); }

// The sweep from a to b about c turning the way of `sign`, in [0, 2π) times that sign.
double sweep_between(P a, P b, P c, double sign)
{
    double sw = angle_of(b, c) - angle_of(a, c);
    if (sign > 0) {
        while (sw < 0) sw += TWO_PI;
        while (sw >= TWO_PI) sw -= TWO_PI;
    } else {
        while (sw > 0) sw -= TWO_PI;
        while (sw <= -TWO_PI) sw += TWO_PI;
    }
    return sw;
}

// The bulge of the round join from u to w about their common centre, turning the way of `sign`:
// tan(θ/4) from the half-angle formulas, no trigonometry; a join turns less than half a circle
// but for a path that doubles back on itself (θ = π).
double join_bulge(P u, P w, double sign)
{
    const double r2 = dot(u, u);
    const double c = dot(u, w) / r2, s = sign * cross(u, w) / r2;  // cos θ, sin θ of the sweep its way
    if (1.0 + c < 1e-12) return sign;  // half a circle
    const double t2 = s / (1.0 + c);   // tan(θ/2)
    return sign * t2 / (1.0 + std::sqrt(1.0 + t2 * t2));
}

P tangent_at(const Edge& g, P p)
{
    if (!g.arc) {
        const P d = g.e - g.s;
        return d * (1.0 / norm(d));
    }
    const P rad = p - g.c;
    const double k = (g.sweep > 0 ? 1.0 : -1.0) / norm(rad);
    return P{-rad.y * k, rad.x * k};
}

// The points where a line (through p along unit u) meets a circle.
int line_circle(P p, P u, P c, double r, P out[2])
{
    const P w = p - c;
    const double b = dot(w, u), cc = dot(w, w) - r * r;
    const double disc = b * b - cc;
    if (disc < 0) return 0;
    const double q = std::sqrt(disc);
    out[0] = p + u * (-b - q);
    out[1] = p + u * (-b + q);
    return 2;
}

int circle_circle(P c0, double r0, P c1, double r1, P out[2])
{
    const P d = c1 - c0;
    const double l = norm(d);
    if (l < SAME_POINT_MM || l > r0 + r1 || l < std::abs(r0 - r1)) return 0;
    const double a = (r0 * r0 - r1 * r1 + l * l) / (2 * l);
    const double h = std::sqrt(std::max(0.0, r0 * r0 - a * a));
    const P m = c0 + d * (a / l);
    const P n{-d.y / l, d.x / l};
    out[0] = m + n * h;
    out[1] = m - n * h;
    return 2;
}

// Where the two offset edges (taken whole: lines and circles) meet nearest `ref`.
std::optional<P> meet(const Edge& a, const Edge& b, P ref)
{
    P pts[2];
    int n = 0;
    if (!a.arc && !b.arc) {
        const P u = a.e - a.s, v = b.e - b.s;
        const double den = cross(u, v);
        if (std::abs(den) < 1e-12 * norm(u) * norm(v)) return std::nullopt;
        const double t = cross(b.s - a.s, v) / den;
        return a.s + u * t;
    }
    if (!a.arc) {
        const P u = a.e - a.s;
        n = line_circle(a.s, u * (1.0 / norm(u)), b.c, b.r, pts);
    } else if (!b.arc) {
        const P u = b.e - b.s;
        n = line_circle(b.s, u * (1.0 / norm(u)), a.c, a.r, pts);
    } else {
        n = circle_circle(a.c, a.r, b.c, b.r, pts);
    }
    if (n == 0) return std::nullopt;
    return norm(pts[0] - ref) <= norm(pts[1] - ref) ? pts[0] : pts[1];
}

// Whether the cuts turned the edge back on itself (or left nothing of it).
bool reversed(const Edge& g)
{
    if (!g.arc) return dot(g.te - g.ts, g.e - g.s) <= SAME_POINT_MM * norm(g.e - g.s);
    if (norm(g.te - g.ts) < SAME_POINT_MM) return true;
    const double full = std::abs(g.sweep);
    const double now = std::abs(sweep_between(g.ts, g.te, g.c, g.sweep));
    return now > full + (TWO_PI - full) / 2;
}

double length_of(const Edge& g)
{
    return g.arc ? std::abs(g.sweep) * g.r : norm(g.e - g.s);
}

std::vector<Edge> raw_offset(const BulgePolyline& poly, double d)
{
    std::vector<Edge> edges;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BulgeVertex& a = poly[i];
        const BulgeVertex& b = poly[(i + 1) % n];
        const P v0{a.x, a.y}, v1{b.x, b.y};
        if (norm(v1 - v0) < SAME_POINT_MM) continue;
        Edge g;
        g.v0 = v0;
        g.v1 = v1;
        if (std::abs(a.bulge) < 1e-12) {
            const P t = (v1 - v0) * (1.0 / norm(v1 - v0));
            const P left{-t.y, t.x};
            g.s = v0 + left * d;
            g.e = v1 + left * d;
        } else {
            const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
            // The left of a counterclockwise arc is its centre's side.
            const double r = cs.r - d * (cs.sweep > 0 ? 1.0 : -1.0);
            if (r <= SAME_POINT_MM) continue;  // the arc shrinks to nothing
            g.arc = true;
            g.c = {cs.cx, cs.cy};
            g.r = r;
            g.sweep = cs.sweep;
            g.bulge = a.bulge;
            g.s = g.c + (v0 - g.c) * (r / cs.r);
            g.e = g.c + (v1 - g.c) * (r / cs.r);
        }
        g.ts = g.s;
        g.te = g.e;
        edges.push_back(g);
    }
    return edges;
}

}  // namespace

double signed_area(const BulgePolyline& poly)
{
    double a = 0;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BulgeVertex& p = poly[i];
        const BulgeVertex& q = poly[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
        if (p.bulge != 0 && (p.x != q.x || p.y != q.y)) {
            // The segment between chord and arc: r²(θ − sin θ)/2, on the outside of a
            // counterclockwise turn.
            const CenterSweep cs = arc_center_sweep(p.x, p.y, q.x, q.y, p.bulge);
            const double th = std::abs(cs.sweep);
            a += (cs.sweep > 0 ? 1.0 : -1.0) * cs.r * cs.r * (th - std::sin(th));
        }
    }
    return a;
}

std::optional<BulgePolyline> offset_outline(const BulgePolyline& poly, double d)
{
    if (poly.size() < 2) return std::nullopt;
    const double area0 = signed_area(poly);
    if (d == 0) return poly;
    std::vector<Edge> edges = raw_offset(poly, d);
    const std::size_t n = edges.size();
    std::vector<std::size_t> live;
    // Each pass cuts every corner from the edges as offset, then removes the edges that the cuts
    // turned back; it ends when no edge goes. Each pass removes one edge at least.
    for (std::size_t pass = 0; pass <= n; ++pass) {
        live.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (edges[i].alive) live.push_back(i);
        if (live.size() < 2) return std::nullopt;
        std::vector<std::size_t> remove;
        for (std::size_t k = 0; k < live.size(); ++k) {
            Edge& a = edges[live[k]];
            Edge& b = edges[live[(k + 1) % live.size()]];
            const bool neighbours = norm(a.v1 - b.v0) < SAME_POINT_MM;
            if (norm(b.s - a.e) < SAME_POINT_MM) {  // smooth: the offset ends meet already
                a.te = a.e;
                b.ts = b.s;
                a.join = Join::Meet;
                continue;
            }
            const P ta = tangent_at(a, a.e), tb = tangent_at(b, b.s);
            const double turn = cross(ta, tb);
            // A corner opens on the offset's side when the path turns away from it.
            const bool opens = turn * d < 0 || (std::abs(turn) < 1e-12 && dot(ta, tb) < 0);
            if (opens && neighbours) {
                a.te = a.e;
                b.ts = b.s;
                a.join = Join::Round;
                continue;
            }
            if (const std::optional<P> p = meet(a, b, (a.e + b.s) * 0.5)) {
                a.te = *p;
                b.ts = *p;
                a.join = Join::Meet;
                continue;
            }
            // Two edges that never meet: the ends of one line (the plate's edge either side of a
            // slit the kerf closed), joined straight; otherwise the shorter one goes (a slit's
            // sides, facing each other once its end has gone).
            const bool in_line = !a.arc && !b.arc && std::abs(cross(ta, b.s - a.e)) < 1e-6;
            if (in_line) {
                a.te = a.e;
                b.ts = b.s;
                a.join = Join::Straight;
                continue;
            }
            remove.push_back(length_of(a) < length_of(b) ? live[k] : live[(k + 1) % live.size()]);
        }
        for (std::size_t i : live)
            if (reversed(edges[i])) remove.push_back(i);
        if (remove.empty()) break;
        for (std::size_t i : remove) edges[i].alive = false;
    }

    BulgePolyline out;
    const double join_sign = d > 0 ? -1.0 : 1.0;
    for (std::size_t k = 0; k < live.size(); ++k) {
        const Edge& a = edges[live[k]];
        const Edge& b = edges[live[(k + 1) % live.size()]];
        // An arc left whole keeps its bulge: most are (atan2 and tan were a third of the time).
        const bool whole = a.ts.x == a.s.x && a.ts.y == a.s.y && a.te.x == a.e.x && a.te.y == a.e.y;
        const double bulge = !a.arc ? 0.0 : whole ? a.bulge : std::tan(sweep_between(a.ts, a.te, a.c, a.sweep) / 4.0);
        out.push_back({a.ts.x, a.ts.y, bulge});
        if (a.join == Join::Round) {
            out.push_back({a.te.x, a.te.y, join_bulge(a.te - a.v1, b.ts - a.v1, join_sign)});
        } else if (a.join == Join::Straight) {
            out.push_back({a.te.x, a.te.y, 0.0});
        }
    }
    // A vertex on the next one leaves a zero-length edge: the later vertex stays.
    BulgePolyline clean;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const BulgeVertex& v = out[i];
        const BulgeVertex& w = out[(i + 1) % out.size()];
        if (std::hypot(w.x - v.x, w.y - v.y) >= SAME_POINT_MM) clean.push_back(v);
    }
    if (clean.size() < 2) return std::nullopt;
    const double area1 = signed_area(clean);
    // Gone when the offset turned the outline over, or grew what it should shrink.
    if (area1 * area0 <= 0) return std::nullopt;
    const bool shrinks = (area0 > 0) == (d > 0);
    if (shrinks && std::abs(area1) >= std::abs(area0)) return std::nullopt;
    return clean;
}

namespace {

std::optional<BulgePolyline> offset_circle(const BulgePolyline& poly, double d)
{
    const BulgeVertex& a = poly[0];
    const BulgeVertex& b = poly[1];
    const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
    const double r = cs.r - d * (cs.sweep > 0 ? 1.0 : -1.0);
    if (r <= SAME_POINT_MM) return std::nullopt;
    const double k = r / cs.r;
    BulgePolyline out = poly;
    for (BulgeVertex& v : out) {
        v.x = cs.cx + (v.x - cs.cx) * k;
        v.y = cs.cy + (v.y - cs.cy) * k;
    }
    return out;
}

}  // namespace

KerfResult apply_kerf(ExportGeometry& g, double kerf_mm, bool material_white, int jobs)
{
    KerfResult result;
    if (!(kerf_mm > 0) || g.polylines.empty()) return result;
    const double half = kerf_mm / 2.0;
    const std::size_t n = g.polylines.size();
    std::vector<double> areas(n, 0.0);
    in_chunks(n, jobs, KERF_MIN_CHUNK, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i)
            if (g.shape(i) != OutlineShape::Open) areas[i] = signed_area(g.polylines[i]);
        return 0;
    });
    double largest = 0, outer_sign = 1;
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(areas[i]) > largest) {
            largest = std::abs(areas[i]);
            outer_sign = areas[i] > 0 ? 1.0 : -1.0;
        }
    struct Part {
        std::vector<BulgePolyline> polylines;
        std::vector<OutlineShape> shapes;
        int dropped = 0;
    };
    auto parts = in_chunks(n, jobs, KERF_MIN_CHUNK, [&](std::size_t b, std::size_t e) {
        Part part;
        for (std::size_t i = b; i < e; ++i) {
            const OutlineShape shape = g.shape(i);
            if (shape == OutlineShape::Open) {
                part.polylines.push_back(std::move(g.polylines[i]));
                part.shapes.push_back(shape);
                continue;
            }
            const double sign = areas[i] > 0 ? 1.0 : -1.0;
            const bool black_inside = sign == outer_sign;
            // Black material grows the black, white material grows the white: the path goes off
            // the material's side. Outward from a counterclockwise outline is its right.
            const bool outward = black_inside != material_white;
            const double d = outward ? -sign * half : sign * half;
            std::optional<BulgePolyline> moved =
                shape == OutlineShape::Circle ? offset_circle(g.polylines[i], d) : offset_outline(g.polylines[i], d);
            if (!moved) {
                ++part.dropped;
                continue;
            }
            part.polylines.push_back(std::move(*moved));
            part.shapes.push_back(shape);
        }
        return part;
    });
    std::vector<BulgePolyline> polylines;
    std::vector<OutlineShape> shapes;
    polylines.reserve(n);
    shapes.reserve(n);
    for (Part& part : parts) {
        polylines.insert(polylines.end(), std::make_move_iterator(part.polylines.begin()),
                         std::make_move_iterator(part.polylines.end()));
        shapes.insert(shapes.end(), part.shapes.begin(), part.shapes.end());
        result.dropped += part.dropped;
    }
    g.polylines = std::move(polylines);
    const bool all_closed = std::all_of(shapes.begin(), shapes.end(), [](OutlineShape s) { return s == OutlineShape::Closed; });
    g.shapes = all_closed ? std::vector<OutlineShape>{} : std::move(shapes);
    g.sources.clear();
    return result;
}

CutPath kerf_cut_path(int img_w, int img_h, double mm_width, PathMode path_mode, const ContourList& contours,
                      const std::optional<TraceGeometry>& geom, double kerf_mm, bool material_white, int jobs)
{
    CutPath out;
    if (!(kerf_mm > 0) || img_w <= 0 || img_h <= 0 || !(mm_width > 0)) return out;
    const ExportOrigin o = export_origin(img_w, img_h, mm_width);
    ExportOptions options;
    options.profile = ExportProfile::Lines;
    options.chord_tol_mm = std::clamp(0.1 * o.scale, MIN_CHORD_TOL_MM, MAX_CHORD_TOL_MM);
    options.jobs = jobs;
    options.kerf_mm = kerf_mm;
    options.material_white = material_white;
    const ExportGeometry g = build_export_geometry(img_w, img_h, mm_width, path_mode, contours, geom, options);
    out.dropped = g.kerf_dropped;
    const auto px = [&](double x, double y) { return QPointF(x / o.scale + o.off_x, -y / o.scale + o.off_y); };
    const double max_error = 0.01 * o.scale;  // a hundredth of a pixel, in mm
    for (std::size_t i = 0; i < g.polylines.size(); ++i) {
        const BulgePolyline& poly = g.polylines[i];
        if (poly.size() < 2) continue;
        const bool closed = g.shape(i) != OutlineShape::Open;
        out.path.moveTo(px(poly[0].x, poly[0].y));
        const std::size_t edges = closed ? poly.size() : poly.size() - 1;
        for (std::size_t k = 0; k < edges; ++k) {
            const BulgeVertex& a = poly[k];
            const BulgeVertex& b = poly[(k + 1) % poly.size()];
            if (a.bulge != 0 && (a.x != b.x || a.y != b.y)) {
                const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
                // Chords of an arc stand off it by r(1 − cos(step/2)).
                const double step = 2.0 * std::acos(std::clamp(1.0 - max_error / cs.r, -1.0, 1.0));
                const int n = std::clamp(static_cast<int>(std::ceil(std::abs(cs.sweep) / std::max(step, 1e-3))), 1, 720);
                const double a0 = std::atan2(a.y - cs.cy, a.x - cs.cx);
                for (int j = 1; j < n; ++j) {
                    const double t = a0 + cs.sweep * j / n;
                    out.path.lineTo(px(cs.cx + cs.r * std::cos(t), cs.cy + cs.r * std::sin(t)));
                }
            }
            out.path.lineTo(px(b.x, b.y));
        }
        if (closed) out.path.closeSubpath();
    }
    return out;
}

QString kerf_dropped_summary(int n)
{
    if (n <= 0) return {};
    const QString num = QString::number(n);
    if (ui_lang() != QLatin1String("pl"))
        return QStringLiteral("⚠ ") + (n == 1 ? QStringLiteral("1 outline narrower than the kerf left out")
                                              : num + QStringLiteral(" outlines narrower than the kerf left out"));
    switch (polish_plural_form(n)) {
    case PolishPluralForm::One: return QStringLiteral("⚠ 1 kontur węższy niż cięcie pominięto");
    case PolishPluralForm::Few: return QStringLiteral("⚠ ") + num + QStringLiteral(" kontury węższe niż cięcie pominięto");
    case PolishPluralForm::Many: break;
    }
    return QStringLiteral("⚠ ") + num + QStringLiteral(" konturów węższych niż cięcie pominięto");
}

}  // namespace velmora

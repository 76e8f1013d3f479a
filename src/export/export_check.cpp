#include "export/export_check.h"

#include "common/parallel_chunks.h"
#include "common/texts.h"
#include "dxf/dxf_drawing.h"
#include "geometry/bulge_arc.h"
#include "geometry/outline_shapes.h"
#include "export/hpgl_reader.h"
#include "export/svg_outline_reader.h"
#include "export/plt_writer.h"
#include "export/svg_writer.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>

namespace velmora {

namespace {

// How finely the file's arcs and the traced curves are followed: within a thousandth of a
// millimetre, or a twentieth of the allowance when that is finer; and the potrace curves sampled at
// least this often (in potrace units).
constexpr double ARC_SAMPLE_ERROR_MM = 0.001;
constexpr double ALLOWANCE_PER_SAMPLE_ERROR = 20;
constexpr double CURVE_STEP_UNITS = 4.0;
constexpr std::size_t MIN_CHUNK_OUTLINES = 16;
// The grid the nearest edges are looked up in (squares of at least CELL_MM), how many rings of
// squares around a point are searched, and how many points per outline may then search the whole
// outline.
constexpr double CELL_MM = 0.25;
constexpr std::int64_t MAX_RING = 8;
constexpr int MAX_FULL_SCANS = 32;
// Squares per edge at most: a long outline of few edges (a large square) gets large squares.
constexpr double CELLS_PER_EDGE = 4.0;

// The edges of a closed polyline filed by the grid squares their boxes touch: square s holds
// edges[start[s] .. start[s + 1]). Kept from outline to outline, so its buffers are reused.
struct EdgeGrid {
    double x0 = 0, y0 = 0, cell = CELL_MM;
    std::int64_t nx = 0, ny = 0;
    std::vector<std::uint32_t> start, edges;

    // Far points are held to a range the indices can take; they are outside the grid either way.
    std::int64_t index(double v) const { return static_cast<std::int64_t>(std::clamp(std::floor(v / cell), -1e15, 1e15)); }
    std::int64_t column(double x) const { return index(x - x0); }
    std::int64_t row(double y) const { return index(y - y0); }

    // An open polyline (closed false) has no edge from its last point back to its first.
    void file(const std::vector<QPointF>& to, bool closed)
    {
        const std::size_t m = to.size();
        const std::size_t edge_count = closed ? m : m - 1;
        double min_x = to[0].x(), max_x = min_x, min_y = to[0].y(), max_y = min_y;
        for (const QPointF& p : to) {
            min_x = std::min(min_x, p.x());
            max_x = std::max(max_x, p.x());
            min_y = std::min(min_y, p.y());
            max_y = std::max(max_y, p.y());
        }
        x0 = min_x;
        y0 = min_y;
        // Large enough that the grid has about CELLS_PER_EDGE squares per edge, in area and along
        // each side (a long thin outline).
        const double squares = CELLS_PER_EDGE * static_cast<double>(std::max<std::size_t>(edge_count, 1));
        cell = std::max({CELL_MM, std::sqrt((max_x - min_x) * (max_y - min_y) / squares),
                         std::max(max_x - min_x, max_y - min_y) / (squares + 16)});
        nx = column(max_x) + 1;
        ny = row(max_y) + 1;
        start.assign(static_cast<std::size_t>(nx * ny + 1), 0);
        // Counted, then filed: each edge under every square its box touches.
        const auto each_square = [&](std::size_t k, auto&& f) {
            const QPointF a = to[k], b = to[(k + 1) % m];
            const std::int64_t x1 = column(std::max(a.x(), b.x())), y1 = row(std::max(a.y(), b.y()));
            for (std::int64_t y = row(std::min(a.y(), b.y())); y <= y1; ++y)
                for (std::int64_t x = column(std::min(a.x(), b.x())); x <= x1; ++x) f(static_cast<std::size_t>(y * nx + x));
        };
        for (std::size_t k = 0; k < edge_count; ++k) each_square(k, [&](std::size_t s) { ++start[s + 1]; });
        for (std::size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
        edges.resize(start.back());
        std::vector<std::uint32_t>& next = fill_at;
        next.assign(start.begin(), start.end() - 1);
        for (std::size_t k = 0; k < edge_count; ++k)
            each_square(k, [&](std::size_t s) { edges[next[s]++] = static_cast<std::uint32_t>(k); });
    }

private:
    std::vector<std::uint32_t> fill_at;
};

// The largest distance from a point of `from` to the polyline `to` (closed, or open without the
// edge back). Any edge within r squares' widths of a point touches a square within r rings of the
// point's own, so the nearest edge found there within that distance is the nearest of all. Past
// MAX_RING rings a point's distance is a lower bound, made exact for the first MAX_FULL_SCANS such
// points.
double one_way(const std::vector<QPointF>& from, const std::vector<QPointF>& to, EdgeGrid& grid, bool closed = true)
{
    const std::size_t m = to.size();
    if (m == 0) return from.empty() ? 0 : std::numeric_limits<double>::infinity();
    // A single point is an edge onto itself either way.
    if (m == 1) closed = true;
    grid.file(to, closed);
    const std::uint32_t edge_count = static_cast<std::uint32_t>(closed ? m : m - 1);
    const auto near2 = [&](QPointF p, std::uint32_t k) { return squared_distance_to_segment(p, to[k], to[(k + 1) % m]); };
    const double reach = grid.cell * MAX_RING;
    double worst2 = 0;
    int full_scans = 0;
    for (const QPointF& p : from) {
        double best2 = std::numeric_limits<double>::infinity();
        const std::int64_t cx = grid.column(p.x()), cy = grid.row(p.y());
        const auto visit = [&](std::int64_t x, std::int64_t y) {
            if (x < 0 || y < 0 || x >= grid.nx || y >= grid.ny) return;
            const std::size_t s = static_cast<std::size_t>(y * grid.nx + x);
            for (std::uint32_t i = grid.start[s]; i < grid.start[s + 1]; ++i) best2 = std::min(best2, near2(p, grid.edges[i]));
        };
        // The point's square and its neighbours, then wider rings while nothing that near is found.
        for (std::int64_t ring = 0; ring <= MAX_RING; ++ring) {
            if (ring >= 2) {
                const double searched = grid.cell * static_cast<double>(ring - 1);
                if (best2 <= searched * searched) break;
            }
            if (cx + ring < 0 || cy + ring < 0 || cx - ring >= grid.nx || cy - ring >= grid.ny) continue;
            for (std::int64_t x = cx - ring; x <= cx + ring; ++x) {
                visit(x, cy - ring);
                if (ring > 0) visit(x, cy + ring);
            }
            for (std::int64_t y = cy - ring + 1; y <= cy + ring - 1; ++y) {
                visit(cx - ring, y);
                visit(cx + ring, y);
            }
        }
        // For a few points only (a file this far off is out of tolerance anyway) the whole polyline.
        if (best2 > reach * reach && full_scans < MAX_FULL_SCANS) {
            ++full_scans;
            for (std::uint32_t k = 0; k < edge_count; ++k) best2 = std::min(best2, near2(p, k));
        }
        // Still nothing: at least as far as the rings reached.
        worst2 = std::max(worst2, std::isinf(best2) ? reach * reach : best2);
    }
    return std::sqrt(worst2);
}

// One outline as the file holds it: a polyline, or a circle as two half circles; and its shape as
// the file states it (a plotter file states no circle).
struct ReadOutline {
    BulgePolyline poly;
    OutlineShape shape = OutlineShape::Closed;
};

// The file's outlines, in the export's millimetres; a failure saying why when unreadable.
Outcome<std::vector<ReadOutline>> read_back(const ExportFormat& format, const QByteArray& bytes, const ExportGeometry& geometry,
                                            double sample_error)
{
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<ReadOutline> out;
    if (std::strcmp(format.extension, "dxf") == 0) {
        const Outcome<dxf::Drawing> read = dxf::read_drawing(text);
        if (!read) return Failure{read.error()};
        for (const dxf::Entity& e : read->model) {
            if (e.kind == dxf::Entity::Kind::Circle) {
                out.push_back({circle_outline({e.points[0].x(), e.points[0].y(), e.radius}), OutlineShape::Circle});
                continue;
            }
            if (e.kind != dxf::Entity::Kind::LwPolyline && e.kind != dxf::Entity::Kind::Polyline) continue;
            ReadOutline outline;
            outline.shape = e.closed ? OutlineShape::Closed : OutlineShape::Open;
            for (std::size_t i = 0; i < e.points.size(); ++i)
                outline.poly.push_back({e.points[i].x(), e.points[i].y(), i < e.bulges.size() ? e.bulges[i] : 0.0});
            out.push_back(std::move(outline));
        }
        return out;
    }
    if (std::strcmp(format.extension, "svg") == 0) {
        const auto outlines = read_svg_outlines(text);
        if (!outlines) return Failure{outlines.error()};
        // Back from the document's frame (y down from the top of the outlines' box).
        const SvgFrame frame = svg_frame(geometry);
        for (const SvgOutline& svg : *outlines) {
            if (svg.circle) {
                out.push_back({circle_outline({svg.circle->cx + frame.min_x, frame.max_y - svg.circle->cy, svg.circle->r}),
                               OutlineShape::Circle});
                continue;
            }
            ReadOutline outline;
            outline.shape = svg.closed ? OutlineShape::Closed : OutlineShape::Open;
            BulgePolyline& poly = outline.poly;
            const auto take = [&](QPointF p) { poly.push_back({p.x() + frame.min_x, frame.max_y - p.y(), 0.0}); };
            for (const Segment& s : svg.path) {
                // Arcs arrive as short cubics, followed as finely as the other formats' arcs.
                const int n = pieces_within(s, sample_error);
                for (int k = 0; k < n; ++k) take(seg_point(s, static_cast<double>(k) / n));
            }
            if (svg.closed) {
                // The closing line back to the start.
                if (poly.size() >= 2 && poly.back().x == poly.front().x && poly.back().y == poly.front().y) poly.pop_back();
            } else if (!svg.path.empty()) {
                take(svg.path.back().end());  // where an open path ends
            }
            out.push_back(std::move(outline));
        }
        return out;
    }
    Outcome<std::vector<PlottedPath>> plotted = read_hpgl(text);
    if (!plotted) return Failure{plotted.error()};
    for (PlottedPath& path : *plotted) out.push_back({std::move(path.points), path.closed ? OutlineShape::Closed : OutlineShape::Open});
    return out;
}

// Why the file's outline i does not have the shape the geometry gave it, or an empty text. A
// plotter file states no circle: there only open against closed counts.
QString shape_mismatch(OutlineShape wanted, OutlineShape read, bool states_circles, std::size_t i)
{
    const auto n = static_cast<long long>(i + 1);
    if (!states_circles) {
        if (wanted == OutlineShape::Circle) wanted = OutlineShape::Closed;
        if (read == OutlineShape::Circle) read = OutlineShape::Closed;
    }
    if (wanted == read) return {};
    if (wanted == OutlineShape::Circle) return T("kontur {i}: okrąg zapisany jako polilinia", {{"i", n}});
    if (read == OutlineShape::Circle) return T("kontur {i}: okrąg w miejscu polilinii", {{"i", n}});
    if (read == OutlineShape::Open) return T("kontur {i}: ścieżka otwarta zamiast zamkniętej", {{"i", n}});
    return T("kontur {i}: ścieżka zamknięta zamiast otwartej", {{"i", n}});
}

}  // namespace

double format_resolution_mm(const ExportFormat& format)
{
    // A plotted arc's start and centre are each up to half a unit off in x and y: its radius, and
    // so its course, up to √2 units; and its chords stand up to HPGL_CHORD_ERROR_MM inside it.
    return std::strcmp(format.extension, "plt") == 0 ? std::sqrt(2.0) / HPGL_UNIT + HPGL_CHORD_ERROR_MM : 0.0001;
}

std::vector<QPointF> outline_samples(const BulgePolyline& poly, double max_error, bool closed)
{
    std::vector<QPointF> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BulgeVertex& a = poly[i];
        out.emplace_back(a.x, a.y);
        if (!closed && i + 1 == n) break;
        const BulgeVertex& b = poly[(i + 1) % n];
        if (a.bulge == 0 || (a.x == b.x && a.y == b.y)) continue;
        const CenterSweep arc = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
        const double step = 2 * std::acos(std::max(-1.0, 1 - max_error / std::max(arc.r, 1e-12)));
        const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(arc.sweep) / std::max(step, 1e-9))), 1, 100000);
        const double start = std::atan2(a.y - arc.cy, a.x - arc.cx);
        for (int k = 1; k < pieces; ++k) {
            const double t = start + arc.sweep * k / pieces;
            out.emplace_back(arc.cx + arc.r * std::cos(t), arc.cy + arc.r * std::sin(t));
        }
    }
    return out;
}

double outline_deviation(const std::vector<QPointF>& a, const std::vector<QPointF>& b)
{
    EdgeGrid grid;
    return std::max(one_way(a, b, grid), one_way(b, a, grid));
}

ExportCheck check_export(const ExportFormat& format, const QByteArray& bytes, const ExportGeometry& geometry,
                         const std::optional<TraceGeometry>& traced, int img_w, int img_h, double mm_width, int jobs)
{
    ExportCheck check;
    check.allowed_mm = geometry.tolerance_mm + format_resolution_mm(format);
    const double sample_error = std::min(ARC_SAMPLE_ERROR_MM, check.allowed_mm / ALLOWANCE_PER_SAMPLE_ERROR);
    const auto file = read_back(format, bytes, geometry, sample_error);
    if (!file) {
        check.error = file.error();
        return check;
    }
    for (const ReadOutline& outline : *file) {
        for (const BulgeVertex& v : outline.poly) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge)) {
                check.error = T("współrzędna nie jest liczbą");
                return check;
            }
        }
    }
    if (file->size() != geometry.polylines.size()) {
        check.error = T("plik ma {n} konturów zamiast {m}", {{"n", static_cast<long long>(file->size())},
                                                              {"m", static_cast<long long>(geometry.polylines.size())}});
        return check;
    }
    // A hole written as a polyline is no hole to a plasma table's routine, and an open path closed
    // cuts an edge that was never drawn: the file is not what was exported.
    const bool plotted = std::strcmp(format.extension, "plt") == 0;
    for (std::size_t i = 0; i < file->size(); ++i) {
        OutlineShape wanted = geometry.shape(i);
        // A plotter file tells an open path by where its pen ends: one whose ends fall on one
        // plotter unit reads back closed, and is drawn the same.
        if (const BulgePolyline& p = geometry.polylines[i]; plotted && wanted == OutlineShape::Open && !p.empty() &&
                                                            hpgl_units(p.front().x) == hpgl_units(p.back().x) &&
                                                            hpgl_units(p.front().y) == hpgl_units(p.back().y))
            wanted = OutlineShape::Closed;
        const QString why = shape_mismatch(wanted, (*file)[i].shape, !plotted, i);
        if (!why.isEmpty()) {
            check.error = why;
            return check;
        }
    }
    const bool from_curves = !geometry.sources.empty() && traced;
    const ExportOrigin origin = export_origin(img_w, img_h, mm_width);
    // Potrace units are tenths of a pixel.
    const double curve_error = sample_error / origin.scale * 10.0;
    // Outlines are compared apart from each other, so in chunks on every core.
    const std::vector<double> chunk_worst = in_chunks(file->size(), jobs, MIN_CHUNK_OUTLINES, [&](std::size_t begin, std::size_t end) {
        EdgeGrid grid;
        double worst = 0;
        std::vector<QPointF> reference;
        for (std::size_t i = begin; i < end; ++i) {
            reference.clear();
            // An open path (a centre line) is no potrace outline, and a circle is fitted to the
            // picture's edge, not to potrace's curve (which strays from a drawn disc by a third of a
            // pixel): both are held to their own geometry.
            const bool closed = closes(geometry.shape(i));
            if (from_curves && geometry.shape(i) == OutlineShape::Closed) {
                for (const QPointF& p : outline_points(traced->paths, geometry.sources[i], CURVE_STEP_UNITS, curve_error))
                    reference.push_back(potrace_to_mm(p, origin, traced->img_h));
            } else {
                reference = outline_samples(geometry.polylines[i], sample_error, closed);
            }
            const std::vector<QPointF> read = outline_samples((*file)[i].poly, sample_error, closed);
            worst = std::max({worst, one_way(read, reference, grid, closed), one_way(reference, read, grid, closed)});
        }
        return worst;
    });
    const double worst = chunk_worst.empty() ? 0.0 : *std::max_element(chunk_worst.begin(), chunk_worst.end());
    check.max_deviation_mm = worst;
    return check;
}

ExportCheck check_written_file(const ExportFormat& format, const QString& path, const ExportGeometry& geometry,
                               const std::optional<TraceGeometry>& traced, int img_w, int img_h, double mm_width, int jobs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ExportCheck check;
        check.allowed_mm = geometry.tolerance_mm + format_resolution_mm(format);
        check.error = file.errorString();
        return check;
    }
    return check_export(format, file.readAll(), geometry, traced, img_w, img_h, mm_width, jobs);
}

}  // namespace velmora

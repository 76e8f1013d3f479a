#include "export/export_check.h"

#include "common/texts.h"
#include "dxf/dxf_drawing.h"
#include "export/bulge_arc.h"
#include "export/hpgl_reader.h"
#include "export/plt_writer.h"
#include "export/svg_writer.h"
#include "vectorize/svg_path_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace velmora {

namespace {

// How finely the file's arcs are followed, and the potrace curves sampled (in potrace units).
constexpr double ARC_SAMPLE_ERROR_MM = 0.001;
constexpr double CURVE_STEP_UNITS = 4.0;
constexpr double SVG_SAMPLE_STEP_MM = 0.05;
// The grid the nearest edges are looked up in, how many rings of squares around a point are
// searched, and how many points per outline may then search the whole outline.
constexpr double CELL_MM = 0.25;
constexpr std::int64_t MAX_RING = 8;
constexpr int MAX_FULL_SCANS = 32;

// The largest distance from a point of `from` to the closed polyline `to`. The edges of `to` are
// filed in a grid of CELL_MM squares by the squares their boxes touch: any edge within r·CELL_MM
// of a point touches a square within r rings of it, so the nearest edge found there within that
// distance is the nearest of all. Past MAX_RING rings a point's distance is a lower bound, exact
// for the first MAX_FULL_SCANS such points.
double one_way(const std::vector<QPointF>& from, const std::vector<QPointF>& to)
{
    const std::size_t m = to.size();
    if (m == 0) return from.empty() ? 0 : std::numeric_limits<double>::infinity();
    const auto cell = [](double v) { return static_cast<std::int64_t>(std::floor(v / CELL_MM)); };
    const auto key = [](std::int64_t x, std::int64_t y) { return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y); };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid;
    grid.reserve(m * 2);
    for (std::size_t k = 0; k < m; ++k) {
        const QPointF a = to[k], b = to[(k + 1) % m];
        for (std::int64_t x = cell(std::min(a.x(), b.x())); x <= cell(std::max(a.x(), b.x())); ++x)
            for (std::int64_t y = cell(std::min(a.y(), b.y())); y <= cell(std::max(a.y(), b.y())); ++y)
                grid[key(x, y)].push_back(static_cast<std::uint32_t>(k));
    }
    double worst = 0;
    int full_scans = 0;
    for (const QPointF& p : from) {
        double best = std::numeric_limits<double>::infinity();
        const std::int64_t cx = cell(p.x()), cy = cell(p.y());
        for (std::int64_t x = cx - 1; x <= cx + 1; ++x) {
            for (std::int64_t y = cy - 1; y <= cy + 1; ++y) {
                const auto it = grid.find(key(x, y));
                if (it == grid.end()) continue;
                for (std::uint32_t k : it->second) best = std::min(best, distance_to_segment(p, to[k], to[(k + 1) % m]));
            }
        }
        // Nothing that near: wider rings of squares, then (for a few points only, as a file this
        // far off is out of tolerance anyway) the whole polyline.
        for (std::int64_t ring = 2; best > CELL_MM * (ring - 1) && ring <= MAX_RING; ++ring) {
            for (std::int64_t x = cx - ring; x <= cx + ring; ++x) {
                for (std::int64_t y = cy - ring; y <= cy + ring; ++y) {
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) != ring) continue;
                    const auto it = grid.find(key(x, y));
                    if (it == grid.end()) continue;
                    for (std::uint32_t k : it->second) best = std::min(best, distance_to_segment(p, to[k], to[(k + 1) % m]));
                }
            }
        }
        if (best > CELL_MM * MAX_RING && full_scans < MAX_FULL_SCANS) {
            ++full_scans;
            for (std::size_t k = 0; k < m; ++k) best = std::min(best, distance_to_segment(p, to[k], to[(k + 1) % m]));
        }
        // Still nothing: at least as far as the rings reached.
        worst = std::max(worst, std::isinf(best) ? CELL_MM * MAX_RING : best);
    }
    return worst;
}

// The file's outlines, in the export's millimetres; nullopt with the reason when unreadable.
std::optional<std::vector<BulgePolyline>> read_back(const ExportFormat& format, const QByteArray& bytes,
                                                    const ExportGeometry& geometry, QString* why)
{
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<BulgePolyline> out;
    if (std::strcmp(format.extension, "dxf") == 0) {
        const dxf::ReadResult read = dxf::read_drawing(text);
        if (!read.drawing) {
            *why = read.error;
            return std::nullopt;
        }
        for (const dxf::Entity& e : read.drawing->model) {
            if (e.kind != dxf::Entity::Kind::LwPolyline && e.kind != dxf::Entity::Kind::Polyline) continue;
            BulgePolyline poly;
            for (std::size_t i = 0; i < e.points.size(); ++i)
                poly.push_back({e.points[i].x(), e.points[i].y(), i < e.bulges.size() ? e.bulges[i] : 0.0});
            out.push_back(std::move(poly));
        }
        return out;
    }
    if (std::strcmp(format.extension, "svg") == 0) {
        const auto paths = read_svg_paths_from(text, why);
        if (!paths) return std::nullopt;
        // Back from the document's frame (y down from the top of the outlines' box).
        const SvgFrame frame = svg_frame(geometry);
        for (const PotracePath& path : *paths) {
            BulgePolyline poly;
            for (const Segment& s : path) {
                // Arcs arrive as short cubics: their points, densely, are what is compared.
                const double reach = std::hypot(s.p1.x() - s.p0.x(), s.p1.y() - s.p0.y()) +
                                     std::hypot(s.p2.x() - s.p1.x(), s.p2.y() - s.p1.y()) +
                                     std::hypot(s.p3.x() - s.p2.x(), s.p3.y() - s.p2.y());
                const int n = s.kind == Segment::Kind::Line
                                  ? 1
                                  : std::clamp(static_cast<int>(std::ceil(reach / SVG_SAMPLE_STEP_MM)), 8, 100000);
                for (int k = 0; k < n; ++k) {
                    const QPointF p = seg_point(s, static_cast<double>(k) / n);
                    poly.push_back({p.x() + frame.min_x, frame.max_y - p.y(), 0.0});
                }
            }
            // The closing line back to the start.
            if (poly.size() >= 2 && poly.back().x == poly.front().x && poly.back().y == poly.front().y) poly.pop_back();
            out.push_back(std::move(poly));
        }
        return out;
    }
    return read_hpgl(text, why);
}

}  // namespace

double format_resolution_mm(const ExportFormat& format)
{
    // A plotted arc's start and centre are each up to half a unit off in x and y: its radius, and
    // so its course, up to √2 units.
    return std::strcmp(format.extension, "plt") == 0 ? std::sqrt(2.0) / HPGL_UNIT : 0.0001;
}

std::vector<QPointF> outline_samples(const BulgePolyline& poly, double max_error)
{
    std::vector<QPointF> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BulgeVertex& a = poly[i];
        const BulgeVertex& b = poly[(i + 1) % n];
        out.emplace_back(a.x, a.y);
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
    return std::max(one_way(a, b), one_way(b, a));
}

ExportCheck check_export(const ExportFormat& format, const QByteArray& bytes, const ExportGeometry& geometry,
                         const std::optional<TraceGeometry>& traced, int img_w, int img_h, double mm_width)
{
    ExportCheck check;
    check.allowed_mm = geometry.tolerance_mm + format_resolution_mm(format);
    QString why;
    const auto file = read_back(format, bytes, geometry, &why);
    if (!file) {
        check.error = why;
        return check;
    }
    if (file->size() != geometry.polylines.size()) {
        check.error = T("plik ma {n} konturów zamiast {m}", {{"n", static_cast<long long>(file->size())},
                                                              {"m", static_cast<long long>(geometry.polylines.size())}});
        return check;
    }
    const bool from_curves = !geometry.sources.empty() && traced;
    const ExportOrigin origin = export_origin(img_w, img_h, mm_width);
    double worst = 0;
    for (std::size_t i = 0; i < file->size(); ++i) {
        std::vector<QPointF> reference;
        if (from_curves) {
            for (const QPointF& p : outline_points(traced->paths, geometry.sources[i], CURVE_STEP_UNITS))
                reference.push_back(potrace_to_mm(p, origin, traced->img_h));
        } else {
            reference = outline_samples(geometry.polylines[i], ARC_SAMPLE_ERROR_MM);
        }
        worst = std::max(worst, outline_deviation(outline_samples((*file)[i], ARC_SAMPLE_ERROR_MM), reference));
    }
    check.max_deviation_mm = worst;
    return check;
}

}  // namespace velmora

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
#include <limits>

namespace velmora {

namespace {

// How finely the file's arcs are followed, and the potrace curves sampled (in potrace units).
constexpr double ARC_SAMPLE_ERROR_MM = 0.0002;
constexpr double CURVE_STEP_UNITS = 4.0;
constexpr double SVG_SAMPLE_STEP_MM = 0.05;
// A point is first matched within this many edges of the previous point's match.
constexpr std::ptrdiff_t SEARCH_WINDOW = 48;

double to_segment(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - a.x() - t * dx, p.y() - a.y() - t * dy);
}

// The largest distance from a point of `from` to the closed polyline `to`. Both run the same way
// round from the same start, so each point is looked for near the last one's match first; when
// that finds nothing close, the whole polyline is searched.
double one_way(const std::vector<QPointF>& from, const std::vector<QPointF>& to, double close)
{
    const auto m = static_cast<std::ptrdiff_t>(to.size());
    if (m == 0) return from.empty() ? 0 : std::numeric_limits<double>::infinity();
    const auto edge = [&](std::ptrdiff_t k) {
        k = ((k % m) + m) % m;
        return std::make_pair(to[static_cast<std::size_t>(k)], to[static_cast<std::size_t>((k + 1) % m)]);
    };
    double worst = 0;
    std::ptrdiff_t cursor = 0;
    for (const QPointF& p : from) {
        double best = std::numeric_limits<double>::infinity();
        std::ptrdiff_t at = cursor;
        for (std::ptrdiff_t k = cursor - SEARCH_WINDOW; k <= cursor + SEARCH_WINDOW; ++k) {
            const auto [a, b] = edge(k);
            const double d = to_segment(p, a, b);
            if (d < best) best = d, at = k;
        }
        if (best > close && m > 2 * SEARCH_WINDOW + 1) {
            for (std::ptrdiff_t k = 0; k < m; ++k) {
                const auto [a, b] = edge(k);
                const double d = to_segment(p, a, b);
                if (d < best) best = d, at = k;
            }
        }
        cursor = ((at % m) + m) % m;
        worst = std::max(worst, best);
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
    return std::strcmp(format.extension, "plt") == 0 ? 1.0 / HPGL_UNIT : 0.0001;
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
    return std::max(one_way(a, b, 0.05), one_way(b, a, 0.05));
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

#include "geometry/export_geometry.h"

#include "common/language.h"
#include "common/parallel_chunks.h"
#include "common/polish_plural.h"
#include "geometry/arc_deviation.h"
#include "geometry/arc_refinement.h"
#include "geometry/biarc.h"
#include "geometry/curve_flattening.h"
#include "geometry/open_paths.h"
#include "geometry/edge_fit.h"
#include "geometry/edge_samples.h"
#include "geometry/kerf_offset.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
// Fewer outlines than this are converted on one thread.
constexpr std::size_t CONVERT_MIN_CHUNK = 2000;
// Half a pixel in potrace units: a raster places its edge no closer than that.
constexpr double EDGE_ALLOWANCE_UNITS = 5.0;
// What the edge points themselves may stand off a drawn line: between two pixel centres the
// midpoint is up to half a pixel off along them, and a fitted line or circle a little more; a
// tenth of a pixel keeps a drawn circle of radius 12 px one circle.
constexpr double EDGE_QUANTUM_UNITS = 1.0;
}  // namespace

namespace {
// Whether a fitted outline encloses the area the curve does, turning the same way, within a factor
// of two (a halftone dot of two pixels may differ by a third; a collapsed outline by everything).
bool keeps_area(const BulgePolyline& fitted, const std::vector<QPointF>& curve)
{
    double twice = 0;
    for (std::size_t i = 0, n = curve.size(); i < n; ++i) {
        const QPointF& a = curve[i];
        const QPointF& b = curve[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    const double ratio = signed_area(fitted) / twice;
    return std::isfinite(ratio) && ratio > 0.5 && ratio < 2;
}
}  // namespace

ExportOrigin export_origin(int img_w, int img_h, double mm_width)
{
    return {mm_width / img_w, static_cast<double>(img_w), static_cast<double>(img_h)};
}

double arc_tolerance(double scale)
{
    const double tol_mm = std::max(ARC_TOL_MIN_MM, ARC_TOL_PX_FACTOR * scale);
    return tol_mm / scale * 10.0;
}

QPointF potrace_to_mm(QPointF p, const ExportOrigin& o, int img_h)
{
    return {(p.x() / 10.0 - o.off_x) * o.scale, -(img_h - p.y() / 10.0 - o.off_y) * o.scale};
}

namespace {

ExportGeometry placed_outlines(int img_w, int img_h, double mm_width, PathMode path_mode, const ContourList& contours,
                               const std::optional<TraceGeometry>& geom, const ExportOptions& options)
{
    const ExportOrigin o = export_origin(img_w, img_h, mm_width);
    ExportGeometry out;
    out.profile = options.profile;
    const bool from_curves = geom && (path_mode == PathMode::Arcs || options.profile == ExportProfile::Lines ||
                                      options.profile == ExportProfile::Refined);
    if (from_curves) {
        const double arc_tol = arc_tolerance(o.scale);
        const double chord_tol = options.chord_tol_mm / o.scale * 10.0;
        const std::vector<OutlineSource> sources = outline_sources(geom->paths, geom->min_area);
        // The refined profile fits its lines and arcs to the picture's own edge, within half a
        // pixel of it (or the arc tolerance when that is coarser); asked for circles, it and R12
        // make one circle of a closed outline whose edge keeps that close to one. Where the fit
        // fails, the outline is made from the curves as before.
        const bool refined = options.profile == ExportProfile::Refined;
        const bool to_edge =
            has_edge(*geom) && (refined || (options.profile == ExportProfile::R12 && options.circles));
        EdgeFitOptions fit;
        fit.allowance = std::max(arc_tol, EDGE_ALLOWANCE_UNITS) + EDGE_QUANTUM_UNITS;
        fit.circles = options.circles;
        fit.snap_step = options.snap_diameter_mm > 0 ? options.snap_diameter_mm / o.scale * 10.0 : 0;
        // How far an outline fitted to the edge may stand from the curves: its reach from the edge
        // and the edge's from the curve (potrace cuts a letter's corners by over a pixel).
        const auto convert = [&](const OutlineSource& s, OutlineShape& shape, double& off_curve, bool& snapped_far) -> BulgePolyline {
            if (to_edge) {
                const OutlineEdge edge = outline_edge(*geom, s);
                auto fitted = refined ? fit_outline_to_edge(edge, fit) : fit_circle_to_edge(edge, fit);
                // A fit that lost what the outline holds is no fit: a slit a pixel wide has its
                // two sides on one line, an outline of no area that a kerf then turns over.
                if (fitted && !keeps_area(fitted->polyline, outline_points(geom->paths, s, arc_tol))) fitted.reset();
                if (fitted) {
                    shape = fitted->circle ? OutlineShape::Circle : OutlineShape::Closed;
                    off_curve = fitted_reach(fit) + edge.curve_offset;
                    snapped_far = fitted->snap_moved > fit.allowance;
                    return std::move(fitted->polyline);
                }
            }
            switch (options.profile) {
            case ExportProfile::Lines: return flatten_outline(geom->paths, s, chord_tol);
            // Fitted to points at most a tolerance apart whose chords follow the curve closely,
            // within 0.9 of it at the points and densely within the share arc_deviation.h leaves.
            case ExportProfile::Refined:
                return refine_outline(outline_points(geom->paths, s, arc_tol, CURVE_CHORD_SHARE * arc_tol), 0.9 * arc_tol,
                                      EDGE_SHARE * arc_tol);
            default: return outline_arcs(geom->paths, s, arc_tol);
            }
        };
        // Outlines are converted independently: chunks of them on every core, joined in order.
        struct Part {
            std::vector<BulgePolyline> polylines;
            std::vector<OutlineSource> sources;
            std::vector<OutlineShape> shapes;
            double off_curve = 0;  // potrace units
            int snapped_far = 0;
        };
        double off_curve = 0;
        auto parts = in_chunks(sources.size(), options.jobs, CONVERT_MIN_CHUNK, [&](std::size_t b, std::size_t e) {
            Part part;
            for (std::size_t i = b; i < e; ++i) {
                OutlineShape shape = OutlineShape::Closed;
                double stand_off = 0;
                bool snapped_far = false;
                BulgePolyline poly = convert(sources[i], shape, stand_off, snapped_far);
                if (poly.size() < 2) continue;
                part.snapped_far += snapped_far;
                part.shapes.push_back(shape);
                part.off_curve = std::max(part.off_curve, stand_off);
                // A translation and a uniform scale without reflection: bulges keep value and sign.
                for (BulgeVertex& v : poly) {
                    const QPointF mm = potrace_to_mm({v.x, v.y}, o, geom->img_h);
                    v.x = mm.x();
                    v.y = mm.y();
                }
                part.polylines.push_back(std::move(poly));
                part.sources.push_back(sources[i]);
            }
            return part;
        });
        for (Part& part : parts) {
            out.polylines.insert(out.polylines.end(), std::make_move_iterator(part.polylines.begin()),
                                 std::make_move_iterator(part.polylines.end()));
            out.sources.insert(out.sources.end(), part.sources.begin(), part.sources.end());
            out.shapes.insert(out.shapes.end(), part.shapes.begin(), part.shapes.end());
            off_curve = std::max(off_curve, part.off_curve);
            out.snapped_far += part.snapped_far;
        }
        if (fit.snap_step > 0) out.snap_allowance_mm = fit.allowance / 10.0 * o.scale;
        if (std::none_of(out.shapes.begin(), out.shapes.end(), [](OutlineShape s) { return s != OutlineShape::Closed; }))
            out.shapes.clear();
        out.mode = options.profile == ExportProfile::Lines ? PathMode::Lines : PathMode::Arcs;
        out.tolerance_mm =
            options.profile == ExportProfile::Lines ? options.chord_tol_mm : std::max(arc_tol, off_curve) / 10.0 * o.scale;
        return out;
    }
    out.mode = PathMode::Lines;
    for (const Contour& c : contours) {
        if (c.size() < 2) continue;
        BulgePolyline poly;
        poly.reserve(static_cast<std::size_t>(c.size()));
        for (const QPointF& p : c) poly.push_back({(p.x() - o.off_x) * o.scale, -(p.y() - o.off_y) * o.scale, 0.0});
        out.polylines.push_back(std::move(poly));
    }
    return out;
}

}  // namespace

ExportGeometry build_export_geometry(int img_w, int img_h, double mm_width, PathMode path_mode,
                                     const ContourList& contours, const std::optional<TraceGeometry>& geom,
                                     const ExportOptions& options)
{
    // Centre lines are where the tool runs, not edges of the material: never offset.
    if (path_mode == PathMode::Centerline) return centerline_geometry(img_w, img_h, mm_width, contours, options);
    ExportGeometry out = placed_outlines(img_w, img_h, mm_width, path_mode, contours, geom, options);
    // Once, here, so that every writer and the checked export see the same offset curves.
    if (options.kerf_mm > 0) {
        out.kerf_mm = options.kerf_mm;
        out.kerf_dropped = apply_kerf(out, options.kerf_mm, options.material_white, options.jobs).dropped;
    }
    return out;
}

QString snapped_far_summary(int n, double allowance_mm)
{
    if (n <= 0) return {};
    const QString num = QString::number(n), mm = QString::number(std::round(allowance_mm * 1000) / 1000);
    if (ui_lang() != QLatin1String("pl"))
        return QStringLiteral("⚠ rounding the diameters moved ") + (n == 1 ? QStringLiteral("1 circle") : num + QStringLiteral(" circles")) +
               QStringLiteral(" by more than ") + mm + QStringLiteral(" mm");
    QString circles;
    switch (polish_plural_form(n)) {
    case PolishPluralForm::One: circles = QStringLiteral("1 okrąg"); break;
    case PolishPluralForm::Few: circles = num + QStringLiteral(" okręgi"); break;
    case PolishPluralForm::Many: circles = num + QStringLiteral(" okręgów"); break;
    }
    return QStringLiteral("⚠ zaokrąglenie średnic przesunęło ") + circles + QStringLiteral(" o więcej niż ") + mm + QStringLiteral(" mm");
}

}  // namespace velmora

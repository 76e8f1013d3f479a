/*
 * Turns the last trace into millimetre polylines for export. When arcs are asked for and potrace
 * curves exist, it fits bulge arcs to the curves in tenth-pixel units and maps each vertex into
 * place. Otherwise it copies each contour of at least two points as straight segments. Both
 * branches place points with the same origin from export_origin.
 */
#include "export/export_geometry.h"

#include "export/biarc.h"

#include <algorithm>

namespace velmora {

ExportOrigin export_origin(int img_w, int img_h, double mm_width)
{
    // The offsets are the full width and height, putting zero at the bottom-right corner; img_w
    // 1000 with mm_width 250 gives a scale of 0.25 mm per pixel.
    return {mm_width / img_w, static_cast<double>(img_w), static_cast<double>(img_h)};
}

double arc_tolerance(double scale)
{
    const double tol_mm = std::max(ARC_TOL_MIN_MM, ARC_TOL_PX_FACTOR * scale);
    // Divided by the scale to give pixels, then multiplied by 10 because the curves here are in
    // tenths of a pixel, the same unit the vertices are divided by below.
    return tol_mm / scale * 10.0;
}

ExportGeometry build_export_geometry(int img_w, int img_h, double mm_width, bool want_arcs,
                                     const ContourList& contours, const std::optional<TraceGeometry>& geom, int jobs)
{
    const ExportOrigin o = export_origin(img_w, img_h, mm_width);
    ExportGeometry out;
    if (want_arcs && geom) {
        out.mode = QStringLiteral("arcs");
        const double h = geom->img_h;
        out.polylines = potrace_paths_to_arcs(geom->paths, arc_tolerance(o.scale), geom->min_area, jobs);
        for (BulgePolyline& poly : out.polylines) {
            // A translation and a uniform scale without reflection: bulges keep value and sign.
            for (BulgeVertex& v : poly) {
                v.x = (v.x / 10.0 - o.off_x) * o.scale;
                // Potrace y is flipped against the curves' own height h, then placed like a
                // contour point; when h equals img_h, a vertex at y 2000 (200 px) lands at 200 ×
                // scale.
                v.y = -(h - v.y / 10.0 - o.off_y) * o.scale;
            }
        }
        return out;
    }
    out.mode = QStringLiteral("lines");
    for (const Contour& c : contours) {
        // Contours under two points are dropped, so there can be fewer polylines than contours.
        if (c.size() < 2) continue;
        BulgePolyline poly;
        poly.reserve(static_cast<std::size_t>(c.size()));
        // With img 1000×800 and mm_width 250, pixel (1000, 800) maps to (0, 0) and pixel (0, 0) to
        // (-250, 200): x runs negative and y upwards.
        for (const QPointF& p : c) poly.push_back({(p.x() - o.off_x) * o.scale, -(p.y() - o.off_y) * o.scale, 0.0});
        out.polylines.push_back(std::move(poly));
    }
    return out;
}

}  // namespace velmora

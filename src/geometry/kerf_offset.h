// Kerf compensation: every closed outline moved half the cut's width off the material, so that
// the parts come out at their drawn size. Lines move parallel, arcs stay concentric (radius
// r ± kerf/2), corners that open up get a round join about the old vertex, corners that close
// are cut where the neighbouring offset edges meet. An edge the offset turns back on itself is
// removed; an outline that the offset makes vanish (a hole or slit narrower than the kerf, a
// circle whose radius reaches zero) is dropped and counted. Open paths (centre lines) stay.
#pragma once

#include "geometry/bulge_polyline.h"
#include "geometry/export_geometry.h"

#include <QPainterPath>
#include <QString>

#include <optional>

namespace velmora {

// The kerfs a user may give, in millimetres (a router's bit at most).
inline constexpr double MAX_KERF_MM = 10.0;

// One closed outline offset by `d` to the left of its direction of travel (negative: to the
// right). nullopt when the outline vanishes under the offset.
std::optional<BulgePolyline> offset_outline(const BulgePolyline& poly, double d);

// Twice the signed area inside a closed bulge polyline (positive: counterclockwise, y up).
double signed_area(const BulgePolyline& poly);

struct KerfResult {
    int dropped = 0;  // outlines that vanished
};

// Offsets `g`'s closed outlines and circles by kerf_mm / 2 away from the material. Which side is
// material comes from nesting, read off the orientation: the outline of the largest area bounds
// the outermost black, every outline turning its way bounds black on its inside, every other one
// bounds black outside. Black material grows its black; white material (a stencil) the white.
// The outlines' sources are cleared so that a check measures the file against the offset curves.
// Outlines are offset on up to `jobs` threads; the result is the same for any number.
KerfResult apply_kerf(ExportGeometry& g, double kerf_mm, bool material_white, int jobs = 1);

// The cut path the export will write, for the preview: the outlines of a run placed and offset as
// build_export_geometry does, back in the working picture's pixels (y down); the curves cut into
// chords within a tenth of a pixel (the lines profile: a third of the standard one's time on the
// halftone page), on up to `jobs` threads; and how many outlines the kerf closed.
struct CutPath {
    QPainterPath path;
    int dropped = 0;
};
CutPath kerf_cut_path(int img_w, int img_h, double mm_width, PathMode path_mode, const ContourList& contours,
                      const std::optional<TraceGeometry>& geom, double kerf_mm, bool material_white, int jobs = 1);

// "⚠ 2 kontury węższe niż cięcie pominięto" with the Polish forms / "⚠ 2 outlines narrower than
// the kerf left out"; empty for none.
QString kerf_dropped_summary(int n);

}  // namespace velmora

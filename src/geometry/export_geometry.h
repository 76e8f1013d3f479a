// The last result placed for export: millimetres, y upwards, zero point at the working picture's
// bottom-right corner; true arcs refitted from the potrace curves, the curves cut into chords, or
// the simplified contours as straight segments, as the export profile asks.
#pragma once

#include "geometry/bulge_polyline.h"
#include "geometry/export_profile.h"
#include "geometry/outline_sources.h"
#include "vectorize/contour.h"
#include "vectorize/trace_geometry.h"
#include "vectorize/vector_params.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace velmora {

struct ExportOrigin {
    double scale = 1;  // millimetres per pixel
    double off_x = 0;  // zero point in pixels
    double off_y = 0;
};
// scale = mm_width / img_w; the zero point is the picture's bottom-right corner.
ExportOrigin export_origin(int img_w, int img_h, double mm_width);

// How to export: the profile, its chord tolerance, and how many threads may work on it (the
// result is the same for any number).
struct ExportOptions {
    ExportProfile profile = ExportProfile::Standard;
    double chord_tol_mm = DEFAULT_CHORD_TOL_MM;
    int jobs = 1;
    // Closed outlines that are circles within the allowance (half a pixel, or the arc tolerance
    // when coarser) of the picture's edge become OutlineShape::Circle, in the refined and R12
    // profiles (never in the standard one); the caller sets it for the refined profile by default.
    bool circles = false;
    // When above 0, a recognised circle's diameter is rounded to this step in millimetres (0.1 for
    // a drawing scanned from paper); its centre stays.
    double snap_diameter_mm = 0;
    // The cut's width in millimetres: every closed outline moves half of it off the material
    // (kerf_offset.h), black or white as material_white says. 0: the outlines as traced.
    double kerf_mm = 0;
    bool material_white = false;
};
// The steps a diameter may be rounded to (the window's field and --snap-diameter).
inline constexpr double MIN_SNAP_DIAMETER_MM = 0.001;
inline constexpr double MAX_SNAP_DIAMETER_MM = 100.0;

// What an exported outline is beyond its vertices. A circle is kept as a closed polyline of two
// half-circle arcs (bulges of one sign, |bulge| = 1), so that everything reading polylines still
// reads it right; writers that know circles write it as one. An open path (a centre line) has no
// closing edge: the last vertex's bulge is unused.
enum class OutlineShape { Closed, Circle, Open };

struct ExportGeometry {
    ExportGeometry() = default;
    ExportGeometry(std::vector<BulgePolyline> outlines, PathMode kind) : polylines(std::move(outlines)), mode(kind) {}

    std::vector<BulgePolyline> polylines;
    PathMode mode = PathMode::Lines;  // what the outlines are drawn with; Lines without outlines
    ExportProfile profile = ExportProfile::Standard;
    // How far the outlines may stand off the traced curves by construction, in millimetres (0 for
    // the contours, which are exported as they are).
    double tolerance_mm = 0;
    // Where each outline came from in the potrace curves; empty when built from the contours.
    std::vector<OutlineSource> sources;
    // Parallel to polylines, or empty when every outline is Closed.
    std::vector<OutlineShape> shapes;

    // The kerf the outlines were offset by, and how many outlines vanished under it.
    double kerf_mm = 0;
    int kerf_dropped = 0;
    // Circles that rounding their diameters to the step moved further off the picture's edge than
    // the fit may stand (snap_allowance_mm): a step coarse for these holes.
    int snapped_far = 0;
    double snap_allowance_mm = 0;

    OutlineShape shape(std::size_t i) const { return i < shapes.size() ? shapes[i] : OutlineShape::Closed; }
};

// Arcs when the path mode asks for them (or the refined profile does) and the potrace curves exist;
// the lines profile cuts the curves into chords; the contours as segments otherwise.
ExportGeometry build_export_geometry(int img_w, int img_h, double mm_width, PathMode path_mode,
                                     const ContourList& contours, const std::optional<TraceGeometry>& geom,
                                     const ExportOptions& options = {});

// Arc tolerance in potrace units for a scale in mm per pixel: a quarter pixel, at least 0.02 mm.
double arc_tolerance(double scale);

// A point in potrace units (tenths of a pixel, y up from the bottom of a mask img_h high) in the
// export's millimetres.
QPointF potrace_to_mm(QPointF p, const ExportOrigin& o, int img_h);

// "⚠ zaokrąglenie średnic przesunęło 3 okręgi o więcej niż 0.05 mm" with the Polish forms /
// "⚠ rounding the diameters moved 3 circles by more than 0.05 mm"; empty for none.
QString snapped_far_summary(int n, double allowance_mm);

}  // namespace velmora

// The last result placed for export: millimetres, y upwards, zero point at the working picture's
// bottom-right corner; true arcs refitted from the potrace curves, or the simplified contours as
// straight segments.
#pragma once

#include "export/bulge_polyline.h"
#include "vectorize/contour.h"
#include "vectorize/trace_geometry.h"

#include <QString>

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

struct ExportGeometry {
    std::vector<BulgePolyline> polylines;
    QString mode;  // "arcs" or "lines"
};

// Arc mode when asked for and the potrace curves exist; segments otherwise. Up to `jobs` threads;
// the result is the same for any number.
ExportGeometry build_export_geometry(int img_w, int img_h, double mm_width, bool want_arcs,
                                     const ContourList& contours, const std::optional<TraceGeometry>& geom, int jobs = 1);

// Arc tolerance in potrace units for a scale in mm per pixel: a quarter pixel, at least 0.02 mm.
double arc_tolerance(double scale);

}  // namespace velmora

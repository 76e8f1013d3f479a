// The export geometry as HPGL for plotters and plasma cutters: pen-up moves, pen-down lines and
// absolute arcs, in plotter units of 0.025 mm.
#pragma once

#include "export/export_geometry.h"

#include <QByteArray>

namespace velmora {

inline constexpr double HPGL_UNIT = 40.0;  // plotter units per millimetre

// Millimetres to the nearest plotter unit, halves to even.
long long hpgl_units(double mm);

QByteArray plt_document(const ExportGeometry& geometry, int jobs = 1);

}  // namespace velmora

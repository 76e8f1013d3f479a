// The export geometry as an SVG document in millimetres, arcs as elliptical-arc commands.
#pragma once

#include "export/bulge_arc.h"
#include "export/export_geometry.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

namespace velmora {

// Coordinates and radii: 4 decimals, trailing zeros and point removed (12.5, 3, 0).
QString svg_coord(double v);
// Sizes: rounded to 4 decimals, shortest form that reads back, at least one decimal (500.0).
QString svg_size(double v);

// The whole document as UTF-8 with the platform's line breaks; nullopt when there is no outline
// (then nothing is written).
// The outlines' box, arcs' apexes included: the document's frame is x − min_x, max_y − y.
using SvgFrame = OutlineBox;
SvgFrame svg_frame(const ExportGeometry& geometry);

std::optional<QByteArray> svg_document(const ExportGeometry& geometry, int jobs = 1);

}  // namespace velmora

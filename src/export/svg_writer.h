// The export geometry as an SVG document in millimetres, arcs as elliptical-arc commands, open paths
// without Z, circle outlines as <circle> elements in the same group and style as the paths.
#pragma once

#include "geometry/bulge_arc.h"
#include "geometry/export_geometry.h"

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <limits>
#include <optional>
#include <string>

namespace velmora {

// Coordinates and radii: 4 decimals, trailing zeros and point removed (12.5, 3, 0).
QString svg_coord(double v);
// An arc's radius for the written end points a and b (as they read back) and its centre: the
// radius that keeps the centre where it is, with 4 decimals or as many more as keep the arc's
// midpoint within half the fourth decimal, and never below the half chord, which renderers take
// for a half circle about the chord's midpoint (a radius of 1.471651 mm over a half chord of
// 1.471604 mm, written 1.4716, moved an arc 0.017 mm). large: the arc turns more than half a circle.
std::string svg_arc_radius(QPointF a, QPointF b, QPointF centre, bool large);
// Sizes: rounded to 4 decimals, shortest form that reads back, at least one decimal (500.0).
QString svg_size(double v);

// The whole document as UTF-8 with the platform's line breaks; nullopt when there is no outline
// (then nothing is written).
// The outlines' box, arcs' apexes included (an open path's unused closing edge left out): the
// document's frame is x − min_x, max_y − y.
using SvgFrame = OutlineBox;
SvgFrame svg_frame(const ExportGeometry& geometry);

std::optional<QByteArray> svg_document(const ExportGeometry& geometry, int jobs = 1);

}  // namespace velmora

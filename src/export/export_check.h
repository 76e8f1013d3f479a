// The checked export: the written file read back with our own readers (DXF, SVG path data, HPGL)
// and its outlines compared with the traced curves they were made from.
#pragma once

#include "export/export_formats.h"
#include "geometry/export_geometry.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

struct ExportCheck {
    std::optional<double> max_deviation_mm;  // the largest distance either way; nullopt when unread
    double allowed_mm = 0;                   // the geometry's tolerance and the format's resolution
    QString error;                           // why the file could not be read back or matched
    bool within() const { return max_deviation_mm && *max_deviation_mm <= allowed_mm; }
};

// How far a format's rounding may move an outline, in millimetres: DXF and SVG 0.0001, PLT √2
// plotter units (an arc's start and centre each rounded) and the half unit its chords may stand
// inside a plotted arc.
double format_resolution_mm(const ExportFormat& format);

// Reads `bytes` (as written for `format` from `geometry`) back and measures how far its outlines
// stand from the traced curves: the potrace curves of each outline's source, or the outlines
// themselves when they were exported from the contours, and always for circles and open paths
// (compared as open). Circles are read from CIRCLE entities and <circle> elements; a file whose
// outline i is not of the geometry's shape (a circle written as a polyline, an open path closed)
// is an error. img_w, img_h and mm_width place the curves
// as the export did. The outlines are compared on up to `jobs` threads.
ExportCheck check_export(const ExportFormat& format, const QByteArray& bytes, const ExportGeometry& geometry,
                         const std::optional<TraceGeometry>& traced, int img_w, int img_h, double mm_width,
                         int jobs = 1);

// check_export on the file at `path` as it now stands on the disk; an error when it cannot be read.
ExportCheck check_written_file(const ExportFormat& format, const QString& path, const ExportGeometry& geometry,
                               const std::optional<TraceGeometry>& traced, int img_w, int img_h, double mm_width,
                               int jobs = 1);

// The same measure between two closed outlines given as points: the largest distance from a point
// of either to the other's polyline.
double outline_deviation(const std::vector<QPointF>& a, const std::vector<QPointF>& b);

// Points along a bulge polyline, arcs cut finely enough that no chord stands off its arc by more
// than max_error; an open one (closed false) ends at its last vertex.
std::vector<QPointF> outline_samples(const BulgePolyline& poly, double max_error, bool closed = true);

}  // namespace velmora

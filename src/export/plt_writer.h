// The export geometry as HPGL for plotters and plasma cutters: pen-up moves, pen-down lines and
// absolute arcs, in plotter units of 0.025 mm. A circle outline is two half-circle AA arcs about one
// centre: the instruction the file's other arcs use, so whatever reads them reads it, and it starts
// where the outline does; CI draws about the pen's position, which needs a move to the centre first.
// An open path ends where it ends, without the stroke back to its start.
#pragma once

#include "geometry/export_geometry.h"

#include <QByteArray>

namespace velmora {

inline constexpr double HPGL_UNIT = 40.0;  // plotter units per millimetre

// Millimetres to the nearest plotter unit, halves to even.
long long hpgl_units(double mm);

// A plotter draws an arc as chords of a chord angle given with it (HPGL's default is 5°, allowed
// 0.5° … 180°). The writer gives the largest angle, in tenths of a degree, whose chords stand at
// most HPGL_CHORD_ERROR_MM (half a plotter unit) off an arc of radius r_mm; below the least
// angle the arc is written as chords instead.
inline constexpr double HPGL_CHORD_ERROR_MM = 0.5 / HPGL_UNIT;
inline constexpr double HPGL_MIN_CHORD_ANGLE = 0.5;
inline constexpr double HPGL_MAX_CHORD_ANGLE = 180.0;
inline constexpr double HPGL_DEFAULT_CHORD_ANGLE = 5.0;
double hpgl_chord_angle(double r_mm);

QByteArray plt_document(const ExportGeometry& geometry, int jobs = 1);

}  // namespace velmora

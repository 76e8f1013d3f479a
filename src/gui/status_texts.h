// The read-outs of the status bar, formatted from a run's numbers and the view.
#pragma once

#include "vectorize/contour.h"
#include "vectorize/pipeline.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace velmora {

// "📐  {w} × {h} px  →  {mm_w} × {mm_h} mm", millimetres with one decimal; with a design (its
// outlines' box in the picture's pixels) its size follows: "  ·  motyw {w} × {h} mm".
QString dims_text(int w, int h, double mm_width, QSizeF design_px = {});
// The box of the outlines, in the picture's pixels; empty without any.
QRectF contours_box(const ContourList& contours);
// "Kontury: {n}" in the interface language, then "  |  Zoom: " and the rounded zoom with "%".
QString count_text(qsizetype n, double zoom_pct);
// A centre-line run's read-out: "Kreska: {median} mm ({min}–{max} mm)" in millimetres with two
// decimals (the run's pixels times mm_per_px), then the areas left out as too wide, when any.
QString centerline_text(const CenterlineReport& report, double mm_per_px, double max_stroke_mm);

}  // namespace velmora

// The read-outs of the status bar, formatted from a run's numbers and the view.
#pragma once

#include "vectorize/pipeline.h"

#include <QString>

namespace velmora {

// "📐  {w} × {h} px  →  {mm_w} × {mm_h} mm", millimetres with one decimal.
QString dims_text(int w, int h, double mm_width);
// "Kontury: {n}" in the interface language, then "  |  Zoom: " and the rounded zoom with "%".
QString count_text(qsizetype n, double zoom_pct);
// A centre-line run's read-out: "Kreska: {median} mm ({min}–{max} mm)" in millimetres with two
// decimals (the run's pixels times mm_per_px), then the areas left out as too wide, when any.
QString centerline_text(const CenterlineReport& report, double mm_per_px, double max_stroke_mm);

}  // namespace velmora

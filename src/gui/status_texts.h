// The read-outs of the status bar, formatted from a run's numbers and the view.
#pragma once

#include <QString>

namespace velmora {

// "📐  {w} × {h} px  →  {mm_w} × {mm_h} mm", millimetres with one decimal.
QString dims_text(int w, int h, double mm_width);
// "Kontury: {n}" in the interface language, then "  |  Zoom: " and the rounded zoom with "%".
QString count_text(qsizetype n, double zoom_pct);

}  // namespace velmora

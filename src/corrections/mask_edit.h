// Correction strokes: as the user drew them (EditStroke, full-picture pixels, width in mm) and as
// one run receives them (MaskEdit, working-picture pixels, width in pixels).
#pragma once

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

struct EditStroke {
    QString tool;              // "bridge", "cut" or "erase"
    std::vector<QPointF> pts;  // at least one; full-picture pixels, pixel-square convention
    double w_mm = 0.0;         // width in millimetres of the exported drawing
};

struct MaskEdit {
    std::optional<int> value;  // 0 or 255; absent for the eraser
    std::vector<QPointF> pts;  // working-picture pixels
    double w_px = 1.0;         // at least 1
};

}  // namespace velmora

// Correction strokes: as the user drew them (EditStroke, full-picture pixels, width in mm), as the
// preview shows them (ViewStroke, working-picture pixels, width in pixels) and as one run receives
// them (MaskEdit, with the mask value to paint).
#pragma once

#include "common/key_table.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace velmora {

inline constexpr double BRIDGE_DEFAULT_MM = 1.5;
inline constexpr double BRIDGE_MIN_MM = 0.1;
inline constexpr double BRIDGE_MAX_MM = 50.0;

// What a correction stroke does: a bridge adds material, a cut takes it away, the eraser heals the
// spot from its surroundings.
enum class StrokeTool { Bridge, Cut, Erase };

// The keys as the --edits file writes them.
inline constexpr std::array<KeyedValue<StrokeTool>, 3> STROKE_TOOLS = {
    {{StrokeTool::Bridge, "bridge"}, {StrokeTool::Cut, "cut"}, {StrokeTool::Erase, "erase"}}};
QString stroke_tool_key(StrokeTool tool);
std::optional<StrokeTool> stroke_tool_for_key(const QString& key);

struct EditStroke {
    StrokeTool tool = StrokeTool::Bridge;
    std::vector<QPointF> pts;  // at least one; full-picture pixels, pixel-square convention
    double w_mm = 0.0;         // width in millimetres of the exported drawing
};

struct ViewStroke {
    StrokeTool tool = StrokeTool::Bridge;
    std::vector<QPointF> pts;  // working-picture pixels
    double w_px = 1.0;         // at least 1
};

struct MaskEdit {
    std::optional<int> value;  // 0 or 255; absent for the eraser
    std::vector<QPointF> pts;  // working-picture pixels
    double w_px = 1.0;         // at least 1
};

// Pixels of the working picture per millimetre of the export: 0 without a picture or a width.
double px_per_mm(int picture_width_px, double export_width_mm);

// The strokes moved into the working picture (view_off: its corner inside the full picture) with
// their widths in pixels at this scale. The scale is worked out for every run, so a stroke keeps
// its millimetres when the export width or the crop changes.
std::vector<ViewStroke> view_strokes(const std::vector<EditStroke>& strokes, QPoint view_off, double px_per_mm);

// The mask value a tool paints: a bridge the material's colour, a cut the other one, the eraser
// none (it heals from the surroundings). A value that is no StrokeTool paints as a bridge.
std::optional<int> stroke_value(StrokeTool tool, bool material_white);

std::vector<MaskEdit> mask_edits(const std::vector<ViewStroke>& strokes, bool material_white);

}  // namespace velmora

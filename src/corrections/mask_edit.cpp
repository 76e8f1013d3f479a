/*
 * Converts strokes from their saved form to the preview's form, then to the form one run paints.
 * view_strokes shifts points into the working picture and turns millimetres into pixels with a
 * scale such as px_per_mm returns. mask_edits then attaches the value that stroke_value gives each
 * tool.
 */
#include "corrections/mask_edit.h"

#include <algorithm>

namespace velmora {

double px_per_mm(int picture_width_px, double export_width_mm)
{
    // 2000 px over 100 mm gives 20; a NaN or negative width gives 0.
    if (picture_width_px <= 0 || !(export_width_mm > 0.0)) return 0.0;
    return picture_width_px / export_width_mm;
}

std::vector<ViewStroke> view_strokes(const std::vector<EditStroke>& strokes, QPoint view_off, double scale)
{
    std::vector<ViewStroke> out;
    out.reserve(strokes.size());
    const QPointF off(view_off);
    for (const EditStroke& s : strokes) {
        // At scale 20 a 1.5 mm stroke is 30 px wide; scale 0 still gives 1 px.
        ViewStroke v{s.tool, {}, std::max(1.0, s.w_mm * scale)};
        v.pts.reserve(s.pts.size());
        for (const QPointF& p : s.pts) v.pts.push_back(p - off);
        out.push_back(std::move(v));
    }
    return out;
}

QString stroke_tool_key(StrokeTool tool)
{
    return key_of(STROKE_TOOLS, tool);
}

std::optional<StrokeTool> stroke_tool_for_key(const QString& key)
{
    return value_of_key(STROKE_TOOLS, key);
}

std::optional<int> stroke_value(StrokeTool tool, bool material_white)
{
    const int material = material_white ? 255 : 0;
    switch (tool) {
    case StrokeTool::Erase: return std::nullopt;
    case StrokeTool::Cut: return 255 - material;
    case StrokeTool::Bridge: break;
    }
    return material;
}

std::vector<MaskEdit> mask_edits(const std::vector<ViewStroke>& strokes, bool material_white)
{
    std::vector<MaskEdit> out;
    out.reserve(strokes.size());
    for (const ViewStroke& s : strokes) out.push_back({stroke_value(s.tool, material_white), s.pts, s.w_px});
    return out;
}

}  // namespace velmora

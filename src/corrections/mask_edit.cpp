#include "corrections/mask_edit.h"

#include <algorithm>

namespace velmora {

double px_per_mm(int picture_width_px, double export_width_mm)
{
    if (picture_width_px <= 0 || !(export_width_mm > 0.0)) return 0.0;
    return picture_width_px / export_width_mm;
}

std::vector<ViewStroke> view_strokes(const std::vector<EditStroke>& strokes, QPoint view_off, double scale)
{
    std::vector<ViewStroke> out;
    out.reserve(strokes.size());
    const QPointF off(view_off);
    for (const EditStroke& s : strokes) {
        ViewStroke v{s.tool, {}, std::max(1.0, s.w_mm * scale)};
        v.pts.reserve(s.pts.size());
        for (const QPointF& p : s.pts) v.pts.push_back(p - off);
        out.push_back(std::move(v));
    }
    return out;
}

std::optional<int> stroke_value(const QString& tool, bool material_white)
{
    const int material = material_white ? 255 : 0;
    if (tool == QLatin1String("erase")) return std::nullopt;
    if (tool == QLatin1String("cut")) return 255 - material;
    return material;  // "bridge"
}

std::vector<MaskEdit> mask_edits(const std::vector<ViewStroke>& strokes, bool material_white)
{
    std::vector<MaskEdit> out;
    out.reserve(strokes.size());
    for (const ViewStroke& s : strokes) out.push_back({stroke_value(s.tool, material_white), s.pts, s.w_px});
    return out;
}

}  // namespace velmora

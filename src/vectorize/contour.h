// One closed outline in pixels of the working picture (x right, y down). Closed implicitly: the
// last point joins the first, which is not repeated.
#pragma once

#include <QPolygonF>

#include <vector>

namespace velmora {

using Contour = QPolygonF;
using ContourList = std::vector<Contour>;

// Fewer points than this make a speck, not an outline.
inline constexpr int MIN_CONTOUR_POINTS = 6;

}  // namespace velmora

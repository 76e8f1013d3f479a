// What a drawing's model space looks like in its own plane: lines and polylines as point paths,
// circles as centres and radii, arcs and splines flattened, block references expanded with their
// insertion point, scale, rotation and array (nested ones too). A block is never followed into
// itself, however indirectly: such a reference is drawn once, not again inside.
#pragma once

#include "dxf/dxf_drawing.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

namespace velmora::dxf {

struct Primitive {
    std::vector<QPointF> path;  // joined by lines; empty for a circle
    bool closed = false;
    bool circle = false;
    QPointF centre;
    double radius = 0;
    std::vector<QPointF> extent;  // the points that count for the drawing's extent
};

// Hands each primitive to sink in model-space order, without keeping any: a drawing is walked
// once to measure and once to draw. At most max_primitives (and as many block placements),
// counted after expanding blocks: an array of arrays of blocks can ask for more than any
// machine holds. The error is empty unless the walk had to stop.
inline constexpr std::size_t MAX_PRIMITIVES = 2'000'000;
QString for_each_primitive(const Drawing& drawing, const std::function<void(const Primitive&)>& sink,
                           std::size_t max_primitives = MAX_PRIMITIVES);

struct Expanded {
    std::vector<Primitive> primitives;
    QString error;
};
// All of them at once (small drawings, tests).
Expanded model_primitives(const Drawing& drawing, std::size_t max_primitives = MAX_PRIMITIVES);

// The points of an arc from start to end angle (degrees, counterclockwise), at least 32 pieces
// and one per 2° beyond 64°.
std::vector<QPointF> arc_points(QPointF centre, double radius, double start_deg, double end_deg);

}  // namespace velmora::dxf

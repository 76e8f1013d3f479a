// What a drawing's model space looks like in its own plane: lines and polylines as point paths,
// circles as centres and radii, arcs, ellipses and splines flattened, block references expanded
// with their insertion point, scale, rotation and array (nested ones too, to any depth: the
// expansion keeps its own stack). A block is never followed into itself, however indirectly:
// such a reference is drawn once, not again inside.
#pragma once

#include "dxf/dxf_drawing.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// Budgets of the expanded drawing: an array of arrays of blocks, or one spline of 56 000 points
// placed by a 1000 × 1000 array (a 248-byte file), asks for more than any machine draws. Counted
// after expanding blocks: straight pieces drawn (a circle as 32) and block placements. The
// shapes kept while reading count against the segment budget too.
inline constexpr std::size_t MAX_SEGMENTS = 20'000'000;
inline constexpr std::size_t MAX_PLACEMENTS = 2'000'000;
// Evaluations of the splines' curves, four a segment of the budget: a spline that gives up
// costs its evaluations (up to 400 000, 17 ms) and draws nothing, so the segments alone would
// let thousands of them through (3000 wild splines: 54 s of CPU).
inline constexpr std::size_t MAX_SPLINE_EVALUATIONS = 4 * MAX_SEGMENTS;
// Says that the splines needed more than `evaluations` evaluations of their curves.
QString spline_work_message(std::size_t evaluations);

// A drawing reduced to what drawing it takes, in 16 bytes a shape and 16 a point kept (a LINE of
// 40 bytes in the file keeps 48), with block references resolved.
class DrawingShapes {
public:
    DrawingShapes();
    ~DrawingShapes();
    DrawingShapes(DrawingShapes&&) noexcept;
    DrawingShapes& operator=(DrawingShapes&&) noexcept;

    // Hands each primitive to sink in model-space order, without keeping any: a drawing is walked
    // once to measure and once to draw. A failure when the walk had to stop at a budget
    // (max_segments; max_segments block placements too, at most MAX_PLACEMENTS).
    Outcome<void> for_each_primitive(const std::function<void(const Primitive&)>& sink, std::size_t max_segments = MAX_SEGMENTS) const;

    // The kinds of entity in model space and in the blocks it places that are not drawn (TEXT,
    // HATCH …, and splines that cannot be flattened), each with its count: an entity counts once
    // however often its block is placed. Most frequent first, then by name.
    std::vector<std::pair<std::string, long long>> skipped() const;
    // The drawing's $INSUNITS; nothing when its header does not say.
    std::optional<int> insunits() const;

    struct Data;

private:
    std::unique_ptr<Data> d;
    friend class ShapesBuilder;
};

// Reads the DXF text straight into shapes, keeping no entity as read: what it holds is the text
// (the caller's) and the shapes. Refused beyond the budgets while reading.
Outcome<DrawingShapes> read_shapes(std::string_view text, std::size_t max_segments = MAX_SEGMENTS);
// The shapes of a drawing already read.
DrawingShapes shapes_of(const Drawing& drawing);

// The same walk over a drawing already read.
Outcome<void> for_each_primitive(const Drawing& drawing, const std::function<void(const Primitive&)>& sink,
                           std::size_t max_segments = MAX_SEGMENTS);

// All of them at once (small drawings, tests).
Outcome<std::vector<Primitive>> model_primitives(const Drawing& drawing, std::size_t max_segments = MAX_SEGMENTS);

// The points of an arc from start to end angle (degrees, counterclockwise), at least 32 pieces
// and one per 2° beyond 64°.
std::vector<QPointF> arc_points(QPointF centre, double radius, double start_deg, double end_deg);

// The points of an ellipse around centre with major axis `major` (relative to the centre) and
// minor to major ratio, from parameter start to end (radians), counterclockwise (clockwise when
// mirrored); the same parameters give the whole ellipse. As many pieces as an arc of the sweep.
std::vector<QPointF> ellipse_points(QPointF centre, QPointF major, double ratio, double start, double end, bool mirrored);

// "3 × HATCH, 2 × MTEXT"
QString skipped_list(const std::vector<std::pair<std::string, long long>>& skipped);

}  // namespace velmora::dxf

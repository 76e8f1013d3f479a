// A DXF drawing as read for drawing and converting: the header variables we need, the block
// definitions and the model space, each entity with its kind, layer, handles, byte range in the
// file and the geometry of the kinds we draw. Counts stated in the file (vertices, knots, control
// points) are never trusted: lists hold what the file really contains.
#pragma once

#include "common/outcome.h"
#include "dxf/dxf_tag_reader.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::dxf {

// Reading keeps the file's text and the shapes drawn from it (16 bytes a shape and 16 a point,
// within the segment budget). Measured peak of a whole run, as a multiple of the file: 2.5 for
// 250 MB of LINEs (653 MB) and for 180 MB of polyline vertices (476 MB), 1.1 for 497 MB of TEXT;
// 2.3 for 497 MB of LINEs, which the segment budget stops. So a file within a quarter of the
// picture budget peaks within two thirds of it; a larger one is refused before it is read.
inline constexpr qint64 MAX_DXF_BYTES = qint64(512) << 20;

struct SplineData {
    int degree = 3;
    int flags = 0;  // 1 closed, 2 periodic, 4 rational
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<QPointF> control;
    std::vector<QPointF> fit;
    std::optional<QPointF> start_tangent, end_tangent;
};

struct Entity {
    enum class Kind { Line, LwPolyline, Polyline, Circle, Arc, Ellipse, Spline, Insert, Other };
    Kind kind = Kind::Other;
    std::string_view type;    // the entity's name as written ("LINE", "TEXT" …)
    std::string_view layer;   // "0" when not given
    std::string_view handle;  // empty when not given
    std::string_view owner;
    bool paper_space = false;  // group 67 = 1
    std::size_t begin = 0, end = 0;  // bytes of the entity in the file (a POLYLINE with its vertices and SEQEND)
    std::int64_t line = 0;
    bool mirrored = false;  // extrusion (0, 0, −1): x runs the other way in the drawing's plane

    // LINE: start, end; polylines: vertices; CIRCLE, ARC: centre; ELLIPSE: centre and the end of
    // its major axis relative to the centre
    std::vector<QPointF> points;
    std::vector<double> bulges;   // polylines: each vertex's bulge (0 for a straight edge)
    bool closed = false;
    double radius = 0, start_angle = 0, end_angle = 0;  // degrees
    // ELLIPSE: minor to major axis, and the parameters (radians) where it starts and ends; when
    // mirrored it runs clockwise in the drawing's plane
    double ratio = 1, start_param = 0, end_param = 0;
    std::shared_ptr<const SplineData> spline;  // SPLINE only: entities stay small, a drawing has many
    // INSERT
    std::string_view block;
    double sx = 1, sy = 1, rotation = 0;
    int columns = 1, rows = 1;
    double column_spacing = 0, row_spacing = 0;
};

struct Block {
    std::string_view name;
    QPointF base;
    std::vector<Entity> entities;
};

struct Drawing {
    std::string_view version;    // $ACADVER, "AC1009" when the file has none
    std::string_view handseed;   // $HANDSEED
    // Where the values of $ACADVER and $HANDSEED are in the file (offsets of their value tags).
    std::optional<std::pair<std::size_t, std::size_t>> version_tag, handseed_tag;
    std::optional<int> insunits;  // $INSUNITS, the drawing's length unit (0 unitless, 1 inches, 4 mm …)
    std::vector<Entity> model;   // model space in file order
    std::vector<Block> blocks;
    // R2007 (AC1021) and later store text in UTF-8; earlier versions in $DWGCODEPAGE.
    bool utf8() const;
};

// The text must stay alive as long as the drawing: every text in it is a view into it. A file cut
// short (a section without its ENDSEC) is refused, saying where it ends: a part of a drawing cut
// out of a sheet would be a wrong part without a word. A failure says what is wrong and on which
// line.
Outcome<Drawing> read_drawing(std::string_view text);
// The same, keeping only the entities `keep` accepts (the others are read, checked and let go):
// a drawing keeps about 250 bytes an entity, ten times a LINE's text, so a reader that needs a
// few kinds keeps those.
Outcome<Drawing> read_drawing(std::string_view text, const std::function<bool(const Entity&, bool in_block)>& keep);

// Reading without keeping: the blocks and model space are handed over entity by entity as the
// file is read, and the drawing read holds the header only. An entity lives for its call
// (the sink may take its contents).
class DrawingSink {
public:
    virtual ~DrawingSink() = default;
    // A block definition begins; its entities follow with in_block true, up to block_ends.
    virtual void block_begins(std::string_view name, QPointF base) = 0;
    virtual void block_ends() = 0;
    // false stops the reading: read_drawing then fails without a message of its own.
    virtual bool entity(Entity& e, bool in_block) = 0;
};
Outcome<Drawing> read_drawing(std::string_view text, DrawingSink& sink);

}  // namespace velmora::dxf

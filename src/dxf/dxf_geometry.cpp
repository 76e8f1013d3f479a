#include "dxf/dxf_geometry.h"

#include "common/texts.h"
#include "dxf/spline_flattening.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace velmora::dxf {

namespace {

std::string lower(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Uniform scale with rotation, perhaps mirrored: a circle stays a circle.
bool similar(const QTransform& t, double* scale)
{
    const double ax = t.m11(), ay = t.m12(), bx = t.m21(), by = t.m22();
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    *scale = la;
    return la > 0 && std::abs(la - lb) <= 1e-9 * la && std::abs(ax * bx + ay * by) <= 1e-9 * la * lb;
}

std::vector<QPointF> circle_extent(QPointF c, double r)
{
    return {c + QPointF(r, 0), c - QPointF(r, 0), c + QPointF(0, r), c - QPointF(0, r)};
}

// Names of kinds not drawn are the file's own: at most this many are told apart, each at most
// this long, so that a file of made-up names keeps no more than a few kilobytes of them.
constexpr std::size_t MAX_KIND_NAMES = 1000;
constexpr std::size_t MAX_KIND_NAME = 40;

// A circle counts as the pieces of its polygon.
constexpr std::size_t CIRCLE_SEGMENTS = 32;

// The unit circle as arc_points draws a whole one (180 pieces), made once: a stretched circle is
// drawn from it, not from 181 sines and cosines in each pass.
const std::vector<QPointF>& unit_ring()
{
    static const std::vector<QPointF> ring = arc_points(QPointF(), 1, 0, 360);
    return ring;
}

enum ShapeKind : std::uint8_t { PATH, CIRCLE, ARC, ELLIPSE, INSERT };
enum ShapeFlag : std::uint8_t { CLOSED = 1, MIRRORED = 2 };

// Its points: a path's own; a circle's centre and (radius, 0); an arc's centre, (radius, 0) and
// (start, end) in degrees; an ellipse's centre, major axis, (ratio, 0) and (start, end) in
// radians. An INSERT's `first` is its place among the references.
struct Shape {
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    std::uint8_t kind = PATH;
    std::uint8_t flags = 0;
};
static_assert(sizeof(Shape) == 16);

struct InsertRef {
    std::int32_t block = -1;  // none when the file has no such block
    QPointF at;
    double sx = 1, sy = 1, rotation = 0;
    int columns = 1, rows = 1;
    double column_spacing = 0, row_spacing = 0;
};

using KindCounts = std::vector<std::pair<std::uint32_t, long long>>;

void count_kind(KindCounts& counts, std::uint32_t kind)
{
    for (auto& [k, n] : counts)
        if (k == kind) {
            ++n;
            return;
        }
    counts.emplace_back(kind, 1);
}

struct BlockShapes {
    std::uint64_t first = 0, count = 0;  // in block_shapes
    QPointF base;
    KindCounts others;
};

}  // namespace

struct DrawingShapes::Data {
    std::vector<QPointF> points;
    std::vector<Shape> model, block_shapes;
    std::vector<InsertRef> inserts;
    std::vector<BlockShapes> blocks;
    std::vector<std::string> kind_names;
    KindCounts model_others;
    std::optional<int> insunits;
};

DrawingShapes::DrawingShapes() : d(std::make_unique<Data>()) {}
DrawingShapes::~DrawingShapes() = default;
DrawingShapes::DrawingShapes(DrawingShapes&&) noexcept = default;
DrawingShapes& DrawingShapes::operator=(DrawingShapes&&) noexcept = default;

namespace {

QString segments_message(std::size_t n)
{
    return T("DXF: rysunek ma więcej niż {n} odcinków (po rozwinięciu bloków)", {{"n", static_cast<unsigned long long>(n)}});
}

QString placements_message(std::size_t n)
{
    return T("DXF: rysunek ma więcej niż {n} wstawień bloków (po rozwinięciu)", {{"n", static_cast<unsigned long long>(n)}});
}

}  // namespace

QString spline_work_message(std::size_t evaluations)
{
    return T("DXF: krzywe spline wymagają więcej niż {n} obliczeń punktów", {{"n", static_cast<unsigned long long>(evaluations)}});
}

// Entities to shapes, as the reader hands them over or from a drawing already read.
class ShapesBuilder : public DrawingSink {
public:
    explicit ShapesBuilder(std::size_t max_segments) : max_segments(max_segments) {}

    void block_begins(std::string_view name, QPointF base) override
    {
        BlockShapes b;
        b.first = data.block_shapes.size();
        b.base = base;
        data.blocks.push_back(std::move(b));
        // The first definition of a name counts, as before.
        names.emplace(lower(name), static_cast<std::int32_t>(data.blocks.size() - 1));
        in_open_block = true;
    }
    void block_ends() override
    {
        data.blocks.back().count = data.block_shapes.size() - data.blocks.back().first;
        in_open_block = false;
    }

    bool entity(Entity& e, bool in_block) override
    {
        in_block = in_block && in_open_block;
        if (!in_block && e.paper_space) return true;
        std::vector<Shape>& out = in_block ? data.block_shapes : data.model;
        Shape s;
        s.first = data.points.size();
        switch (e.kind) {
        case Entity::Kind::Line:
        case Entity::Kind::LwPolyline:
        case Entity::Kind::Polyline:
            if (e.points.empty()) return true;
            s.kind = PATH;
            s.flags = e.closed && e.points.size() > 1 ? CLOSED : 0;
            keep(e.points);
            break;
        case Entity::Kind::Circle:
            s.kind = CIRCLE;
            keep({e.points[0], QPointF(e.radius, 0)});
            break;
        case Entity::Kind::Arc:
            s.kind = ARC;
            keep({e.points[0], QPointF(e.radius, 0), QPointF(e.start_angle, e.end_angle)});
            break;
        case Entity::Kind::Ellipse:
            s.kind = ELLIPSE;
            s.flags = e.mirrored ? MIRRORED : 0;
            keep({e.points[0], e.points[1], QPointF(e.ratio, 0), QPointF(e.start_param, e.end_param)});
            break;
        case Entity::Kind::Spline: {
            // Flattening costs evaluations of the curve even when it gives up: at most four a
            // piece of the budget in all.
            std::size_t work = 0;
            const auto pts = e.spline ? flatten_spline(*e.spline, SPLINE_TOL, 100'000, &work) : std::nullopt;
            spline_work += work;
            if (spline_work > 4 * max_segments) {
                stop = spline_work_message(4 * max_segments);
                return false;
            }
            if (!pts) {  // a spline that cannot be flattened is left out, and named
                count_other(e.type, in_block);
                return true;
            }
            s.kind = PATH;
            keep(*pts);
            break;
        }
        case Entity::Kind::Insert: {
            s.kind = INSERT;
            s.first = data.inserts.size();
            InsertRef ref;
            ref.at = e.points[0];
            ref.sx = e.sx, ref.sy = e.sy, ref.rotation = e.rotation;
            ref.columns = e.columns, ref.rows = e.rows;
            ref.column_spacing = e.column_spacing, ref.row_spacing = e.row_spacing;
            data.inserts.push_back(ref);
            insert_names.push_back(lower(e.block));
            break;
        }
        case Entity::Kind::Other:
            count_other(e.type, in_block);
            return true;
        }
        s.count = s.kind == INSERT ? 1 : static_cast<std::uint32_t>(data.points.size() - s.first);
        out.push_back(s);
        if (data.points.size() > max_segments || data.model.size() + data.block_shapes.size() > max_segments) {
            stop = segments_message(max_segments);
            return false;
        }
        if (data.inserts.size() + data.blocks.size() > MAX_PLACEMENTS) {
            stop = placements_message(MAX_PLACEMENTS);
            return false;
        }
        return true;
    }

    DrawingShapes finish(std::optional<int> insunits)
    {
        data.insunits = insunits;
        for (std::size_t k = 0; k < data.inserts.size(); ++k) {
            const auto found = names.find(insert_names[k]);
            data.inserts[k].block = found == names.end() ? -1 : found->second;
        }
        DrawingShapes out;
        *out.d = std::move(data);
        return out;
    }

    QString stop;

private:
    void keep(const std::vector<QPointF>& pts) { data.points.insert(data.points.end(), pts.begin(), pts.end()); }

    void count_other(std::string_view type, bool in_block)
    {
        if (type == "ATTDEF") return;  // an attribute's definition: the references show its text, if any
        std::string name(type.substr(0, MAX_KIND_NAME));
        auto found = kinds.find(name);
        if (found == kinds.end()) {
            if (data.kind_names.size() >= MAX_KIND_NAMES) name = "…";
            found = kinds.find(name);
            if (found == kinds.end()) {
                found = kinds.emplace(name, static_cast<std::uint32_t>(data.kind_names.size())).first;
                data.kind_names.push_back(name);
            }
        }
        count_kind(in_block ? data.blocks.back().others : data.model_others, found->second);
    }

    std::size_t max_segments;
    DrawingShapes::Data data;
    std::unordered_map<std::string, std::int32_t> names;
    std::vector<std::string> insert_names;
    std::unordered_map<std::string, std::uint32_t> kinds;
    bool in_open_block = false;
    std::size_t spline_work = 0;
};

namespace {

class Walker {
public:
    Walker(const DrawingShapes::Data& d, const std::function<void(const Primitive&)>& sink, std::size_t max_segments)
        : d(d), sink(sink), max_segments(max_segments), max_placements(std::min(max_segments, MAX_PLACEMENTS))
    {
    }

    // Depth-first with a stack of its own: a chain of 50 000 blocks, each placing the next, is
    // as deep as the file asks, and recursion would run out of the thread's stack (4 000 levels
    // on a 1 MB stack).
    QString run()
    {
        std::vector<char> open(d.blocks.size(), 0);
        std::vector<Frame> stack;
        stack.push_back({d.model.data(), d.model.data() + d.model.size(), {}, {}, -1, nullptr, 0, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.at == f.end) {
                if (f.ref && next_placement(f)) {
                    if (!error.isEmpty()) return error;
                    continue;
                }
                if (f.block >= 0) open[static_cast<std::size_t>(f.block)] = 0;
                stack.pop_back();
                continue;
            }
            const Shape& s = *f.at++;
            if (s.kind != INSERT) {
                draw(s, f.t);
                if (!error.isEmpty()) return error;
                continue;
            }
            const InsertRef& ref = d.inserts[s.first];
            // A block met again inside itself is not followed: it would never end.
            if (ref.block < 0 || open[static_cast<std::size_t>(ref.block)]) continue;
            if (++placements > max_placements) return placements_message(max_placements);
            const BlockShapes& b = d.blocks[static_cast<std::size_t>(ref.block)];
            open[static_cast<std::size_t>(ref.block)] = 1;
            const QTransform parent = f.t;  // f goes stale with the push
            const Shape* first = d.block_shapes.data() + b.first;
            stack.push_back({first, first + b.count, placement(ref, b, 0, 0) * parent, parent, ref.block, &ref, 0, 0});
        }
        return {};
    }

private:
    struct Frame {
        const Shape* at;
        const Shape* end;
        QTransform t;       // of this placement
        QTransform parent;  // of the container holding the reference
        std::int32_t block;
        const InsertRef* ref;  // the reference placing this block, for the array's next place
        int row, col;
    };

    static QTransform placement(const InsertRef& ref, const BlockShapes& b, int row, int col)
    {
        QTransform local;
        local.translate(ref.at.x(), ref.at.y());
        local.rotate(ref.rotation);
        local.translate(col * ref.column_spacing, row * ref.row_spacing);
        local.scale(ref.sx, ref.sy);
        local.translate(-b.base.x(), -b.base.y());
        return local;
    }

    // The next place of an array: the frame starts over there. false when it was the last.
    bool next_placement(Frame& f)
    {
        if (++f.col >= f.ref->columns) f.col = 0, ++f.row;
        if (f.row >= f.ref->rows) return false;
        if (++placements > max_placements) {
            error = placements_message(max_placements);
            return true;
        }
        const BlockShapes& b = d.blocks[static_cast<std::size_t>(f.block)];
        f.at = d.block_shapes.data() + b.first;
        f.end = f.at + b.count;
        f.t = placement(*f.ref, b, f.row, f.col) * f.parent;
        return true;
    }

    bool spend(std::size_t n)
    {
        segments += n;
        if (segments <= max_segments) return true;
        error = segments_message(max_segments);
        return false;
    }

    void map_into(std::vector<QPointF>& out, const QPointF* pts, std::size_t n, const QTransform& t)
    {
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = t.map(pts[i]);
    }

    void draw(const Shape& s, const QTransform& t)
    {
        const QPointF* pts = d.points.data() + s.first;
        p.closed = false;
        p.circle = false;
        switch (s.kind) {
        case PATH:
            p.closed = (s.flags & CLOSED) != 0;
            if (!spend(std::max<std::size_t>(1, s.count - 1 + (p.closed ? 1 : 0)))) return;
            map_into(p.path, pts, s.count, t);
            p.extent = p.path;
            break;
        case CIRCLE: {
            const QPointF c = pts[0];
            const double r = pts[1].x();
            double scale = 1;
            const bool round = similar(t, &scale);
            // Stretched by a block reference, it is an ellipse drawn as the polygon's 180 pieces,
            // and counts as those: counted as 32, 620 000 of them (a 14 KB MINSERT) passed the
            // budget and took 46 s; now refused in 0.3 s.
            const std::vector<QPointF>& unit = unit_ring();
            if (!spend(round ? CIRCLE_SEGMENTS : unit.size() - 1)) return;
            const std::vector<QPointF> ext = circle_extent(c, r);
            map_into(p.extent, ext.data(), ext.size(), t);
            if (round) {
                p.circle = true;
                p.centre = t.map(c);
                p.radius = std::abs(r) * scale;
                p.path.clear();
            } else {
                p.path.resize(unit.size());
                for (std::size_t i = 0; i < unit.size(); ++i) p.path[i] = t.map(c + r * unit[i]);
                p.closed = true;
            }
            break;
        }
        case ARC: {
            const std::vector<QPointF> arc = arc_points(pts[0], pts[1].x(), pts[2].x(), pts[2].y());
            if (!spend(arc.size() - 1)) return;
            const std::vector<QPointF> ext = circle_extent(pts[0], pts[1].x());
            map_into(p.extent, ext.data(), ext.size(), t);
            map_into(p.path, arc.data(), arc.size(), t);
            break;
        }
        case ELLIPSE: {
            const std::vector<QPointF> curve = ellipse_points(pts[0], pts[1], pts[2].x(), pts[3].x(), pts[3].y(), (s.flags & MIRRORED) != 0);
            if (!spend(curve.size() - 1)) return;
            map_into(p.path, curve.data(), curve.size(), t);
            p.extent = p.path;
            break;
        }
        default:
            return;
        }
        sink(p);
    }

    const DrawingShapes::Data& d;
    const std::function<void(const Primitive&)>& sink;
    std::size_t max_segments, max_placements;
    std::size_t segments = 0, placements = 0;
    Primitive p;  // one, its buffers reused: millions of primitives pass through
    QString error;
};

}  // namespace

Outcome<void> DrawingShapes::for_each_primitive(const std::function<void(const Primitive&)>& sink, std::size_t max_segments) const
{
    if (QString why = Walker(*d, sink, max_segments).run(); !why.isEmpty()) return Failure{std::move(why)};
    return {};
}

std::optional<int> DrawingShapes::insunits() const
{
    return d->insunits;
}

std::vector<std::pair<std::string, long long>> DrawingShapes::skipped() const
{
    std::vector<long long> counts(d->kind_names.size(), 0);
    const auto add = [&](const KindCounts& c) {
        for (const auto& [kind, n] : c) counts[kind] += n;
    };
    add(d->model_others);
    // The blocks model space places, directly or through others, each once.
    std::vector<char> seen(d->blocks.size(), 0);
    std::vector<std::int32_t> todo;
    const auto visit = [&](const Shape* first, const Shape* end) {
        for (const Shape* s = first; s != end; ++s) {
            if (s->kind != INSERT) continue;
            const std::int32_t b = d->inserts[s->first].block;
            if (b >= 0 && !seen[static_cast<std::size_t>(b)]) seen[static_cast<std::size_t>(b)] = 1, todo.push_back(b);
        }
    };
    visit(d->model.data(), d->model.data() + d->model.size());
    while (!todo.empty()) {
        const BlockShapes& b = d->blocks[static_cast<std::size_t>(todo.back())];
        todo.pop_back();
        add(b.others);
        visit(d->block_shapes.data() + b.first, d->block_shapes.data() + b.first + b.count);
    }
    std::vector<std::pair<std::string, long long>> out;
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k] > 0) out.emplace_back(d->kind_names[k], counts[k]);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    return out;
}

Outcome<DrawingShapes> read_shapes(std::string_view text, std::size_t max_segments)
{
    ShapesBuilder builder(max_segments);
    const Outcome<Drawing> read = read_drawing(text, builder);
    // A budget stops the reading from the builder, which knows why.
    if (!read) return Failure{read.error().isEmpty() ? builder.stop : read.error()};
    return builder.finish(read->insunits);
}

DrawingShapes shapes_of(const Drawing& drawing)
{
    // No budget here: the drawing is already held.
    ShapesBuilder builder(std::numeric_limits<std::size_t>::max());
    for (const Block& b : drawing.blocks) {
        builder.block_begins(b.name, b.base);
        for (Entity e : b.entities) builder.entity(e, true);
        builder.block_ends();
    }
    for (Entity e : drawing.model) builder.entity(e, false);
    return builder.finish(drawing.insunits);
}

namespace {

// (cos, sin) of first + k·step for k = 0 … n − 1 handed to put, and of last for k = n: a unit
// vector turned by step each time: two sines and cosines in all, where one of each a point made
// a run of 109 000 ellipses of 181 points take 10.8 s (now 4.3, nearly all tracing). The turns
// drift by about n ulps (n ≤ 180 here); the end is computed, so that an arc ends where it should.
template <class Put>
void turned(double first, double step, double last, int n, Put&& put)
{
    const double cs = std::cos(step), sn = std::sin(step);
    double x = std::cos(first), y = std::sin(first);
    for (int k = 0; k < n; ++k) {
        put(x, y);
        const double nx = x * cs - y * sn;
        y = y * cs + x * sn;
        x = nx;
    }
    put(std::cos(last), std::sin(last));
}

}  // namespace

std::vector<QPointF> arc_points(QPointF c, double r, double sa, double ea)
{
    if (ea < sa) ea += 360.0;
    // Angles a turn or more apart, or still backwards at magnitudes where adding 360 changes
    // nothing (a broken file), draw at most the full circle.
    ea = sa + std::clamp(ea - sa, 0.0, 360.0);
    const int steps = std::max(32, static_cast<int>((ea - sa) / 2.0));
    std::vector<QPointF> pts;
    pts.reserve(static_cast<std::size_t>(steps) + 1);
    turned(sa * M_PI / 180.0, (ea - sa) / steps * M_PI / 180.0, (sa + (ea - sa)) * M_PI / 180.0, steps,
           [&](double x, double y) { pts.emplace_back(c.x() + r * x, c.y() + r * y); });
    return pts;
}

std::vector<QPointF> ellipse_points(QPointF c, QPointF major, double ratio, double start, double end, bool mirrored)
{
    // The sweep as CAD programs take it: the turn from start to end counterclockwise, a whole
    // turn when they meet.
    double sweep = std::fmod(end - start, 2 * M_PI);
    if (!std::isfinite(sweep)) sweep = 2 * M_PI;
    if (sweep < 0) sweep += 2 * M_PI;
    if (sweep < 1e-12 || sweep > 2 * M_PI - 1e-12) sweep = 2 * M_PI;
    if (!std::isfinite(start)) start = 0;
    const int steps = std::max(32, static_cast<int>(sweep * 180.0 / M_PI / 2.0));
    // The minor axis is the extrusion × the major axis: turned a quarter counterclockwise, or
    // clockwise when the extrusion points down.
    const double side = mirrored ? -1.0 : 1.0;
    const QPointF minor(-major.y() * ratio * side, major.x() * ratio * side);
    std::vector<QPointF> pts;
    pts.reserve(static_cast<std::size_t>(steps) + 1);
    turned(start, sweep / steps, start + sweep, steps, [&](double x, double y) { pts.push_back(c + major * x + minor * y); });
    return pts;
}

QString skipped_list(const std::vector<std::pair<std::string, long long>>& skipped)
{
    // Ten kinds at most: a file of made-up names would fill the status bar.
    constexpr std::size_t SHOWN = 10;
    QStringList parts;
    for (std::size_t k = 0; k < skipped.size() && k < SHOWN; ++k)
        parts << QStringLiteral("%1 × %2").arg(skipped[k].second).arg(QString::fromUtf8(skipped[k].first.data(), static_cast<qsizetype>(skipped[k].first.size())));
    if (skipped.size() > SHOWN) parts << QStringLiteral("…");
    return parts.join(QStringLiteral(", "));
}

Outcome<void> for_each_primitive(const Drawing& drawing, const std::function<void(const Primitive&)>& sink, std::size_t max_segments)
{
    return shapes_of(drawing).for_each_primitive(sink, max_segments);
}

Outcome<std::vector<Primitive>> model_primitives(const Drawing& drawing, std::size_t max_segments)
{
    std::vector<Primitive> out;
    if (const Outcome<void> walked = for_each_primitive(drawing, [&](const Primitive& p) { out.push_back(p); }, max_segments); !walked)
        return Failure{walked.error()};
    return out;
}

}  // namespace velmora::dxf

#include "dxf/dxf_geometry.h"

#include "dxf/spline_flattening.h"

#include <QTransform>

#include <cmath>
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

class Expander {
public:
    Expander(const Drawing& d, const std::function<void(const Primitive&)>& sink, std::size_t limit) : d(d), sink(sink), limit(limit)
    {
        for (const Block& b : d.blocks) blocks.emplace(lower(b.name), &b);
    }

    QString run()
    {
        for (const Entity& e : d.model) {
            if (e.paper_space) continue;
            add(e, QTransform());
            if (!error.isEmpty()) break;
        }
        return error;
    }

private:
    void push(const Primitive& p)
    {
        if (++count > limit) {
            error = QStringLiteral("DXF: more than %1 entities once block references are expanded").arg(limit);
            return;
        }
        sink(p);
    }

    std::vector<QPointF> mapped(const std::vector<QPointF>& pts, const QTransform& t)
    {
        std::vector<QPointF> o;
        o.reserve(pts.size());
        for (const QPointF& p : pts) o.push_back(t.map(p));
        return o;
    }

    void add(const Entity& e, const QTransform& t)
    {
        if (!error.isEmpty()) return;
        switch (e.kind) {
        case Entity::Kind::Line: {
            Primitive p;
            p.path = mapped(e.points, t);
            p.extent = p.path;
            push(p);
            break;
        }
        case Entity::Kind::LwPolyline:
        case Entity::Kind::Polyline: {
            if (e.points.empty()) break;
            Primitive p;
            p.path = mapped(e.points, t);
            p.extent = p.path;
            p.closed = e.closed && e.points.size() > 1;
            push(p);
            break;
        }
        case Entity::Kind::Circle: {
            Primitive p;
            const QPointF c = e.points[0];
            p.extent = mapped(circle_extent(c, e.radius), t);
            double s = 1;
            if (similar(t, &s)) {
                p.circle = true;
                p.centre = t.map(c);
                p.radius = std::abs(e.radius) * s;
            } else {  // stretched by a block reference: an ellipse, drawn as a polygon
                p.path = mapped(arc_points(c, e.radius, 0, 360), t);
                p.closed = true;
            }
            push(p);
            break;
        }
        case Entity::Kind::Arc: {
            Primitive p;
            const QPointF c = e.points[0];
            p.extent = mapped(circle_extent(c, e.radius), t);
            p.path = mapped(arc_points(c, e.radius, e.start_angle, e.end_angle), t);
            push(p);
            break;
        }
        case Entity::Kind::Spline: {
            // Flattened once, however often a block places it.
            auto known = flattened.find(e.spline.get());
            if (known == flattened.end())
                known = flattened.emplace(e.spline.get(), e.spline ? flatten_spline(*e.spline) : std::nullopt).first;
            const auto& pts = known->second;
            if (!pts) break;  // a spline that cannot be flattened is left out
            Primitive p;
            p.path = mapped(*pts, t);
            p.extent = p.path;
            push(p);
            break;
        }
        case Entity::Kind::Insert: {
            const auto found = blocks.find(lower(e.block));
            if (found == blocks.end()) break;
            const Block* b = found->second;
            // A block met again inside itself is not followed: it would never end.
            for (const Block* open : stack)
                if (open == b) return;
            stack.push_back(b);
            for (int row = 0; row < e.rows && error.isEmpty(); ++row)
                for (int col = 0; col < e.columns && error.isEmpty(); ++col) {
                    if (++placements > limit) {
                        error = QStringLiteral("DXF: more than %1 block placements once block references are expanded").arg(limit);
                        break;
                    }
                    QTransform local;
                    local.translate(e.points[0].x(), e.points[0].y());
                    local.rotate(e.rotation);
                    local.translate(col * e.column_spacing, row * e.row_spacing);
                    local.scale(e.sx, e.sy);
                    local.translate(-b->base.x(), -b->base.y());
                    const QTransform placed = local * t;
                    for (const Entity& inner : b->entities) add(inner, placed);
                }
            stack.pop_back();
            break;
        }
        case Entity::Kind::Other:
            break;
        }
    }

    const Drawing& d;
    const std::function<void(const Primitive&)>& sink;
    std::size_t limit;
    std::unordered_map<std::string, const Block*> blocks;
    std::vector<const Block*> stack;
    std::size_t count = 0;
    std::size_t placements = 0;
    std::unordered_map<const SplineData*, std::optional<std::vector<QPointF>>> flattened;
    QString error;
};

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
    for (int i = 0; i <= steps; ++i) {
        const double a = (sa + (ea - sa) * i / steps) * M_PI / 180.0;
        pts.emplace_back(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return pts;
}

QString for_each_primitive(const Drawing& drawing, const std::function<void(const Primitive&)>& sink, std::size_t max_primitives)
{
    return Expander(drawing, sink, max_primitives).run();
}

Expanded model_primitives(const Drawing& drawing, std::size_t max_primitives)
{
    Expanded out;
    out.error = for_each_primitive(drawing, [&](const Primitive& p) { out.primitives.push_back(p); }, max_primitives);
    return out;
}

}  // namespace velmora::dxf

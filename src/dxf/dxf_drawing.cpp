#include "dxf/dxf_drawing.h"

#include <cmath>

namespace velmora::dxf {

namespace {

using Kind = Entity::Kind;

Kind kind_of(std::string_view type)
{
    if (type == "LINE") return Kind::Line;
    if (type == "LWPOLYLINE") return Kind::LwPolyline;
    if (type == "POLYLINE") return Kind::Polyline;
    if (type == "CIRCLE") return Kind::Circle;
    if (type == "ARC") return Kind::Arc;
    if (type == "SPLINE") return Kind::Spline;
    if (type == "INSERT") return Kind::Insert;
    return Kind::Other;
}

// The kinds whose failure fails the whole reading; a broken spline or block reference is only
// left out.
bool basic(Kind k)
{
    return k == Kind::Line || k == Kind::LwPolyline || k == Kind::Polyline || k == Kind::Circle || k == Kind::Arc;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text(text), r(text) {}

    ReadResult run()
    {
        Drawing d;
        d.version = "AC1009";
        while (auto t = r.next()) {
            if (t->code != 0) continue;  // stray tags between sections
            const std::string_view what = trimmed(t->value);
            if (what == "EOF") break;
            if (what != "SECTION") continue;
            const auto name = r.next();
            if (!name || name->code != 2) return fail("a SECTION without its name", t->line);
            const std::string_view section = trimmed(name->value);
            if (section == "HEADER") header(d);
            else if (section == "BLOCKS") { if (!blocks(d)) return failed(); }
            else if (section == "ENTITIES") { if (!entities(d.model, "ENDSEC")) return failed(); }
            else skip_section();
            if (error) return failed();
        }
        if (r.error()) return fail(r.error(), r.error_line());
        if (error) return failed();
        return {std::move(d), {}};
    }

private:
    ReadResult fail(const char* what, int line)
    {
        return {std::nullopt, QStringLiteral("DXF: %1 (line %2)").arg(QString::fromUtf8(what)).arg(line)};
    }
    ReadResult failed() { return fail(error ? error : r.error(), error ? error_line : r.error_line()); }
    void set_error(const char* what, int line)
    {
        if (!error) error = what, error_line = line;
    }

    void skip_section()
    {
        while (auto t = r.next())
            if (t->code == 0 && trimmed(t->value) == "ENDSEC") return;
    }

    void header(Drawing& d)
    {
        std::string_view var;
        while (auto t = r.next()) {
            if (t->code == 0 && trimmed(t->value) == "ENDSEC") return;
            if (t->code == 9) {
                var = trimmed(t->value);
                continue;
            }
            if (var == "$ACADVER" && t->code == 1) d.version = trimmed(t->value), d.version_tag = {t->begin, t->end};
            else if (var == "$HANDSEED" && t->code == 5) d.handseed = trimmed(t->value), d.handseed_tag = {t->begin, t->end};
        }
    }

    bool blocks(Drawing& d)
    {
        while (auto t = r.next()) {
            if (t->code != 0) continue;
            const std::string_view what = trimmed(t->value);
            if (what == "ENDSEC") return true;
            if (what != "BLOCK") continue;
            Block b;
            double bx = 0, by = 0;
            while (auto p = r.peek()) {
                if (p->code == 0) break;
                r.next();
                if (p->code == 2) b.name = trimmed(p->value);
                else if (p->code == 10) bx = to_real(p->value).value_or(0);
                else if (p->code == 20) by = to_real(p->value).value_or(0);
            }
            b.base = QPointF(bx, by);
            if (!entities(b.entities, "ENDBLK")) return false;
            // ENDBLK's own tags
            while (auto p = r.peek()) {
                if (p->code == 0) break;
                r.next();
            }
            d.blocks.push_back(std::move(b));
        }
        return !r.error();
    }

    // Entities up to the 0 tag `end` (consumed).
    bool entities(std::vector<Entity>& out, std::string_view end)
    {
        while (auto t = r.next()) {
            if (t->code != 0) continue;
            const std::string_view type = trimmed(t->value);
            if (type == end) return true;
            if (type == "ENDSEC") return end == "ENDSEC";  // a block left open: the section ends it
            Entity e = entity(*t, type);
            if (error) return false;
            out.push_back(std::move(e));
        }
        return !r.error() && end == "EOF";
    }

    Entity entity(const Tag& first, std::string_view type)
    {
        Entity e;
        e.type = type;
        e.kind = kind_of(type);
        e.layer = "0";
        e.begin = first.begin;
        e.line = first.line;
        bool broken = false;
        int app_data = 0;  // inside 102 { … } groups
        double ex_z = 1;
        std::optional<double> px;  // a point being read: x waits for its y
        const auto real = [&](const Tag& t) {
            const std::optional<double> v = to_real(t.value);
            if (!v) broken = true;
            return v.value_or(0.0);
        };
        const auto integer = [&](const Tag& t) {
            const std::optional<long long> v = to_integer(t.value);
            if (!v) broken = true;
            return v.value_or(0);
        };
        auto spline = e.kind == Kind::Spline ? std::make_shared<SplineData>() : nullptr;
        SplineData dummy;
        SplineData& s = spline ? *spline : dummy;
        int poly_flags = 0;
        bool attributes = false;
        while (auto p = r.peek()) {
            if (p->code == 0) break;
            const Tag t = *r.next();
            if (t.code == 102) {
                const std::string_view v = trimmed(t.value);
                app_data += !v.empty() && v.front() == '{' ? 1 : (v == "}" && app_data > 0 ? -1 : 0);
                continue;
            }
            if (app_data > 0) continue;
            switch (t.code) {
            case 8: e.layer = trimmed(t.value); continue;
            case 5: e.handle = trimmed(t.value); continue;
            case 330: if (e.owner.empty()) e.owner = trimmed(t.value); continue;
            case 67: e.paper_space = integer(t) == 1; continue;
            case 230: ex_z = real(t); continue;
            default: break;
            }
            switch (e.kind) {
            case Kind::Line:
                if (t.code == 10) e.points.resize(std::max<std::size_t>(e.points.size(), 2)), e.points[0].setX(real(t));
                else if (t.code == 20) e.points.resize(std::max<std::size_t>(e.points.size(), 2)), e.points[0].setY(real(t));
                else if (t.code == 11) e.points.resize(std::max<std::size_t>(e.points.size(), 2)), e.points[1].setX(real(t));
                else if (t.code == 21) e.points.resize(std::max<std::size_t>(e.points.size(), 2)), e.points[1].setY(real(t));
                break;
            case Kind::LwPolyline:
                if (t.code == 70) e.closed = (integer(t) & 1) != 0;
                else if (t.code == 10) e.points.emplace_back(real(t), 0.0), e.bulges.push_back(0.0);
                else if (t.code == 20 && !e.points.empty()) e.points.back().setY(real(t));
                else if (t.code == 42 && !e.bulges.empty()) e.bulges.back() = real(t);
                break;
            case Kind::Polyline:
                if (t.code == 70) poly_flags = static_cast<int>(std::clamp<long long>(integer(t), 0, 0xFFFF)), e.closed = (poly_flags & 1) != 0;
                break;
            case Kind::Circle:
            case Kind::Arc:
                if (t.code == 10) e.points.resize(1), e.points[0].setX(real(t));
                else if (t.code == 20) e.points.resize(1), e.points[0].setY(real(t));
                else if (t.code == 40) e.radius = real(t);
                else if (t.code == 50) e.start_angle = real(t);
                else if (t.code == 51) e.end_angle = real(t);
                break;
            case Kind::Spline:
                if (t.code == 70) s.flags = static_cast<int>(std::clamp<long long>(integer(t), 0, 0xFFFF));
                else if (t.code == 71) s.degree = static_cast<int>(std::clamp<long long>(integer(t), -1, 1000));
                else if (t.code == 40) s.knots.push_back(real(t));
                else if (t.code == 41) s.weights.push_back(real(t));
                else if (t.code == 10) s.control.emplace_back(real(t), 0.0);
                else if (t.code == 20 && !s.control.empty()) s.control.back().setY(real(t));
                else if (t.code == 11) s.fit.emplace_back(real(t), 0.0);
                else if (t.code == 21 && !s.fit.empty()) s.fit.back().setY(real(t));
                else if (t.code == 12) px = real(t);
                else if (t.code == 22) s.start_tangent = QPointF(px.value_or(0), real(t));
                else if (t.code == 13) px = real(t);
                else if (t.code == 23) s.end_tangent = QPointF(px.value_or(0), real(t));
                break;
            case Kind::Insert:
                if (t.code == 2) e.block = trimmed(t.value);
                else if (t.code == 10) e.points.resize(1), e.points[0].setX(real(t));
                else if (t.code == 20) e.points.resize(1), e.points[0].setY(real(t));
                else if (t.code == 41) e.sx = real(t);
                else if (t.code == 42) e.sy = real(t);
                else if (t.code == 50) e.rotation = real(t);
                else if (t.code == 70) e.columns = static_cast<int>(std::clamp<long long>(integer(t), 1, 1 << 20));
                else if (t.code == 71) e.rows = static_cast<int>(std::clamp<long long>(integer(t), 1, 1 << 20));
                else if (t.code == 44) e.column_spacing = real(t);
                else if (t.code == 45) e.row_spacing = real(t);
                else if (t.code == 66) attributes = integer(t) == 1;
                break;
            case Kind::Other:
                break;
            }
        }
        if (spline) e.spline = std::move(spline);
        if (e.kind == Kind::Polyline) broken |= !vertices(e, poly_flags);
        if (e.kind == Kind::Insert && attributes) follow_to_seqend();
        if ((e.kind == Kind::Line && e.points.size() != 2) || ((e.kind == Kind::Circle || e.kind == Kind::Arc) && e.points.size() != 1))
            broken = true;
        if (e.kind == Kind::Insert && e.points.empty()) e.points.emplace_back(0.0, 0.0);
        if (broken) {
            if (basic(e.kind)) set_error("an entity whose numbers cannot be read", e.line);
            e.kind = Kind::Other;  // a broken spline or block reference is left out
        }
        // Extrusion (0, 0, −1), as mirrored 2-D drawings store it: the entity's own x axis
        // points the other way.
        if (ex_z < 0 && e.kind != Kind::Line && e.kind != Kind::Spline && !(e.kind == Kind::Polyline && (poly_flags & 8))) {
            e.mirrored = true;
            for (QPointF& q : e.points) q.setX(-q.x());
            if (e.kind == Kind::Arc) {
                const double sa = e.start_angle;
                e.start_angle = 180.0 - e.end_angle;
                e.end_angle = 180.0 - sa;
            } else if (e.kind == Kind::Insert) {
                e.rotation = -e.rotation;
                e.sx = -e.sx;
            }
        }
        const auto after = r.peek();
        e.end = after ? after->begin : text.size();
        return e;
    }

    // A POLYLINE's VERTEX entities up to its SEQEND, all consumed. Meshes are not outlines.
    bool vertices(Entity& e, int flags)
    {
        bool ok = true;
        const bool mesh = (flags & (16 | 64)) != 0;
        while (auto p = r.peek()) {
            if (p->code != 0) {
                r.next();
                continue;
            }
            const std::string_view type = trimmed(p->value);
            if (type == "SEQEND") {
                r.next();
                while (auto q = r.peek()) {
                    if (q->code == 0) break;
                    r.next();
                }
                break;
            }
            if (type != "VERTEX") break;  // a POLYLINE cut short
            r.next();
            double x = 0, y = 0, bulge = 0;
            int vflags = 0;
            bool have_x = false;
            while (auto q = r.peek()) {
                if (q->code == 0) break;
                const Tag t = *r.next();
                if (t.code == 70) {
                    vflags = static_cast<int>(std::clamp<long long>(to_integer(t.value).value_or(0), 0, 0xFFFF));
                    continue;
                }
                const std::optional<double> v = to_real(t.value);
                if (t.code == 10) ok &= v.has_value(), x = v.value_or(0), have_x = true;
                else if (t.code == 20) ok &= v.has_value(), y = v.value_or(0);
                else if (t.code == 42) ok &= v.has_value(), bulge = v.value_or(0);
            }
            if (have_x && !(vflags & 16)) {  // 16: a spline frame's control point
                e.points.emplace_back(x, y);
                e.bulges.push_back(bulge);
            }
        }
        if (mesh) e.kind = Kind::Other, e.points.clear(), e.bulges.clear();
        return ok;
    }

    void follow_to_seqend()
    {
        while (auto p = r.peek()) {
            if (p->code == 0 && trimmed(p->value) != "ATTRIB" && trimmed(p->value) != "SEQEND") return;
            const bool end = p->code == 0 && trimmed(p->value) == "SEQEND";
            r.next();
            if (end) {
                while (auto q = r.peek()) {
                    if (q->code == 0) return;
                    r.next();
                }
                return;
            }
        }
    }

    std::string_view text;
    TagReader r;
    const char* error = nullptr;
    int error_line = 0;
};

}  // namespace

bool Drawing::utf8() const
{
    // AC1021 (R2007) and later.
    const std::optional<long long> n = version.size() == 6 && version.substr(0, 2) == "AC" ? to_integer(version.substr(2)) : std::nullopt;
    return n && *n >= 1021;
}

ReadResult read_drawing(std::string_view text)
{
    if (is_binary_dxf(text)) return {std::nullopt, QStringLiteral("DXF: a binary DXF file; save the drawing as ASCII DXF")};
    return Parser(text).run();
}

}  // namespace velmora::dxf

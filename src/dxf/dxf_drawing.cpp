/*
 * Reads an ASCII DXF text and reports what it finds to a DrawingSink. The Parser walks the
 * TagReader's tags section by section: HEADER sets the version, handle seed and units; BLOCKS
 * announces each block to the sink and reads its entities; ENTITIES reads the model's entities;
 * any other section is skipped up to its ENDSEC. Each entity is read tag by tag into an Entity
 * with fields for its kind. Unreadable numbers in a basic kind fail the whole reading, while a
 * broken spline or block reference only becomes Other. Keeper is the default sink: it collects the
 * entities into the drawing's model or its last block, optionally through a filter, and keeping()
 * copies the header fields from the parser's result.
 */
#include "dxf/dxf_drawing.h"

#include "common/texts.h"

#include <climits>
#include <cmath>

namespace velmora::dxf {

namespace {

using Kind = Entity::Kind;

// Compares names exactly after trimming; any other type, such as "TEXT", becomes Other.
Kind kind_of(std::string_view type)
{
    if (type == "LINE") return Kind::Line;
    if (type == "LWPOLYLINE") return Kind::LwPolyline;
    if (type == "POLYLINE") return Kind::Polyline;
    if (type == "CIRCLE") return Kind::Circle;
    if (type == "ARC") return Kind::Arc;
    if (type == "ELLIPSE") return Kind::Ellipse;
    if (type == "SPLINE") return Kind::Spline;
    if (type == "INSERT") return Kind::Insert;
    return Kind::Other;
}

// The kinds whose failure fails the whole reading; a broken spline or block reference is only
// left out.
bool basic(Kind k)
{
    return k == Kind::Line || k == Kind::LwPolyline || k == Kind::Polyline || k == Kind::Circle || k == Kind::Arc ||
           k == Kind::Ellipse;
}

// What stops a reading, besides a broken tag.
enum class Fault { None, SectionWithoutName, UnreadableNumbers, EndsEarly };

// Keeps its state across the sections: the reader, the current section's name, whether the last
// entity run met ENDSEC, whether the sink asked to stop, and the first fault with its line.
class Parser {
public:
    Parser(std::string_view text, DrawingSink& sink) : text(text), r(text), sink(sink) {}

    // The version stays "AC1009" when the header sets no $ACADVER. A 0 EOF tag ends the walk
    // early, and a text without one simply ends when the tags run out.
    Outcome<Drawing> run()
    {
        Drawing d;
        d.version = "AC1009";
        while (auto t = r.next()) {
            if (t->code != 0) continue;  // stray tags between sections
            const std::string_view what = trimmed(t->value);
            if (what == "EOF") break;
            if (what != "SECTION") continue;
            const auto name = r.next();
            // The tag after SECTION must be the section name under code 2; otherwise the reading
            // fails.
            if (!name || name->code != 2) {
                set_error(Fault::SectionWithoutName, t->line);
                break;
            }
            section = trimmed(name->value);
            bool closed = true;
            if (section == "HEADER") closed = header(d);
            else if (section == "BLOCKS") closed = blocks();
            else if (section == "ENTITIES") closed = entities(false, "ENDSEC");
            else closed = skip_section();
            // A stop requested by the sink takes precedence over every error and gives a Failure
            // without a message.
            if (stopped) return Failure{};
            // An unclosed section counts as EndsEarly only when no fault and no tag error already
            // explains why the reading stopped.
            if (!closed && error == Fault::None && r.error() == TagError::None) set_error(Fault::EndsEarly, r.line() - 1);
            if (error != Fault::None) break;
        }
        // Tag errors are checked before the parser's own faults, so a broken tag is reported even
        // when a fault was also set.
        if (r.error() != TagError::None) return Failure{tag_message(r.error(), r.error_line())};
        if (error != Fault::None) return Failure{message()};
        return d;
    }

private:
    static QString tag_message(TagError e, std::int64_t line)
    {
        // NotGroupCode gets its own message, and every other tag error gets the missing-value
        // message.
        if (e == TagError::NotGroupCode) return T("DXF: to nie jest kod grupy (wiersz {line})", {{"line", static_cast<long long>(line)}});
        return T("DXF: kod grupy bez wartości (wiersz {line})", {{"line", static_cast<long long>(line)}});
    }
    QString message() const
    {
        const long long line = error_line;
        switch (error) {
        case Fault::SectionWithoutName: return T("DXF: SECTION bez nazwy (wiersz {line})", {{"line", line}});
        case Fault::UnreadableNumbers: return T("DXF: obiekt o nieczytelnych liczbach (wiersz {line})", {{"line", line}});
        case Fault::EndsEarly:
            return T("DXF: plik kończy się przed końcem sekcji {section} (wiersz {line})",
                     {{"section", QString::fromUtf8(section.data(), static_cast<qsizetype>(std::min<std::size_t>(section.size(), 40)))},
                      {"line", line}});
        case Fault::None: break;
        }
        return {};
    }
    void set_error(Fault what, std::int64_t line)
    {
        // Only the first fault and its line are kept, so the message names the earliest problem.
        if (error == Fault::None) error = what, error_line = line;
    }

    // Each returns whether its section was closed by ENDSEC.
    bool skip_section()
    {
        while (auto t = r.next())
            if (t->code == 0 && trimmed(t->value) == "ENDSEC") return true;
        return false;
    }

    // `var` remembers the last variable named under code 9, and each later tag is matched against
    // it; for example, 9 $INSUNITS followed by 70 4 sets insunits to 4. The byte range of the
    // version and handle-seed tags is kept as well.
    bool header(Drawing& d)
    {
        std::string_view var;
        while (auto t = r.next()) {
            if (t->code == 0 && trimmed(t->value) == "ENDSEC") return true;
            if (t->code == 9) {
                var = trimmed(t->value);
                continue;
            }
            if (var == "$ACADVER" && t->code == 1) d.version = trimmed(t->value), d.version_tag = {t->begin, t->end};
            else if (var == "$HANDSEED" && t->code == 5) d.handseed = trimmed(t->value), d.handseed_tag = {t->begin, t->end};
            else if (var == "$INSUNITS" && t->code == 70) {
                // An unreadable unit value, or one outside the int range, leaves insunits as it
                // was.
                if (const std::optional<long long> v = to_integer(t->value); v && *v >= INT_MIN && *v <= INT_MAX) d.insunits = static_cast<int>(*v);
            }
        }
        return false;
    }

    bool blocks()
    {
        while (auto t = r.next()) {
            if (t->code != 0) continue;
            const std::string_view what = trimmed(t->value);
            if (what == "ENDSEC") return true;
            if (what != "BLOCK") continue;
            std::string_view name;
            double bx = 0, by = 0;
            // The block's own tags are peeked and taken one by one, so that the 0 tag starting its
            // first entity is left for entities(). An unreadable base coordinate becomes 0.
            while (auto p = r.peek()) {
                if (p->code == 0) break;
                r.next();
                if (p->code == 2) name = trimmed(p->value);
                else if (p->code == 10) bx = to_real(p->value).value_or(0);
                else if (p->code == 20) by = to_real(p->value).value_or(0);
            }
            // block_begins and block_ends are always called in pairs, even when reading the
            // block's entities fails.
            sink.block_begins(name, QPointF(bx, by));
            const bool ended = entities(true, "ENDBLK");
            sink.block_ends();
            if (!ended || stopped) return false;
            if (section_ended) return true;  // a block left open: the section's ENDSEC ended it
            // ENDBLK's own tags
            while (auto p = r.peek()) {
                if (p->code == 0) break;
                r.next();
            }
        }
        return false;
    }

    // Entities up to the 0 tag `end` (consumed); false when the text ends first or the reading
    // stops.
    bool entities(bool in_block, std::string_view end)
    {
        section_ended = false;
        while (auto t = r.next()) {
            if (t->code != 0) continue;
            const std::string_view type = trimmed(t->value);
            if (type == end) return true;
            if (type == "ENDSEC") return section_ended = true;  // a block left open: the section ends it
            Entity e = entity(*t, type);
            // A basic entity with unreadable numbers has already set a fault here, which ends the
            // reading.
            if (error != Fault::None) return false;
            // The sink returning false stops the whole reading.
            if (!sink.entity(e, in_block)) {
                stopped = true;
                return false;
            }
        }
        return false;
    }

    // Reads the tags after the entity's 0 tag up to the next 0 tag, which is only peeked so that
    // it stays for the caller. Common tags (layer, handle, first owner, paper space, extrusion z)
    // are handled first, then the tags of the entity's kind. The real and integer helpers give 0
    // for text they cannot read and mark the entity broken.
    Entity entity(const Tag& first, std::string_view type)
    {
        Entity e;
        e.type = type;
        e.kind = kind_of(type);
        e.layer = "0";
        e.begin = first.begin;
        e.line = first.line;
        bool broken = false;
        // A 102 tag starting with "{" opens a group and "}" closes one, counted for nesting. For
        // example, in 102 {ACAD_REACTORS, 330 X, 102 }, the 330 is not taken as the owner.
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
        // Spline data is allocated only for splines; `dummy` exists only so that `s` can always be
        // bound to something.
        auto spline = e.kind == Kind::Spline ? std::make_shared<SplineData>() : nullptr;
        SplineData dummy;
        SplineData& s = spline ? *spline : dummy;
        int poly_flags = 0;
        bool attributes = false;
        bool major = false, end_given = false;  // ELLIPSE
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
                // A LINE is given two points as soon as any coordinate arrives, so its tags may
                // come in any order; a line without them is caught by the check below.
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
                // The flags are clamped to 0–0xFFFF and kept, because vertices() and the extrusion
                // check below read them; bit 1 closes the polyline.
                if (t.code == 70) poly_flags = static_cast<int>(std::clamp<long long>(integer(t), 0, 0xFFFF)), e.closed = (poly_flags & 1) != 0;
                break;
            case Kind::Circle:
            case Kind::Arc:
                // A circle or arc has a single centre point.
                if (t.code == 10) e.points.resize(1), e.points[0].setX(real(t));
                else if (t.code == 20) e.points.resize(1), e.points[0].setY(real(t));
                else if (t.code == 40) e.radius = real(t);
                else if (t.code == 50) e.start_angle = real(t);
                else if (t.code == 51) e.end_angle = real(t);
                break;
            case Kind::Ellipse:
                if (t.code == 10) e.points.resize(std::max<std::size_t>(e.points.size(), 2)), e.points[0].setX(real(t));
                else if (t.code == 20) e.points.resize(std::max<std::size_t>(e.points.size(), 2)), e.points[0].setY(real(t));
                else if (t.code == 11) e.points.resize(std::max<std::size_t>(e.points.size(), 2)), e.points[1].setX(real(t)), major = true;
                else if (t.code == 21) e.points.resize(std::max<std::size_t>(e.points.size(), 2)), e.points[1].setY(real(t));
                else if (t.code == 40) e.ratio = real(t);
                else if (t.code == 41) e.start_param = real(t);
                else if (t.code == 42) e.end_param = real(t), end_given = true;
                break;
            case Kind::Spline:
                // The flags are clamped to 0–0xFFFF and the degree to −1–1000 before narrowing to
                // int.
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
        // A POLYLINE's vertices come as separate VERTEX entities, read only once its own tags are
        // done.
        if (e.kind == Kind::Polyline) broken |= !vertices(e, poly_flags);
        if (e.kind == Kind::Insert && attributes) follow_to_seqend();
        // A LINE needs exactly two points, and a CIRCLE or ARC exactly one; one given no
        // coordinates has none and is marked broken.
        if ((e.kind == Kind::Line && e.points.size() != 2) || ((e.kind == Kind::Circle || e.kind == Kind::Arc) && e.points.size() != 1) ||
            (e.kind == Kind::Ellipse && !major))
            broken = true;
        // An ellipse without code 42 runs the full turn, ending at 2π.
        if (e.kind == Kind::Ellipse && !end_given) e.end_param = 2 * M_PI;
        // An INSERT without an insertion point is placed at the origin.
        if (e.kind == Kind::Insert && e.points.empty()) e.points.emplace_back(0.0, 0.0);
        if (broken) {
            if (basic(e.kind)) set_error(Fault::UnreadableNumbers, e.line);
            e.kind = Kind::Other;  // a broken spline or block reference is left out
        }
        // Extrusion (0, 0, −1), as mirrored 2-D drawings store it: the entity's own x axis
        // points the other way. An ELLIPSE is stored in the drawing's own coordinates: only its
        // sense of turning changes (its minor axis is the extrusion × the major axis).
        if (ex_z < 0 && e.kind == Kind::Ellipse) e.mirrored = true;
        else if (ex_z < 0 && e.kind != Kind::Line && e.kind != Kind::Spline && !(e.kind == Kind::Polyline && (poly_flags & 8))) {
            e.mirrored = true;
            for (QPointF& q : e.points) q.setX(-q.x());
            if (e.kind == Kind::Arc) {
                const double sa = e.start_angle;
                // Mirrored angles are swapped and reflected; for example, start 30 and end 90
                // become start 90 and end 150.
                e.start_angle = 180.0 - e.end_angle;
                e.end_angle = 180.0 - sa;
            } else if (e.kind == Kind::Insert) {
                // A mirrored block reference turns the other way and has its x scale negated.
                e.rotation = -e.rotation;
                e.sx = -e.sx;
            }
        }
        const auto after = r.peek();
        // [begin, end) is the entity's span in the text, ending where the next tag begins, or at
        // the end of the text after the last tag.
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

    // Skips ATTRIB entities and their tags, then SEQEND and its tags. Any other 0 tag ends the
    // skip without being consumed.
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
    DrawingSink& sink;
    std::string_view section;
    bool section_ended = false;  // the last entities() met ENDSEC
    bool stopped = false;        // the sink said stop
    Fault error = Fault::None;
    std::int64_t error_line = 0;
};

// Keeps everything in the drawing.
class Keeper : public DrawingSink {
public:
    Keeper(Drawing& d, const std::function<bool(const Entity&, bool)>* keep) : d(d), keep(keep) {}
    void block_begins(std::string_view name, QPointF base) override
    {
        Block b;
        b.name = name;
        b.base = base;
        d.blocks.push_back(std::move(b));
        open = true;
    }
    void block_ends() override { open = false; }
    bool entity(Entity& e, bool in_block) override
    {
        in_block = in_block && open;
        if (keep && !(*keep)(e, in_block)) return true;
        (in_block ? d.blocks.back().entities : d.model).push_back(std::move(e));
        return true;
    }

private:
    Drawing& d;
    const std::function<bool(const Entity&, bool)>* keep;
    bool open = false;
};

// The parser's own Drawing carries only the header fields, because the entities went into `kept`
// through the sink; those fields are copied over. A failure is returned as it came.
Outcome<Drawing> keeping(std::string_view text, const std::function<bool(const Entity&, bool)>* keep)
{
    Drawing kept;
    Keeper keeper(kept, keep);
    Outcome<Drawing> read = read_drawing(text, keeper);
    if (!read) return read;
    kept.version = read->version;
    kept.handseed = read->handseed;
    kept.version_tag = read->version_tag;
    kept.handseed_tag = read->handseed_tag;
    kept.insunits = read->insunits;
    return kept;
}

}  // namespace

bool Drawing::utf8() const
{
    // AC1021 (R2007) and later.
    const std::optional<long long> n = version.size() == 6 && version.substr(0, 2) == "AC" ? to_integer(version.substr(2)) : std::nullopt;
    return n && *n >= 1021;
}

Outcome<Drawing> read_drawing(std::string_view text, DrawingSink& sink)
{
    // Binary DXF is refused before parsing, with a message asking for an ASCII save.
    if (is_binary_dxf(text)) return Failure{T("DXF: plik binarny; zapisz rysunek jako DXF ASCII")};
    return Parser(text, sink).run();
}

Outcome<Drawing> read_drawing(std::string_view text)
{
    return keeping(text, nullptr);
}

Outcome<Drawing> read_drawing(std::string_view text, const std::function<bool(const Entity&, bool in_block)>& keep)
{
    return keeping(text, &keep);
}

}  // namespace velmora::dxf

#include "dxf/spline_converter.h"

#include "dxf/dxf_drawing.h"
#include "dxf/spline_flattening.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <string>

namespace velmora::dxf {

namespace {

class Out {
public:
    explicit Out(bool crlf) : eol(crlf ? "\r\n" : "\n") {}
    void tag(int code, std::string_view value)
    {
        // Group codes right-aligned in three columns, as DXF writers do.
        const std::string c = std::to_string(code);
        text.append(c.size() < 3 ? std::string(3 - c.size(), ' ') + c : c);
        text.append(eol);
        text.append(value);
        text.append(eol);
    }
    void real(int code, double v)
    {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
        tag(code, s);
    }
    void raw(std::string_view bytes) { text.append(bytes); }
    std::string text;

private:
    std::string eol;
};

std::optional<long long> version_number(std::string_view v)
{
    if (v.size() != 6 || v.substr(0, 2) != "AC") return std::nullopt;
    return to_integer(v.substr(2));
}

// UTF-8 text as R2004 writes what its code page cannot: \U+XXXX. ASCII stays as it is.
std::string with_unicode_escapes(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    const auto escape = [&](std::uint32_t cp) {
        char buf[16];
        const auto put = [&](std::uint32_t u) {
            std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(u));
            out.append(buf);
        };
        if (cp > 0xFFFF) {  // beyond the basic plane: its surrogate pair
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    };
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        std::uint32_t cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= in.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok) {
            escape(0xFFFD);  // a byte that is no UTF-8: the replacement character
            ++i;
            continue;
        }
        escape(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// The LWPOLYLINE that takes a spline's place: its handle, application data (reactors,
// extension dictionary) and owner, its layer, and the points.
std::string polyline_for(std::string_view spline_text, const Entity& e, const std::vector<QPointF>& pts, bool crlf,
                         std::string_view handle)
{
    Out o(crlf);
    o.tag(0, "LWPOLYLINE");
    if (!handle.empty()) o.tag(5, handle);
    TagReader r(spline_text);
    r.next();  // 0 SPLINE
    bool in_app = false;
    while (auto t = r.next()) {
        if (t->code == 0) break;
        if (t->code == 102) {
            o.raw(spline_text.substr(t->begin, t->end - t->begin));
            const std::string_view v = trimmed(t->value);
            in_app = !v.empty() && v.front() == '{';
            continue;
        }
        if (in_app) o.raw(spline_text.substr(t->begin, t->end - t->begin));
    }
    if (!e.owner.empty()) o.tag(330, e.owner);
    o.tag(100, "AcDbEntity");
    o.tag(8, e.layer);
    o.tag(100, "AcDbPolyline");
    o.tag(90, std::to_string(pts.size()));
    o.tag(70, "0");
    for (const QPointF& p : pts) {
        o.real(10, p.x());
        o.real(20, p.y());
    }
    return std::move(o.text);
}

std::string hex(std::uint64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

Conversion convert_splines(const QByteArray& bytes)
{
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const bool crlf = text.find("\r\n") != std::string_view::npos;
    // Pieces of the new file: (start, end, replacement) in file order. The drawing is let go
    // before the new file is put together, so that a large file is not held three times over.
    struct Patch {
        std::size_t begin, end;
        std::string with;
    };
    std::vector<Patch> patches;
    int converted = 0;
    bool utf8 = false;
    {
        const ReadResult read = read_drawing(text);
        if (!read.drawing) return {{}, 0, read.error};
        const Drawing& d = *read.drawing;
        const std::optional<long long> version = version_number(d.version);
        // R12 and older have no splines: nothing to convert, and no R2004 structure to claim.
        if (!version || *version < 1012) return {bytes, 0, {}};
        utf8 = d.utf8();

        std::uint64_t seed = 0;
        std::from_chars(d.handseed.data(), d.handseed.data() + d.handseed.size(), seed, 16);
        const std::uint64_t first_seed = seed;
        if (d.version_tag) {
            Out o(crlf);
            o.tag(1, "AC1018");
            patches.push_back({d.version_tag->first, d.version_tag->second, std::move(o.text)});
        }
        for (const Entity& e : d.model) {
            if (e.kind != Entity::Kind::Spline || e.paper_space) continue;
            const auto pts = e.spline ? flatten_spline(*e.spline) : std::nullopt;
            if (!pts || pts->size() < 2) continue;  // a spline that cannot be flattened stays
            // A spline without a handle (a file that has none) gets the next one, if the file keeps count.
            const std::string handle = !e.handle.empty() ? std::string(e.handle) : seed > 0 ? hex(seed++) : std::string();
            const std::size_t end = std::min(e.end, text.size());
            patches.push_back({e.begin, end, polyline_for(text.substr(e.begin, end - e.begin), e, *pts, crlf, handle)});
            ++converted;
        }
        if (seed != first_seed && d.handseed_tag) {
            Out o(crlf);
            o.tag(5, hex(seed));
            patches.push_back({d.handseed_tag->first, d.handseed_tag->second, std::move(o.text)});
        }
    }
    std::sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) { return a.begin < b.begin; });

    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    const auto append = [&](std::string_view piece) {
        if (utf8) {
            const std::string escaped = with_unicode_escapes(piece);
            out.append(escaped.data(), static_cast<qsizetype>(escaped.size()));
        } else {
            out.append(piece.data(), static_cast<qsizetype>(piece.size()));
        }
    };
    std::size_t at = 0;
    for (const Patch& p : patches) {
        append(text.substr(at, p.begin - at));
        append(p.with);
        at = p.end;
    }
    append(text.substr(at));
    return {out, converted, {}};
}

}  // namespace velmora::dxf

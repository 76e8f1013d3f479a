#include "dxf/spline_converter.h"

#include "common/input_file.h"
#include "common/parallel_chunks.h"
#include "common/polish_plural.h"
#include "common/texts.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_geometry.h"
#include "dxf/spline_flattening.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <string>
#include <thread>

namespace velmora::dxf {

namespace {

class Out {
public:
    explicit Out(bool crlf) : eol(crlf ? "\r\n" : "\n") {}
    void tag(int code, std::string_view value)
    {
        // Group codes right-aligned in three columns, as DXF writers do.
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, code);
        const auto digits = static_cast<std::size_t>(r.ptr - buf);
        if (digits < 3) text.append(3 - digits, ' ');
        text.append(buf, digits);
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

// The length (2 to 4) of the UTF-8 sequence at in[i], its code point in cp; 0 when the bytes
// there are no UTF-8: a code-page byte, a lone continuation byte, an overlong form, a surrogate
// or a sequence cut short.
std::size_t utf8_sequence(std::string_view in, std::size_t i, std::uint32_t& cp)
{
    const auto c = static_cast<unsigned char>(in[i]);
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range (RFC 3629's table)
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0Fu;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07u;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (len > in.size() - i) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(in[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    return len;
}

// UTF-8 text as R2004 writes what its code page cannot: \U+XXXX, handed to put piece by piece.
// ASCII stays as it is, and so does a byte that is no UTF-8: a file labelled R2007 that holds
// code-page text (Z\xB3oty) keeps it for a reader that knows the code page, where a replacement
// character would destroy it.
template <class Put>
void with_unicode_escapes(std::string_view in, Put&& put)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto escape = [&](std::uint32_t u) {
        const char e[7] = {'\\', 'U', '+', digits[(u >> 12) & 15], digits[(u >> 8) & 15], digits[(u >> 4) & 15], digits[u & 15]};
        put(std::string_view(e, sizeof e));
    };
    std::size_t run = 0;  // where the bytes passed on as they are begin
    for (std::size_t i = 0; i < in.size();) {
        std::uint32_t cp = 0;
        const std::size_t len = static_cast<unsigned char>(in[i]) < 0x80 ? 0 : utf8_sequence(in, i, cp);
        if (len == 0) {
            ++i;
            continue;
        }
        put(in.substr(run, i - run));
        if (cp > 0xFFFF) {  // beyond the basic plane: its surrogate pair
            escape(0xD800 + ((cp - 0x10000) >> 10));
            escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            escape(cp);
        }
        i += len;
        run = i;
    }
    put(in.substr(run));
}

// The LWPOLYLINE that takes a spline's place: its handle, application data (reactors,
// extension dictionary) and owner, its layer, and the points.
std::string polyline_for(std::string_view spline_text, const Entity& e, const std::vector<QPointF>& pts, bool crlf,
                         std::string_view handle)
{
    Out o(crlf);
    o.text.reserve(128 + pts.size() * 48);  // two coordinates of up to 17 digits with their codes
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

struct Patch {
    std::size_t begin, end;
    std::string with;
};

// $ACADVER for a file that has none (no header, as R12 writers may leave out): inside its HEADER
// section, or in a HEADER section of its own in front of the first section.
std::optional<Patch> version_insertion(std::string_view text, bool crlf)
{
    TagReader r(text);
    std::optional<std::size_t> first_section;
    while (auto t = r.next()) {
        if (t->code != 0 || trimmed(t->value) != "SECTION") continue;
        if (!first_section) first_section = t->begin;
        const auto name = r.next();
        if (name && name->code == 2 && trimmed(name->value) == "HEADER") {
            Out o(crlf);
            o.tag(9, "$ACADVER");
            o.tag(1, "AC1018");
            return Patch{name->end, name->end, std::move(o.text)};
        }
    }
    if (!first_section) return std::nullopt;
    Out o(crlf);
    o.tag(0, "SECTION");
    o.tag(2, "HEADER");
    o.tag(9, "$ACADVER");
    o.tag(1, "AC1018");
    o.tag(0, "ENDSEC");
    return Patch{*first_section, *first_section, std::move(o.text)};
}

Conversion too_large()
{
    Conversion c;
    c.too_large = true;
    return c;
}

}  // namespace

qint64 max_converted_bytes()
{
    return MAX_DXF_BYTES;
}

std::size_t default_spline_work()
{
    return MAX_SPLINE_EVALUATIONS;
}

Outcome<Conversion> convert_splines(const QByteArray& bytes, qint64 max_output, std::size_t max_work)
{
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const bool crlf = text.find("\r\n") != std::string_view::npos;
    // Pieces of the new file: (start, end, replacement) in file order. The drawing is let go
    // before the new file is put together, so that a large file is not held three times over.
    std::vector<Patch> patches;
    int converted = 0;
    bool utf8 = false;
    {
        // Only model space's splines are kept: a drawing holds about 250 bytes an entity, and the
        // rest of the file is copied from its text.
        const Outcome<Drawing> read =
            read_drawing(text, [](const Entity& e, bool in_block) { return !in_block && !e.paper_space && e.kind == Entity::Kind::Spline; });
        if (!read) return Failure{read.error()};
        const Drawing& d = *read;
        const std::optional<long long> version = version_number(d.version);
        // No header, R12 or older: no spline is expected there, yet readers draw one; such a file
        // is labelled R2004 only when a spline is converted, and otherwise stays as it was.
        const bool legacy = !version || *version < 1012;
        utf8 = d.utf8();

        std::uint64_t seed = 0;
        std::from_chars(d.handseed.data(), d.handseed.data() + d.handseed.size(), seed, 16);
        const std::uint64_t first_seed = seed;
        std::vector<const Entity*> splines;
        for (const Entity& e : d.model)
            if (e.kind == Entity::Kind::Spline && !e.paper_space) splines.push_back(&e);
        // Flattening and writing the polylines is nearly all the work (a 10 MB file of wide
        // splines took 46 s on one core): done on every core, the results in file order. Their
        // text is held until the file is put together, so all workers stop once together they
        // have made more than the output may hold. A spline that gives up makes nothing yet costs
        // its evaluations (up to 400 000, 17 ms): those are budgeted as when importing, so that
        // 3000 wild splines (8.7 MB) are refused in 4.6 s rather than converted in 81 (54 s CPU).
        std::atomic<qint64> made{0};
        std::atomic<std::size_t> spent{0};
        const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        auto polylines = in_chunks(splines.size(), jobs, 64, [&](std::size_t b, std::size_t e) {
            std::vector<std::optional<std::string>> out;
            out.reserve(e - b);
            for (std::size_t k = b;
                 k < e && made.load(std::memory_order_relaxed) <= max_output && spent.load(std::memory_order_relaxed) <= max_work; ++k) {
                const Entity& s = *splines[k];
                std::size_t work = 0;
                const auto pts = s.spline ? flatten_spline(*s.spline, SPLINE_TOL, 100'000, &work) : std::nullopt;
                spent += work;
                if (!pts || pts->size() < 2) {  // a spline that cannot be flattened stays
                    out.emplace_back();
                    continue;
                }
                const std::size_t end = std::min(s.end, text.size());
                out.emplace_back(polyline_for(text.substr(s.begin, end - s.begin), s, *pts, crlf, s.handle));
                made += static_cast<qint64>(out.back()->size());
            }
            return out;
        });
        if (spent > max_work) return Failure{spline_work_message(max_work)};
        if (made > max_output) return too_large();
        std::size_t k = 0;
        for (auto& chunk : polylines) {
            for (std::optional<std::string>& polyline : chunk) {
                const Entity& s = *splines[k++];
                if (!polyline) continue;
                patches.push_back({s.begin, std::min(s.end, text.size()), std::move(*polyline)});
                // A spline without a handle (a file that has none) gets the next one, if the file
                // keeps count: after the polyline's first tag.
                if (s.handle.empty() && seed > 0) {
                    Out h(crlf);
                    h.tag(5, hex(seed++));
                    patches.back().with.insert(std::strlen("  0") + (crlf ? 2 : 1) + std::strlen("LWPOLYLINE") + (crlf ? 2 : 1), h.text);
                }
                ++converted;
            }
        }
        if (legacy && converted == 0) return Conversion{bytes, 0};
        Out o(crlf);
        o.tag(1, "AC1018");
        if (d.version_tag) {
            patches.push_back({d.version_tag->first, d.version_tag->second, std::move(o.text)});
        } else if (std::optional<Patch> header = version_insertion(text, crlf)) {
            patches.push_back(std::move(*header));
        }
        if (seed != first_seed && d.handseed_tag) {
            Out h(crlf);
            h.tag(5, hex(seed));
            patches.push_back({d.handseed_tag->first, d.handseed_tag->second, std::move(h.text)});
        }
    }
    std::stable_sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) { return a.begin < b.begin; });

    // The pieces of the new file in order, given to put: measured first, so that a file beyond
    // the budget is refused before it is made.
    const auto each_piece = [&](auto&& put) {
        const auto piece = [&](std::string_view s) {
            if (utf8) with_unicode_escapes(s, put);
            else put(s);
        };
        std::size_t at = 0;
        for (const Patch& p : patches) {
            piece(text.substr(at, p.begin - at));
            piece(p.with);
            at = p.end;
        }
        piece(text.substr(at));
    };
    qint64 size = 0;
    each_piece([&](std::string_view s) { size += static_cast<qint64>(s.size()); });
    if (size > max_output) return too_large();
    QByteArray out;
    out.reserve(size);
    each_piece([&](std::string_view s) { out.append(s.data(), static_cast<qsizetype>(s.size())); });
    return Conversion{out, converted};
}

Outcome<Conversion> convert_spline_file(const QString& path)
{
    if (const Outcome<void> regular = check_regular_input(path); !regular) return Failure{regular.error()};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Failure{f.errorString()};
    // The importer's gate: a larger file is refused before it is read. A pipe, whose size is not
    // known beforehand, is read to one byte past it.
    const auto refused = [](qint64 size) {
        return Failure{T("plik ma {size} MB; konwerter czyta najwyżej {max} MB", {{"size", (size + (1 << 20) - 1) >> 20}, {"max", MAX_DXF_BYTES >> 20}})};
    };
    if (f.size() > MAX_DXF_BYTES) return refused(f.size());
    const QByteArray bytes = f.isSequential() ? f.read(MAX_DXF_BYTES + 1) : f.readAll();
    if (bytes.size() > MAX_DXF_BYTES) return refused(bytes.size());
    return convert_splines(bytes);
}

QString too_large_message(qint64 max_output)
{
    return T("plik po konwersji przekroczyłby {max} MB", {{"max", max_output >> 20}});
}

QString conversion_message(const QString& file_name, int converted)
{
    switch (polish_plural_form(converted)) {
    case PolishPluralForm::One:
        return T("Zapisano: {name} — zamieniono 1 spline na LWPOLYLINE", {{"name", file_name}});
    case PolishPluralForm::Few:
        return T("Zapisano: {name} — zamieniono {n} spline'y na LWPOLYLINE", {{"name", file_name}, {"n", converted}});
    case PolishPluralForm::Many:
        break;
    }
    return T("Zapisano: {name} — zamieniono {n} spline'ów na LWPOLYLINE", {{"name", file_name}, {"n", converted}});
}

}  // namespace velmora::dxf

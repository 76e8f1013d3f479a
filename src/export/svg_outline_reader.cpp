/*
 * Reads path and circle elements from SVG text by scanning for '<' and taking the tag name that
 * follows. Path data goes to parse_path_data, and whether it ends in Z sets its closed flag; a
 * circle's cx, cy and r must each be a plain number. Any failing element ends the whole read, and
 * the outlines come back in document order.
 */
#include "export/svg_outline_reader.h"

#include "common/texts.h"
#include "vectorize/svg_path_reader.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace velmora {

namespace {

bool space(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A plain number filling the whole attribute value (blanks around it allowed).
std::optional<double> number(std::optional<std::string_view> value)
{
    if (!value) return std::nullopt;
    std::string_view v = *value;
    while (!v.empty() && space(v.front())) v.remove_prefix(1);
    while (!v.empty() && space(v.back())) v.remove_suffix(1);
    double out = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    // " 12.5 " reads as 12.5, while "5mm", an empty value, inf and nan give no number.
    if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

bool ends_in_close(std::string_view d)
{
    while (!d.empty() && space(d.back())) d.remove_suffix(1);
    // Only the last non-blank character counts, in either case.
    return !d.empty() && (d.back() == 'Z' || d.back() == 'z');
}

}  // namespace

Outcome<std::vector<SvgOutline>> read_svg_outlines(std::string_view text)
{
    // Without this, text holding no svg element would read as an empty list instead of failing.
    if (text.find("<svg") == std::string_view::npos) return Failure{T("brak elementu svg")};
    std::vector<SvgOutline> out;
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        std::size_t name_end = pos + 1;
        while (name_end < text.size() && !space(text[name_end]) && text[name_end] != '/' && text[name_end] != '>') ++name_end;
        const std::string_view name = text.substr(pos + 1, name_end - pos - 1);
        if (name != "path" && name != "circle") {
            pos = name_end;
            continue;
        }
        const std::size_t end = svg_tag_end(text, name_end);
        if (end >= text.size()) return Failure{T("niedokończony element {name}", {{"name", QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))}})};
        // From the name's last letter on: every attribute then follows a blank.
        const std::string_view tag = text.substr(name_end - 1, end - name_end + 1);
        SvgOutline outline;
        if (name == "path") {
            // A path without d is parsed as empty data.
            const std::string_view d = svg_attribute(tag, "d").value_or(std::string_view());
            Outcome<PotracePath> path = parse_path_data(d);
            if (!path) return Failure{path.error()};
            outline.path = std::move(*path);
            outline.closed = ends_in_close(d);
        } else {
            const std::optional<double> cx = number(svg_attribute(tag, "cx")), cy = number(svg_attribute(tag, "cy")),
                                        r = number(svg_attribute(tag, "r"));
            // A radius of zero is accepted; only a negative one fails.
            if (!cx || !cy || !r || *r < 0) return Failure{T("okrąg bez czytelnego środka lub promienia")};
            outline.circle = CircleOutline{*cx, *cy, *r};
        }
        out.push_back(std::move(outline));
        // The scan resumes after this tag, so '<' inside its attributes is not taken for a new
        // element.
        pos = end;
    }
    return out;
}

}  // namespace velmora

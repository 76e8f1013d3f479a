// Reads the path data of an SVG file as line and cubic segments: what potrace writes, and any
// other path data with absolute and relative commands and implicit repeats. Coordinates are taken
// exactly as they stand; transforms on enclosing groups are not applied.
#pragma once

#include "common/outcome.h"
#include "vectorize/trace_geometry.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

// The segments of one path's "d" attribute. M/m, L/l, H/h, V/v, C/c, S/s, Q/q, T/t, A/a and Z/z;
// quadratic pieces become the equal cubics, arcs cubics of at most 30° (within 4·10⁻⁷ of the
// radius). A failure saying why on malformed data or an unknown command. A closing
// Z adds a line only when the path is not closed yet.
Outcome<PotracePath> parse_path_data(std::string_view d);

// The value of attribute `name` in one element's start tag (its text from the name on), or nullopt.
std::optional<std::string_view> svg_attribute(std::string_view tag, std::string_view name);
// Where the element's start tag that goes on at `from` ends: its first '>' outside quotes, or
// text.size() when there is none.
std::size_t svg_tag_end(std::string_view text, std::size_t from);

// Every path element of an SVG file, in document order; a failure when the file cannot be read or
// parsed.
Outcome<std::vector<PotracePath>> read_svg_paths(const QString& file);
// The same from the file's bytes.
Outcome<std::vector<PotracePath>> read_svg_paths_from(std::string_view text);

}  // namespace velmora

// Reads the path data of an SVG file as line and cubic segments: what potrace writes, and any
// other path data with absolute and relative commands and implicit repeats. Coordinates are taken
// exactly as they stand; transforms on enclosing groups are not applied.
#pragma once

#include "vectorize/trace_geometry.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

// The segments of one path's "d" attribute. M/m, L/l, H/h, V/v, C/c, S/s, Q/q, T/t, A/a and Z/z;
// quadratic pieces become the equal cubics, arcs cubics of at most 30° (within 4·10⁻⁷ of the
// radius). nullopt, with the reason in error, on malformed data or an unknown command. A closing
// Z adds a line only when the path is not closed yet.
std::optional<PotracePath> parse_path_data(std::string_view d, QString* error = nullptr);

// Every path element of an SVG file, in document order; nullopt when the file cannot be read or
// parsed.
std::optional<std::vector<PotracePath>> read_svg_paths(const QString& file, QString* error = nullptr);
// The same from the file's bytes.
std::optional<std::vector<PotracePath>> read_svg_paths_from(std::string_view text, QString* error = nullptr);

}  // namespace velmora

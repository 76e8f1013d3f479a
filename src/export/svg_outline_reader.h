// Reads back the outlines of an SVG document as our SVG writer makes them: path elements (closed
// by Z, or open) and circle elements, in document order, in the document's own frame.
#pragma once

#include "common/outcome.h"
#include "geometry/outline_shapes.h"
#include "vectorize/trace_geometry.h"

#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

struct SvgOutline {
    PotracePath path;                     // a path's segments; empty for a circle
    std::optional<CircleOutline> circle;  // a circle element: its cx, cy and r
    bool closed = true;                   // a path whose data ends in Z; circles close
};

// Every path and circle element, in document order. A failure saying why on malformed path data,
// a circle without a plain number for cx, cy or r (or a negative radius), or an element cut short.
Outcome<std::vector<SvgOutline>> read_svg_outlines(std::string_view text);

}  // namespace velmora

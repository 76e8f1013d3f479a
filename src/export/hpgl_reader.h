// Reads back the HPGL our PLT writer produces (and plain HPGL like it): IN, SP, PU and PD with
// absolute coordinates, AA arcs with or without a chord angle. Each pen-down run from a pen-up move
// is one outline, in millimetres: closed when the pen comes back to where it went down, an open
// path otherwise.
#pragma once

#include "common/outcome.h"
#include "geometry/bulge_polyline.h"

#include <QString>

#include <string_view>
#include <vector>

namespace velmora {

struct PlottedPath {
    BulgePolyline points;  // a closed path without the point that repeats its start
    bool closed = true;
};

// The outlines as vertices and bulges, arcs as a plotter draws them: an AA arc becomes straight
// chords of at most its chord angle (5° when it gives none). A failure saying why on an unknown
// instruction or a malformed number. Relative moves (PR) are not used by our writer and are refused.
Outcome<std::vector<PlottedPath>> read_hpgl(std::string_view text);

}  // namespace velmora

// Reads back the HPGL our PLT writer produces (and plain HPGL like it): IN, SP, PU and PD with
// absolute coordinates, AA arcs. Each pen-down run from a pen-up move is one outline, in
// millimetres.
#pragma once

#include "export/bulge_polyline.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

// The outlines as vertices and bulges (an AA arc becomes the bulge of the edge it draws; a sweep
// beyond half a circle is split). nullopt, with the reason, on an unknown instruction or a
// malformed number. Relative moves (PR) are not used by our writer and are refused.
std::optional<std::vector<BulgePolyline>> read_hpgl(std::string_view text, QString* error = nullptr);

}  // namespace velmora

// The closed outlines in potrace's curves that are exported: each a run of one path's segments
// (potrace writes a whole picture as one path, its outlines joined end to start), kept when its
// bounding box reaches the smallest area. What every export profile converts, one by one.
#pragma once

#include "vectorize/trace_geometry.h"

#include <QPointF>

#include <cstddef>
#include <vector>

namespace velmora {

struct OutlineSource {
    std::size_t path = 0;   // index into the paths
    std::size_t begin = 0;  // its segments [begin, end)
    std::size_t end = 0;
};

// The outlines in order, those whose bounding box (in potrace units) reaches min_area_px.
std::vector<OutlineSource> outline_sources(const std::vector<PotracePath>& paths, int min_area_px);

// Points along the outline, start to end, no two further apart than `step` (potrace units): the
// segments' end points and evenly spaced points between them, and (with max_error above 0) close
// enough that their chords stand within max_error of a bend. The start is not repeated at the end.
std::vector<QPointF> outline_points(const std::vector<PotracePath>& paths, const OutlineSource& source, double step,
                                    double max_error = 0);

}  // namespace velmora

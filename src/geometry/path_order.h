// The order in which a tool runs a set of paths, and which way round, so that the pen-up travel
// between them is short: nearest neighbour, then 2-opt with the paths' reversal.
#pragma once

#include <QPointF>

#include <cstddef>
#include <vector>

namespace velmora {

// One path as its ends; a ring has both at the same point and is never reversed.
struct PathEnds {
    QPointF start;
    QPointF end;
};

// A path of the order: which one, and whether it is run from its end to its start.
struct OrderedPath {
    std::size_t index = 0;
    bool reversed = false;

    bool operator==(const OrderedPath&) const = default;
};

// Pen-up travel from each path's end to the next path's start, in the given order and direction.
double travel_length(const std::vector<PathEnds>& paths);
double travel_length(const std::vector<PathEnds>& paths, const std::vector<OrderedPath>& order);

// A short-travel order of all paths, starting with the path nearest to `from`. Deterministic; the
// improvement passes are bounded (2-opt over at most TWO_OPT_WINDOW following paths).
inline constexpr std::size_t TWO_OPT_WINDOW = 400;
std::vector<OrderedPath> order_paths(const std::vector<PathEnds>& paths, QPointF from = {0, 0});

}  // namespace velmora

// Proposed bridges: for every island of a corrected mask, the bridges that tie it to the material
// around it, as straight strokes of the bridge width. Pure: the mask is only read.
#pragma once

#include "corrections/islands.h"
#include "corrections/mask_edit.h"

#include <QPoint>
#include <QPointF>

#include <opencv2/core.hpp>

#include <vector>

namespace velmora {

// An island, or a block of islands tied to each other, whose longest side exceeds this many bridge
// widths gets a second bridge, far from the first, so that it cannot turn about the first one.
inline constexpr double BRIDGE_SECOND_SPAN = 30.0;

struct BridgeLimits {
    int max_islands = ISLANDS_MAX_DRAWN;  // the largest islands (bounding box) looked at
    int min_area = 0;                     // islands below find_islands' size threshold are left
};

// One proposal: the axis of a straight stroke, from pixel centre to pixel centre (working-picture
// pixels): `island` on the island's edge, `other` on the edge of the material it is tied to.
struct BridgeProposal {
    QPointF island;
    QPointF other;
};

struct BridgeProposals {
    std::vector<BridgeProposal> bridges;
    int islands = 0;     // islands found, all of them
    int considered = 0;  // the largest ones looked at: at most max_islands
    int untied = 0;      // of those, islands that no allowed crossing reaches
};

// The bridges for the islands of `mask` (8-bit, 0 and 255; material_white says which colour stays)
// at a width of bridge_px pixels. Each crossing is the shortest between the island (or the group
// of islands already tied to it) and material outside it, so it meets both edges square; it never
// touches a third piece of material, never fills a separate cut-away (the counter of a letter at
// its end, a slit), and avoids landing on material thinner than half its width while another
// crossing exists. A nested island is tied to its nearest material; islands tied to each other are
// tied on until they hold to the top-level material. An empty mask or a width that is not
// positive gives no bridges.
BridgeProposals propose_bridges(const cv::Mat& mask, bool material_white, double bridge_px, const BridgeLimits& limits = {});

// The proposals as bridge strokes in full-picture pixels (view_off: the working picture's corner)
// of w_mm millimetres, like strokes painted by hand.
std::vector<EditStroke> bridge_strokes(const std::vector<BridgeProposal>& bridges, QPoint view_off, double w_mm);

}  // namespace velmora

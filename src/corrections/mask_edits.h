// Correction strokes burnt into the mask of a run: bridges and cuts paint a value, eraser strokes
// fill what they cover with the colour of its surroundings.
#pragma once

#include "corrections/mask_edit.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace velmora {

// A box of pixels, x1 and y1 exclusive.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    PixelBox united(const PixelBox& o) const;
    bool operator==(const PixelBox&) const = default;
};

// A leading underscore marks the product's documented names for these steps; they stay public
// so that the tests can check each step alone.
// Paints into dst (8-bit) every pixel whose centre lies within half the width of the stroke's axis
// (the polyline through pts, round ends and joins; a single point is a dot). Returns the union of
// the windows examined, or nothing when the stroke lies entirely outside dst.
std::optional<PixelBox> _paint_stroke(cv::Mat& dst, int value, const std::vector<QPointF>& pts, double w_px);

// The eraser: every selected pixel (sel ≠ 0) within box widened by 2 takes the value of the
// nearest unselected pixel of out there; the selection is then cleared in that window.
void _heal_selection(cv::Mat& out, cv::Mat& sel, const PixelBox& box);

// The mask with the strokes applied in drawing order; the input is not changed. A run of
// consecutive eraser strokes is healed at once, at its place in that order.
cv::Mat apply_mask_edits(const cv::Mat& mask, const std::vector<MaskEdit>& edits);
// The same into mask itself, for a caller that has no more use for the uncorrected mask.
void apply_mask_edits_in_place(cv::Mat& mask, const std::vector<MaskEdit>& edits);

}  // namespace velmora

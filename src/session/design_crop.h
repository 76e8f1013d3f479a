// Cropping the working picture to the design: the bounding box of the material the settings make
// of it, with a margin in millimetres, so that the export width measures the design and not the
// paper around it.
#pragma once

#include "common/outcome.h"
#include "corrections/mask_edit.h"
#include "vectorize/vector_params.h"

#include <QPoint>

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace velmora {

// The margin kept around the design by default, in millimetres: room for the beam to start
// outside the part, and little enough that the width stays that of the design.
inline constexpr double DEFAULT_DESIGN_MARGIN_MM = 2.0;
inline constexpr double MAX_DESIGN_MARGIN_MM = 1000.0;

// The correction strokes a crop honours: in full-picture pixels, with the working picture's
// corner in the full one, as the session keeps them.
struct DesignStrokes {
    std::vector<EditStroke> strokes;
    QPoint offset{0, 0};
};

// The bounding box of the material (white mask pixels when material_white, else black) in the
// mask a run of `bgr` traces: the settings' mask with the strokes burnt in, their widths at
// stroke_px_per_mm (none without strokes or at 0), since what was erased is not cut. Pieces of
// material smaller than the trace keeps (max(4, min_area) pixels) are specks and do not count.
// Nothing without material.
std::optional<cv::Rect> design_box(const cv::Mat& bgr, const RasterParams& settings, bool material_white,
                                   const DesignStrokes& strokes = {}, double stroke_px_per_mm = 0);

// Pixels the margin takes so that it is margin_mm wide in the export: at a known scale
// (px_per_mm > 0) simply so many; else the cropped picture is to be mm_width wide, which leaves
// the design mm_width − 2 × margin_mm. Nothing when that width leaves no room for the design.
std::optional<double> margin_px(int design_width_px, double margin_mm, double px_per_mm, double mm_width);

// The design's box grown by margin_px on each side (to the nearest whole pixel), clipped
// to a picture of `size`: at an edge of the picture the margin is what the picture has.
cv::Rect with_margin(cv::Rect design, double margin_px, cv::Size size);

// A crop to the design: the part of the picture, and at a given width the export width of that
// part which keeps the design mm_width − 2 × margin wide (mm_width itself unless an edge of the
// picture cut a margin short); 0 at a known scale.
struct DesignCrop {
    cv::Rect part;
    double mm_width = 0;
};

// The part of `bgr` that holds its design (with `strokes` burnt in) with margin_mm around it, at
// the scale the export will have (margin_px's rule). A failure, saying why, when the picture has
// no material or the width leaves no room for the design.
Outcome<DesignCrop> design_crop(const cv::Mat& bgr, const RasterParams& settings, bool material_white, double margin_mm,
                                double px_per_mm, double mm_width, const DesignStrokes& strokes = {});

}  // namespace velmora

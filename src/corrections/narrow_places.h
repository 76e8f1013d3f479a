// Places where the cut part would be narrower than the cutter can make: a neck of material thinner
// than the minimum feature width burns away, a slit or a gap between outlines narrower than it
// cannot be cut.
#pragma once

#include <QString>

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace velmora {

// The minimum widths the Output tab's field and --min-feature take, in millimetres (0: no search).
inline constexpr double MAX_MIN_FEATURE_MM = 100.0;

enum class NarrowKind { Material, Gap };

// "material" or "gap": the key velmora-trace's JSON writes.
QString narrow_kind_key(NarrowKind kind);

// One place, reported at its narrowest chord: the chord's midpoint in picture pixels (pixel (i, j)
// covers [i, i+1) × [j, j+1)) and the width there, edge to edge, in pixels.
struct NarrowPlace {
    double x = 0;
    double y = 0;
    double width = 0;
    NarrowKind kind = NarrowKind::Material;

    bool operator==(const NarrowPlace&) const = default;
};

// Every place of `mask` (0/255) narrower than min_width_px, material and gaps, in the order of
// their narrowest chord's row, then column. `material_white`: which colour of the mask is material.
// A minimum of 0 (or less) finds nothing. The mask is only read.
//
// The widths come from the exact Euclidean feature transform of both colours (each pixel's nearest
// pixel of the other colour): two neighbouring pixels whose nearest pixels lie on opposite sides
// straddle the medial axis, and the segment between those two nearest pixels is a chord across the
// region. A chord counts when the region goes on past it along the axis for at least the chord's
// length on both sides (the background through pixel sides, material also across a corner, as the
// islands join it): that keeps corners (down to about 50°), the round ends of strokes and
// one-pixel bumps out, while a neck, a slit or a gap between two outlines stays in. Past the picture's
// border lies background: a thin strip of material against it is narrow, the open background
// beside it is never a gap. Chords across one connected too-narrow region are one place.
std::vector<NarrowPlace> find_narrow_places(const cv::Mat& mask, bool material_white, double min_width_px);

// The minimum feature width a run checks, in millimetres: the stored one when there is one, else
// the kerf (0 while no kerf is set: no check).
double min_feature_width_mm(std::optional<double> stored_mm, double kerf_mm);

// The minimum in picture pixels for a picture `img_w` pixels wide exported `mm_width` wide.
double min_feature_width_px(double min_mm, int img_w, double mm_width);

// "2 narrow places" with the Polish plural forms in a Polish interface ("2 wąskie miejsca",
// "5 wąskich miejsc"). For n ≥ 1.
QString narrow_places_text(int n);
// The status bar's read-out: "⚠ 2 wąskie miejsca"; empty for 0.
QString narrow_places_summary(int n);

}  // namespace velmora

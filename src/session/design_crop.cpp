#include "session/design_crop.h"

#include "common/texts.h"
#include "session/working_session.h"
#include "vectorize/pipeline.h"
#include "vectorize/preprocess.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace velmora {

std::optional<cv::Rect> design_box(const cv::Mat& bgr, const RasterParams& settings, bool material_white,
                                   const DesignStrokes& strokes, double stroke_px_per_mm)
{
    if (bgr.empty()) return std::nullopt;
    cv::Mat mask;
    if (!strokes.strokes.empty() && stroke_px_per_mm > 0) {
        // The mask the run will trace, strokes and all.
        RunChoices choices;
        choices.material_white = material_white;
        choices.mm_width = bgr.cols / stroke_px_per_mm;
        mask = corrected_mask(bgr, run_params(settings, choices, strokes.strokes, strokes.offset, bgr.cols));
    } else {
        mask = mask_from_grey(equalized_grey(bgr, settings), settings);
    }
    cv::Mat material;
    cv::compare(mask, material_white ? 255 : 0, material, cv::CMP_EQ);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(material, labels, stats, centroids, 8, CV_32S);
    const int smallest = std::max(4, settings.min_area);
    std::optional<cv::Rect> box;
    for (int k = 1; k < n; ++k) {  // 0 is the background
        if (stats.at<int>(k, cv::CC_STAT_AREA) < smallest) continue;
        const cv::Rect piece(stats.at<int>(k, cv::CC_STAT_LEFT), stats.at<int>(k, cv::CC_STAT_TOP), stats.at<int>(k, cv::CC_STAT_WIDTH),
                             stats.at<int>(k, cv::CC_STAT_HEIGHT));
        box = box ? (*box | piece) : piece;
    }
    return box;
}

std::optional<double> margin_px(int design_width_px, double margin_mm, double px_per_mm, double mm_width)
{
    if (margin_mm <= 0) return 0.0;
    if (px_per_mm > 0) return margin_mm * px_per_mm;
    const double design_mm = mm_width - 2 * margin_mm;
    if (!(design_mm > 0) || design_width_px <= 0) return std::nullopt;
    return margin_mm * design_width_px / design_mm;
}

cv::Rect with_margin(cv::Rect design, double margin_px, cv::Size size)
{
    // More than the picture's size reaches every edge; the nearest whole pixel keeps the margin
    // within half a pixel of what was asked.
    const double reach = std::max(size.width, size.height);
    const int m = static_cast<int>(std::lround(std::clamp(margin_px, 0.0, reach)));
    const cv::Rect grown(design.x - m, design.y - m, design.width + 2 * m, design.height + 2 * m);
    return grown & cv::Rect(0, 0, size.width, size.height);
}

Outcome<DesignCrop> design_crop(const cv::Mat& bgr, const RasterParams& settings, bool material_white, double margin_mm,
                                double px_per_mm, double mm_width, const DesignStrokes& strokes)
{
    const auto no_room = [&] {
        return Failure{T("szerokość {w} mm nie mieści motywu z marginesem {m} mm z obu stron", {{"w", mm_width}, {"m", margin_mm}})};
    };
    // The strokes' widths follow the export's scale. At a given width that scale is set by the
    // design itself: first the whole picture's, then once more at the design's.
    const bool known = px_per_mm > 0;
    std::optional<cv::Rect> design =
        design_box(bgr, settings, material_white, strokes, known ? px_per_mm : velmora::px_per_mm(bgr.cols, mm_width));
    if (!design) return Failure{T("na obrazie nie ma materiału, do którego można przyciąć")};
    std::optional<double> margin = margin_px(design->width, margin_mm, px_per_mm, mm_width);
    if (!margin) return no_room();
    const double design_mm = mm_width - 2 * std::max(0.0, margin_mm);
    if (!known && !strokes.strokes.empty()) {
        design = design_box(bgr, settings, material_white, strokes, design->width / design_mm);
        if (!design) return Failure{T("na obrazie nie ma materiału, do którego można przyciąć")};
        margin = margin_px(design->width, margin_mm, px_per_mm, mm_width);
        if (!margin) return no_room();
    }
    DesignCrop crop{with_margin(*design, *margin, bgr.size()), 0.0};
    if (!known) {
        // Where an edge of the picture cut a margin short, the width still holds the design at
        // the width asked: the whole part is then narrower than mm_width.
        const double reach = std::max(bgr.cols, bgr.rows);
        const int m = static_cast<int>(std::lround(std::clamp(*margin, 0.0, reach)));
        crop.mm_width = crop.part.width == design->width + 2 * m ? mm_width : crop.part.width * design_mm / design->width;
    }
    return crop;
}

}  // namespace velmora

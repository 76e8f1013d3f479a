#include "vectorize/mask_outlines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace velmora {

namespace {
// Rows are counted a band at a time, so that the temporary images stay small on any picture.
constexpr int BAND_ROWS = 256;
}  // namespace

MaskOutlines count_first_pixels(const cv::Mat& mask)
{
    CV_Assert(mask.type() == CV_8UC1);
    MaskOutlines out;
    const int w = mask.cols, h = mask.rows;
    if (w == 0 || h == 0) return out;
    // Whole-row operations that OpenCV vectorises: a pixel loop took 35–48 ms on an A4 page at
    // 300 dpi, a run's whole preprocessing some 60.
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    cv::Mat v, left_other, up_other, first, inner;
    for (int y0 = 0; y0 < h; y0 += BAND_ROWS) {
        const int y1 = std::min(h, y0 + BAND_ROWS);
        // The band with a row of context above and below where the picture has one.
        const int e0 = std::max(0, y0 - 1), e1 = std::min(h, y1 + 1);
        cv::compare(mask.rowRange(e0, e1), 0, v, cv::CMP_NE);
        const cv::Mat band = v.rowRange(y0 - e0, y1 - e0);
        // Boundary pixels: set, but not in the erosion by a cross (outside the picture is 0).
        cv::erode(v, inner, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        out.boundary_px += cv::countNonZero(band) - cv::countNonZero(inner.rowRange(y0 - e0, y1 - e0));
        // The first pixel of a region: neither its left nor its upper neighbour shares its colour
        // (outside the picture nothing does). Column 0 and the picture's top row are seen below.
        const int top = y0 == 0 ? 1 : 0;
        if (w > 1 && y1 - y0 - top > 0) {
            const cv::Mat rows = band.rowRange(top, band.rows);
            const cv::Mat rows_above = v.rowRange(y0 - e0 + top - 1, y1 - e0 - 1);
            cv::compare(rows.colRange(1, w), rows.colRange(0, w - 1), left_other, cv::CMP_NE);
            cv::compare(rows.colRange(1, w), rows_above.colRange(1, w), up_other, cv::CMP_NE);
            cv::bitwise_and(left_other, up_other, first);
            const long long firsts = cv::countNonZero(first);
            cv::bitwise_and(first, rows.colRange(1, w), first);
            const long long white = cv::countNonZero(first);
            out.white_regions += white;
            out.black_regions += firsts - white;
        }
    }
    // Column 0 (its left is outside) and the top row (its upper neighbour is outside).
    for (int y = 0; y < h; ++y) {
        const bool here = mask.at<uchar>(y, 0) != 0;
        if (y == 0 || (mask.at<uchar>(y - 1, 0) != 0) != here) ++(here ? out.white_regions : out.black_regions);
    }
    const uchar* top_row = mask.ptr<uchar>(0);
    for (int x = 1; x < w; ++x) {
        const bool here = top_row[x] != 0;
        if ((top_row[x - 1] != 0) != here) ++(here ? out.white_regions : out.black_regions);
    }
    return out;
}

MaskOutlines count_regions(const cv::Mat& mask)
{
    MaskOutlines out = count_first_pixels(mask);
    cv::Mat colour, labels;
    cv::compare(mask, 0, colour, cv::CMP_NE);
    out.white_regions = cv::connectedComponents(colour, labels, 4, CV_32S) - 1;  // label 0: the rest
    labels.release();
    cv::bitwise_not(colour, colour);
    out.black_regions = cv::connectedComponents(colour, labels, 4, CV_32S) - 1;
    return out;
}

MaskOutlines count_mask_outlines(const cv::Mat& mask, long long outlines_above, long long black_above)
{
    const MaskOutlines first = count_first_pixels(mask);
    return first.outlines() > outlines_above || first.black_regions > black_above ? count_regions(mask) : first;
}

}  // namespace velmora

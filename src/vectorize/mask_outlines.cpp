#include "vectorize/mask_outlines.h"

#include <opencv2/imgproc.hpp>

namespace velmora {

MaskOutlines count_first_pixels(const cv::Mat& mask)
{
    CV_Assert(mask.type() == CV_8UC1);
    MaskOutlines out;
    const int w = mask.cols, h = mask.rows;
    for (int y = 0; y < h; ++y) {
        const uchar* row = mask.ptr<uchar>(y);
        const uchar* up = y > 0 ? mask.ptr<uchar>(y - 1) : nullptr;
        const uchar* down = y + 1 < h ? mask.ptr<uchar>(y + 1) : nullptr;
        long long white = 0, black = 0, boundary = 0;
        for (int x = 0; x < w; ++x) {
            const bool v = row[x] != 0;
            // The first pixel of a region: neither its left nor its upper neighbour shares its colour.
            const bool left_same = x > 0 && (row[x - 1] != 0) == v;
            const bool up_same = up && (up[x] != 0) == v;
            const bool first = !left_same && !up_same;
            white += first && v;
            black += first && !v;
            if (v) boundary += x == 0 || x + 1 == w || !up || !down || !row[x - 1] || !row[x + 1] || !up[x] || !down[x];
        }
        out.white_regions += white;
        out.black_regions += black;
        out.boundary_px += boundary;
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

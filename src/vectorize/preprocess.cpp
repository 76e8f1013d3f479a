/*
 * Turns a colour scan into an 8-bit grey picture and then into a black-and-white mask, one
 * stateless OpenCV step per function. equalized_grey runs the first half in a fixed order: grey
 * conversion, optional inversion, brightness and contrast, stretching to the full 0–255 range,
 * then tile-wise equalisation. mask_from_grey takes that result through blur, binarisation and
 * morphological smoothing. The two are meant to be called in that order, and nothing is shared
 * between calls but the RasterParams passed in.
 */
#include "vectorize/preprocess.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {
// A single-channel input is copied whatever the index, so Red, Green and Blue all give the same
// picture of a grey source; for colour, index 2 is red because OpenCV stores channels as BGR.
cv::Mat channel(const cv::Mat& img, int index)
{
    if (img.channels() == 1) return img.clone();
    cv::Mat out;
    cv::extractChannel(img, out, index);
    return out;
}

cv::Mat luminance(const cv::Mat& img)
{
    if (img.channels() == 1) return img.clone();
    cv::Mat grey;
    // Four channels are read as BGRA; any other count above one is read as BGR.
    cv::cvtColor(img, grey, img.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}
}  // namespace

cv::Mat to_grey(const cv::Mat& bgr, GreyMethod method, int bw_thresh)
{
    switch (method) {
    case GreyMethod::Threshold: {
        cv::Mat bw;
        // Pixels strictly above bw_thresh become 255 and the rest 0: with bw_thresh 128, grey 128
        // gives 0 and 129 gives 255.
        cv::threshold(luminance(bgr), bw, bw_thresh, 255, cv::THRESH_BINARY);
        return bw;
    }
    case GreyMethod::Red: return channel(bgr, 2);
    case GreyMethod::Green: return channel(bgr, 1);
    case GreyMethod::Blue: return channel(bgr, 0);
    // Luminance breaks out to the shared return below, so a method value that matches no case ends
    // up there too.
    case GreyMethod::Luminance: break;
    }
    return luminance(bgr);
}

cv::Mat invert_grey(const cv::Mat& grey)
{
    cv::Mat out;
    cv::bitwise_not(grey, out);
    return out;
}

cv::Mat brightness_contrast(const cv::Mat& grey, int brightness, int contrast)
{
    // With nothing to change the input Mat itself is returned, sharing its pixels instead of
    // copying them.
    if (brightness == 0 && contrast == 0) return grey;
    cv::Mat out;
    // For example, contrast 50 and brightness 10 give alpha 1.5, so grey 100 becomes 160.
    cv::convertScaleAbs(grey, out, 1.0 + contrast / 100.0, static_cast<double>(brightness));
    return out;
}

cv::Mat autocontrast(const cv::Mat& grey)
{
    double lo = 0, hi = 0;
    cv::minMaxLoc(grey, &lo, &hi);
    // A flat picture would give a zero span and a division by zero in the table below.
    if (hi <= lo) return grey;
    // ⌊(v − lo) · 255 / (hi − lo)⌋ in integers: in floating point, v·scale + offset fell just short
    // of 255 for the brightest grey of 4 852 of the 32 640 (lo, hi) pairs, and truncation made it 254.
    const int l = static_cast<int>(lo), span = static_cast<int>(hi) - l;
    cv::Mat lut(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) {
        // With lo 50 and hi 200 the span is 150: grey 200 maps to 255 and grey 125 to 75·255/150 =
        // 127.5, truncated to 127. Values below lo cannot occur in the picture and are mapped to
        // 0.
        const int x = v < l ? 0 : (v - l) * 255 / span;
        lut.at<uchar>(v) = static_cast<uchar>(std::min(x, 255));
    }
    cv::Mat out;
    cv::LUT(grey, lut, out);
    return out;
}

cv::Mat equalize(const cv::Mat& grey)
{
    cv::Mat out;
    // A new CLAHE object is built on every call, so no state carries over between pictures.
    cv::createCLAHE(CLAHE_CLIP_LIMIT, cv::Size(CLAHE_TILES, CLAHE_TILES))->apply(grey, out);
    return out;
}

cv::Mat blur_grey(const cv::Mat& grey, int blur)
{
    if (blur <= 0) return grey;
    cv::Mat out;
    // For example, blur 2 gives a 5 × 5 kernel; a sigma of 0 lets OpenCV derive it from the kernel
    // size.
    const int side = 2 * blur + 1;
    cv::GaussianBlur(grey, out, cv::Size(side, side), 0);
    return out;
}

int adaptive_offset(int thresh)
{
    // thresh 0 gives −15, 128 gives trunc(15.06) − 15 = 0, and 255 gives 15. OpenCV subtracts C
    // from the local mean, so a negative C raises the cut.
    return static_cast<int>(thresh / 255.0 * 30.0) - 15;
}

int smoothing_radius(int smooth)
{
    // Any smooth below 40 still gives k = 1; smooth 60 gives 3.
    return std::max(1, smooth / 20);
}

cv::Mat binarize(const cv::Mat& blurred, const RasterParams& p, double* level)
{
    cv::Mat mask;
    if (level) *level = -1;
    // Canny takes precedence over adaptive, and adaptive over the thresh test; level stays −1 in
    // both of those branches.
    if (p.canny) {
        cv::Mat edges;
        cv::Canny(blurred, edges, p.canny_lo, p.canny_hi);
        // The 3 × 3 dilation widens the one-pixel Canny edges so that they form a usable mask.
        cv::dilate(edges, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    } else if (p.adaptive) {
        cv::adaptiveThreshold(blurred, mask, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, 2 * p.block + 1,
                              adaptive_offset(p.thresh));
    } else if (p.thresh == 0) {
        // With THRESH_OTSU, the threshold argument 0 is ignored and the level Otsu picked is
        // returned.
        const double otsu = cv::threshold(blurred, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        if (level) *level = otsu;
    } else {
        cv::threshold(blurred, mask, p.thresh, 255, cv::THRESH_BINARY);
        if (level) *level = p.thresh;
    }
    return mask;
}

cv::Mat smooth_mask(const cv::Mat& mask, int smooth)
{
    if (smooth <= 0) return mask;
    const int k = smoothing_radius(smooth);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * k + 1, 2 * k + 1));
    cv::Mat closed, opened;
    // Closing first fills small holes and gaps in the shapes; opening afterwards removes specks
    // smaller than the element.
    cv::morphologyEx(mask, closed, cv::MORPH_CLOSE, element);
    cv::morphologyEx(closed, opened, cv::MORPH_OPEN, element);
    return opened;
}

bool has_grey_levels(const cv::Mat& grey)
{
    // The scan stops at the third distinct value, and an empty picture gives false.
    bool seen[256] = {};
    int distinct = 0;
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x) {
            if (seen[row[x]]) continue;
            seen[row[x]] = true;
            if (++distinct > 2) return true;
        }
    }
    return false;
}

cv::Mat equalized_grey(cv::Mat bgr, const RasterParams& p, bool* grey_levels)
{
    cv::Mat grey = to_grey(bgr, p.bw_method, p.bw_thresh);
    bgr.release();  // 25 MB on an A4 scan
    if (p.invert) grey = invert_grey(grey);
    grey = brightness_contrast(grey, p.brightness, p.contrast);
    grey = autocontrast(grey);
    // This is measured before equalisation, which would split a two-valued drawing into more
    // values.
    if (grey_levels) *grey_levels = has_grey_levels(grey);
    return equalize(grey);
}

cv::Mat mask_from_grey(const cv::Mat& grey, const RasterParams& p, cv::Mat* blurred, double* level)
{
    cv::Mat b = blur_grey(grey, p.blur);
    cv::Mat mask = smooth_mask(binarize(b, p, level), p.smooth);
    // b is moved out only after the mask has been made from it.
    if (blurred) *blurred = std::move(b);
    return mask;
}

}  // namespace velmora

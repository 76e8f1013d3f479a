// Decoding a file into the full picture: an 8-bit blue-green-red image, or the decoder's message.
#pragma once

#include <QString>

#include <opencv2/core.hpp>

#include <utility>
#include <vector>

namespace velmora {

struct Decoded {
    cv::Mat bgr;    // 8-bit, three channels; empty on failure
    QString error;  // the decoder's own message on failure
    // A DXF drawing's kinds of entity that were not drawn, with their counts, most first.
    std::vector<std::pair<QString, long long>> skipped;
    bool ok() const { return !bgr.empty(); }
};

// PDF (by the name's ending, any case): the first page at 300 dpi. Anything else: a picture, its
// format found from the content.
Decoded decode_asset(const QString& path);

// Pictures through Qt's image readers (JPEG, PNG, BMP, GIF, TIFF, WebP …) and libavif for AVIF.
// Transparent and partly transparent pixels are blended onto white; every other mode (grey,
// bi-level, palette, 16-bit, CMYK) becomes 8-bit colour. The first frame of multi-frame files.
Decoded decode_picture(const QString& path);

// The first page of a PDF rendered by MuPDF at `dpi`, on white.
Decoded decode_pdf_first_page(const QString& path, double dpi = 300.0);

// The allocation limit for decoded pictures, in megabytes: a 300-dpi A1 scan (7000 × 9900 with
// alpha, about 280 MB) must load.
inline constexpr int PICTURE_ALLOCATION_LIMIT_MB = 2048;

}  // namespace velmora

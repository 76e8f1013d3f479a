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

// The longest a PDF page may take to render: a page of 44 million tiny fills (1.1 MB packed,
// 570 MB unpacked) rendered for 32 s; an A4 page of text or a drawing takes well under a second.
inline constexpr int PDF_RENDER_TIME_LIMIT_MS = 8000;

// The first page of a PDF rendered by MuPDF at `dpi`, on white. Rendering is stopped after
// time_limit_ms, and the page then fails with a message.
Decoded decode_pdf_first_page(const QString& path, double dpi = 300.0, int time_limit_ms = PDF_RENDER_TIME_LIMIT_MS);

// The memory one picture may cost from decoding to the last outline, in megabytes: a 300-dpi A1
// scan (7000 × 9900) must load, and so must an A0 page at 300 dpi (9933 × 14043).
inline constexpr int PICTURE_ALLOCATION_LIMIT_MB = 2048;
// Bytes a pixel costs at the peak of a run. Decoding holds Qt's picture (4 bytes, RGBA) and ours (3,
// BGR); the run holds the mask beside the two label images of the island search (1 + 4 + 4), and
// the window's background picture (3) beside them. Measured on 12 000² pictures: 11.4 bytes.
inline constexpr int PICTURE_RUN_BYTES_PER_PIXEL = 12;
// So a picture may have at most about 179 million pixels (13 000 × 13 000); one of 23 000² took
// 5.2 GB at the peak when the limit was set by its pixels alone.
inline constexpr qint64 MAX_PICTURE_PIXELS = (qint64(PICTURE_ALLOCATION_LIMIT_MB) << 20) / PICTURE_RUN_BYTES_PER_PIXEL;

}  // namespace velmora

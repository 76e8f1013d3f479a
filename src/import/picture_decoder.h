// Decoding a file into the full picture: an 8-bit blue-green-red image, or the decoder's message.
#pragma once

#include "common/outcome.h"
#include "import/picture_size.h"

#include <QString>

#include <opencv2/core.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// A decoded file; a failure carries the decoder's own message.
struct Decoded {
    cv::Mat bgr;  // 8-bit, three channels
    // A DXF drawing's kinds of entity that were not drawn, with their counts, most first.
    std::vector<std::pair<QString, long long>> skipped;
    // The picture's real size, when the file states one (picture_size.h).
    std::optional<PictureScale> scale;
};

// PDF (by the name's ending, any case): the first page at 300 dpi, its scale from the page's size.
// Anything else: a picture, its format found from the content, with the resolution it states.
Outcome<Decoded> decode_asset(const QString& path);

// The longest a PDF page may take to render: a page of 44 million tiny fills (1.1 MB packed,
// 570 MB unpacked) rendered for 32 s; an A4 page of text or a drawing takes well under a second.
inline constexpr int PDF_RENDER_TIME_LIMIT_MS = 8000;

// The memory one picture may cost from decoding to the last outline, in megabytes: a 300-dpi A1
// scan (7000 × 9900) must load.
inline constexpr int PICTURE_ALLOCATION_LIMIT_MB = 2048;
// Bytes a pixel costs at the peak of a run. Decoding holds Qt's picture (4 bytes, RGB32) and ours
// (3, BGR); the search for potrace's bands and then the island search each hold two label images
// (4 + 4) and two masks beside the run's own. Measured: 15.5 bytes a pixel (2.6 GB) on a 13 000²
// picture of 422 500 squares.
inline constexpr int PICTURE_RUN_BYTES_PER_PIXEL = 16;
// So a picture may have at most about 134 million pixels (11 585 × 11 585, or an A0 page at 280
// dpi); one of 23 000² took 5.2 GB at the peak when the limit was set by its pixels alone.
inline constexpr qint64 MAX_PICTURE_PIXELS = (qint64(PICTURE_ALLOCATION_LIMIT_MB) << 20) / PICTURE_RUN_BYTES_PER_PIXEL;

// Pictures through Qt's image readers (JPEG, PNG, BMP, GIF, TIFF, WebP …) and libavif for AVIF.
// Transparent and partly transparent pixels are blended onto white; every other mode (grey,
// bi-level, palette, 16-bit, CMYK) becomes 8-bit colour. The first frame of multi-frame files.
// A picture of more than max_pixels is refused (the fuzzing harness asks for less, so that a
// 36-byte GIF claiming a 32 264-pixel-wide canvas does not cost seconds an input).
Outcome<Decoded> decode_picture(const QString& path, qint64 max_pixels = MAX_PICTURE_PIXELS);

// The first page of a PDF rendered by MuPDF at `dpi`, on white. Rendering is stopped after
// time_limit_ms, and the page then fails with a message; a page of more than max_pixels at that
// resolution is refused before it is drawn.
Outcome<Decoded> decode_pdf_first_page(const QString& path, double dpi = 300.0, int time_limit_ms = PDF_RENDER_TIME_LIMIT_MS,
                              qint64 max_pixels = MAX_PICTURE_PIXELS);

}  // namespace velmora

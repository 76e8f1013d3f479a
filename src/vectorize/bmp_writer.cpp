/*
 * Builds an uncompressed 1-bit BMP of a CV_8UC1 mask in memory and saves it to the file in one
 * write. The layout is a fixed header and a two-colour palette, then any extra white rows, then
 * the mask rows from last to first, eight pixels per byte.
 */
#include "vectorize/bmp_writer.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora {

namespace {
// Little-endian, as BMP stores every header field.
void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
}  // namespace

Outcome<void> write_mask_bmp(const cv::Mat& mask, const QString& path, int white_rows_below)
{
    CV_Assert(mask.type() == CV_8UC1 && white_rows_below >= 0);
    const uint32_t w = static_cast<uint32_t>(mask.cols);
    const uint32_t below = static_cast<uint32_t>(white_rows_below);
    const uint32_t h = static_cast<uint32_t>(mask.rows) + below;
    // Rows are padded to whole 32-bit words: a 10 px wide mask takes 4 bytes per row.
    const uint32_t row_bytes = ((w + 31) / 32) * 4;
    // File header, info header and two 4-byte palette entries; pixel data starts right after.
    constexpr uint32_t offset = 14 + 40 + 8;
    const uint32_t image_bytes = row_bytes * h;

    std::vector<uint8_t> out;
    out.reserve(offset + image_bytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + image_bytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);  // BITMAPINFOHEADER
    put32(out, w);
    put32(out, h);  // positive: bottom-up rows
    put16(out, 1);
    put16(out, 1);  // bits per pixel
    put32(out, 0);  // no compression
    put32(out, image_bytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    // Two palette colours used; zero important colours means all of them.
    put32(out, 2);
    put32(out, 0);
    put32(out, 0x00000000);  // index 0: black
    put32(out, 0x00ffffff);  // index 1: white

    out.resize(offset + image_bytes, 0);
    uint8_t* dst = out.data() + offset;
    // 0xff sets every bit to palette index 1, so these rows, padding included, are white.
    std::fill(dst, dst + below * row_bytes, uint8_t(0xff));  // the bottom rows come first
    for (uint32_t r = below; r < h; ++r) {
        // File row r holds mask row h − 1 − r; at r = below that is the mask's last row.
        const uint8_t* src = mask.ptr<uint8_t>(static_cast<int>(h - 1 - r));
        uint8_t* row = dst + r * row_bytes;
        uint32_t x = 0;
        // Leftmost pixel goes in the high bit; any nonzero mask value becomes a 1 bit (white).
        for (; x + 8 <= w; x += 8) {
            row[x >> 3] = static_cast<uint8_t>((src[x] ? 0x80 : 0) | (src[x + 1] ? 0x40 : 0) | (src[x + 2] ? 0x20 : 0) |
                                               (src[x + 3] ? 0x10 : 0) | (src[x + 4] ? 0x08 : 0) |
                                               (src[x + 5] ? 0x04 : 0) | (src[x + 6] ? 0x02 : 0) | (src[x + 7] ? 0x01 : 0));
        }
        // Pixels left over when w is not a multiple of 8: x = 9 sets 0x40 in byte 1, and unset
        // bits stay 0 from the resize.
        for (; x < w; ++x) {
            if (src[x]) row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
    }

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()))
        return Failure{f.errorString()};
    return {};
}

}  // namespace velmora

// Files that lie about their size or are broken, for the decoder's tests and the import
// benchmark: each must end in a clear message, quickly and without taking the memory it claims.
#pragma once

#include <QByteArray>

#include <zlib.h>

#include <iterator>

namespace velmora::test {

// A PNG whose header claims w × h pixels (valid CRC), with an empty image-data chunk.
inline QByteArray png_header_claiming(quint32 w, quint32 h)
{
    QByteArray ihdr("IHDR");
    for (quint32 v : {w, h}) {
        for (int s = 24; s >= 0; s -= 8) ihdr.append(static_cast<char>((v >> s) & 0xff));
    }
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.append("\x00\x00\x00\x0d", 4);
    png += ihdr;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), static_cast<uInt>(ihdr.size()));
    for (int s = 24; s >= 0; s -= 8) png.append(static_cast<char>((crc >> s) & 0xff));
    // Empty IDAT and IEND, CRCs included: the header reads whole, the pixels are missing.
    png.append(QByteArray("\x00\x00\x00\x00IDAT\x35\xaf\x06\x1e\x00\x00\x00\x00IEND\xae\x42\x60\x82", 24));
    return png;
}

// A little-endian TIFF whose header claims w × h grey pixels, with no picture data.
inline QByteArray tiff_claiming(quint32 w, quint32 h)
{
    QByteArray t("II*\0", 4);
    const auto le = [&](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) t.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    le(8, 4);  // the directory follows the header
    const quint32 entries[][3] = {{256, 4, w}, {257, 4, h}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                                  {273, 4, 8}, {277, 3, 1}, {278, 4, 1}, {279, 4, 1}};
    le(std::size(entries), 2);
    for (const auto& e : entries) {
        le(e[0], 2);
        le(e[1], 2);
        le(1, 4);
        le(e[2], 4);
    }
    le(0, 4);
    return t;
}

// An AVIF file (any, small) whose image size box (ispe) is made to claim w × h pixels.
inline QByteArray avif_claiming(QByteArray avif, quint32 w, quint32 h)
{
    const qsizetype at = avif.indexOf("ispe");
    if (at < 0 || at + 16 > avif.size()) return avif;
    for (int i = 0; i < 4; ++i) {
        avif[at + 8 + i] = static_cast<char>((w >> (24 - 8 * i)) & 0xff);
        avif[at + 12 + i] = static_cast<char>((h >> (24 - 8 * i)) & 0xff);
    }
    return avif;
}

}  // namespace velmora::test

#include "import/picture_size.h"

#include <QBuffer>
#include <QIODevice>

#include <cmath>
#include <cstdint>

namespace velmora {

namespace {

// Blocks walked in a file's header at most (PNG chunks, JPEG segments, TIFF entries): a hostile
// file of empty chunks cannot keep the import reading.
constexpr int MAX_BLOCKS = 1024;

constexpr double MM_PER_INCH = 25.4;

// Bytes at an offset of the device, fewer at its end.
QByteArray bytes_at(QIODevice& f, qint64 at, qint64 n)
{
    if (at < 0 || at >= f.size() || !f.seek(at)) return {};
    return f.read(n);
}

quint32 be32(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<quint8>(b[at + k]);
    return v;
}

quint32 le32(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<quint8>(b[at + k]);
    return v;
}

quint16 be16(const QByteArray& b, qsizetype at)
{
    return static_cast<quint16>((static_cast<quint8>(b[at]) << 8) | static_cast<quint8>(b[at + 1]));
}

std::optional<PictureScale> scale_of(double px_per_mm, SizeSource source)
{
    if (!std::isfinite(px_per_mm) || px_per_mm <= 0) return std::nullopt;
    return PictureScale{px_per_mm, source};
}

// PNG: the pHYs chunk, which comes before the first IDAT.
std::optional<PictureScale> png_resolution(QIODevice& f)
{
    qint64 at = 8;
    for (int n = 0; n < MAX_BLOCKS; ++n) {
        const QByteArray head = bytes_at(f, at, 8);
        if (head.size() < 8) return std::nullopt;
        const quint32 length = be32(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT" || type == "IEND") return std::nullopt;
        if (type == "pHYs") {
            const QByteArray data = bytes_at(f, at + 8, 9);
            // Unit 1 is the metre; unit 0 states only the pixels' aspect ratio.
            if (length < 9 || data.size() < 9 || data[8] != 1) return std::nullopt;
            return scale_of(be32(data, 0) / 1000.0, SizeSource::Png);
        }
        at += 12 + static_cast<qint64>(length);
    }
    return std::nullopt;
}

// A TIFF structure (a TIFF file, or the EXIF block of a JPEG) starting at `base` of the device:
// XResolution (tag 282, a rational) in ResolutionUnit (tag 296: 2 inch, the default, or 3 cm).
std::optional<double> tiff_px_per_mm(QIODevice& f, qint64 base)
{
    const QByteArray header = bytes_at(f, base, 8);
    if (header.size() < 8) return std::nullopt;
    const bool little = header.startsWith("II*");
    if (!little && !header.startsWith(QByteArray("MM\0*", 4))) return std::nullopt;
    const auto u32 = [little](const QByteArray& b, qsizetype at) { return little ? le32(b, at) : be32(b, at); };
    const auto u16 = [little](const QByteArray& b, qsizetype at) {
        return little ? static_cast<quint16>(static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8)) : be16(b, at);
    };
    const qint64 ifd = base + u32(header, 4);
    const QByteArray count_bytes = bytes_at(f, ifd, 2);
    if (count_bytes.size() < 2) return std::nullopt;
    const int entries = std::min<int>(u16(count_bytes, 0), MAX_BLOCKS);
    const QByteArray table = bytes_at(f, ifd + 2, 12 * static_cast<qint64>(entries));
    std::optional<double> resolution;
    int unit = 2;
    for (int k = 0; k + 1 <= entries && 12 * (k + 1) <= table.size(); ++k) {
        const qsizetype e = 12 * k;
        const quint16 tag = u16(table, e), type = u16(table, e + 2);
        if (tag == 296 && type == 3) unit = u16(table, e + 8);  // SHORT, held in the entry itself
        if (tag == 282 && type == 5) {                           // RATIONAL, held at an offset
            const QByteArray value = bytes_at(f, base + u32(table, e + 8), 8);
            if (value.size() < 8) continue;
            const quint32 num = u32(value, 0), den = u32(value, 4);
            if (den != 0) resolution = static_cast<double>(num) / den;
        }
    }
    if (!resolution) return std::nullopt;
    if (unit == 2) return *resolution / MM_PER_INCH;
    if (unit == 3) return *resolution / 10.0;
    return std::nullopt;  // 1: no absolute unit, only the aspect ratio
}

// JPEG: the JFIF density of APP0, else the EXIF resolution of APP1; both come before the scan.
std::optional<PictureScale> jpeg_resolution(QIODevice& f)
{
    qint64 at = 2;
    std::optional<double> exif;
    for (int n = 0; n < MAX_BLOCKS; ++n) {
        const QByteArray head = bytes_at(f, at, 4);
        if (head.size() < 4 || static_cast<quint8>(head[0]) != 0xFF) break;
        const quint8 marker = static_cast<quint8>(head[1]);
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
        const quint16 length = be16(head, 2);
        if (length < 2) break;
        if (marker == 0xE0) {
            const QByteArray app = bytes_at(f, at + 4, 12);
            // "JFIF\0", version (2), units (1: dots per inch, 2: per cm, 0: aspect ratio only), x density (2)
            if (app.size() >= 10 && app.startsWith(QByteArray("JFIF\0", 5))) {
                const quint8 units = static_cast<quint8>(app[7]);
                const double density = be16(app, 8);
                if (units == 1) return scale_of(density / MM_PER_INCH, SizeSource::Jpeg);
                if (units == 2) return scale_of(density / 10.0, SizeSource::Jpeg);
            }
        } else if (marker == 0xE1 && !exif) {
            if (bytes_at(f, at + 4, 6) == QByteArray("Exif\0\0", 6)) exif = tiff_px_per_mm(f, at + 10);
        }
        at += 2 + length;
    }
    if (exif) return scale_of(*exif, SizeSource::Jpeg);
    return std::nullopt;
}

// BMP: the pixels per metre of a BITMAPINFOHEADER or later (the OS/2 core header has none).
std::optional<PictureScale> bmp_resolution(QIODevice& f)
{
    const QByteArray head = bytes_at(f, 0, 42);
    if (head.size() < 42 || le32(head, 14) < 40) return std::nullopt;
    const auto x = static_cast<qint32>(le32(head, 38));
    return scale_of(x / 1000.0, SizeSource::Bmp);
}

}  // namespace

QString size_source_key(SizeSource source)
{
    return key_of(SIZE_SOURCE_KEYS, source);
}

std::optional<PictureScale> stored_resolution(QIODevice& file)
{
    const QByteArray magic = bytes_at(file, 0, 8);
    if (magic.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return png_resolution(file);
    if (magic.startsWith("\xFF\xD8\xFF")) return jpeg_resolution(file);
    if (magic.startsWith("II*") || magic.startsWith(QByteArray("MM\0*", 4))) {
        if (const std::optional<double> px = tiff_px_per_mm(file, 0)) return scale_of(*px, SizeSource::Tiff);
        return std::nullopt;
    }
    if (magic.startsWith("BM")) return bmp_resolution(file);
    return std::nullopt;
}

std::optional<PictureScale> stored_resolution(const QByteArray& bytes)
{
    QByteArray copy = bytes;  // QBuffer wants a non-const array; this shares the bytes
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return stored_resolution(buffer);
}

std::optional<double> dxf_unit_mm(std::optional<int> code)
{
    // AutoCAD's $INSUNITS codes; 21 is the US survey foot (1200/3937 m).
    switch (code.value_or(0)) {
    case 0: return 1.0;  // unitless: a cutter's drawing is in millimetres
    case 1: return 25.4;
    case 2: return 304.8;
    case 3: return 1'609'344.0;
    case 4: return 1.0;
    case 5: return 10.0;
    case 6: return 1000.0;
    case 7: return 1e6;
    case 8: return 25.4e-6;
    case 9: return 0.0254;
    case 10: return 914.4;
    case 11: return 1e-7;
    case 12: return 1e-6;
    case 13: return 1e-3;
    case 14: return 100.0;
    case 15: return 1e4;
    case 16: return 1e5;
    case 17: return 1e12;
    case 18: return 1.495978707e14;
    case 19: return 9.4607304725808e18;
    case 20: return 3.0856775814913673e19;
    case 21: return 1.2e6 / 3937.0;
    default: return std::nullopt;
    }
}

std::optional<int> placeholder_dpi(const PictureScale& scale)
{
    if (scale.source == SizeSource::Pdf || scale.source == SizeSource::Dxf) return std::nullopt;
    // A PNG or BMP stores whole pixels per metre: 72 dpi is kept as 2835, read back as 72.009.
    const double dpi = scale.px_per_mm * 25.4;
    for (const int placeholder : {72, 96})
        if (std::abs(dpi - placeholder) < 0.5) return placeholder;
    return std::nullopt;
}

}  // namespace velmora

#include "import/picture_decoder.h"

#include "common/texts.h"
#include "diagnostics/log.h"
#include "import/dxf_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <avif/avif.h>
#include <opencv2/imgproc.hpp>

extern "C" {
#include <mupdf/fitz.h>
}

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <optional>

namespace velmora {

namespace {

Decoded failure(const QString& message)
{
    return {cv::Mat(), message};
}

// The largest decoded picture, in bytes: four bytes a pixel, the widest form it passes through.
constexpr qint64 PICTURE_BUDGET_BYTES = qint64(PICTURE_ALLOCATION_LIMIT_MB) * 1024 * 1024;

bool fits_budget(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= PICTURE_BUDGET_BYTES / 4 / h;
}

Decoded too_large(qint64 w, qint64 h)
{
    return failure(T("obraz za duży: {w} × {h} px (najwyżej {mb} MB)",
                     {{"w", static_cast<long long>(w)}, {"h", static_cast<long long>(h)}, {"mb", PICTURE_ALLOCATION_LIMIT_MB}}));
}

// PNG colour types 0 (grey) and 2 (RGB) may name one colour transparent (a tRNS chunk). Qt gives
// such a picture an alpha channel; it is no alpha picture, and keeps its colours.
bool colour_keyed_png(const QByteArray& head)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (head.size() < 26 || !head.startsWith(signature) || head.mid(12, 4) != "IHDR") return false;
    const int colour_type = static_cast<uchar>(head[25]);
    return colour_type == 0 || colour_type == 2;
}

// Blends a straight-alpha picture onto white: transparent pixels become white, partly transparent
// ones are mixed with it.
cv::Mat composite_on_white(const uchar* rgba, int w, int h, std::size_t stride, bool bgra_order)
{
    cv::Mat out(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y) {
        const uchar* src = rgba + static_cast<std::size_t>(y) * stride;
        uchar* dst = out.ptr<uchar>(y);
        for (int x = 0; x < w; ++x, src += 4, dst += 3) {
            const int a = src[3];
            const int r = bgra_order ? src[2] : src[0];
            const int g = src[1];
            const int b = bgra_order ? src[0] : src[2];
            dst[0] = static_cast<uchar>((b * a + 255 * (255 - a) + 127) / 255);
            dst[1] = static_cast<uchar>((g * a + 255 * (255 - a) + 127) / 255);
            dst[2] = static_cast<uchar>((r * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return out;
}

cv::Mat from_qimage(const QImage& image, bool keep_colours)
{
    if (image.hasAlphaChannel() && !keep_colours) {
        // ARGB32 is stored as B, G, R, A bytes on little-endian machines; RGBA8888 is byte-ordered.
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull()) throw std::bad_alloc();
        return composite_on_white(rgba.constBits(), rgba.width(), rgba.height(),
                                  static_cast<std::size_t>(rgba.bytesPerLine()), false);
    }
    // Dropping an alpha channel keeps the colours: Qt's readers give straight (not premultiplied) alpha.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) throw std::bad_alloc();
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       static_cast<std::size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// An ISO base-media file whose ftyp box names an AVIF brand, as its major brand or among its
// compatible ones (a file may say mif1 first and avif after).
bool is_avif(const QByteArray& head)
{
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") return false;
    const quint32 box = (quint32(uchar(head[0])) << 24) | (quint32(uchar(head[1])) << 16) |
                        (quint32(uchar(head[2])) << 8) | quint32(uchar(head[3]));
    const qsizetype end = std::min<qsizetype>(head.size(), box);
    const auto avif_brand = [&](qsizetype at) {
        const QByteArray brand = head.mid(at, 4);
        return brand == "avif" || brand == "avis";
    };
    if (avif_brand(8)) return true;
    for (qsizetype at = 16; at + 4 <= end; at += 4) {  // after major brand and minor version
        if (avif_brand(at)) return true;
    }
    return false;
}

// The size an AVIF file's first image-extent box (ispe) claims, read before libavif parses the
// file: libavif refuses large pictures with only "BMFF parsing failed", this names the size.
std::optional<std::pair<quint32, quint32>> claimed_avif_size(const QByteArray& bytes)
{
    const qsizetype at = bytes.indexOf("ispe");
    if (at < 4 || at + 16 > bytes.size()) return std::nullopt;
    const auto be32 = [&](qsizetype i) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<quint8>(bytes[i + k]);
        return v;
    };
    return std::make_pair(be32(at + 8), be32(at + 12));
}

Decoded decode_avif(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return failure(f.errorString());
    const QByteArray bytes = f.readAll();
    if (const auto claimed = claimed_avif_size(bytes); claimed && !fits_budget(claimed->first, claimed->second))
        return too_large(claimed->first, claimed->second);
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(), &avifDecoderDestroy);
    if (!decoder) throw std::bad_alloc();
    avifResult r = avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                                          static_cast<size_t>(bytes.size()));
    if (r == AVIF_RESULT_OK) r = avifDecoderParse(decoder.get());
    // The size is known once the header is read: a picture past the budget is refused before
    // anything is decoded.
    if (r == AVIF_RESULT_OK && !fits_budget(decoder->image->width, decoder->image->height))
        return too_large(decoder->image->width, decoder->image->height);
    if (r == AVIF_RESULT_OK) r = avifDecoderNextImage(decoder.get());
    if (r != AVIF_RESULT_OK) return failure(QStringLiteral("AVIF: ") + QString::fromUtf8(avifResultToString(r)));

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoder->image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    cv::Mat bgra(static_cast<int>(rgb.height), static_cast<int>(rgb.width), CV_8UC4);
    rgb.pixels = bgra.data;
    rgb.rowBytes = static_cast<uint32_t>(bgra.step);
    r = avifImageYUVToRGB(decoder->image, &rgb);
    if (r != AVIF_RESULT_OK) return failure(QStringLiteral("AVIF: ") + QString::fromUtf8(avifResultToString(r)));
    // Without an alpha plane libavif fills alpha with opaque, so blending changes nothing.
    return {composite_on_white(bgra.data, bgra.cols, bgra.rows, bgra.step, true), {}};
}

void mupdf_to_log(void* kind, const char* message)
{
    log_line(QStringLiteral("MuPDF (") + QString::fromUtf8(static_cast<const char*>(kind)) + QStringLiteral("): ") +
             QString::fromUtf8(message));
}

}  // namespace

Decoded decode_picture(const QString& path)
{
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return failure(f.errorString());
        if (f.size() == 0) return failure(T("plik jest pusty"));
        const QByteArray head = f.read(4096);
        f.close();
        if (is_avif(head)) return decode_avif(path);

        QImageReader::setAllocationLimit(PICTURE_ALLOCATION_LIMIT_MB);
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(false);  // the orientation tag is not applied: used as stored
        if (!reader.canRead()) return failure(T("to nie jest obraz ani PDF: {name}", {{"name", QFileInfo(path).fileName()}}));
        // Most formats tell their size from the header: a picture past the budget is refused
        // before anything is decoded.
        const QSize size = reader.size();
        if (size.isValid() && !fits_budget(size.width(), size.height())) return too_large(size.width(), size.height());
        const QImage image = reader.read();
        if (image.isNull()) return failure(reader.errorString());
        return {from_qimage(image, colour_keyed_png(head)), {}};
    } catch (const std::bad_alloc&) {
        return failure(T("za mało pamięci na ten obraz"));
    } catch (const cv::Exception& e) {
        return failure(QString::fromStdString(e.what()));
    }
}

Decoded decode_pdf_first_page(const QString& path, double dpi)
{
    {
        QFileInfo info(path);
        if (info.isFile() && info.size() == 0) return failure(T("plik jest pusty"));
    }
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) return failure(T("MuPDF: brak pamięci"));
    // MuPDF's own warnings and errors go to our log, not to the standard error stream.
    fz_set_warning_callback(ctx, mupdf_to_log, const_cast<char*>("ostrzeżenie"));
    fz_set_error_callback(ctx, mupdf_to_log, const_cast<char*>("błąd"));
    fz_document* doc = nullptr;
    fz_page* page = nullptr;
    fz_pixmap* pix = nullptr;
    QString error;
    QSize too_big;
    const QByteArray file = QFile::encodeName(path);
    // Set inside the try and used after it: kept out of registers across MuPDF's longjmp.
    fz_var(doc);
    fz_var(page);
    fz_var(pix);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, file.constData());
        if (fz_needs_password(ctx, doc)) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is encrypted (password required)");
        if (fz_count_pages(ctx, doc) < 1) fz_throw(ctx, FZ_ERROR_GENERIC, "the document has no pages");
        const float zoom = static_cast<float>(dpi / 72.0);
        const fz_matrix ctm = fz_scale(zoom, zoom);
        page = fz_load_page(ctx, doc, 0);
        // The picture's size before it is drawn: a page past the budget is refused at once.
        const fz_irect box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm));
        const qint64 w = qint64(box.x1) - box.x0, h = qint64(box.y1) - box.y0;
        if (fits_budget(w, h)) pix = fz_new_pixmap_from_page(ctx, page, ctm, fz_device_rgb(ctx), 0);
        else if (w > 0 && h > 0) too_big = QSize(static_cast<int>(std::min<qint64>(w, INT_MAX)), static_cast<int>(std::min<qint64>(h, INT_MAX)));
    }
    fz_catch(ctx)
    {
        error = QStringLiteral("PDF: ") + QString::fromUtf8(fz_caught_message(ctx));
    }
    if (!pix && error.isEmpty() && too_big.isEmpty()) error = T("PDF: strona nie ma rozmiaru");
    if (!too_big.isEmpty()) {
        error = T("strona za duża przy {dpi} dpi: {w} × {h} px",
                  {{"dpi", dpi}, {"w", too_big.width()}, {"h", too_big.height()}});
    }

    Decoded out;
    if (pix) {
        try {
            const int w = fz_pixmap_width(ctx, pix), h = fz_pixmap_height(ctx, pix), n = fz_pixmap_components(ctx, pix);
            const cv::Mat view(h, w, n == 4 ? CV_8UC4 : CV_8UC3, fz_pixmap_samples(ctx, pix),
                               static_cast<std::size_t>(fz_pixmap_stride(ctx, pix)));
            cv::cvtColor(view, out.bgr, n == 4 ? cv::COLOR_RGBA2BGR : cv::COLOR_RGB2BGR);
        } catch (const cv::Exception& e) {
            out = failure(QString::fromStdString(e.what()));
        }
    } else {
        out = failure(error);
    }
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    return out;
}

Decoded decode_asset(const QString& path)
{
    if (path.toLower().endsWith(QLatin1String(".pdf"))) return decode_pdf_first_page(path);
    if (path.toLower().endsWith(QLatin1String(".dxf"))) return decode_dxf(path);
    return decode_picture(path);
}

}  // namespace velmora

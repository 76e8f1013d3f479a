#include "import/picture_decoder.h"

#include "common/texts.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <avif/avif.h>
#include <opencv2/imgproc.hpp>

extern "C" {
#include <mupdf/fitz.h>
}

#include <memory>
#include <new>

namespace velmora {

namespace {

Decoded failure(const QString& message)
{
    return {cv::Mat(), message};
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

cv::Mat from_qimage(const QImage& image)
{
    if (image.hasAlphaChannel()) {
        // ARGB32 is stored as B, G, R, A bytes on little-endian machines; RGBA8888 is byte-ordered.
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull()) throw std::bad_alloc();
        return composite_on_white(rgba.constBits(), rgba.width(), rgba.height(),
                                  static_cast<std::size_t>(rgba.bytesPerLine()), false);
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) throw std::bad_alloc();
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       static_cast<std::size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

bool is_avif(const QByteArray& head)
{
    return head.size() >= 12 && head.mid(4, 4) == "ftyp" && (head.mid(8, 4) == "avif" || head.mid(8, 4) == "avis");
}

Decoded decode_avif(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return failure(f.errorString());
    const QByteArray bytes = f.readAll();
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(), &avifDecoderDestroy);
    if (!decoder) throw std::bad_alloc();
    avifResult r = avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                                          static_cast<size_t>(bytes.size()));
    if (r == AVIF_RESULT_OK) r = avifDecoderParse(decoder.get());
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

}  // namespace

Decoded decode_picture(const QString& path)
{
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return failure(f.errorString());
        const QByteArray head = f.read(32);
        f.close();
        if (is_avif(head)) return decode_avif(path);

        QImageReader::setAllocationLimit(PICTURE_ALLOCATION_LIMIT_MB);
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(false);  // the orientation tag is not applied: used as stored
        const QImage image = reader.read();
        if (image.isNull()) return failure(reader.errorString());
        return {from_qimage(image), {}};
    } catch (const std::bad_alloc&) {
        return failure(T("za mało pamięci na ten obraz"));
    } catch (const cv::Exception& e) {
        return failure(QString::fromStdString(e.what()));
    }
}

Decoded decode_pdf_first_page(const QString& path, double dpi)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) return failure(T("MuPDF: brak pamięci"));
    fz_document* doc = nullptr;
    fz_pixmap* pix = nullptr;
    QString error;
    const QByteArray file = QFile::encodeName(path);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, file.constData());
        if (fz_needs_password(ctx, doc)) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is encrypted (password required)");
        if (fz_count_pages(ctx, doc) < 1) fz_throw(ctx, FZ_ERROR_GENERIC, "the document has no pages");
        const float zoom = static_cast<float>(dpi / 72.0);
        pix = fz_new_pixmap_from_page_number(ctx, doc, 0, fz_scale(zoom, zoom), fz_device_rgb(ctx), 0);
    }
    fz_catch(ctx)
    {
        error = QStringLiteral("PDF: ") + QString::fromUtf8(fz_caught_message(ctx));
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
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    return out;
}

Decoded decode_asset(const QString& path)
{
    if (path.toLower().endsWith(QLatin1String(".pdf"))) return decode_pdf_first_page(path);
    return decode_picture(path);
}

}  // namespace velmora

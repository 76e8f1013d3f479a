#include "import/picture_decoder.h"

#include "common/input_file.h"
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
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace velmora {

namespace {

Failure failure(const QString& message)
{
    return Failure{message};
}

Outcome<Decoded> success(cv::Mat bgr)
{
    return Decoded{std::move(bgr), {}, std::nullopt};
}

bool fits_budget(qint64 w, qint64 h, qint64 max_pixels = MAX_PICTURE_PIXELS)
{
    return w > 0 && h > 0 && w <= max_pixels / h;
}

Failure too_large(qint64 w, qint64 h, qint64 max_pixels = MAX_PICTURE_PIXELS)
{
    return failure(T("obraz za duży: {w} × {h} px (najwyżej {mb} MB)",
                     {{"w", static_cast<long long>(w)}, {"h", static_cast<long long>(h)}, {"mb", max_pixels * PICTURE_RUN_BYTES_PER_PIXEL >> 20}}));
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

// Blends a straight-alpha picture onto white into out (h rows of w, 8-bit BGR): transparent pixels
// become white, partly transparent ones are mixed with it.
void composite_on_white(const uchar* rgba, int w, int h, std::size_t stride, bool bgra_order, cv::Mat& out)
{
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
}

// Rows converted at a time: a band of a 13 000-pixel-wide picture is a few megabytes in any form.
constexpr int CONVERSION_BAND_ROWS = 64;

// The picture in 8-bit BGR, converted a band of rows at a time: whole-picture intermediates (RGBA
// or RGB of the whole picture beside Qt's own and the result) took 5.2 GB at the peak for a white
// 23 000² PNG; now the peak is Qt's picture and the result.
cv::Mat from_qimage(const QImage& image, bool keep_colours)
{
    const int w = image.width(), h = image.height();
    cv::Mat out(h, w, CV_8UC3);
    const bool blend = image.hasAlphaChannel() && !keep_colours;
    for (int y0 = 0; y0 < h; y0 += CONVERSION_BAND_ROWS) {
        const int rows = std::min(CONVERSION_BAND_ROWS, h - y0);
        cv::Mat dst = out.rowRange(y0, y0 + rows);
        const QImage band = image.copy(0, y0, w, rows);
        if (band.isNull()) throw std::bad_alloc();
        if (blend) {
            // ARGB32 is stored as B, G, R, A bytes on little-endian machines; RGBA8888 is byte-ordered.
            const QImage rgba = band.convertToFormat(QImage::Format_RGBA8888);
            if (rgba.isNull()) throw std::bad_alloc();
            composite_on_white(rgba.constBits(), w, rows, static_cast<std::size_t>(rgba.bytesPerLine()), false, dst);
            continue;
        }
        // Dropping an alpha channel keeps the colours: Qt's readers give straight (not premultiplied) alpha.
        const QImage rgb = band.convertToFormat(QImage::Format_RGB888);
        if (rgb.isNull()) throw std::bad_alloc();
        const cv::Mat view(rows, w, CV_8UC3, const_cast<uchar*>(rgb.constBits()), static_cast<std::size_t>(rgb.bytesPerLine()));
        cv::cvtColor(view, dst, cv::COLOR_RGB2BGR);  // into the band of out: same size and type
    }
    return out;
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

Outcome<Decoded> decode_avif(const QString& path, qint64 max_pixels)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return failure(f.errorString());
    const QByteArray bytes = f.readAll();
    if (const auto claimed = claimed_avif_size(bytes); claimed && !fits_budget(claimed->first, claimed->second, max_pixels))
        return too_large(claimed->first, claimed->second, max_pixels);
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(), &avifDecoderDestroy);
    if (!decoder) throw std::bad_alloc();
    avifResult r = avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                                          static_cast<size_t>(bytes.size()));
    if (r == AVIF_RESULT_OK) r = avifDecoderParse(decoder.get());
    // The size is known once the header is read: a picture past the budget is refused before
    // anything is decoded.
    if (r == AVIF_RESULT_OK && !fits_budget(decoder->image->width, decoder->image->height, max_pixels))
        return too_large(decoder->image->width, decoder->image->height, max_pixels);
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
    cv::Mat out(bgra.rows, bgra.cols, CV_8UC3);
    composite_on_white(bgra.data, bgra.cols, bgra.rows, bgra.step, true, out);
    return success(std::move(out));
}

void mupdf_to_log(void* kind, const char* message)
{
    log_line(QStringLiteral("MuPDF (") + QString::fromUtf8(static_cast<const char*>(kind)) + QStringLiteral("): ") +
             QString::fromUtf8(message));
}

// Sets a MuPDF cookie's abort flag when time_limit_ms have passed, unless stopped first.
class RenderWatchdog {
public:
    RenderWatchdog(fz_cookie& cookie, int time_limit_ms)
        : thread_([this, &cookie, time_limit_ms] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, std::chrono::milliseconds(time_limit_ms), [this] { return stopped_; })) {
                  // MuPDF reads the flag without a lock, as its documentation intends.
                  std::atomic_ref<int>(cookie.abort).store(1);
                  fired_ = true;
              }
          })
    {
    }
    ~RenderWatchdog() { stop(); }
    RenderWatchdog(const RenderWatchdog&) = delete;
    RenderWatchdog& operator=(const RenderWatchdog&) = delete;

    // Ends the watch; true when the time had run out.
    bool stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;  // last: started once the members above exist
};

}  // namespace

Outcome<Decoded> decode_picture(const QString& path, qint64 max_pixels)
{
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return failure(f.errorString());
        if (f.size() == 0) return failure(T("plik jest pusty"));
        const QByteArray head = f.read(4096);
        const std::optional<PictureScale> scale = stored_resolution(f);
        f.close();
        if (is_avif(head)) return decode_avif(path, max_pixels);

        // Qt's own limit, for formats that do not tell their size before decoding: the largest
        // picture allowed in the widest form Qt decodes to (16-bit RGBA, 8 bytes a pixel).
        QImageReader::setAllocationLimit(static_cast<int>((max_pixels * 8 >> 20) + 1));
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(false);  // the orientation tag is not applied: used as stored
        if (!reader.canRead()) return failure(T("to nie jest obraz ani PDF: {name}", {{"name", QFileInfo(path).fileName()}}));
        // Most formats tell their size from the header: a picture past the budget is refused
        // before anything is decoded.
        const QSize size = reader.size();
        if (size.isValid() && !fits_budget(size.width(), size.height(), max_pixels))
            return too_large(size.width(), size.height(), max_pixels);
        const QImage image = reader.read();
        if (image.isNull()) return failure(reader.errorString());
        // A format that does not tell its size first is held to the same limit once it is read.
        if (!fits_budget(image.width(), image.height(), max_pixels)) return too_large(image.width(), image.height(), max_pixels);
        Decoded out{from_qimage(image, colour_keyed_png(head)), {}, scale};
        return out;
    } catch (const std::bad_alloc&) {
        return failure(T("za mało pamięci na ten obraz"));
    } catch (const cv::Exception& e) {
        return failure(QString::fromStdString(e.what()));
    }
}

Outcome<Decoded> decode_pdf_first_page(const QString& path, double dpi, int time_limit_ms, qint64 max_pixels)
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
    fz_device* dev = nullptr;
    QString error;
    QSize too_big;
    double page_width_pt = 0;
    const QByteArray file = QFile::encodeName(path);
    // MuPDF looks at the cookie's abort flag between the page's operators: a watchdog sets it when
    // the time is up, and the page is then given up.
    fz_cookie cookie{};
    RenderWatchdog watchdog(cookie, time_limit_ms);
    // Set inside the try and used after it: kept out of registers across MuPDF's longjmp.
    fz_var(doc);
    fz_var(page);
    fz_var(pix);
    fz_var(dev);
    fz_var(page_width_pt);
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
        const fz_rect bounds = fz_bound_page(ctx, page);
        page_width_pt = static_cast<double>(bounds.x1) - bounds.x0;
        const fz_irect box = fz_round_rect(fz_transform_rect(bounds, ctm));
        const qint64 w = qint64(box.x1) - box.x0, h = qint64(box.y1) - box.y0;
        if (fits_budget(w, h, max_pixels)) {
            // As fz_new_pixmap_from_page draws, with the cookie passed on.
            pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 0);
            fz_clear_pixmap_with_value(ctx, pix, 0xff);
            dev = fz_new_draw_device(ctx, ctm, pix);
            fz_run_page(ctx, page, dev, fz_identity, &cookie);
            fz_close_device(ctx, dev);
        } else if (w > 0 && h > 0) {
            too_big = QSize(static_cast<int>(std::min<qint64>(w, INT_MAX)), static_cast<int>(std::min<qint64>(h, INT_MAX)));
        }
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, dev);
    }
    fz_catch(ctx)
    {
        error = QStringLiteral("PDF: ") + QString::fromUtf8(fz_caught_message(ctx));
    }
    if (watchdog.stop()) {
        // An aborted page ends early, with or without an error: what is drawn is not the page.
        error = T("PDF: rysowanie strony przerwane po {s} s", {{"s", time_limit_ms / 1000.0}});
        fz_drop_pixmap(ctx, pix);
        pix = nullptr;
    }
    if (!pix && error.isEmpty() && too_big.isEmpty()) error = T("PDF: strona nie ma rozmiaru");
    if (!too_big.isEmpty()) {
        error = T("strona za duża przy {dpi} dpi: {w} × {h} px",
                  {{"dpi", dpi}, {"w", too_big.width()}, {"h", too_big.height()}});
    }

    Outcome<Decoded> out = Failure{};
    if (pix && error.isEmpty()) {
        try {
            const int w = fz_pixmap_width(ctx, pix), h = fz_pixmap_height(ctx, pix), n = fz_pixmap_components(ctx, pix);
            const cv::Mat view(h, w, n == 4 ? CV_8UC4 : CV_8UC3, fz_pixmap_samples(ctx, pix),
                               static_cast<std::size_t>(fz_pixmap_stride(ctx, pix)));
            cv::Mat bgr;
            cv::cvtColor(view, bgr, n == 4 ? cv::COLOR_RGBA2BGR : cv::COLOR_RGB2BGR);
            // The page's own width, not dpi/25.4: the picture's width is rounded to whole pixels,
            // and the page keeps its size exactly (A4: 2480 px for 210 mm).
            std::optional<PictureScale> scale;
            if (page_width_pt > 0) scale = PictureScale{w / (page_width_pt * MM_PER_POINT), SizeSource::Pdf};
            out = Decoded{std::move(bgr), {}, scale};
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

Outcome<Decoded> decode_asset(const QString& path)
{
    // Before any reader opens it: a FIFO blocks open(), a device is endless.
    if (const Outcome<void> regular = check_regular_input(path); !regular) return failure(regular.error());
    if (path.toLower().endsWith(QLatin1String(".pdf"))) return decode_pdf_first_page(path);
    if (path.toLower().endsWith(QLatin1String(".dxf"))) return decode_dxf(path);
    return decode_picture(path);
}

}  // namespace velmora

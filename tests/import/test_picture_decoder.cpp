// Decoding pictures and PDF pages into 8-bit colour, with fixtures made here: transparency onto
// white, palette transparency, 16-bit, JPEG, TIFF, WebP, AVIF, PDF, and files that are not what
// they claim.
#include "import/picture_decoder.h"
#include "common/language.h"
#include "log_reader.h"
#include "pdf_fixture.h"
#include "hostile_files.h"
#include "test_main.h"

#include <QImageWriter>
#include <QScopeGuard>
#include <QtTest>

#include <avif/avif.h>
#include <zlib.h>

using namespace velmora;

namespace {

// Every fixture is written to the system temp directory by name, so tests that reuse a name
// overwrite the earlier file.
QString tmp(const QString& name)
{
    return QDir::temp().filePath(name);
}

// Truncate keeps no tail from a longer file of the same name. If opening fails, QVERIFY records
// the failure and returns from this helper only, so the calling test goes on.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Takes x, y and reads row y, column x of the decoded BGR picture; the caller must already have
// checked d.ok().
cv::Vec3b at(const Outcome<Decoded>& d, int x, int y)
{
    return d->bgr.at<cv::Vec3b>(y, x);
}

// True when each BGR channel is within tol of the wanted value, so lossy formats can be compared
// too.
bool near(cv::Vec3b got, int b, int g, int r, int tol)
{
    return std::abs(got[0] - b) <= tol && std::abs(got[1] - g) <= tol && std::abs(got[2] - r) <= tol;
}

// Pages of 200 × 100 pt, each filling a rectangle with its own grey.
QByteArray make_pdf(const QList<double>& page_greys)
{
    // The PDF operator g sets the fill grey and re f fills a 60 × 40 pt rectangle at 20, 20; one
    // content stream per page, so {0.0} gives one page with a black rectangle, and an empty list
    // gives none.
    QList<QByteArray> contents;
    for (double g : page_greys) contents << QByteArray::number(g) + " g 20 20 60 40 re f";
    return test::make_pdf(contents);
}

// A PNG of one row of RGB (colour type 2) or grey (0) pixels whose tRNS chunk names one colour
// transparent, as Qt cannot write one.
QByteArray colour_keyed_png(int colour_type, const QByteArray& pixels, const QByteArray& trns)
{
    // Colour type 2 has three bytes a pixel and grey has one; the width is the byte count over
    // that, so 9 RGB bytes give 3 pixels.
    const int channels = colour_type == 2 ? 3 : 1;
    const quint32 w = static_cast<quint32>(pixels.size() / channels);
    // PNG stores integers big-endian; this writes the top byte first.
    const auto be32 = [](quint32 v) {
        QByteArray b;
        for (int s = 24; s >= 0; s -= 8) b.append(static_cast<char>((v >> s) & 0xff));
        return b;
    };
    // Each chunk is its data length, the type and the data, then a CRC-32 over type and data, as
    // the PNG format requires.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()));
        return be32(static_cast<quint32>(data.size())) + body + be32(static_cast<quint32>(crc));
    };
    // IHDR: the width, a height of 1, bit depth 8, the colour type, then zero compression, filter
    // and interlace methods.
    QByteArray ihdr = be32(w) + be32(1);
    ihdr.append(static_cast<char>(8));
    ihdr.append(static_cast<char>(colour_type));
    ihdr.append(QByteArray(3, '\0'));
    const QByteArray raw = QByteArray(1, '\0') + pixels;  // filter type 0, then the row
    // compressBound gives the largest size zlib can need; the buffer is trimmed to the real size
    // once compress has run.
    QByteArray packed(static_cast<qsizetype>(compressBound(static_cast<uLong>(raw.size()))), '\0');
    uLongf packed_size = static_cast<uLongf>(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.constData()),
             static_cast<uLong>(raw.size()));
    packed.resize(static_cast<qsizetype>(packed_size));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("tRNS", trns) + chunk("IDAT", packed) +
           chunk("IEND", {});
}

}  // namespace

class TestPictureDecoder : public QObject {
    Q_OBJECT
private slots:
    void transparency_becomes_white()
    {
        // A 4 × 2 picture, fully transparent except an opaque colour at x 1 and half-transparent
        // black at x 2.
        QImage img(4, 2, QImage::Format_ARGB32);
        img.fill(qRgba(0, 0, 0, 0));
        img.setPixel(1, 0, qRgba(200, 100, 50, 255));
        img.setPixel(2, 0, qRgba(0, 0, 0, 128));
        QVERIFY(img.save(tmp("alpha.png")));
        const Outcome<Decoded> d = decode_asset(tmp("alpha.png"));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->bgr.type(), CV_8UC3);
        QCOMPARE(at(d, 0, 0), cv::Vec3b(255, 255, 255));
        // RGB 200, 100, 50 comes back in BGR order.
        QCOMPARE(at(d, 1, 0), cv::Vec3b(50, 100, 200));
        QVERIFY(near(at(d, 2, 0), 127, 127, 127, 1));  // half black on white
    }

    void palette_transparency_becomes_white()
    {
        QImage img(3, 1, QImage::Format_Indexed8);
        // Index 1 is a fully transparent green, which must come out white.
        img.setColorTable({qRgb(255, 0, 0), qRgba(0, 255, 0, 0), qRgb(0, 0, 255)});
        img.setPixel(0, 0, 0);
        img.setPixel(1, 0, 1);
        img.setPixel(2, 0, 2);
        QVERIFY(img.save(tmp("palette.png")));
        QCOMPARE(QImage(tmp("palette.png")).format(), QImage::Format_Indexed8);  // stays a palette file
        const Outcome<Decoded> d = decode_asset(tmp("palette.png"));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        // Red index 0 becomes BGR 0, 0, 255 and blue index 2 becomes BGR 255, 0, 0.
        QCOMPARE(at(d, 0, 0), cv::Vec3b(0, 0, 255));
        QCOMPARE(at(d, 1, 0), cv::Vec3b(255, 255, 255));
        QCOMPARE(at(d, 2, 0), cv::Vec3b(255, 0, 0));
    }

    void other_modes_become_8_bit_colour_data()
    {
        // Each row gives the file name, the writer's format, the QImage format the picture is
        // converted to before writing, and the allowed error per channel; only the lossy JPEG and
        // WebP rows allow 12.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("image_format");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("16-bit PNG") << "deep.png" << QByteArray("png") << int(QImage::Format_RGBX64) << 0;
        QTest::newRow("grey PNG") << "grey.png" << QByteArray("png") << int(QImage::Format_Grayscale8) << 0;
        QTest::newRow("bi-level PNG") << "mono.png" << QByteArray("png") << int(QImage::Format_Mono) << 0;
        QTest::newRow("JPEG") << "photo.jpg" << QByteArray("jpeg") << int(QImage::Format_RGB32) << 12;
        QTest::newRow("TIFF") << "scan.tif" << QByteArray("tiff") << int(QImage::Format_RGB32) << 0;
        QTest::newRow("WebP") << "web.webp" << QByteArray("webp") << int(QImage::Format_RGB32) << 12;
        QTest::newRow("BMP") << "plain.bmp" << QByteArray("bmp") << int(QImage::Format_RGB32) << 0;
    }
    void other_modes_become_8_bit_colour()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QFETCH(int, image_format);
        QFETCH(int, tolerance);
        // Left half black, right half white: exact in every mode, bi-level included.
        QImage img(32, 16, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
        // Converting first makes the writer store the picture in that mode, such as 16-bit, grey
        // or bi-level, instead of plain RGB.
        const QImage converted = img.convertToFormat(static_cast<QImage::Format>(image_format));
        QImageWriter writer(tmp(file), format);
        // Best quality keeps the lossy formats within their tolerance.
        if (format == "webp" || format == "jpeg") writer.setQuality(100);
        QVERIFY2(writer.write(converted), qPrintable(writer.errorString()));
        const Outcome<Decoded> d = decode_asset(tmp(file));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->bgr.type(), CV_8UC3);
        QCOMPARE(d->bgr.cols, 32);
        // Column 4 lies in the black half and column 28 in the white half, both on the middle row
        // and away from the edge where lossy codecs smear.
        QVERIFY(near(at(d, 4, 8), 0, 0, 0, tolerance));
        QVERIFY(near(at(d, 28, 8), 255, 255, 255, tolerance));
    }

    void avif_through_libavif()
    {
        // Encoded here: a 16 × 16 picture, left half red, with an alpha plane that is zero at the
        // right half.
        avifImage* image = avifImageCreate(16, 16, 8, AVIF_PIXEL_FORMAT_YUV444);
        avifRGBImage rgb;
        // Defaults are taken from the image's size and depth; the layout is then set to four bytes
        // a pixel, RGBA.
        avifRGBImageSetDefaults(&rgb, image);
        rgb.format = AVIF_RGB_FORMAT_RGBA;
        std::vector<uint8_t> px(16 * 16 * 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &px[static_cast<std::size_t>((y * 16 + x) * 4)];
                // Red at full opacity in columns 0 to 7, alpha 0 in columns 8 to 15.
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = x < 8 ? 255 : 0;
            }
        }
        rgb.pixels = px.data();
        rgb.rowBytes = 16 * 4;
        QCOMPARE(avifImageRGBToYUV(image, &rgb), AVIF_RESULT_OK);
        avifEncoder* encoder = avifEncoderCreate();
        // Lossless for colour and alpha, so the checks below need only small tolerances.
        encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
        encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
        avifRWData out = AVIF_DATA_EMPTY;
        const avifResult r = avifEncoderWrite(encoder, image, &out);
        // Encoder and image are freed before any check can return early.
        avifEncoderDestroy(encoder);
        avifImageDestroy(image);
        // A libavif built without an AV1 encoder skips the test instead of failing it.
        if (r == AVIF_RESULT_NO_CODEC_AVAILABLE) QSKIP("this libavif has no AV1 encoder");
        QCOMPARE(r, AVIF_RESULT_OK);
        // Named .img: found from the content, as every other picture.
        QByteArray file(reinterpret_cast<const char*>(out.data), static_cast<qsizetype>(out.size));
        write_bytes(tmp("pic.img"), file);
        // Freed once its bytes are copied into the QByteArray.
        avifRWDataFree(&out);
        const Outcome<Decoded> d = decode_asset(tmp("pic.img"));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->bgr.size(), cv::Size(16, 16));
        // Column 2 is opaque red, BGR 0, 0, 255; column 13 had alpha 0 and comes out white.
        QVERIFY(near(at(d, 2, 8), 0, 0, 255, 8));
        QVERIFY(near(at(d, 13, 8), 255, 255, 255, 8));

        // Major brand mif1, with avif only among the compatible brands.
        QCOMPARE(file.mid(4, 8), QByteArray("ftypavif"));
        // Bytes 4 to 11 hold the ftyp box type and the major brand; overwriting bytes 8 to 11
        // swaps only the brand.
        file.replace(8, 4, "mif1");
        // The avif brand must still appear after byte 16 and within the first 64 bytes, among the
        // compatible brands, for this case to test what it claims.
        QVERIFY(file.indexOf("avif", 16) > 0 && file.indexOf("avif", 16) < 64);
        write_bytes(tmp("mif1.avif"), file);
        const Outcome<Decoded> m = decode_asset(tmp("mif1.avif"));
        QVERIFY2(m.ok(), qPrintable(m.error()));
        QCOMPARE(m->bgr.size(), cv::Size(16, 16));

        // Claiming 40 000 × 30 000 pixels (4.8 GB): refused before any pixel is decoded.
        write_bytes(tmp("huge.avif"), test::avif_claiming(file, 40000, 30000));
        const Outcome<Decoded> huge = decode_asset(tmp("huge.avif"));
        QVERIFY(!huge.ok());
        QCOMPARE(huge.error(), QStringLiteral("obraz za duży: 40000 × 30000 px (najwyżej 2048 MB)"));
    }

    void the_content_decides_not_the_name()
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(qRgb(10, 20, 30));
        // PNG content saved under a .dat name.
        QVERIFY(img.save(tmp("picture.dat"), "PNG"));
        const Outcome<Decoded> d = decode_asset(tmp("picture.dat"));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        // RGB 10, 20, 30 read back in BGR order.
        QCOMPARE(at(d, 3, 3), cv::Vec3b(30, 20, 10));
    }

    void pdf_first_page_at_300_dpi()
    {
        // Three pages, the first black and the others grey; the capital extension and the extra
        // pages do not stop the first page from decoding.
        write_bytes(tmp("three.PDF"), make_pdf({0.0, 0.5, 0.5}));
        const Outcome<Decoded> d = decode_asset(tmp("three.PDF"));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        // 200 × 100 pt at 300/72.
        QVERIFY2(std::abs(d->bgr.cols - 833) <= 1 && std::abs(d->bgr.rows - 417) <= 1,
                 qPrintable(QStringLiteral("%1 × %2").arg(d->bgr.cols).arg(d->bgr.rows)));
        // The first page's black rectangle (PDF y is upwards: rows 167 … 333 from the top are
        // y 20 … 60 pt), on white.
        QCOMPARE(at(d, 200, 300), cv::Vec3b(0, 0, 0));
        // The corner lies outside the rectangle.
        QCOMPARE(at(d, 10, 10), cv::Vec3b(255, 255, 255));
    }

    void bad_files_give_the_decoders_message_data()
    {
        // Columns hold the file name, its bytes and the expected message; the third column is
        // added after the fixtures are built, which QtTest accepts as long as it comes before the
        // first row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QImage img(64, 64, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        QTest::addColumn<QString>("says");  // the message, or empty for the decoder's own
        QTest::newRow("zero bytes") << "empty.png" << QByteArray() << "plik jest pusty";
        QTest::newRow("zero-byte PDF") << "empty.pdf" << QByteArray() << "plik jest pusty";
        // The first half of a valid PNG; any non-empty message is accepted.
        QTest::newRow("truncated PNG") << "cut.png" << png.left(png.size() / 2) << "";
        // 2000 identical bytes under a .pdf name.
        QTest::newRow("random bytes named .pdf") << "noise.pdf" << QByteArray(2000, '\x5a') << "";
        QTest::newRow("PDF without pages") << "nopages.pdf" << make_pdf({}) << "";
        QTest::newRow("text named .png") << "notes.png" << QByteArray("shopping list\n") << "to nie jest obraz ani PDF: notes.png";
        QTest::newRow("absurd size") << "huge.png" << test::png_header_claiming(200000, 200000)
                                     << "obraz za duży: 200000 × 200000 px (najwyżej 2048 MB)";
        QTest::newRow("TIFF claiming 100 000²") << "huge.tif" << test::tiff_claiming(100000, 100000)
                                                << "obraz za duży: 100000 × 100000 px (najwyżej 2048 MB)";
        QTest::newRow("200-inch PDF page") << "poster.pdf" << test::make_pdf({"0 g 0 0 10 10 re f"}, QSizeF(14400, 14400))
                                           << "strona za duża przy 300 dpi: 60000 × 60000 px";
        // A header claiming 0 × 0 pixels; any message will do.
        QTest::newRow("zero size") << "zero.png" << test::png_header_claiming(0, 0) << "";
        // 225 million pixels fit four bytes a pixel in 2048 MB, but not the run that follows.
        QTest::newRow("PNG claiming 15 000²") << "big.png" << test::png_header_claiming(15000, 15000)
                                             << "obraz za duży: 15000 × 15000 px (najwyżej 2048 MB)";
        QTest::newRow("TIFF claiming 12 000²") << "big.tif" << test::tiff_claiming(12000, 12000)
                                               << "obraz za duży: 12000 × 12000 px (najwyżej 2048 MB)";
        // A valid JPEG of the red 64 × 64 picture, whose stated size jpeg_claiming rewrites to 12
        // 000².
        QByteArray jpeg;
        QBuffer jpeg_buf(&jpeg);
        jpeg_buf.open(QIODevice::WriteOnly);
        img.save(&jpeg_buf, "JPEG");
        QTest::newRow("JPEG claiming 12 000²") << "big.jpg" << test::jpeg_claiming(jpeg, 12000, 12000)
                                               << "obraz za duży: 12000 × 12000 px (najwyżej 2048 MB)";
    }
    void bad_files_give_the_decoders_message()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        write_bytes(tmp(name), content);
        const Outcome<Decoded> d = decode_asset(tmp(name));
        QVERIFY(!d.ok());
        // Every failure carries a message, even in rows whose exact text is left to the decoder.
        QVERIFY2(!d.error().isEmpty(), "a failure says why");
        // Exact text is compared only when the row names one.
        if (!says.isEmpty()) QCOMPARE(d.error(), says);
    }

    // The largest picture is one whose whole run (decoding, grey copy, mask, labels) fits the
    // budget, not one whose decoded copy alone does.
    void the_pixel_limit_covers_the_whole_run()
    {
        // Shifting left by 20 turns megabytes into bytes, so the limit is the budget divided by
        // what one pixel costs over the whole run.
        QCOMPARE(MAX_PICTURE_PIXELS, (qint64(PICTURE_ALLOCATION_LIMIT_MB) << 20) / PICTURE_RUN_BYTES_PER_PIXEL);
        // 7016 × 9933 = 69 689 928 pixels must fit.
        QVERIFY(MAX_PICTURE_PIXELS >= qint64(7016) * 9933);   // an A1 scan at 300 dpi
        // 9272 × 13107 = 121 528 104 pixels must fit.
        QVERIFY(MAX_PICTURE_PIXELS >= qint64(9272) * 13107);  // an A0 page at 280 dpi
        // 144 000 000 pixels must not, matching the 12 000² rows refused above.
        QVERIFY(MAX_PICTURE_PIXELS < qint64(12000) * 12000);
    }

    // A caller may ask for fewer pixels than the import allows (the fuzzing harness does).
    void a_smaller_pixel_limit_is_kept()
    {
        QImage img(64, 64, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(tmp("limit.png"), "PNG"));
        // The limit is inclusive: exactly 64 × 64 = 4096 pixels passes, while 4095 fails with the
        // size in the message.
        QVERIFY(decode_picture(tmp("limit.png"), 64 * 64).ok());
        const Outcome<Decoded> d = decode_picture(tmp("limit.png"), 64 * 64 - 1);
        QVERIFY(!d.ok());
        QVERIFY2(d.error().startsWith(QStringLiteral("obraz za duży: 64 × 64 px")), qPrintable(d.error()));
        write_bytes(tmp("limit.pdf"), make_pdf({0.0}));  // 200 × 100 pt: 834 × 417 px at 300 dpi
        // The same inclusive rule holds for PDF pages: 834 × 417 = 347 778 pixels passes, one
        // fewer fails.
        QVERIFY(decode_pdf_first_page(tmp("limit.pdf"), 300.0, PDF_RENDER_TIME_LIMIT_MS, 834 * 417).ok());
        QCOMPARE(decode_pdf_first_page(tmp("limit.pdf"), 300.0, PDF_RENDER_TIME_LIMIT_MS, 834 * 417 - 1).error(),
                 QStringLiteral("strona za duża przy 300 dpi: 834 × 417 px"));
    }

    // Pictures taller than the band in which they are converted: every row lands where it belongs,
    // blended or not.
    void pictures_convert_band_by_band_data()
    {
        QTest::addColumn<bool>("alpha");
        QTest::newRow("RGB") << false;
        QTest::newRow("RGBA onto white") << true;
    }
    void pictures_convert_band_by_band()
    {
        QFETCH(bool, alpha);
        // Every channel depends on the position (red x·7, green y, blue x + y, alpha y·3, all mod
        // 256), so a row written to the wrong place shows up as a mismatch.
        QImage img(37, 301, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgba(x * 7 % 256, y % 256, (x + y) % 256, alpha ? (y * 3) % 256 : 255));
        QVERIFY(img.save(tmp("bands.png"), "PNG"));
        const Outcome<Decoded> d = decode_asset(tmp("bands.png"));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->bgr.size(), cv::Size(37, 301));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int a = qAlpha(p);
                // Blends onto white with rounding: for v = 0 and a = 128, (0 + 255·127 + 127) /
                // 255 = 127; at a = 255 it returns v unchanged, so the RGB row checks plain
                // copying.
                const auto blend = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
                const cv::Vec3b want(blend(qBlue(p)), blend(qGreen(p)), blend(qRed(p)));
                // One QFAIL naming the first wrong pixel, rather than a comparison for each of the
                // 11 137 pixels.
                if (at(d, x, y) != want) QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
    }

    // A page of two million tiny fills (26 KB packed, 26 MB unpacked) takes a second or more to
    // render; with a time limit of a tenth of that it is given up with a message, and the watch
    // ends with the call.
    void a_pdf_page_past_its_time_limit_is_given_up()
    {
        // Two million copies of a 1 pt square fill, given a 100 ms limit.
        write_bytes(tmp("slow.pdf"), test::pdf_of_many_operators("0 0 1 1 re f\n", 2000000));
        const Outcome<Decoded> d = decode_pdf_first_page(tmp("slow.pdf"), 300.0, 100);
        QVERIFY(!d.ok());
        QCOMPARE(d.error(), QStringLiteral("PDF: rysowanie strony przerwane po 0.1 s"));
        // The same kind of page, short, renders within the limit.
        write_bytes(tmp("quick.pdf"), test::pdf_of_many_operators("0 0 1 1 re f\n", 100));
        // A hundred copies render well within a limit of 100 000.
        const Outcome<Decoded> quick = decode_pdf_first_page(tmp("quick.pdf"), 300.0, 100000);
        QVERIFY2(quick.ok(), qPrintable(quick.error()));
        QCOMPARE(quick->bgr.cols, 2480);
        QCOMPARE(at(quick, 0, quick->bgr.rows - 5), cv::Vec3b(0, 0, 0));  // the square at the page's foot
        // Row rows − 20 lies above a 1 pt square, about 4 px at 300 dpi, so it stays white.
        QCOMPARE(at(quick, 20, quick->bgr.rows - 20), cv::Vec3b(255, 255, 255));
    }

    void messages_follow_the_language()
    {
        set_ui_lang(QStringLiteral("en"));
        // The guard restores Polish when the test returns, including the early return of a failed
        // QCOMPARE, so later tests still get the Polish messages they expect.
        const auto polish_again = qScopeGuard([] { set_ui_lang(QStringLiteral("pl")); });
        // Every decoder says an empty file is empty in the language asked for.
        for (const char* name : {"empty.pdf", "empty.png", "empty.dxf"}) {
            // With empty content, only the extension can choose the decoder, yet each gives the
            // same message.
            write_bytes(tmp(QString::fromLatin1(name)), QByteArray());
            QCOMPARE(decode_asset(tmp(QString::fromLatin1(name))).error(), QStringLiteral("the file is empty"));
        }
        write_bytes(tmp("notes.png"), QByteArray("shopping list\n"));
        QCOMPARE(decode_asset(tmp("notes.png")).error(), QStringLiteral("not a picture or PDF: notes.png"));
        write_bytes(tmp("poster.pdf"), test::make_pdf({"0 g 0 0 10 10 re f"}, QSizeF(14400, 14400)));
        QCOMPARE(decode_asset(tmp("poster.pdf")).error(), QStringLiteral("page too large at 300 dpi: 60000 × 60000 px"));
        write_bytes(tmp("big.png"), test::png_header_claiming(15000, 15000));
        QCOMPARE(decode_asset(tmp("big.png")).error(), QStringLiteral("picture too large: 15000 × 15000 px (at most 2048 MB)"));
        write_bytes(tmp("slow.pdf"), test::pdf_of_many_operators("0 0 1 1 re f\n", 2000000));
        QCOMPARE(decode_pdf_first_page(tmp("slow.pdf"), 300.0, 100).error(), QStringLiteral("PDF: rendering the page stopped after 0.1 s"));
    }

    void mupdf_speaks_to_our_log_only()
    {
        // A damaged cross-reference table makes MuPDF warn while it repairs the file.
        QByteArray pdf = make_pdf({0.0});
        // QByteArray::replace changes every occurrence of xref in the file.
        pdf.replace("xref", "xrex");
        write_bytes(tmp("damaged.pdf"), pdf);
        // The decode result is discarded; only the log text matters.
        const QString log = test::log_appended_by([&] { (void)decode_asset(tmp("damaged.pdf")); });
        QVERIFY2(log.contains(QStringLiteral("MuPDF (")), qPrintable(log));
    }

    void colour_keyed_pictures_keep_their_colours_data()
    {
        // Each row gives the PNG colour type, one row of pixel bytes and the tRNS data naming the
        // keyed colour.
        QTest::addColumn<int>("colour_type");
        QTest::addColumn<QByteArray>("pixels");
        QTest::addColumn<QByteArray>("trns");
        // Black keyed as transparent: black artwork must stay black, not turn white.
        QTest::newRow("RGB") << 2 << QByteArray("\0\0\0\xff\xff\xff\0\0\0", 9) << QByteArray(6, '\0');
        QTest::newRow("grey") << 0 << QByteArray("\0\xff\0", 3) << QByteArray(2, '\0');
    }
    void colour_keyed_pictures_keep_their_colours()
    {
        QFETCH(int, colour_type);
        QFETCH(QByteArray, pixels);
        QFETCH(QByteArray, trns);
        write_bytes(tmp("keyed.png"), colour_keyed_png(colour_type, pixels, trns));
        QVERIFY(QImage(tmp("keyed.png")).hasAlphaChannel());  // Qt reads the key as transparency
        const Outcome<Decoded> d = decode_asset(tmp("keyed.png"));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->bgr.size(), cv::Size(3, 1));
        // Both black pixels stay black and the white one stays white, although a plain alpha blend
        // of the key would have turned the black pixels white.
        QCOMPARE(at(d, 0, 0), cv::Vec3b(0, 0, 0));
        QCOMPARE(at(d, 1, 0), cv::Vec3b(255, 255, 255));
        QCOMPARE(at(d, 2, 0), cv::Vec3b(0, 0, 0));
    }

    void missing_file()
    {
        // A path never written; the decoder must fail with some message rather than an empty one.
        const Outcome<Decoded> d = decode_asset(tmp("no-such-file.png"));
        QVERIFY(!d.ok());
        QVERIFY(!d.error().isEmpty());
    }
};

VELMORA_TEST_MAIN(TestPictureDecoder)
#include "test_picture_decoder.moc"

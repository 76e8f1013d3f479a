// The real size a file states for its picture: each picture format with and without a resolution
// (written by Qt's own writers, or by hand where Qt cannot leave it out), a PDF page's size and a
// DXF drawing's units; the decoders hand it on with the picture.
#include "import/dxf_picture.h"
#include "import/picture_decoder.h"
#include "import/picture_size.h"
#include "pdf_fixture.h"
#include "plate_pictures.h"
#include "test_main.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <optional>

using namespace velmora;

namespace {

// A white picture with a black plate, written by Qt with `dots_per_metre` (Qt always writes one).
QByteArray qt_picture(const char* format, int dots_per_metre, QSize size = QSize(120, 80))
{
    return test::plate_picture_bytes(format, size, QRect(20, 20, 80, 40), dots_per_metre);
}

// The PNG without its pHYs chunk (the other chunks and their checksums as they were).
QByteArray without_phys(const QByteArray& png)
{
    QByteArray out = png.left(8);
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) != "pHYs") out += png.mid(at, 12 + length);
        at += 12 + length;
    }
    return out;
}

// The PNG's pHYs unit byte set to `unit` (the checksum is not read for the size).
QByteArray with_phys_unit(QByteArray png, char unit)
{
    const qsizetype at = png.indexOf("pHYs");
    png[at + 4 + 8] = unit;
    return png;
}

// The JPEG's JFIF units byte set to `units` (0: an aspect ratio only), and its x density to
// `density` when given.
QByteArray with_jfif_units(QByteArray jpeg, char units, std::optional<quint16> density = std::nullopt)
{
    const qsizetype at = jpeg.indexOf(QByteArray("JFIF\0", 5));
    jpeg[at + 7] = units;
    if (density) qToBigEndian(*density, jpeg.data() + at + 8);
    return jpeg;
}

void put16(QByteArray& b, quint16 v, bool little)
{
    char c[2];
    little ? qToLittleEndian(v, c) : qToBigEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v, bool little)
{
    char c[4];
    little ? qToLittleEndian(v, c) : qToBigEndian(v, c);
    b.append(c, 4);
}

struct TiffEntry {
    quint16 tag, type;
    quint32 count, value;
};

// A TIFF structure with the given entries; each rational is (value, 1) stored after the table.
// `pixels` (8-bit grey, one strip) is placed before the table when given.
QByteArray tiff_of(const QList<TiffEntry>& entries, bool little, const QList<quint32>& rationals = {}, const QByteArray& pixels = {})
{
    QByteArray b = little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4);
    const quint32 table = 8 + static_cast<quint32>(pixels.size() + (pixels.size() & 1));
    put32(b, table, little);
    b += pixels;
    if (pixels.size() & 1) b += '\0';
    const quint32 after = table + 2 + 12 * static_cast<quint32>(entries.size()) + 4;
    put16(b, static_cast<quint16>(entries.size()), little);
    int rational = 0;
    for (const TiffEntry& e : entries) {
        put16(b, e.tag, little);
        put16(b, e.type, little);
        put32(b, e.count, little);
        if (e.type == 3 && e.count == 1) {  // a SHORT sits in the first two bytes of the field
            put16(b, static_cast<quint16>(e.value), little);
            put16(b, 0, little);
        } else {
            put32(b, e.type == 5 ? after + 8 * static_cast<quint32>(rational++) : e.value, little);
        }
    }
    put32(b, 0, little);
    for (quint32 r : rationals) {
        put32(b, r, little);
        put32(b, 1, little);
    }
    return b;
}

// A grey TIFF file of w × h (a black plate on white), with XResolution/YResolution `resolution`
// in `unit` when given.
QByteArray tiff_picture(int w, int h, std::optional<quint32> resolution, std::optional<quint16> unit, bool little = true)
{
    QByteArray pixels(w * h, '\xff');
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) pixels[y * w + x] = 0;
    const quint32 data = 8;
    QList<TiffEntry> entries{{256, 4, 1, static_cast<quint32>(w)}, {257, 4, 1, static_cast<quint32>(h)}, {258, 3, 1, 8},
                             {259, 3, 1, 1},  {262, 3, 1, 1},  {273, 4, 1, data},  {277, 3, 1, 1},
                             {278, 4, 1, static_cast<quint32>(h)}, {279, 4, 1, static_cast<quint32>(w * h)}};
    QList<quint32> rationals;
    if (resolution) {
        entries << TiffEntry{282, 5, 1, 0} << TiffEntry{283, 5, 1, 0};
        rationals << *resolution << *resolution;
    }
    if (unit) entries << TiffEntry{296, 3, 1, *unit};
    return tiff_of(entries, little, rationals, pixels);
}

// The JPEG with an EXIF block (APP1) after its JFIF block, stating `resolution` per `unit`.
QByteArray with_exif(const QByteArray& jpeg, quint32 resolution, quint16 unit, bool little)
{
    const QByteArray tiff = tiff_of({{282, 5, 1, 0}, {296, 3, 1, unit}}, little, {resolution});
    QByteArray app1("\xFF\xE1", 2);
    put16(app1, static_cast<quint16>(2 + 6 + tiff.size()), false);
    app1 += QByteArray("Exif\0\0", 6) + tiff;
    // After SOI and the JFIF block (its length at bytes 4–5).
    const qsizetype after_app0 = 4 + qFromBigEndian<quint16>(jpeg.constData() + 4);
    return jpeg.left(after_app0) + app1 + jpeg.mid(after_app0);
}

// The BMP's pixels per metre (both axes) set to `v`.
QByteArray with_bmp_ppm(QByteArray bmp, quint32 v)
{
    qToLittleEndian(v, bmp.data() + 38);
    qToLittleEndian(v, bmp.data() + 42);
    return bmp;
}

QByteArray dxf_rectangle(std::optional<int> insunits, double w, double h)
{
    QByteArray header;
    if (insunits) header = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + QByteArray::number(*insunits) + "\n0\nENDSEC\n";
    return header + "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n" + QByteArray::number(w) +
           "\n20\n0\n10\n" + QByteArray::number(w) + "\n20\n" + QByteArray::number(h) + "\n10\n0\n20\n" + QByteArray::number(h) +
           "\n0\nENDSEC\n0\nEOF\n";
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<int>)

class TestPictureSize : public QObject {
    Q_OBJECT
private slots:
    void stated_resolution_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("px_per_mm");  // 0: none stated
        QTest::addColumn<QString>("source");

        const QByteArray png = qt_picture("png", 10000);
        QTest::newRow("PNG pHYs 10 000 px/m") << png << 10.0 << "png";
        QTest::newRow("PNG pHYs 11 811 px/m (300 dpi)") << qt_picture("png", 11811) << 11.811 << "png";
        QTest::newRow("PNG without pHYs") << without_phys(png) << 0.0 << "";
        QTest::newRow("PNG pHYs of unknown unit") << with_phys_unit(png, 0) << 0.0 << "";

        // Qt writes the JFIF density in dots per inch: 10 000 px/m → 254 dpi.
        const QByteArray jpeg = qt_picture("jpeg", 10000);
        QTest::newRow("JPEG JFIF 254 dpi") << jpeg << 10.0 << "jpeg";
        QTest::newRow("JPEG JFIF 100 dots/cm") << with_jfif_units(jpeg, 2, 100) << 10.0 << "jpeg";
        const QByteArray aspect_only = with_jfif_units(jpeg, 0);
        QTest::newRow("JPEG JFIF aspect ratio only") << aspect_only << 0.0 << "";
        QTest::newRow("JPEG EXIF 254 per inch, little-endian") << with_exif(aspect_only, 254, 2, true) << 10.0 << "jpeg";
        QTest::newRow("JPEG EXIF 100 per cm, big-endian") << with_exif(aspect_only, 100, 3, false) << 10.0 << "jpeg";
        QTest::newRow("JPEG EXIF without a unit") << with_exif(aspect_only, 254, 1, true) << 0.0 << "";
        // A JFIF density in inches wins over EXIF's (the JFIF block is what readers show).
        QTest::newRow("JPEG JFIF before EXIF") << with_exif(jpeg, 100, 3, true) << 10.0 << "jpeg";

        QTest::newRow("TIFF 254 per inch") << tiff_picture(40, 30, 254, 2) << 10.0 << "tiff";
        QTest::newRow("TIFF 254, unit left out (inch)") << tiff_picture(40, 30, 254, std::nullopt) << 10.0 << "tiff";
        QTest::newRow("TIFF 100 per cm, big-endian") << tiff_picture(40, 30, 100, 3, false) << 10.0 << "tiff";
        QTest::newRow("TIFF without resolution") << tiff_picture(40, 30, std::nullopt, 2) << 0.0 << "";
        QTest::newRow("TIFF resolution without unit (1)") << tiff_picture(40, 30, 254, 1) << 0.0 << "";
        if (QImageWriter::supportedImageFormats().contains("tiff"))
            QTest::newRow("TIFF written by Qt") << qt_picture("tiff", 10000) << 10.0 << "tiff";

        const QByteArray bmp = qt_picture("bmp", 10000);
        QTest::newRow("BMP 10 000 px/m") << bmp << 10.0 << "bmp";
        QTest::newRow("BMP without resolution") << with_bmp_ppm(bmp, 0) << 0.0 << "";

        QTest::newRow("WebP states no size") << qt_picture("webp", 10000) << 0.0 << "";
        QTest::newRow("no picture") << QByteArray("hello") << 0.0 << "";
        QTest::newRow("PNG cut short") << png.left(20) << 0.0 << "";
        // Damaged headers state nothing, and are read no further than they reach.
        QByteArray far_ifd = tiff_picture(40, 30, 254, 2);
        qToLittleEndian(quint32(0x7fffffff), far_ifd.data() + 4);
        QTest::newRow("TIFF table beyond the file") << far_ifd << 0.0 << "";
        QByteArray many_entries = tiff_picture(40, 30, 254, 2);
        qToLittleEndian(quint16(0xffff), many_entries.data() + 8 + 40 * 30);
        QTest::newRow("TIFF claiming 65 535 entries, cut short") << many_entries.left(many_entries.size() - 30) << 0.0 << "";
        QTest::newRow("JPEG segment of length 0") << QByteArray("\xFF\xD8\xFF\xE0\x00\x00JFIF", 10) << 0.0 << "";
        QTest::newRow("JPEG of fill bytes only") << QByteArray("\xFF\xD8") + QByteArray(5000, '\xFF') << 0.0 << "";
    }

    void stated_resolution()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, px_per_mm);
        QFETCH(QString, source);
        const std::optional<PictureScale> scale = stored_resolution(bytes);
        if (px_per_mm == 0) {
            QVERIFY2(!scale, qPrintable(scale ? QString::number(scale->px_per_mm) : QString()));
            return;
        }
        QVERIFY(scale);
        QCOMPARE(scale->px_per_mm, px_per_mm);
        QCOMPARE(size_source_key(scale->source), source);
    }

    // The decoder hands the stated size on with the picture; a file that states none has none.
    void decoded_pictures_keep_their_size_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("width_mm");  // 0: none
        QTest::newRow("PNG") << "plate.png" << qt_picture("png", 10000, QSize(500, 300)) << 50.0;
        QTest::newRow("PNG without pHYs") << "bare.png" << without_phys(qt_picture("png", 10000, QSize(500, 300))) << 0.0;
        QTest::newRow("JPEG") << "plate.jpg" << qt_picture("jpeg", 10000, QSize(500, 300)) << 50.0;
        QTest::newRow("TIFF by hand") << "plate.tif" << tiff_picture(500, 300, 254, 2) << 50.0;
        QTest::newRow("BMP") << "plate.bmp" << qt_picture("bmp", 10000, QSize(500, 300)) << 50.0;
        QTest::newRow("BMP without") << "bare.bmp" << with_bmp_ppm(qt_picture("bmp", 10000, QSize(500, 300)), 0) << 0.0;
    }

    void decoded_pictures_keep_their_size()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(double, width_mm);
        QTemporaryDir dir;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const Outcome<Decoded> d = decode_asset(f.fileName());
        QVERIFY2(d, qPrintable(d ? QString() : d.error()));
        QCOMPARE(d->bgr.cols, 500);
        QCOMPARE(d->scale.has_value(), width_mm > 0);
        if (d->scale) QCOMPARE(d->bgr.cols / d->scale->px_per_mm, width_mm);
    }

    // The page's own width, whatever the rounding of its pixels: 360 pt is 127 mm (1500 px at 300
    // dpi), 595 pt is 209.902… mm (2479.17 px, drawn as 2479).
    void pdf_pages_keep_their_size_data()
    {
        QTest::addColumn<double>("points");
        QTest::newRow("360 pt") << 360.0;
        QTest::newRow("595 pt") << 595.0;
        QTest::newRow("100.5 pt") << 100.5;
    }

    void pdf_pages_keep_their_size()
    {
        QFETCH(double, points);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("page.pdf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(test::make_pdf({"0 g 10 10 50 50 re f"}, QSizeF(points, 200)));
        f.close();
        const Outcome<Decoded> d = decode_asset(f.fileName());
        QVERIFY2(d, qPrintable(d ? QString() : d.error()));
        QVERIFY(d->scale);
        QCOMPARE(size_source_key(d->scale->source), QStringLiteral("pdf"));
        QVERIFY(qAbs(d->bgr.cols / d->scale->px_per_mm - points * 25.4 / 72) < 1e-9);
    }

    // A rectangle 100 × 40 units: the longer side is drawn 1968 px long (2048 less two margins of
    // 40), so the picture has 19.68 px a unit, and as many a millimetre over the unit's length.
    void dxf_drawings_keep_their_units_data()
    {
        QTest::addColumn<std::optional<int>>("insunits");
        QTest::addColumn<double>("unit_mm");  // 0: no length
        QTest::newRow("millimetres (4)") << std::optional<int>(4) << 1.0;
        QTest::newRow("centimetres (5)") << std::optional<int>(5) << 10.0;
        QTest::newRow("inches (1)") << std::optional<int>(1) << 25.4;
        QTest::newRow("unitless (0)") << std::optional<int>(0) << 1.0;
        QTest::newRow("no $INSUNITS") << std::optional<int>() << 1.0;
        QTest::newRow("metres (6)") << std::optional<int>(6) << 1000.0;
        QTest::newRow("an unknown code (99)") << std::optional<int>(99) << 0.0;
    }

    void dxf_drawings_keep_their_units()
    {
        QFETCH(std::optional<int>, insunits);
        QFETCH(double, unit_mm);
        const Outcome<Decoded> d = dxf_picture(dxf_rectangle(insunits, 100, 40));
        QVERIFY2(d, qPrintable(d ? QString() : d.error()));
        QCOMPARE(d->bgr.cols, 1968 + 80);
        QCOMPARE(d->scale.has_value(), unit_mm > 0);
        if (!d->scale) return;
        QCOMPARE(size_source_key(d->scale->source), QStringLiteral("dxf"));
        // The drawing's 100 units span 1968 px: 100 units' length at this scale.
        QVERIFY(qAbs(1968 / d->scale->px_per_mm - 100 * unit_mm) < 1e-9 * unit_mm);
    }

    // 72 and 96 dpi are often what a camera or program writes whatever the picture: said, not
    // refused. A PNG keeps whole pixels per metre (72 dpi: 2835).
    void placeholder_resolutions_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QString>("source");
        QTest::addColumn<std::optional<int>>("placeholder");
        QTest::newRow("72 dpi, JPEG EXIF") << 72.0 << "jpeg" << std::optional<int>(72);
        QTest::newRow("72 dpi kept as 2835 px/m") << 2835 * 0.0254 << "png" << std::optional<int>(72);
        QTest::newRow("96 dpi kept as 3780 px/m") << 3780 * 0.0254 << "bmp" << std::optional<int>(96);
        QTest::newRow("96 dpi, TIFF") << 96.0 << "tiff" << std::optional<int>(96);
        QTest::newRow("73 dpi") << 73.0 << "jpeg" << std::optional<int>();
        QTest::newRow("300 dpi") << 300.0 << "png" << std::optional<int>();
        QTest::newRow("254 dpi") << 254.0 << "png" << std::optional<int>();
        // A PDF page drawn at 72 dpi would be its own size.
        QTest::newRow("PDF") << 72.0 << "pdf" << std::optional<int>();
        QTest::newRow("DXF") << 96.0 << "dxf" << std::optional<int>();
    }

    void placeholder_resolutions()
    {
        QFETCH(double, dpi);
        QFETCH(QString, source);
        QFETCH(std::optional<int>, placeholder);
        const std::optional<SizeSource> from = value_of_key(SIZE_SOURCE_KEYS, source);
        QVERIFY(from);
        QCOMPARE(placeholder_dpi(PictureScale{dpi / 25.4, *from}), placeholder);
    }
};

VELMORA_TEST_MAIN(TestPictureSize)
#include "test_picture_size.moc"

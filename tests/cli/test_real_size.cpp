// velmora-trace at the size the file states: --width auto for pictures with a resolution, a PDF
// page and DXF drawings in their units, a clear failure for a file without one, width_source in
// --json, and --crop-to-design. Sizes are read back by ezdxf, from the SVG's own width and in
// rsvg-convert's drawing of it.
#include "cli/trace_cli.h"
#include "cli_run.h"
#include "pdf_fixture.h"
#include "plate_pictures.h"
#include "test_main.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace velmora;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A 400 × 250 picture holding a black plate of 300 × 200 px at (50, 25), written by Qt at
// `dots_per_metre` (10 000: 10 px/mm, so the picture is 40 mm and the plate 30 × 20 mm).
QByteArray plate_picture(const char* format, int dots_per_metre = 10000)
{
    return test::plate_picture_bytes(format, QSize(400, 250), QRect(50, 25, 300, 200), dots_per_metre);
}

// The BMP with its pixels per metre cleared: it states no size.
QByteArray without_resolution(QByteArray bmp)
{
    qToLittleEndian(quint32(0), bmp.data() + 38);
    qToLittleEndian(quint32(0), bmp.data() + 42);
    return bmp;
}

QString file_in(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// A square `side` units across, drawn as a closed polyline, in a drawing of the given $INSUNITS.
QByteArray dxf_square(std::optional<int> insunits, double side)
{
    QByteArray header;
    if (insunits) header = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + QByteArray::number(*insunits) + "\n0\nENDSEC\n";
    const QByteArray s = QByteArray::number(side);
    return header + "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n" + s + "\n20\n0\n10\n" + s +
           "\n20\n" + s + "\n10\n0\n20\n" + s + "\n0\nENDSEC\n0\nEOF\n";
}

QJsonObject summary_of(const CliResult& r)
{
    return QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
}

// The model space's extents (width, height) as ezdxf measures them.
QSizeF ezdxf_extents(const QString& dxf)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/cli/dxf_extents.py"), dxf});
    p.waitForFinished(60000);
    if (p.exitCode() != 0) qFatal("ezdxf: %s", p.readAllStandardError().constData());
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return QSizeF(o.value("width").toDouble(), o.value("height").toDouble());
}

// The width and height attributes of an SVG file, in millimetres.
QSizeF svg_size(const QString& svg)
{
    QFile f(svg);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(svg));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<svg[^>]* width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\"")).match(QString::fromUtf8(f.readAll()));
    if (!m.hasMatch()) qFatal("no size in %s", qPrintable(svg));
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

bool near(double a, double b, double tolerance)
{
    return qAbs(a - b) <= tolerance;
}

}  // namespace

class TestRealSize : public QObject {
    Q_OBJECT
private slots:
    void auto_width_from_a_pictures_resolution_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("source");
        QTest::newRow("PNG") << "plate.png" << plate_picture("png") << "png";
        QTest::newRow("JPEG") << "plate.jpg" << plate_picture("jpeg") << "jpeg";
        QTest::newRow("BMP") << "plate.bmp" << plate_picture("bmp") << "bmp";
        if (QImageWriter::supportedImageFormats().contains("tiff")) QTest::newRow("TIFF") << "plate.tif" << plate_picture("tiff") << "tiff";
    }

    // The plate at 10 px/mm: the picture is 40 mm wide, the plate's outline 30 × 20 mm in both
    // files, by ezdxf and by the SVG's own size.
    void auto_width_from_a_pictures_resolution()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, source);
        QTemporaryDir dir;
        const QString in = file_in(dir, name, bytes);
        const QString dxf = dir.filePath(QStringLiteral("plate.dxf")), svg = dir.filePath(QStringLiteral("plate.svg"));
        const CliResult r = trace({in, "-o", dxf, "-o", svg, "--width", "auto", "--json"});
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("width_mm").toDouble(), 40.0);
        QCOMPARE(s.value("height_mm").toDouble(), 25.0);
        QCOMPARE(s.value("width_source").toString(), source);
        const QSizeF cut = ezdxf_extents(dxf);
        QVERIFY2(near(cut.width(), 30.0, 1e-6) && near(cut.height(), 20.0, 1e-6),
                 qPrintable(QStringLiteral("%1 × %2").arg(cut.width()).arg(cut.height())));
        const QSizeF drawn = svg_size(svg);
        QVERIFY2(near(drawn.width(), 30.0, 1e-3) && near(drawn.height(), 20.0, 1e-3),
                 qPrintable(QStringLiteral("%1 × %2").arg(drawn.width()).arg(drawn.height())));
        // rsvg-convert draws the SVG at 254 dpi (10 px/mm): the plate's 30 × 20 mm are 300 × 200 px.
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        QVERIFY2(!rsvg.isEmpty(), "rsvg-convert is needed to read the SVG back");
        const QString png = dir.filePath(QStringLiteral("drawn.png"));
        QProcess p;
        p.start(rsvg, {"--dpi-x", "254", "--dpi-y", "254", "-f", "png", "-o", png, svg});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QCOMPARE(QImage(png).size(), QSize(300, 200));
    }

    // Without --width the width is the one given (the default), whatever the file states.
    void a_given_width_says_so()
    {
        QTemporaryDir dir;
        const QString in = file_in(dir, QStringLiteral("plate.png"), plate_picture("png"));
        const CliResult r = trace({in, "-o", dir.filePath(QStringLiteral("p.dxf")), "--width", "80", "--json"});
        QCOMPARE(r.status, int(TRACE_OK));
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("width_mm").toDouble(), 80.0);
        QCOMPARE(s.value("width_source").toString(), QStringLiteral("given"));
    }

    void auto_width_fails_without_a_stated_size_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("BMP without resolution") << "bare.bmp" << without_resolution(plate_picture("bmp"));
        QTest::newRow("WebP") << "plate.webp" << plate_picture("webp");
        // 1 px a metre: 400 km across, beyond any width the export takes.
        QTest::newRow("BMP of 1 px a metre") << "huge.bmp" << plate_picture("bmp", 1);
    }

    void auto_width_fails_without_a_stated_size()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString in = file_in(dir, name, bytes);
        const QString dxf = dir.filePath(QStringLiteral("none.dxf"));
        const CliResult r = trace({in, "-o", dxf, "--width", "auto", "--json"});
        QCOMPARE(r.status, int(TRACE_LOAD));
        QVERIFY2(r.err.contains(QStringLiteral("--width auto: ")), qPrintable(r.err));
        QVERIFY(summary_of(r).value("error").toString().startsWith(QStringLiteral("size: --width auto")));
        QVERIFY(!QFileInfo::exists(dxf));
    }

    // 72 and 96 dpi are often placeholders: --width auto uses them and says so; a given width
    // or another resolution says nothing.
    void a_placeholder_resolution_is_said_data()
    {
        QTest::addColumn<int>("dots_per_metre");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("said");  // empty: no warning
        QTest::newRow("72 dpi") << 2835 << "auto" << "states 72 dpi";
        QTest::newRow("96 dpi") << 3780 << "auto" << "states 96 dpi";
        QTest::newRow("254 dpi") << 10000 << "auto" << "";
        QTest::newRow("72 dpi, width given") << 2835 << "50" << "";
    }

    void a_placeholder_resolution_is_said()
    {
        QFETCH(int, dots_per_metre);
        QFETCH(QString, width);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString in = file_in(dir, QStringLiteral("plate.png"), plate_picture("png", dots_per_metre));
        const CliResult r = trace({in, "-o", dir.filePath(QStringLiteral("plate.dxf")), "--width", width});
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        QCOMPARE(r.err.contains(QStringLiteral("dpi, often a default")), !said.isEmpty());
        if (!said.isEmpty()) QVERIFY2(r.err.contains(said), qPrintable(r.err));
    }

    // A page of 360 × 216 pt (127 × 76.2 mm) with a square of 72 pt (25.4 mm) at (72, 72).
    void auto_width_from_a_pdf_page()
    {
        QTemporaryDir dir;
        const QString in = file_in(dir, QStringLiteral("page.pdf"), test::make_pdf({"0 g 72 72 72 72 re f"}, QSizeF(360, 216)));
        const QString dxf = dir.filePath(QStringLiteral("page.dxf"));
        const CliResult r = trace({in, "-o", dxf, "--width", "auto", "--json"});
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("width_source").toString(), QStringLiteral("pdf"));
        QVERIFY(near(s.value("width_mm").toDouble(), 127.0, 1e-9));
        QVERIFY(near(s.value("height_mm").toDouble(), 76.2, 1e-9));
        // The report is rounded: 360 pt over 72 × 25.4 is not written 126.99999999999997.
        QVERIFY2(r.out.contains(QStringLiteral("\"width_mm\":127,")) && r.out.contains(QStringLiteral("\"height_mm\":76.2,")),
                 qPrintable(r.out));
        const QSizeF cut = ezdxf_extents(dxf);
        // Within a pixel at 300 dpi (0.085 mm): the square's edges fall on whole pixels.
        QVERIFY2(near(cut.width(), 25.4, 0.085) && near(cut.height(), 25.4, 0.085),
                 qPrintable(QStringLiteral("%1 × %2").arg(cut.width()).arg(cut.height())));
    }

    void auto_width_from_a_dxf_drawings_units_data()
    {
        QTest::addColumn<std::optional<int>>("insunits");
        QTest::addColumn<double>("side_mm");
        QTest::newRow("millimetres") << std::optional<int>(4) << 40.0;
        QTest::newRow("centimetres") << std::optional<int>(5) << 400.0;
        QTest::newRow("inches") << std::optional<int>(1) << 1016.0;
        QTest::newRow("unitless") << std::optional<int>(0) << 40.0;
        QTest::newRow("no $INSUNITS") << std::optional<int>() << 40.0;
    }

    // A square 40 units across drawn with lines 2 px wide: its outer outline is the square's size
    // and at most the line's width more (2 px of the 1968 the side is drawn with).
    void auto_width_from_a_dxf_drawings_units()
    {
        QFETCH(std::optional<int>, insunits);
        QFETCH(double, side_mm);
        QTemporaryDir dir;
        const QString in = file_in(dir, QStringLiteral("square.dxf"), dxf_square(insunits, 40));
        const QString dxf = dir.filePath(QStringLiteral("cut.dxf"));
        const CliResult r = trace({in, "-o", dxf, "--width", "auto", "--json"});
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("width_source").toString(), QStringLiteral("dxf"));
        // The picture: the side, and 40 px of margin each side at 1968 px the side.
        QVERIFY(near(s.value("width_mm").toDouble(), side_mm * 2048 / 1968, 1e-9 * side_mm));
        const QSizeF cut = ezdxf_extents(dxf);
        const double line = 2 * side_mm / 1968;
        QVERIFY2(cut.width() >= side_mm - 1e-9 && cut.width() <= side_mm + line + 1e-9,
                 qPrintable(QStringLiteral("%1 for %2").arg(cut.width()).arg(side_mm)));
    }

    void crop_to_design_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("width_mm");   // the picture's, in the summary
        QTest::addColumn<double>("design_mm");  // the plate's outline, by ezdxf
        // At 10 px/mm the plate is 30 mm: cut with 2 mm around it, the picture is 34 mm.
        QTest::newRow("auto, margin 2") << QStringList{"--width", "auto", "--crop-to-design", "2"} << 34.0 << 30.0;
        QTest::newRow("auto, default margin") << QStringList{"--width", "auto", "--crop-to-design"} << 34.0 << 30.0;
        QTest::newRow("auto, margin 2 before the width") << QStringList{"--crop-to-design", "--width", "auto"} << 34.0 << 30.0;
        QTest::newRow("auto, no margin") << QStringList{"--width", "auto", "--crop-to-design", "0"} << 30.0 << 30.0;
        QTest::newRow("auto, margin 1.5") << QStringList{"--width", "auto", "--crop-to-design", "1.5"} << 33.0 << 30.0;
        // A given width measures the design with its margins: 104 mm leaves 100 for the plate.
        QTest::newRow("given 104, margin 2") << QStringList{"--width", "104", "--crop-to-design", "2"} << 104.0 << 100.0;
        // A margin larger than the paper around the plate (25 px above it) ends at the paper's edge.
        QTest::newRow("auto, margin 5 ends at the edge") << QStringList{"--width", "auto", "--crop-to-design", "5"} << 40.0 << 30.0;
        // 42 mm with 6 mm each side: the plate is 30 mm at 10 px/mm, yet the paper has 5 mm
        // each side of it; the design keeps its 30 mm and the whole is 40 mm.
        QTest::newRow("given 42, margin 6 ends at the edges") << QStringList{"--width", "42", "--crop-to-design", "6"} << 40.0 << 30.0;
    }

    void crop_to_design()
    {
        QFETCH(QStringList, options);
        QFETCH(double, width_mm);
        QFETCH(double, design_mm);
        QTemporaryDir dir;
        const QString in = file_in(dir, QStringLiteral("plate.png"), plate_picture("png"));
        const QString dxf = dir.filePath(QStringLiteral("plate.dxf"));
        const CliResult r = trace(QStringList{in, "-o", dxf, "--json"} + options);
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        QVERIFY2(near(summary_of(r).value("width_mm").toDouble(), width_mm, 1e-9), qPrintable(r.out));
        const QSizeF cut = ezdxf_extents(dxf);
        // Within the file's last decimal (2/3 of 100 mm is written as 66.6667).
        QVERIFY2(near(cut.width(), design_mm, 1e-4) && near(cut.height(), design_mm * 2 / 3, 1e-4),
                 qPrintable(QStringLiteral("%1 × %2").arg(cut.width()).arg(cut.height())));
        // A given width the whole no longer has is said.
        const qsizetype given = options.indexOf(QStringLiteral("--width")) + 1;
        const bool narrowed = options.at(given) != QStringLiteral("auto") && options.at(given).toDouble() != width_mm;
        QCOMPARE(r.err.contains(QStringLiteral("leaves less than")), narrowed);
    }

    // The design is what will be cut: a speck the strokes erase does not widen the crop. The
    // plate of 30 × 20 mm at 10 px/mm, a 1 mm speck 2 mm right of it and 1 mm from the top.
    void an_erased_speck_is_not_in_the_design_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("erased");
        QTest::addColumn<double>("width_mm");  // the picture's, in the summary
        QTest::addColumn<double>("plate_mm");  // the plate's width in the export
        // Kept, the speck widens the box to 33 mm, and the margins make 37 mm.
        QTest::newRow("auto, kept") << QStringList{"--width", "auto", "--crop-to-design", "2"} << false << 37.0 << 30.0;
        QTest::newRow("auto, erased") << QStringList{"--width", "auto", "--crop-to-design", "2"} << true << 34.0 << 30.0;
        QTest::newRow("given 34, erased") << QStringList{"--width", "34", "--crop-to-design", "2"} << true << 34.0 << 30.0;
        QTest::newRow("given 64, erased") << QStringList{"--width", "64", "--crop-to-design", "2"} << true << 64.0 << 60.0;
    }

    void an_erased_speck_is_not_in_the_design()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, erased);
        QFETCH(double, width_mm);
        QFETCH(double, plate_mm);
        QTemporaryDir dir;
        QImage img = QImage::fromData(plate_picture("png"));
        for (int y = 5; y < 15; ++y)
            for (int x = 370; x < 380; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
        const QString in = dir.filePath(QStringLiteral("speck.png"));
        QVERIFY(img.save(in));
        QStringList args{in, "-o", dir.filePath(QStringLiteral("speck.dxf")), "--json"};
        if (erased)
            args << "--edits"
                 << file_in(dir, QStringLiteral("erase.json"), R"([{"tool": "erase", "pts": [[375, 10]], "w_mm": 4}])");
        const CliResult r = trace(args + options);
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        const QJsonObject summary = summary_of(r);
        QVERIFY2(near(summary.value("width_mm").toDouble(), width_mm, 1e-9), qPrintable(r.out));
        QCOMPARE(summary.value("outlines").toInt(), erased ? 1 : 2);
        // The plate is the outline to the left; ezdxf measures all, so only the erased runs are
        // read back whole.
        if (erased) QVERIFY2(near(ezdxf_extents(dir.filePath(QStringLiteral("speck.dxf"))).width(), plate_mm, 1e-4), qPrintable(r.out));
    }

    // A blank picture has nothing to crop to: it is traced whole, with a warning.
    void a_blank_picture_is_not_cropped()
    {
        QTemporaryDir dir;
        QImage blank(100, 60, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QString in = dir.filePath(QStringLiteral("blank.png"));
        QVERIFY(blank.save(in));
        const CliResult r = trace({in, "-o", dir.filePath(QStringLiteral("b.dxf")), "--crop-to-design", "--width", "50"});
        QVERIFY2(r.err.contains(QStringLiteral("not cropped to the design: ")), qPrintable(r.err));
    }

    void usage_errors_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative margin") << QStringList{"--crop-to-design", "-1"} << "--crop-to-design takes a margin";
        QTest::newRow("margin beyond 1000") << QStringList{"--crop-to-design", "5000"} << "--crop-to-design takes a margin";
        QTest::newRow("a width all margin") << QStringList{"--width", "4", "--crop-to-design", "2"} << "leaves no room for the design";
        QTest::newRow("width neither number nor auto") << QStringList{"--width", "automatic"} << "--width needs millimetres between";
    }

    void usage_errors()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        const CliResult r = trace(QStringList{"in.png", "-o", "a.dxf"} + options);
        QCOMPARE(r.status, int(TRACE_USAGE));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

VELMORA_TEST_MAIN(TestRealSize)
#include "test_real_size.moc"

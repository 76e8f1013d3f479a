// Reading DXF: the drawing as a picture (extent, scale, canvas, each kind of entity, block
// references), splines flattened against the curves ezdxf computes, and broken files.
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_geometry.h"
#include "dxf/spline_converter.h"
#include "dxf/spline_flattening.h"
#include "common/language.h"
#include "import/dxf_picture.h"
#include "import/picture_decoder.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace velmora;

namespace {
// A minimal drawing: an ENTITIES section, and a BLOCKS section when given.
QByteArray drawing(const QByteArray& entities, const QByteArray& blocks = {})
{
    QByteArray out;
    if (!blocks.isEmpty()) out += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    return out + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

QByteArray line(double x0, double y0, double x1, double y1)
{
    return QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n%2\n11\n%3\n21\n%4\n").arg(x0).arg(y0).arg(x1).arg(y1).toUtf8();
}

QByteArray block(const char* name, const QByteArray& entities, double bx = 0, double by = 0)
{
    return QStringLiteral("0\nBLOCK\n2\n%1\n70\n0\n10\n%2\n20\n%3\n").arg(QLatin1String(name)).arg(bx).arg(by).toUtf8() + entities +
           "0\nENDBLK\n";
}

QByteArray insert(const char* name, double x, double y, double scale = 1, double rotation = 0)
{
    return QStringLiteral("0\nINSERT\n2\n%1\n10\n%2\n20\n%3\n41\n%4\n42\n%4\n50\n%5\n").arg(QLatin1String(name)).arg(x).arg(y).arg(scale).arg(rotation).toUtf8();
}

bool black(const cv::Mat& m, int x, int y)
{
    return m.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 0, 0);
}

// Black anywhere within d pixels of (x, y).
bool black_near(const cv::Mat& m, int x, int y, int d = 2)
{
    for (int j = std::max(0, y - d); j <= std::min(m.rows - 1, y + d); ++j)
        for (int i = std::max(0, x - d); i <= std::min(m.cols - 1, x + d); ++i)
            if (black(m, i, j)) return true;
    return false;
}

// Sixty control points zigzagging across a hundred million units: flattened within 0.1 it would need
// more points than a spline may have, so it gives up, having spent its evaluations.
dxf::SplineData wild_spline_data()
{
    dxf::SplineData s;
    for (int k = 0; k < 60; ++k) s.control.emplace_back((k * 7919) % 1000 * 100000.0, (k * 104729) % 997 * 100000.0);
    return s;
}

QByteArray wild_spline()
{
    QByteArray out = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n";
    for (const QPointF& q : wild_spline_data().control) out += "10\n" + QByteArray::number(q.x()) + "\n20\n" + QByteArray::number(q.y()) + "\n";
    return out;
}

QByteArray closed_polyline(const std::vector<QPointF>& pts)
{
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n70\n1\n";
    for (const QPointF& q : pts) out += "10\n" + QByteArray::number(q.x(), 'g', 17) + "\n20\n" + QByteArray::number(q.y(), 'g', 17) + "\n";
    return out;
}

double distance_to_polyline(QPointF q, const std::vector<QPointF>& pts)
{
    double best = 1e300;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const QPointF a = pts[i - 1], d = pts[i] - a;
        const double len2 = QPointF::dotProduct(d, d);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(q - a, d) / len2, 0.0, 1.0) : 0.0;
        const QPointF e = q - (a + t * d);
        best = std::min(best, std::hypot(e.x(), e.y()));
    }
    return best;
}

// A drawing made by a fixture script with ezdxf, and the true curves it wrote beside it; nothing
// when the script failed.
struct EzdxfFixture {
    QString path;
    QByteArray text;
    QJsonArray truth;
};
std::optional<EzdxfFixture> ezdxf_fixture(const char* script, const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("drawing.dxf")), truth_path = dir.filePath(QStringLiteral("truth.json"));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/") + QLatin1String(script), path, truth_path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return std::nullopt;
    }
    QFile f(path), t(truth_path);
    if (!f.open(QIODevice::ReadOnly) || !t.open(QIODevice::ReadOnly)) return std::nullopt;
    return EzdxfFixture{path, f.readAll(), QJsonDocument::fromJson(t.readAll()).array()};
}
}  // namespace

class TestDxfReading : public QObject {
    Q_OBJECT
private slots:
    void a_line_gives_a_flat_picture()
    {
        const Outcome<Decoded> d = dxf_picture(drawing(line(0, 0, 100, 0)));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        // span_y 0 counts as 1: scale 19.68, 1968 + 80 by 20 + 80.
        QCOMPARE(d->bgr.cols, 2048);
        QCOMPARE(d->bgr.rows, 100);
        QCOMPARE(d->bgr.type(), CV_8UC3);
        // y is flipped about the top of the extent: the line lies at the margin.
        QVERIFY(black(d->bgr, 1000, 40));
        QVERIFY(!black(d->bgr, 1000, 60));
        QVERIFY(!black(d->bgr, 20, 40));
    }

    void a_closed_square_fills_the_picture_but_the_margin()
    {
        const QByteArray square = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n";
        const Outcome<Decoded> d = dxf_picture(drawing(square));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->bgr.cols, 2048);
        QCOMPARE(d->bgr.rows, 2048);
        QVERIFY(black(d->bgr, 1000, 40));    // top edge
        QVERIFY(black(d->bgr, 40, 1000));    // the closing edge, last vertex to first
        QVERIFY(black(d->bgr, 2008, 1000));  // right edge
        QVERIFY(!black(d->bgr, 1000, 35));
        QVERIFY(!black(d->bgr, 1000, 1000));
    }

    void an_arc_through_zero_keeps_room_for_its_circle()
    {
        const Outcome<Decoded> d = dxf_picture(drawing("0\nARC\n8\n0\n10\n0\n20\n0\n40\n10\n50\n350\n51\n10\n"));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->bgr.cols, 2048);  // the full circle's extent
        QCOMPARE(d->bgr.rows, 2048);
        QVERIFY(black_near(d->bgr, 2008, 1024));   // through 0°
        QVERIFY(!black_near(d->bgr, 40, 1024, 5));  // not round by 180°
        QVERIFY(!black_near(d->bgr, 1024, 40, 5));
        const std::vector<QPointF> pts = dxf::arc_points({0, 0}, 10, 350, 10);
        QCOMPARE(pts.size(), std::size_t(33));  // 20° of sweep: 32 pieces
        QCOMPARE(dxf::arc_points({0, 0}, 10, 0, 90).size(), std::size_t(46));  // one per 2° beyond 64°
    }

    void text_or_hatch_alone_is_no_geometry()
    {
        const Outcome<Decoded> d = dxf_picture(drawing("0\nTEXT\n8\n0\n10\n1\n20\n1\n40\n2\n1\nHallo\n0\nHATCH\n8\n0\n"));
        // The kinds it does hold are named, so that the user knows why nothing came.
        QCOMPARE(d.error(), QStringLiteral("DXF nie zawiera geometrii (pominięto: 1 × HATCH, 1 × TEXT)"));
        QCOMPARE(dxf_picture(drawing({})).error(), QStringLiteral("DXF nie zawiera geometrii"));
    }

    void a_bulge_is_drawn_as_its_chord_and_a_tiny_circle_as_one_pixel()
    {
        // A half circle's bulge between (0, 0) and (1000, 0), and a frame giving the extent.
        const QByteArray bulged = "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n500\n42\n1\n10\n1000\n20\n500\n";
        const QByteArray tiny = "0\nCIRCLE\n8\n0\n10\n500\n20\n250\n40\n0.01\n";
        const Outcome<Decoded> d = dxf_picture(drawing(bulged + line(0, 0, 1000, 1000) + tiny));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QVERIFY(black(d->bgr, 1024, 1024));            // the chord at y = 500
        QVERIFY(!black_near(d->bgr, 1024, 40 + 0, 3));  // the arc's apex is not drawn
        // The circle at (500, 250): radius 1 px around (1024, 1516).
        QVERIFY(black_near(d->bgr, 1024, 1516, 1));
        QVERIFY(!black_near(d->bgr, 1024, 1516 + 6, 2));
    }

    void block_references_are_placed_scaled_and_turned()
    {
        // A unit line from the block's base (5, 5) to (6, 5), inserted at (100, 0) scaled 10 and
        // turned by 90°: it runs from (100, 0) up to (100, 10). The frame line gives the extent.
        const QByteArray blocks = block("ARM", line(5, 5, 6, 5), 5, 5);
        const QByteArray nested = block("TWO", insert("ARM", 0, 0, 1, 0) + insert("ARM", 0, 20, 1, 0));
        const Outcome<Decoded> d = dxf_picture(drawing(line(0, 0, 200, 0) + line(0, 200, 0, 200) + insert("ARM", 100, 0, 10, 90) +
                                               insert("two", 150, 100, 10, 0),  // names ignore case
                                           blocks + nested));
        QVERIFY2(d.ok(), qPrintable(d.error()));
        // TWO places arms from (150, 100) to (160, 100) and from (150, 300) to (160, 300), so the
        // extent is 200 × 300: scale 6.56, and (x, y) is at pixel (x · 6.56 + 40, (300 − y) · 6.56 + 40).
        const auto at = [](double x, double y) { return cv::Point(int(x * 6.56 + 40), int((300 - y) * 6.56 + 40)); };
        const auto drawn = [&](double x, double y, int near = 2) { return black_near(d->bgr, at(x, y).x, at(x, y).y, near); };
        QVERIFY(drawn(100, 5));
        QVERIFY(!drawn(100, 15, 3));
        QVERIFY(!drawn(105, 5, 3));
        QVERIFY(drawn(155, 100));
        QVERIFY(drawn(155, 300));
        QVERIFY(!drawn(155, 200, 3));
    }

    void a_block_that_holds_itself_is_drawn_once()
    {
        const QByteArray blocks = block("LOOP", line(0, 0, 10, 0) + insert("LOOP", 0, 5) + insert("OTHER", 0, 10)) +
                                  block("OTHER", line(0, 0, 10, 10) + insert("LOOP", 0, 0));
        const QByteArray text = drawing(insert("LOOP", 0, 0), blocks);
        const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(text.constData(), std::size_t(text.size())));
        QVERIFY2(read, qPrintable(read.error()));
        const Outcome<std::vector<dxf::Primitive>> shapes = dxf::model_primitives(*read);
        QVERIFY2(shapes, qPrintable(shapes.error()));
        // LOOP's line, the line of the LOOP inside it is not followed; OTHER's line and the LOOP in
        // OTHER is not followed either: two lines.
        QCOMPARE(shapes->size(), std::size_t(2));
        QVERIFY(dxf_picture(text).ok());
    }

    void an_array_too_large_to_expand_is_refused()
    {
        const QByteArray array = "0\nINSERT\n2\nDOT\n10\n0\n20\n0\n70\n30000\n71\n30000\n44\n1\n45\n1\n";
        const QByteArray text = drawing(array, block("DOT", line(0, 0, 0.5, 0)));
        const Outcome<Decoded> d = dxf_picture(text);
        QVERIFY(!d.ok());
        QVERIFY2(d.error().contains(QStringLiteral("więcej niż 2000000 wstawień bloków")), qPrintable(d.error()));
    }

    void mirrored_entities_are_drawn_where_they_are()
    {
        // An arc of extrusion (0, 0, −1) centred at OCS (−50, 0), from 0° to 90° there: in the plane
        // it is centred at (50, 0) and runs from 90° to 180°.
        const QByteArray arc = "0\nARC\n8\n0\n10\n-50\n20\n0\n40\n10\n50\n0\n51\n90\n210\n0\n220\n0\n230\n-1\n";
        const QByteArray text = drawing(arc);
        const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(text.constData(), std::size_t(text.size())));
        QVERIFY2(read, qPrintable(read.error()));
        const Outcome<std::vector<dxf::Primitive>> shapes = dxf::model_primitives(*read);
        QVERIFY2(shapes, qPrintable(shapes.error()));
        QCOMPARE(shapes->size(), std::size_t(1));
        const auto& path = (*shapes)[0].path;
        QVERIFY((path.front() - QPointF(50, 10)).manhattanLength() < 1e-9);
        QVERIFY((path.back() - QPointF(40, 0)).manhattanLength() < 1e-9);
    }

    // Each message in both languages: the reader's texts go through the catalogue.
    void broken_files_are_named_not_drawn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        QTest::newRow("a letter in a line") << drawing("0\nLINE\n8\n0\n10\n1x\n20\n0\n11\n5\n21\n5\n")
                                            << "DXF: obiekt o nieczytelnych liczbach (wiersz 5)"
                                            << "DXF: an entity whose numbers cannot be read (line 5)";
        QTest::newRow("not a group code") << QByteArray("0\nSECTION\n2\nENTITIES\nLINE\n") << "DXF: to nie jest kod grupy (wiersz 5)"
                                          << "DXF: not a group code (line 5)";
        QTest::newRow("a code without its value") << QByteArray("0\nSECTION\n2\nENTITIES\n0")
                                                  << "DXF: kod grupy bez wartości (wiersz 5)"
                                                  << "DXF: a group code without its value (line 5)";
        QTest::newRow("binary") << QByteArray("AutoCAD Binary DXF\r\n\x1a\x00", 22) << "plik binarny" << "binary DXF";
        QTest::newRow("infinite") << drawing("0\nCIRCLE\n8\n0\n10\ninf\n20\n0\n40\n1\n") << "nieczytelnych liczbach"
                                  << "numbers cannot be read";
        QTest::newRow("no geometry") << drawing("0\nTEXT\n8\n0\n10\n1\n20\n1\n40\n2\n1\nHallo\n")
                                     << "DXF nie zawiera geometrii" << "The DXF holds no geometry";
        QTest::newRow("coordinates out of range") << drawing(line(-1e308, 0, 1e308, 0)) << "DXF: współrzędne poza zakresem"
                                                  << "DXF: coordinates out of range";
        // A file cut short: what was read is not drawn as if it were the drawing.
        QTest::newRow("cut short in model space")
            << QByteArray("0\nSECTION\n2\nENTITIES\n" + line(0, 0, 10, 0) + "0\nLINE\n8\n0\n10\n5\n")
            << "DXF: plik kończy się przed końcem sekcji ENTITIES (wiersz 22)"
            << "DXF: the file ends before the end of its ENTITIES section (line 22)";
        QTest::newRow("cut short in the header")
            << QByteArray("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n")
            << "DXF: plik kończy się przed końcem sekcji HEADER (wiersz 10)"
            << "DXF: the file ends before the end of its HEADER section (line 10)";
        QTest::newRow("cut short in a block")
            << QByteArray("0\nSECTION\n2\nBLOCKS\n" + block("B", line(0, 0, 1, 1)).chopped(9))
            << "przed końcem sekcji BLOCKS" << "before the end of its BLOCKS section";
        QTest::newRow("cut short in another section") << QByteArray("0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n")
                                                      << "przed końcem sekcji OBJECTS" << "before the end of its OBJECTS section";
    }
    void broken_files_are_named_not_drawn()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, polish);
        QFETCH(QString, english);
        const auto polish_again = qScopeGuard([] { set_ui_lang(QStringLiteral("pl")); });
        for (const QString& lang : {QStringLiteral("pl"), QStringLiteral("en")}) {
            set_ui_lang(lang);
            const Outcome<Decoded> d = dxf_picture(text);
            QVERIFY(!d.ok());
            const QString& message = lang == QLatin1String("pl") ? polish : english;
            QVERIFY2(d.error().contains(message), qPrintable(d.error()));
        }
    }

    // A reader that needs a few kinds keeps only those; the file is still read and checked whole.
    void a_reading_keeps_what_it_is_asked_to()
    {
        const QByteArray spline = "0\nSPLINE\n8\n0\n70\n8\n71\n1\n10\n0\n20\n0\n10\n5\n20\n5\n";
        const QByteArray text = drawing(line(0, 0, 1, 1) + spline + line(2, 2, 3, 3), block("B", spline + line(0, 0, 1, 0)));
        const auto model_splines = [](const dxf::Entity& e, bool in_block) { return !in_block && e.kind == dxf::Entity::Kind::Spline; };
        const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(text.constData(), std::size_t(text.size())), model_splines);
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(read->model.size(), std::size_t(1));
        QCOMPARE(read->model[0].type, std::string_view("SPLINE"));
        QCOMPARE(read->blocks.size(), std::size_t(1));
        QVERIFY(read->blocks[0].entities.empty());
        const QByteArray broken = drawing(line(0, 0, 1, 1) + "0\nLINE\n8\n0\n10\nx\n20\n0\n11\n1\n21\n1\n");
        QVERIFY(!dxf::read_drawing(std::string_view(broken.constData(), std::size_t(broken.size())), model_splines));
    }

    // Old Mac programs ended lines with CR alone: read as the same drawing.
    void cr_line_ends_are_read()
    {
        QByteArray square = drawing("0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n");
        const Outcome<Decoded> lf = dxf_picture(square);
        const Outcome<Decoded> crlf = dxf_picture(QByteArray(square).replace("\n", "\r\n"));
        const Outcome<Decoded> cr = dxf_picture(QByteArray(square).replace('\n', '\r'));
        QVERIFY2(cr.ok(), qPrintable(cr.error()));
        QVERIFY(crlf.ok());
        QCOMPARE(cv::norm(cr->bgr, lf->bgr, cv::NORM_INF), 0.0);
        QCOMPARE(cv::norm(crlf->bgr, lf->bgr, cv::NORM_INF), 0.0);
        // A broken tag in a CR file is found on its own line.
        QByteArray broken = QByteArray("0\nSECTION\n2\nENTITIES\nLINE\n").replace('\n', '\r');
        QVERIFY2(dxf_picture(broken).error().contains(QStringLiteral("(wiersz 5)")), qPrintable(dxf_picture(broken).error()));
    }

    // Line numbers beyond 2^31 (a file of more than 2 billion lines) are counted, not wrapped.
    void line_numbers_beyond_two_to_the_31st()
    {
        const std::int64_t first = (std::int64_t(1) << 31) - 2;
        dxf::TagReader r("0\nLINE\n8\n0\nx\n", first);
        QCOMPARE(r.next()->line, first);
        QCOMPARE(r.next()->line, first + 2);
        QVERIFY(!r.next());
        QCOMPARE(r.error(), dxf::TagError::NotGroupCode);
        QCOMPARE(r.error_line(), first + 4);
    }

    void counts_in_the_file_are_not_trusted()
    {
        // 90 claims a million vertices, 73 a thousand control points: what is there is read.
        const QByteArray poly = "0\nLWPOLYLINE\n8\n0\n90\n1000000\n70\n0\n10\n0\n20\n0\n10\n10\n20\n10\n";
        const QByteArray spline = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n999\n73\n1000\n10\n0\n20\n0\n10\n1\n20\n1\n";
        const Outcome<Decoded> d = dxf_picture(drawing(poly + spline));
        QVERIFY2(d.ok(), qPrintable(d.error()));  // the short spline is left out, the polyline drawn
        // Degenerate splines are not flattened: too few points for the degree, knots out of order,
        // no length.
        dxf::SplineData s;
        s.degree = 3;
        s.control = {{0, 0}, {1, 1}};
        QVERIFY(!dxf::flatten_spline(s));
        s.control = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
        s.knots = {0, 0, 0, 0, 1, 0.5, 1, 1};
        QVERIFY(!dxf::flatten_spline(s));
        s.knots.clear();
        s.control = {{2, 2}, {2, 2}, {2, 2}, {2, 2}};
        QVERIFY(!dxf::flatten_spline(s));
        s.degree = 40;
        QVERIFY(!dxf::flatten_spline(s));
    }

    // A chain of blocks, each placing the next, read and drawn on a thread with a 1 MB stack (as
    // the import thread has on Windows) through the function the window's import thread calls:
    // 4 000 levels ran out of such a stack when expansion recursed per level.
    void deeply_nested_blocks_on_a_small_stack_data()
    {
        QTest::addColumn<int>("levels");
        QTest::newRow("4 000") << 4000;
        QTest::newRow("50 000") << 50000;
    }
    void deeply_nested_blocks_on_a_small_stack()
    {
        QFETCH(int, levels);
        QByteArray blocks;
        for (int k = 0; k < levels; ++k)
            blocks += "0\nBLOCK\n2\nB" + QByteArray::number(k) + "\n10\n0\n20\n0\n" +
                      (k + 1 < levels ? insert(qPrintable(QStringLiteral("B%1").arg(k + 1)), 1, 0) : line(0, 0, 0, 10)) +
                      "0\nENDBLK\n";
        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("chain.dxf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(drawing(line(0, 0, 1, 0) + insert("B0", 0, 0), blocks));
        f.close();
        Outcome<Decoded> d = Failure{};
        QThread* thread = QThread::create([&] { d = decode_asset(path); });
        thread->setStackSize(1 << 20);
        thread->start();
        QVERIFY(thread->wait(120000));
        delete thread;
        QVERIFY2(d.ok(), qPrintable(d.error()));
        // The innermost line stands `levels` units to the right of the first: the extent is
        // levels × 10, so the picture is as wide as the chain is deep.
        QVERIFY(d->bgr.cols > d->bgr.rows);
    }

    // ELLIPSE: whole and partial, mirrored by its extrusion, and placed by a block.
    void ellipses_are_drawn_data()
    {
        QTest::addColumn<QByteArray>("entity");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("last");
        QTest::addColumn<QPointF>("through");  // a point the curve passes
        const QByteArray e = "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n40\n0.5\n";
        QTest::newRow("whole") << e + "41\n0\n42\n6.283185307179586\n" << QPointF(10, 0) << QPointF(10, 0) << QPointF(0, 5);
        QTest::newRow("without its parameters") << e << QPointF(10, 0) << QPointF(10, 0) << QPointF(-10, 0);
        QTest::newRow("a quarter") << e + "41\n0\n42\n1.5707963267948966\n" << QPointF(10, 0) << QPointF(0, 5) << QPointF(7.0710678, 3.5355339);
        QTest::newRow("through zero") << e + "41\n4.71238898038469\n42\n1.5707963267948966\n" << QPointF(0, -5) << QPointF(0, 5)
                                      << QPointF(10, 0);
        // Extrusion (0, 0, −1): the minor axis points the other way, the quarter runs clockwise.
        QTest::newRow("mirrored") << e + "41\n0\n42\n1.5707963267948966\n210\n0\n220\n0\n230\n-1\n" << QPointF(10, 0) << QPointF(0, -5)
                                  << QPointF(7.0710678, -3.5355339);
        QTest::newRow("turned") << QByteArray("0\nELLIPSE\n8\n0\n10\n1\n20\n1\n11\n0\n21\n4\n40\n0.25\n41\n0\n42\n3.141592653589793\n")
                                << QPointF(1, 5) << QPointF(1, -3) << QPointF(0, 1);
    }
    void ellipses_are_drawn()
    {
        QFETCH(QByteArray, entity);
        QFETCH(QPointF, first);
        QFETCH(QPointF, last);
        QFETCH(QPointF, through);
        const auto close = [](QPointF a, QPointF b) { return (a - b).manhattanLength() < 1e-6; };
        // In model space, and in a block placed at (100, 50).
        const QByteArray text = drawing(entity + insert("E", 100, 50), block("E", entity));
        const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(text.constData(), std::size_t(text.size())));
        QVERIFY2(read, qPrintable(read.error()));
        const Outcome<std::vector<dxf::Primitive>> shapes = dxf::model_primitives(*read);
        QVERIFY2(shapes, qPrintable(shapes.error()));
        QCOMPARE(shapes->size(), std::size_t(2));
        for (int k = 0; k < 2; ++k) {
            const QPointF at = k == 0 ? QPointF() : QPointF(100, 50);
            const std::vector<QPointF>& path = (*shapes)[std::size_t(k)].path;
            QVERIFY(path.size() >= 33);
            QVERIFY2(close(path.front(), first + at), qPrintable(QStringLiteral("%1 %2").arg(path.front().x()).arg(path.front().y())));
            QVERIFY2(close(path.back(), last + at), qPrintable(QStringLiteral("%1 %2").arg(path.back().x()).arg(path.back().y())));
            QVERIFY(distance_to_polyline(through + at, path) < 0.05);
        }
        // A drawing of ellipses alone is a drawing.
        const Outcome<Decoded> d = dxf_picture(drawing(entity));
        QVERIFY2(d.ok(), qPrintable(d.error()));
    }

    // The same ellipses as ezdxf computes them, in model space and through a mirrored, turned
    // and scaled block reference: each curve within a tenth of a unit of the other, both ways.
    void ellipses_follow_the_curves_ezdxf_computes()
    {
        const QTemporaryDir dir;
        const std::optional<EzdxfFixture> fixture = ezdxf_fixture("make_ellipse_fixture.py", dir);
        QVERIFY(fixture);
        const QByteArray& text = fixture->text;
        const QJsonArray& truth = fixture->truth;
        const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(text.constData(), std::size_t(text.size())));
        QVERIFY2(read, qPrintable(read.error()));
        const Outcome<std::vector<dxf::Primitive>> shapes = dxf::model_primitives(*read);
        QVERIFY2(shapes, qPrintable(shapes.error()));
        QCOMPARE(shapes->size(), std::size_t(truth.size()));
        for (qsizetype i = 0; i < truth.size(); ++i) {
            std::vector<QPointF> curve;
            for (const QJsonValue v : truth[i].toArray()) curve.emplace_back(v.toArray()[0].toDouble(), v.toArray()[1].toDouble());
            const std::vector<QPointF>& ours = (*shapes)[std::size_t(i)].path;
            double worst = 0;
            for (const QPointF& q : curve) worst = std::max(worst, distance_to_polyline(q, ours));
            for (const QPointF& q : ours) worst = std::max(worst, distance_to_polyline(q, curve));
            QVERIFY2(worst <= 0.1, qPrintable(QStringLiteral("ellipse %1: %2 off").arg(i).arg(worst)));
        }
        QVERIFY(decode_dxf(fixture->path).ok());
    }

    // Kinds that are not drawn are named with their counts; an entity of a block counts once
    // however often the block is placed, and a block never placed not at all.
    void what_is_not_drawn_is_named()
    {
        const QByteArray hatch = "0\nHATCH\n8\n0\n2\nSOLID\n";
        const QByteArray mtext = "0\nMTEXT\n8\n0\n10\n0\n20\n0\n1\nabc\n";
        const QByteArray blocks = block("TAG", mtext + line(0, 0, 1, 1)) + block("UNUSED", "0\nTEXT\n8\n0\n1\nx\n");
        const QByteArray text = drawing(line(0, 0, 10, 10) + hatch + hatch + mtext + hatch + insert("TAG", 0, 0) + insert("TAG", 5, 5) +
                                            "0\nPOINT\n8\n0\n10\n1\n20\n1\n67\n1\n",  // paper space: not ours to draw
                                        blocks);
        const Outcome<Decoded> d = dxf_picture(text);
        QVERIFY2(d.ok(), qPrintable(d.error()));
        using Counts = std::vector<std::pair<QString, long long>>;
        QCOMPARE(d->skipped, (Counts{{QStringLiteral("HATCH"), 3}, {QStringLiteral("MTEXT"), 2}}));
        const auto polish_again = qScopeGuard([] { set_ui_lang(QStringLiteral("pl")); });
        QCOMPARE(skipped_notice(d->skipped), QStringLiteral("pominięto: 3 × HATCH, 2 × MTEXT"));
        set_ui_lang(QStringLiteral("en"));
        QCOMPARE(skipped_notice(d->skipped), QStringLiteral("not drawn: 3 × HATCH, 2 × MTEXT"));
        QVERIFY(skipped_notice({}).isEmpty());
        QVERIFY(dxf_picture(drawing(line(0, 0, 1, 1)))->skipped.empty());
    }

    // Hostile inputs, each small, each ending quickly with a message naming what it runs into.
    void hostile_drawings_are_refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray array = "0\nINSERT\n2\nA\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n0\n45\n0\n";
        // One spline of 3 000 points, placed a million times.
        QByteArray spline = "0\nSPLINE\n8\n0\n70\n8\n71\n1\n";
        for (int k = 0; k < 3000; ++k) spline += "10\n" + QByteArray::number(k) + "\n20\n" + QByteArray::number(k % 2) + "\n";
        QTest::newRow("a spline in a 1000 × 1000 array") << drawing(array, block("A", spline)) << "20000000 odcinków";
        QByteArray poly = "0\nLWPOLYLINE\n8\n0\n70\n0\n";
        for (int k = 0; k < 200000; ++k) poly += "10\n" + QByteArray::number(k % 1000) + "\n20\n" + QByteArray::number(k / 1000) + "\n";
        QTest::newRow("a 200 000-vertex polyline in a 1000 × 1000 array") << drawing(array, block("A", poly)) << "20000000 odcinków";
        // A million lines across the whole picture: 2.8 billion pixels to draw.
        QTest::newRow("a million lines across the sheet") << drawing(array + line(0, 0, 1, 1), block("A", line(0, 0, 1, 1)))
                                                          << "ponad 1000000000 pikseli";
        QTest::newRow("1e-306 units across") << drawing(line(0, 0, 1e-306, 1e-306)) << "za mały, by go przeskalować";
        QTest::newRow("denormal") << drawing(line(0, 0, 4e-320, 4e-320)) << "za mały, by go przeskalować";
        // An array of empty blocks: placements, not segments.
        QTest::newRow("a 1000 × 1000 array of an array") << drawing(array, block("A", "0\nINSERT\n2\nB\n70\n1000\n71\n1000\n") + block("B", ""))
                                                         << "2000000 wstawień bloków";
    }
    void hostile_drawings_are_refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const Outcome<Decoded> d = dxf_picture(text);
        QVERIFY(!d.ok());
        QVERIFY2(d.error().contains(message), qPrintable(d.error()));
    }

    // The segment budget charges what is drawn: a circle stretched by its block reference is a
    // polygon of 180 pieces, not the 32 a round one counts as. A hundred circles, each way.
    void segments_are_charged_as_drawn_data()
    {
        QTest::addColumn<double>("yscale");
        QTest::addColumn<int>("budget");
        QTest::addColumn<bool>("refused");
        QTest::newRow("stretched, 180 each") << 3.0 << 18000 << false;
        QTest::newRow("stretched, one short") << 3.0 << 17999 << true;
        QTest::newRow("round, 32 each") << 1.0 << 3200 << false;
        QTest::newRow("round, one short") << 1.0 << 3199 << true;
    }
    void segments_are_charged_as_drawn()
    {
        QFETCH(double, yscale);
        QFETCH(int, budget);
        QFETCH(bool, refused);
        const QByteArray array = "0\nINSERT\n2\nA\n10\n0\n20\n0\n41\n1\n42\n" + QByteArray::number(yscale) + "\n70\n10\n71\n10\n44\n1\n45\n3\n";
        const QByteArray text = drawing(array, block("A", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n0.4\n"));
        const Outcome<dxf::DrawingShapes> read = dxf::read_shapes(std::string_view(text.constData(), std::size_t(text.size())), std::size_t(budget));
        QVERIFY2(read, qPrintable(read.error()));
        int circles = 0;
        const Outcome<void> walked = read->for_each_primitive([&](const dxf::Primitive&) { ++circles; }, std::size_t(budget));
        QCOMPARE(walked.ok(), !refused);
        if (refused) QCOMPARE(walked.error(), QStringLiteral("DXF: rysunek ma więcej niż %1 odcinków (po rozwinięciu bloków)").arg(budget));
        else QCOMPARE(circles, 100);
    }

    // Splines that give up when flattened stop the reading at the budget of their evaluations,
    // and say so: it is not the drawing's segments that are too many.
    void the_spline_budget_has_its_own_message()
    {
        std::size_t each = 0;
        QVERIFY(!dxf::flatten_spline(wild_spline_data(), dxf::SPLINE_TOL, 100'000, &each));
        const std::size_t max_segments = each / 4;  // four evaluations a segment: one spline's worth
        const QByteArray text = drawing(wild_spline() + wild_spline());
        const Outcome<dxf::DrawingShapes> read = dxf::read_shapes(std::string_view(text.constData(), std::size_t(text.size())), max_segments);
        QVERIFY(!read);
        QCOMPARE(read.error(), dxf::spline_work_message(4 * max_segments));
        QCOMPARE(read.error(), QStringLiteral("DXF: krzywe spline wymagają więcej niż %1 obliczeń punktów").arg(4 * max_segments));
    }

    // Arc and ellipse points are made by turning one point step by step: each still lies on its
    // curve at its own angle, and the last is the end.
    void arc_and_ellipse_points_lie_on_their_curves_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::newRow("whole") << 0.0 << 360.0;
        QTest::newRow("through zero") << 350.0 << 10.0;
        QTest::newRow("odd") << 12.345 << 301.7;
        QTest::newRow("large angles") << 7200.5 << 7300.25;
    }
    void arc_and_ellipse_points_lie_on_their_curves()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        const QPointF c(1000, -20);
        const double r = 250;
        const std::vector<QPointF> arc = dxf::arc_points(c, r, start, end);
        const double sweep = (end < start ? end + 360 : end) - start;
        for (std::size_t i = 0; i < arc.size(); ++i) {
            const double a = (start + sweep * double(i) / double(arc.size() - 1)) * M_PI / 180;
            const QPointF want = c + r * QPointF(std::cos(a), std::sin(a));
            QVERIFY2(std::hypot(arc[i].x() - want.x(), arc[i].y() - want.y()) < 1e-9, qPrintable(QString::number(i)));
        }
        const double a = (start + sweep) * M_PI / 180;
        QCOMPARE(arc.back(), c + r * QPointF(std::cos(a), std::sin(a)));
        // An ellipse of the same sweep in radians, its major axis turned.
        const QPointF major(150, 200);
        const double s0 = start * M_PI / 180, s1 = end * M_PI / 180;
        const std::vector<QPointF> curve = dxf::ellipse_points(c, major, 0.5, s0, s1, false);
        const QPointF minor(-major.y() * 0.5, major.x() * 0.5);
        double turn = std::fmod(s1 - s0, 2 * M_PI);
        if (turn < 0) turn += 2 * M_PI;
        if (turn < 1e-12 || turn > 2 * M_PI - 1e-12) turn = 2 * M_PI;
        for (std::size_t i = 0; i < curve.size(); ++i) {
            const double t = s0 + turn * double(i) / double(curve.size() - 1);
            const QPointF want = c + major * std::cos(t) + minor * std::sin(t);
            QVERIFY2(std::hypot(curve[i].x() - want.x(), curve[i].y() - want.y()) < 1e-9, qPrintable(QString::number(i)));
        }
    }

    // Drawings near the ends of the numbers are drawn: their lines' length in drawing units
    // would pass the largest number (a square 1e308 across has 4e308 of perimeter).
    void extreme_extents_are_drawn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a square 1e308 across") << drawing(closed_polyline({{0, 0}, {1e308, 0}, {1e308, 1e308}, {0, 1e308}}));
        QTest::newRow("a circle of radius 4e307") << drawing("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n4e307\n");
        QTest::newRow("a square 1e-300 across") << drawing(closed_polyline({{0, 0}, {1e-300, 0}, {1e-300, 1e-300}, {0, 1e-300}}));
    }
    void extreme_extents_are_drawn()
    {
        QFETCH(QByteArray, text);
        const Outcome<Decoded> d = dxf_picture(text);
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->bgr.cols, 2048);
        QCOMPARE(d->bgr.rows, 2048);
        QVERIFY(black_near(d->bgr, 40, 1024, 3));  // the left edge
        QVERIFY(black_near(d->bgr, 2008, 1024, 3));  // the right edge
        QVERIFY(!black_near(d->bgr, 1024, 1024, 100));
    }

    // The file gate, before anything is read (a sparse file of the size).
    void a_file_beyond_the_gate_is_refused_unread()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.dxf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(MAX_DXF_BYTES + 1));
        f.close();
        const Outcome<Decoded> d = decode_dxf(path);
        QVERIFY(!d.ok());
        QCOMPARE(d.error(), QStringLiteral("DXF: plik ma %1 MB; wczytać można najwyżej %2 MB").arg(MAX_DXF_BYTES >> 20).arg(MAX_DXF_BYTES >> 20));
    }

    // Every drawing Debian's LibreCAD installs (its parts library and hatch patterns: DXF that
    // nobody here wrote) is read and drawn, or refused only as empty.
    void librecad_drawings_load()
    {
        const QString root = QStringLiteral("/usr/share/librecad");
        if (!QDir(root).exists()) QSKIP("LibreCAD's drawings are not installed (package librecad)");
        QDirIterator it(root, {QStringLiteral("*.dxf"), QStringLiteral("*.DXF")}, QDir::Files, QDirIterator::Subdirectories);
        int files = 0, drawn = 0;
        QStringList failed;
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            const Outcome<Decoded> d = decode_dxf(path);
            if (d.ok()) {
                ++drawn;
                continue;
            }
            // Only a drawing with nothing we draw may be refused, and only as empty.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            static const QRegularExpression drawn_kind(QStringLiteral("(^|\\n)\\s*0\\r?\\n(LINE|LWPOLYLINE|POLYLINE|CIRCLE|ARC|ELLIPSE|SPLINE)\\r?\\n"));
            if (!d.error().startsWith(QLatin1String("DXF nie zawiera geometrii")) || drawn_kind.match(QString::fromLatin1(f.readAll())).hasMatch())
                failed << path + QStringLiteral(": ") + d.error();
        }
        qInfo("%d files, %d drawn", files, drawn);
        QVERIFY(files > 0);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
    }

    // Inputs the fuzzer found crashing or hanging, kept as they were found: each is read, expanded
    // and converted, and comes to an end with a drawing or a message (the sanitizer build checks
    // that nothing undefined happens on the way).
    void inputs_found_by_fuzzing()
    {
        const QDir dir(QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/fuzz_regressions"));
        const QStringList files = dir.entryList(QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(bytes.constData(), std::size_t(bytes.size())));
            QVERIFY2(read || !read.error().isEmpty(), qPrintable(name));
            if (read) {
                // Within the budget, or stopped by it with a message.
                const Outcome<std::vector<dxf::Primitive>> walked = dxf::model_primitives(*read, 20000);
                QVERIFY2(walked ? walked->size() <= 20000 : !walked.error().isEmpty(), qPrintable(name));
            }
            const Outcome<dxf::Conversion> c = dxf::convert_splines(bytes);
            QVERIFY2(c ? !c->text.isEmpty() : !c.error().isEmpty(), qPrintable(name));
            const Outcome<Decoded> d = dxf_picture(bytes);
            QVERIFY2(d.ok() || !d.error().isEmpty(), qPrintable(name));
        }
    }

    void splines_lie_within_the_tolerance_of_the_true_curves()
    {
        const QTemporaryDir dir;
        const std::optional<EzdxfFixture> fixture = ezdxf_fixture("make_spline_fixture.py", dir);
        QVERIFY(fixture);
        const QByteArray& text = fixture->text;
        const QJsonArray& truth = fixture->truth;
        const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(text.constData(), std::size_t(text.size())));
        QVERIFY2(read, qPrintable(read.error()));
        std::vector<const dxf::Entity*> splines;
        for (const dxf::Entity& e : read->model)
            if (e.kind == dxf::Entity::Kind::Spline) splines.push_back(&e);
        QCOMPARE(splines.size(), std::size_t(truth.size()));
        for (std::size_t i = 0; i < splines.size(); ++i) {
            const auto flat = dxf::flatten_spline(*splines[i]->spline);
            QVERIFY2(flat, qPrintable(QStringLiteral("spline %1 not flattened").arg(i)));
            double worst = 0;
            for (const QJsonValue v : truth[qsizetype(i)].toObject().value("points").toArray()) {
                const QJsonArray xy = v.toArray();
                worst = std::max(worst, distance_to_polyline({xy[0].toDouble(), xy[1].toDouble()}, *flat));
            }
            QVERIFY2(worst <= dxf::SPLINE_TOL, qPrintable(QStringLiteral("spline %1: %2 off").arg(i).arg(worst)));
        }
        // The whole drawing draws, the block's spline with it.
        QVERIFY(decode_dxf(fixture->path).ok());
    }
};

VELMORA_TEST_MAIN(TestDxfReading)
#include "test_dxf_reading.moc"

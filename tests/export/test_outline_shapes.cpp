// Circles and open paths in every format: DXF CIRCLE entities and open polylines read by ezdxf,
// SVG <circle> elements and paths without Z drawn in place by rsvg-convert, HPGL half-circle arcs
// about one centre and pen-up ends, LibreCAD's dxf2pdf drawing them; the checked export reading
// them back and refusing a file whose outlines are not what was exported; the counts of the
// confirmation and the summary.
#include "test_main.h"

#include "common/safe_save.h"
#include "export/export_check.h"
#include "export/export_confirmation.h"
#include "export/export_formats.h"
#include "export/hpgl_reader.h"
#include "export/plt_writer.h"
#include "export/svg_outline_reader.h"
#include "export/svg_writer.h"
#include "geometry/outline_shapes.h"
#include "import/picture_decoder.h"
#include "vectorize/pipeline.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

using namespace velmora;

// Builds one fixture, plate(), whose five outlines sit in a fixed order: the outline at 0, the
// holes at 1 to 3 and the open path at OPEN_INDEX 4. The format tests write it through the
// format's document and read the bytes back, either with their own reader or with an outside tool
// run as a child process on files in a QTemporaryDir. Tests that need rsvg-convert or LibreCAD
// skip when the tool is not found. The check tests pass a written geometry and an expected one to
// check_export, to see which mismatches it refuses with an error and which it only measures. The
// metatype declarations let QTest data columns hold ExportGeometry and BulgePolyline values.
Q_DECLARE_METATYPE(velmora::ExportGeometry)
Q_DECLARE_METATYPE(velmora::BulgePolyline)

namespace {

// The plate in export millimetres (x ≤ 0, y ≥ 0, 100 × 60 mm): its outline, three holes of both
// turning directions from 0.5 to 12.345 mm, each kept as two half circles that start at an odd
// angle, and an open path of a line and a quarter circle whose last bulge (0.3) shapes no edge.
struct Hole {
    // Centre and radius in mm, and the bulge shared by both half circles. A bulge of 1 is a half
    // circle, and its sign gives the turning direction: +1 is counterclockwise, as DXF reads
    // bulges.
    double cx, cy, r, bulge;
};
// The radii are 5, 12.345 and 0.5 mm, and only the middle hole turns clockwise. Its centre (−70.3,
// 20.45) lies off any round grid, so a writer or reader that rounds would show up here.
constexpr Hole HOLES[] = {{-20, 30, 5, 1}, {-70.3, 20.45, 12.345, -1}, {-50, 50, 0.5, 1}};
constexpr double OPEN_ARC_BULGE = 0.41421356237309503;  // tan(π/8): a quarter circle
// From (−90, 4) a straight edge runs to (−60, 4), then the quarter circle to (−40, 24). Its chord
// of 28.28 mm over a 90° sweep gives a radius of 20 mm about (−60, 24), and the SVG, HPGL and rsvg
// tests look for that arc.
const BulgePolyline OPEN_PATH{{-90, 4, 0}, {-60, 4, OPEN_ARC_BULGE}, {-40, 24, 0.3}};
// The open path's index in plate(): after the outline and the three holes.
constexpr std::size_t OPEN_INDEX = 4;

// Puts two vertices at 0.7 rad and at its opposite point, each carrying the hole's bulge, so both
// edges are half circles. For HOLES[0] (r 5), cos 0.7 ≈ 0.765 and sin 0.7 ≈ 0.644, which gives
// (−16.18, 33.22) and (−23.82, 26.78).
BulgePolyline hole_outline(const Hole& h)
{
    const double a = 0.7;
    return {{h.cx + h.r * std::cos(a), h.cy + h.r * std::sin(a), h.bulge}, {h.cx - h.r * std::cos(a), h.cy - h.r * std::sin(a), h.bulge}};
}

ExportGeometry plate(ExportProfile profile = ExportProfile::Refined)
{
    // Index 0: the 100 × 60 mm rectangle from (−100, 0) to (0, 60), written with arcs.
    ExportGeometry g({{{-100, 0, 0}, {0, 0, 0}, {0, 60, 0}, {-100, 60, 0}}}, PathMode::Arcs);
    g.profile = profile;
    // One shape is pushed for each polyline in the same order, so shapes[i] describes polylines[i]
    // for all five outlines.
    g.shapes.push_back(OutlineShape::Closed);
    for (const Hole& h : HOLES) {
        g.polylines.push_back(hole_outline(h));
        g.shapes.push_back(OutlineShape::Circle);
    }
    g.polylines.push_back(OPEN_PATH);
    g.shapes.push_back(OutlineShape::Open);
    g.tolerance_mm = 0.01;
    return g;
}

// Dereferences the lookup directly; every extension this file passes in is dxf, svg or plt.
const ExportFormat& format(const QString& ext)
{
    return *export_format_for(ext);
}

QByteArray bytes_of(const ExportGeometry& g, const QString& ext)
{
    // The format's document for g, taken from the writer's result.
    return *format(ext).document(g, 1);
}

QString write_temp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    // A failed save only prints a warning and still returns the path, so the failure surfaces in
    // whatever reader or tool opens the file next.
    if (!save_file_atomically(path, bytes)) qWarning("cannot write %s", qPrintable(path));
    return path;
}

QJsonObject ezdxf_read(const QString& dxf)
{
    QProcess p;
    // Runs the Python helper kept beside this test on the DXF file and waits at most 120 s for it.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/export/shapes_check.py"), dxf});
    p.waitForFinished(120000);
    // On a nonzero exit the helper's standard error is printed, but its output is still parsed.
    if (p.exitCode() != 0) qWarning("%s", p.readAllStandardError().constData());
    // Output that is not a JSON object yields an empty object, so the comparisons that follow fail
    // on missing keys.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The HPGL file's commands of each outline, from its PU move on (the file's set-up and its closing
// PU; SP0; left out).
QList<QStringList> plotted_outlines(const QByteArray& plt)
{
    QList<QStringList> out;
    bool in_outline = false;
    for (const QByteArray& line : plt.split('\n')) {
        const QString command = QString::fromLatin1(line).trimmed();
        if (command.startsWith(QLatin1String("PU"))) {
            // in_outline stays false until the first PU that carries a point, which drops the
            // set-up lines. A bare PU; switches it off again, and any later PU with a point opens
            // a new list.
            in_outline = command != QLatin1String("PU;");
            if (in_outline) out.append(QStringList());
        }
        // Commands are trimmed, and the empty pieces left by splitting on '\n' are skipped.
        if (in_outline && !command.isEmpty()) out.last().append(command);
    }
    return out;
}

QString plotted_point(double x, double y)
{
    // Formats x and y in plotter units through hpgl_units. The expected PU, PD and AA strings
    // below are all built from it.
    return QStringLiteral("%1,%2").arg(hpgl_units(x)).arg(hpgl_units(y));
}

}  // namespace

// Each _data slot fills the rows of the slot of the same name without the suffix.
class TestOutlineShapes : public QObject {
    Q_OBJECT
private slots:
    // Two rows that are circles, and three that must not be: a single vertex, two coincident
    // vertices with no diameter between them, and the three-vertex open path.
    void a_circle_outline_gives_its_circle_data()
    {
        QTest::addColumn<BulgePolyline>("poly");
        QTest::addColumn<bool>("circle");
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("r");
        QTest::newRow("across at an odd angle") << hole_outline(HOLES[1]) << true << -70.3 << 20.45 << 12.345;
        QTest::newRow("turning the other way") << hole_outline(HOLES[0]) << true << -20.0 << 30.0 << 5.0;
        QTest::newRow("one vertex") << BulgePolyline{{1, 1, 1}} << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("two vertices on one spot") << BulgePolyline{{1, 1, 1}, {1, 1, 1}} << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("three vertices") << OPEN_PATH << false << 0.0 << 0.0 << 0.0;
    }
    void a_circle_outline_gives_its_circle()
    {
        QFETCH(BulgePolyline, poly);
        QFETCH(bool, circle);
        const std::optional<CircleOutline> c = circle_of(poly);
        QCOMPARE(c.has_value(), circle);
        if (!c) return;
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, r);
        // Centre and radius must come back within 1e-12 mm, even though the vertices start at 0.7
        // rad rather than on an axis.
        QVERIFY(std::abs(c->cx - cx) < 1e-12 && std::abs(c->cy - cy) < 1e-12 && std::abs(c->r - r) < 1e-12);
        // Read back as two half circles from due east, it is the same circle.
        const std::optional<CircleOutline> again = circle_of(circle_outline(*c));
        QVERIFY(again && std::abs(again->cx - cx) < 1e-12 && std::abs(again->cy - cy) < 1e-12 && std::abs(again->r - r) < 1e-12);
    }

    // These rows accept attributes in any order, single quotes, a space before a number and a
    // space after Z. Elements only named like path or circle, and a g whose id is path, are not
    // read. The error rows cover a unit suffix, a negative or missing radius, a cut-off document
    // and a missing svg root.
    void the_svg_reader_takes_paths_and_circles_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QString>("read");  // the outlines: C(cx,cy,r), closed path Z, open path O; or the failure
        QTest::newRow("a circle") << QByteArray(R"(<svg><circle cx="1.5" cy=" 2" r="3"/></svg>)") << "C(1.5,2,3)";
        QTest::newRow("closed and open paths, a circle between")
            << QByteArray(R"(<svg><path d="M0,0 L1,0 Z "/><circle r='1' cx='0' cy='0'/><path d="M0,0 L1,1"/></svg>)") << "Z C(0,0,1) O";
        QTest::newRow("other elements") << QByteArray(R"(<svg><pathway d="M0,0 L1,0"/><circles cx="1"/><g id="path"/></svg>)") << "";
        QTest::newRow("a unit on a centre") << QByteArray(R"(<svg><circle cx="1mm" cy="2" r="3"/></svg>)")
                                            << "okrąg bez czytelnego środka lub promienia";
        QTest::newRow("a negative radius") << QByteArray(R"(<svg><circle cx="1" cy="2" r="-3"/></svg>)")
                                           << "okrąg bez czytelnego środka lub promienia";
        QTest::newRow("no radius") << QByteArray(R"(<svg><circle cx="1" cy="2"/></svg>)") << "okrąg bez czytelnego środka lub promienia";
        QTest::newRow("cut short") << QByteArray(R"(<svg><circle cx="1" cy="2" r="3")") << "niedokończony element circle";
        QTest::newRow("no svg") << QByteArray(R"(<circle cx="1" cy="2" r="3"/>)") << "brak elementu svg";
    }
    void the_svg_reader_takes_paths_and_circles()
    {
        QFETCH(QByteArray, svg);
        QFETCH(QString, read);
        const Outcome<std::vector<SvgOutline>> got = read_svg_outlines(std::string_view(svg.constData(), static_cast<std::size_t>(svg.size())));
        // On failure the reader's error text is compared with the row as it stands.
        if (!got) {
            QCOMPARE(got.error(), read);
            return;
        }
        QStringList outlines;
        for (const SvgOutline& o : *got) {
            // QString::arg prints a double in its shortest form, so 2.0 appears as 2, matching the
            // rows.
            if (o.circle) outlines << QStringLiteral("C(%1,%2,%3)").arg(o.circle->cx).arg(o.circle->cy).arg(o.circle->r);
            else outlines << (o.closed ? QStringLiteral("Z") : QStringLiteral("O"));
        }
        // Outlines are joined by single spaces, so a document with none gives the empty string of
        // the "other elements" row.
        QCOMPARE(outlines.join(u' '), read);
    }

    // Refined writes R2000, whose header version is AC1015 and whose polylines are LWPOLYLINE. R12
    // (AC1009) has no LWPOLYLINE, so it uses POLYLINE.
    void dxf_carries_circles_and_open_paths_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("polyline");
        QTest::newRow("R2000") << int(ExportProfile::Refined) << "AC1015" << "LWPOLYLINE";
        QTest::newRow("R12") << int(ExportProfile::R12) << "AC1009" << "POLYLINE";
    }
    void dxf_carries_circles_and_open_paths()
    {
        QFETCH(int, profile);
        QFETCH(QString, version);
        QFETCH(QString, polyline);
        QTemporaryDir dir;
        const ExportGeometry g = plate(static_cast<ExportProfile>(profile));
        const QJsonObject read = ezdxf_read(write_temp(dir, QStringLiteral("plate.dxf"), bytes_of(g, QStringLiteral("dxf"))));
        QCOMPARE(read.value("version").toString(), version);
        // Both the errors list and the fixes list the helper reports must be empty; otherwise its
        // whole reply is printed.
        QVERIFY2(read.value("errors").toArray().isEmpty(), qPrintable(QJsonDocument(read).toJson()));
        QVERIFY2(read.value("fixes").toArray().isEmpty(), qPrintable(QJsonDocument(read).toJson()));
        const QJsonArray entities = read.value("entities").toArray();
        // One entity per polyline: each circle replaces its two-arc polyline rather than being
        // added beside it.
        QCOMPARE(entities.size(), qsizetype(g.polylines.size()));
        // Every outline on the plate's layer and colour, in the order of the geometry.
        const QJsonObject outline = entities[0].toObject();
        QCOMPARE(outline.value("type").toString(), polyline);
        QVERIFY(outline.value("closed").toBool());
        for (const QJsonValue& e : entities) {
            QCOMPARE(e.toObject().value("layer").toString(), outline.value("layer").toString());
            // Every entity has colour number 7 and the layer of the first entity.
            QCOMPARE(e.toObject().value("color").toInt(), 7);
        }
        for (std::size_t k = 0; k < std::size(HOLES); ++k) {
            // Entities 1 to 3 are the holes, in the order of HOLES.
            const QJsonObject c = entities[static_cast<qsizetype>(k + 1)].toObject();
            QCOMPARE(c.value("type").toString(), QStringLiteral("CIRCLE"));
            const QJsonArray centre = c.value("center").toArray();
            // Written to four decimals.
            QVERIFY2(std::abs(centre[0].toDouble() - HOLES[k].cx) <= 5e-5 && std::abs(centre[1].toDouble() - HOLES[k].cy) <= 5e-5,
                     qPrintable(QJsonDocument(c).toJson()));
            // 5e-5 is half a unit in the fourth decimal.
            QVERIFY2(std::abs(c.value("radius").toDouble() - HOLES[k].r) <= 5e-5, qPrintable(QJsonDocument(c).toJson()));
        }
        const QJsonObject open = entities[qsizetype(OPEN_INDEX)].toObject();
        QCOMPARE(open.value("type").toString(), polyline);
        QVERIFY(!open.value("closed").toBool());
        const QJsonArray points = open.value("points").toArray();
        QCOMPARE(points.size(), qsizetype(OPEN_PATH.size()));
        for (qsizetype k = 0; k < points.size(); ++k) {
            const QJsonArray p = points[k].toArray();
            QVERIFY(std::abs(p[0].toDouble() - OPEN_PATH[static_cast<std::size_t>(k)].x) <= 5e-5);
            QVERIFY(std::abs(p[1].toDouble() - OPEN_PATH[static_cast<std::size_t>(k)].y) <= 5e-5);
        }
        // The quarter circle's bulge sits on the second point, the vertex its edge leaves from.
        QVERIFY(std::abs(points[1].toArray()[2].toDouble() - OPEN_ARC_BULGE) <= 5e-7);
        // The last vertex shapes no edge: its bulge is not written.
        QCOMPARE(points[2].toArray()[2].toDouble(), 0.0);

        // The same outlines without shapes: closed polylines only, as the standard profile writes.
        ExportGeometry plain = g;
        plain.shapes.clear();
        const QByteArray plain_dxf = bytes_of(plain, QStringLiteral("dxf"));
        // With no shapes given, the text CIRCLE appears nowhere in the file.
        QVERIFY(!plain_dxf.contains("CIRCLE"));
        const QJsonArray plain_entities = ezdxf_read(write_temp(dir, QStringLiteral("plain.dxf"), plain_dxf)).value("entities").toArray();
        QCOMPARE(plain_entities.size(), qsizetype(g.polylines.size()));
        for (const QJsonValue& e : plain_entities) {
            QCOMPARE(e.toObject().value("type").toString(), polyline);
            QVERIFY(e.toObject().value("closed").toBool());
        }
    }

    // Writes the SVG document and reads it back with Qt's XML reader, without using the program's
    // own SVG reader.
    void svg_carries_circles_and_open_paths()
    {
        const ExportGeometry g = plate();
        const QByteArray doc = bytes_of(g, QStringLiteral("svg"));
        // An independent XML reader: the outlines are children of the laser layer, in order, all
        // drawn alike.
        QXmlStreamReader xml(doc);
        QStringList kinds;
        QList<QXmlStreamAttributes> attributes;
        QString parent;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            // Remembers the id of the last g opened, so each path or circle is checked against the
            // group it appears after.
            if (xml.name() == QLatin1String("g")) parent = xml.attributes().value("id").toString();
            if (xml.name() == QLatin1String("path") || xml.name() == QLatin1String("circle")) {
                QCOMPARE(parent, QStringLiteral("layer1"));
                kinds << xml.name().toString();
                attributes << xml.attributes();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The order of the geometry: the outline, the three holes, then the open path.
        QCOMPARE(kinds, (QStringList{"path", "circle", "circle", "circle", "path"}));
        for (const QXmlStreamAttributes& a : attributes) {
            QCOMPARE(a.value("fill").toString(), QStringLiteral("none"));
            QCOMPARE(a.value("stroke").toString(), QStringLiteral("#000000"));
            // Every stroke-width equals the first one, so all outlines are drawn with one pen
            // width.
            QCOMPARE(a.value("stroke-width").toString(), attributes[0].value("stroke-width").toString());
        }
        // The document's frame is the plate: x + 100, 60 − y.
        for (std::size_t k = 0; k < std::size(HOLES); ++k) {
            const QXmlStreamAttributes& c = attributes[static_cast<qsizetype>(k + 1)];
            // For HOLES[0], cx becomes −20 + 100 = 80 and cy becomes 60 − 30 = 30.
            QVERIFY(std::abs(c.value("cx").toDouble() - (HOLES[k].cx + 100)) <= 5e-5);
            QVERIFY(std::abs(c.value("cy").toDouble() - (60 - HOLES[k].cy)) <= 5e-5);
            QVERIFY(std::abs(c.value("r").toDouble() - HOLES[k].r) <= 5e-5);
        }
        // Only the closed outline's path data ends in Z.
        QVERIFY(attributes[0].value("d").trimmed().endsWith(QLatin1String("Z")));
        const QString open = attributes[qsizetype(OPEN_INDEX)].value("d").toString();
        // The open path is mapped as (−90, 4) → (10, 56), (−60, 4) → (40, 56) and (−40, 24) → (60,
        // 36). Flipping y turns the counterclockwise arc into sweep flag 0, and neither Z nor a
        // closing edge follows.
        QCOMPARE(open, QStringLiteral("M10,56 L40,56 A20,20 0 0 0 60,36"));
    }

    void rsvg_draws_the_circles_and_open_paths_in_place()
    {
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        if (rsvg.isEmpty()) QSKIP("rsvg-convert (librsvg2-bin) is not installed");
        QTemporaryDir dir;
        const QString svg = write_temp(dir, QStringLiteral("plate.svg"), bytes_of(plate(), QStringLiteral("svg")));
        const QString png = dir.filePath(QStringLiteral("plate.png"));
        // -w 1000 renders the 100 mm wide plate on a white background, and the width check below
        // confirms the scale the pixel maths assumes.
        QCOMPARE(QProcess::execute(rsvg, {QStringLiteral("-w"), QStringLiteral("1000"), QStringLiteral("-b"), QStringLiteral("white"),
                                          QStringLiteral("-o"), png, svg}),
                 0);
        const QImage img(png);
        QCOMPARE(img.width(), 1000);  // 10 px per mm
        const auto dark = [&](double x, double y) {
            const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
            // A pixel counts as ink when its grey value is below 160; points outside the image
            // count as blank.
            return px >= 0 && py >= 0 && px < img.width() && py < img.height() && qGray(img.pixel(px, py)) < 160;
        };
        // Searches the 3 × 3 pixels around a point, to allow for antialiasing and where the stroke
        // lands.
        const auto dark_near = [&](double x, double y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dark(x + dx, y + dy)) return true;
            return false;
        };
        // Maps mm to pixels by the document's frame at 10 px per mm.
        const auto px = [](double x_mm, double y_mm) { return QPointF((x_mm + 100) * 10, (60 - y_mm) * 10); };
        for (const Hole& h : HOLES) {
            const QPointF c = px(h.cx, h.cy);
            for (int k = 0; k < 8; ++k) {
                // Probes eight points on the rim, one every 45°.
                const double t = k * M_PI / 4;
                QVERIFY2(dark_near(c.x() + h.r * 10 * std::cos(t), c.y() + h.r * 10 * std::sin(t)),
                         qPrintable(QStringLiteral("the rim of r = %1 at %2°").arg(h.r).arg(k * 45)));
            }
            QVERIFY(!dark(c.x(), c.y()));
            // Probes 0.6 r and 1.4 r from the centre, which must be blank. For r = 12.345 that is
            // 74 px and 173 px against a rim at 123 px. The 0.5 mm hole, only 5 px in radius, is
            // left out.
            if (h.r > 1) QVERIFY(!dark(c.x() + h.r * 6, c.y()) && !dark(c.x() + h.r * 14, c.y()));
        }
        // The open path: its line and its arc drawn, the edge back from its end to its start not.
        QVERIFY(dark_near(px(-75, 4).x(), px(-75, 4).y()));
        // px(−60, 24) = (400, 360) is the arc's centre, and 200 px is its 20 mm radius. At −45°
        // the point (541.4, 501.4) px is the middle of the quarter circle.
        QVERIFY(dark_near(px(-60, 24).x() + 200 * std::cos(-M_PI / 4), px(-60, 24).y() - 200 * std::sin(-M_PI / 4)));
        // (−65, 14) lies midway between the end (−40, 24) and the start (−90, 4), on the edge a
        // closed path would add. That pixel and the ones just above and below it must be blank.
        const QPointF back = px(-65, 14);
        QVERIFY(!dark(back.x(), back.y()) && !dark(back.x(), back.y() - 1) && !dark(back.x(), back.y() + 1));
    }

    void plt_draws_circles_as_two_half_circles_and_leaves_open_paths_open()
    {
        const ExportGeometry g = plate();
        const QByteArray plt = bytes_of(g, QStringLiteral("plt"));
        const QList<QStringList> outlines = plotted_outlines(plt);
        // One command list per outline, so each outline begins with a pen-up move to a point.
        QCOMPARE(outlines.size(), qsizetype(g.polylines.size()));
        for (std::size_t k = 0; k < std::size(HOLES); ++k) {
            const QStringList& c = outlines[static_cast<qsizetype>(k + 1)];
            const BulgeVertex& start = g.polylines[k + 1][0];
            const QString centre = plotted_point(HOLES[k].cx, HOLES[k].cy);
            // A bulge of +1 plots as a +180° sweep and −1 as −180°, printed to four decimals.
            const QString sweep = HOLES[k].bulge > 0 ? QStringLiteral("180.0000") : QStringLiteral("-180.0000");
            // The five commands are PU to the start, PD, two AA commands, and a final PD back onto
            // the start point.
            QCOMPARE(c.size(), 5);
            QCOMPARE(c[0], QStringLiteral("PU%1;").arg(plotted_point(start.x, start.y)));
            QCOMPARE(c[1], QStringLiteral("PD;"));
            // Both halves about one centre, nothing between them.
            QVERIFY2(c[2].startsWith(QStringLiteral("AA%1,%2,").arg(centre, sweep)), qPrintable(c.join(u' ')));
            // The second half circle's command is the same text as the first: same centre, same
            // sweep.
            QCOMPARE(c[3], c[2]);
            QCOMPARE(c[4], QStringLiteral("PD%1;").arg(plotted_point(start.x, start.y)));
        }
        const QStringList& open = outlines[qsizetype(OPEN_INDEX)];
        QCOMPARE(open.first(), QStringLiteral("PU%1;").arg(plotted_point(-90, 4)));
        // The straight edge is drawn to (−60, 4) before the arc.
        QCOMPARE(open[2], QStringLiteral("PD%1;").arg(plotted_point(-60, 4)));
        // The quarter circle plots as a 90° sweep about (−60, 24).
        QVERIFY2(open[3].startsWith(QStringLiteral("AA%1,90.0000,").arg(plotted_point(-60, 24))), qPrintable(open.join(u' ')));
        // It ends where it ends: no stroke back to its start.
        QCOMPARE(open.size(), 4);
        // Our reader sees closed outlines and the open path as such.
        const Outcome<std::vector<PlottedPath>> read = read_hpgl(std::string_view(plt.constData(), static_cast<std::size_t>(plt.size())));
        QVERIFY(read.ok());
        QCOMPARE(read->size(), g.polylines.size());
        // Each read path's closed flag must equal what closes() says of that outline's shape.
        for (std::size_t i = 0; i < read->size(); ++i) QCOMPARE((*read)[i].closed, closes(g.shape(i)));
    }

    // In SVG the box is the document's width and height. In DXF R12 it is the header's $EXTMIN and
    // $EXTMAX, with x and y given to four decimals.
    void an_open_path_is_boxed_without_its_closing_edge_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QByteArray>("box");  // what the file says of the vertices' 10 mm square
        QTest::newRow("SVG") << "svg" << QByteArray("width=\"10.0mm\" height=\"10.0mm\"");
        QTest::newRow("DXF R12") << "dxf" << QByteArray("$EXTMIN\n 10\n0.0000\n 20\n0.0000\n 30\n0.0\n  9\n$EXTMAX\n 10\n10.0000\n 20\n10.0000\n");
    }
    void an_open_path_is_boxed_without_its_closing_edge()
    {
        // Closed, the last vertex's half circle from (10, 10) back to (0, 0) would stand 2.07 mm
        // beyond the 10 mm square of the vertices.
        QFETCH(QString, ext);
        QFETCH(QByteArray, box);
        // The bulge of 1 sits on the last vertex, so it shapes an edge only when the path is
        // closed.
        ExportGeometry g({{{0, 0, 0}, {10, 0, 0}, {10, 10, 1.0}}}, PathMode::Arcs);
        g.profile = ExportProfile::R12;
        g.shapes = {OutlineShape::Open};
        const QByteArray doc = bytes_of(g, ext);
        QVERIFY2(doc.contains(box), doc.constData());
        // In a 10 mm tall frame with y flipped, (0, 0), (10, 0) and (10, 10) become (0, 10), (10,
        // 10) and (10, 0). The last vertex's bulge adds no A command.
        if (ext == QLatin1String("svg")) QVERIFY2(doc.contains("d=\"M0,10 L10,10 L10,0\""), doc.constData());
        g.shapes.clear();
        // Once shapes is cleared the path is closed, the closing half circle widens the box, and
        // the 10 mm text no longer appears.
        QVERIFY(!bytes_of(g, ext).contains(box));
    }

    void the_check_reads_circles_and_open_paths_back_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("profile");
        // Six rows: each format under both profiles.
        for (const char* ext : {"dxf", "svg", "plt"}) {
            QTest::addRow("%s, refined", ext) << QString::fromLatin1(ext) << int(ExportProfile::Refined);
            QTest::addRow("%s, R12", ext) << QString::fromLatin1(ext) << int(ExportProfile::R12);
        }
    }
    void the_check_reads_circles_and_open_paths_back()
    {
        QFETCH(QString, ext);
        QFETCH(int, profile);
        const ExportGeometry g = plate(static_cast<ExportProfile>(profile));
        // The picture is given as 1000 × 600 px drawn 100 mm wide, which is 0.1 mm per pixel and
        // the same 100 × 60 mm as the plate. With no traced curve, the file is compared with the
        // geometry alone.
        const ExportCheck check = check_export(format(ext), bytes_of(g, ext), g, std::nullopt, 1000, 600, 100);
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY2(check.within(), qPrintable(QString::number(check.max_deviation_mm.value_or(-1))));
    }

    void a_circle_is_held_to_its_geometry_not_to_the_traced_curve_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("within");
        QTest::newRow("a circle") << int(OutlineShape::Circle) << true;
        QTest::newRow("a closed outline") << int(OutlineShape::Closed) << false;
    }
    void a_circle_is_held_to_its_geometry_not_to_the_traced_curve()
    {
        // A circle is fitted to the picture's edge, where potrace's curve is only a guide: here
        // the traced curve is a square around it, 5 mm off at the nearest. A closed outline of the
        // same source is measured against that curve.
        QFETCH(int, shape);
        QFETCH(bool, within);
        constexpr int W = 100, H = 100;
        constexpr double MM_WIDTH = 100;  // 1 mm per pixel
        TraceGeometry traced;
        traced.img_h = H;
        const QPointF corners[] = {{200, 200}, {800, 200}, {800, 800}, {200, 800}};  // potrace units
        traced.paths.push_back({});
        // One traced path of four straight segments, each running from one corner to the next and
        // the last back to the first.
        for (int k = 0; k < 4; ++k) traced.paths[0].push_back(Segment::line(corners[k], corners[(k + 1) % 4]));
        // The square's centre, the potrace point (500, 500), converted to export millimetres. The
        // 25 mm hole is drawn about it.
        const QPointF centre = potrace_to_mm({500, 500}, export_origin(W, H, MM_WIDTH), H);
        ExportGeometry g({hole_outline({centre.x(), centre.y(), 25, 1})}, PathMode::Arcs);
        g.profile = ExportProfile::Refined;
        g.sources = {{0, 0, 4}};
        g.shapes = {static_cast<OutlineShape>(shape)};
        g.tolerance_mm = 0.25;
        for (const char* ext : {"dxf", "svg", "plt"}) {
            const QString e = QString::fromLatin1(ext);
            const ExportCheck check = check_export(format(e), bytes_of(g, e), g, traced, W, H, MM_WIDTH);
            QVERIFY2(check.max_deviation_mm.has_value(), qPrintable(check.error));
            QVERIFY2(check.within() == within, qPrintable(QStringLiteral("%1: %2 mm").arg(e).arg(*check.max_deviation_mm)));
            // A closed outline's deviation is at least the 5 mm gap between the circle and the
            // square.
            if (!within) QVERIFY(*check.max_deviation_mm >= 5);
        }
    }

    void traced_circles_are_written_and_read_back_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("profile");
        for (const char* ext : {"dxf", "svg", "plt"}) {
            QTest::addRow("%s, refined", ext) << QString::fromLatin1(ext) << int(ExportProfile::Refined);
            QTest::addRow("%s, R12 with circles", ext) << QString::fromLatin1(ext) << int(ExportProfile::R12);
        }
    }
    void traced_circles_are_written_and_read_back()
    {
        // A plate traced as the program traces: a hole of 40 px and one of 12 px off the pixel
        // grid, a slot and the plate's rounded corners; the holes become circles, the file of every
        // format passes the check.
        QFETCH(QString, ext);
        QFETCH(int, profile);
        // Static, so the picture is vectorised once and all six data rows reuse the result.
        static const RunResult run = [] {
            cv::Mat img(240, 360, CV_8UC3, cv::Scalar(255, 255, 255));
            const auto inside = [](double x, double y) {
                // The plate is every point within 20 px of the rectangle 40..320 × 40..200. That
                // makes it 320 × 200 px with corners of radius 20.
                const double cx = std::clamp(x, 40.0, 320.0), cy = std::clamp(y, 40.0, 200.0);
                const bool plate = std::hypot(x - cx, y - cy) <= 20;
                // The holes have radius 40 px about (100.3, 120.6) and 12 px about (210.7, 80.2).
                const bool hole = std::hypot(x - 100.3, y - 120.6) <= 40 || std::hypot(x - 210.7, y - 80.2) <= 12;
                // The slot is every point within 10 px of the segment from (190, 170) to (280,
                // 170).
                const bool slot = std::hypot(x - std::clamp(x, 190.0, 280.0), y - 170) <= 10;
                return plate && !hole && !slot;
            };
            for (int y = 0; y < img.rows; ++y)
                for (int x = 0; x < img.cols; ++x)
                    if (inside(x + 0.5, y + 0.5)) img.at<cv::Vec3b>(y, x) = {0, 0, 0};
            RunParams p;
            // Default raster parameters, normalised from an empty JSON object.
            static_cast<RasterParams&>(p) = normalize_params(QJsonObject{});
            return *vectorize_picture(img, p);
        }();
        const int w = run.width, h = run.height;
        // For the 360 px picture this is 36 mm.
        const double mm_width = w * 0.1;  // 10 px per mm
        const ExportGeometry g = build_export_geometry(w, h, mm_width, PathMode::Arcs, run.contours, run.geometry,
                                                       {static_cast<ExportProfile>(profile), DEFAULT_CHORD_TOL_MM, 2, true});
        // Four outlines: the plate, the two holes and the slot. Of these, only the two holes count
        // as circles.
        QCOMPARE(g.polylines.size(), std::size_t(4));
        QCOMPARE(count_circles(g), 2LL);
        const QByteArray bytes = bytes_of(g, ext);
        // DXF and SVG each write both circles as entities of their own. The plotter file has no
        // circle entity to count.
        if (ext != QLatin1String("plt")) QCOMPARE(int(bytes.count(ext == QLatin1String("dxf") ? "\nCIRCLE\n" : "<circle ")), 2);
        const ExportCheck check = check_export(format(ext), bytes, g, run.geometry, w, h, mm_width, 2);
        QVERIFY2(check.within(), qPrintable(QStringLiteral("%1 mm against %2 %3").arg(check.max_deviation_mm.value_or(-1)).arg(check.allowed_mm).arg(check.error)));
    }

    void an_open_path_whose_ends_meet_is_read_back_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<double>("gap");  // between its ends, mm
        for (const char* ext : {"dxf", "svg", "plt"}) {
            QTest::addRow("%s, ends 0.01 mm apart", ext) << QString::fromLatin1(ext) << 0.01;
            QTest::addRow("%s, ends 1 mm apart", ext) << QString::fromLatin1(ext) << 1.0;
        }
    }
    void an_open_path_whose_ends_meet_is_read_back()
    {
        // A stroke round a square that nearly closes: on a plotter its ends may fall on one unit.
        QFETCH(QString, ext);
        QFETCH(double, gap);
        // Four sides of a 10 mm square, with the last vertex gap mm above the first. Marked Open,
        // it must still pass the check even when its ends nearly meet.
        ExportGeometry g({{{-20, 10, 0}, {-10, 10, 0}, {-10, 20, 0}, {-20, 20, 0}, {-20, 10 + gap, 0}}}, PathMode::Lines);
        g.shapes = {OutlineShape::Open};
        g.tolerance_mm = 0.01;
        const ExportCheck check = check_export(format(ext), bytes_of(g, ext), g, std::nullopt, 1000, 600, 100);
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY(check.within());
    }

    void the_check_refuses_outlines_written_wrongly_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<QString>("error");     // the check's error, or empty when it measures
        QTest::addColumn<double>("deviation");  // what it measures, mm (0: within the tolerance)
        // The enum's values 0 to 5 are the cases of the switch below.
        enum Wrong { LargerCircle, MovedCircle, CircleAsPolyline, PolylineAsCircle, OpenClosed, ClosedOpen };
        for (const char* ext : {"dxf", "svg", "plt"}) {
            const QString e = QString::fromLatin1(ext);
            const bool plotted = e == QLatin1String("plt");
            // Wrong geometry is measured rather than refused: a radius 0.2 mm too large, or a
            // centre 0.3 mm aside, should show up as that deviation.
            QTest::addRow("%s: a radius 0.2 mm too large", ext) << e << int(LargerCircle) << QString() << 0.2;
            QTest::addRow("%s: a circle 0.3 mm aside", ext) << e << int(MovedCircle) << QString() << 0.3;
            // A plotter file states no circle: two half circles are the same plot either way.
            QTest::addRow("%s: a circle as a polyline", ext)
                << e << int(CircleAsPolyline) << (plotted ? QString() : QStringLiteral("kontur 2: okrąg zapisany jako polilinia")) << 0.0;
            QTest::addRow("%s: a polyline as a circle", ext)
                << e << int(PolylineAsCircle) << (plotted ? QString() : QStringLiteral("kontur 2: okrąg w miejscu polilinii")) << 0.0;
            // Outline numbers in the messages count from 1, so the open path at index 4 is outline
            // 5 and the first hole is outline 2.
            QTest::addRow("%s: an open path closed", ext)
                << e << int(OpenClosed) << QStringLiteral("kontur 5: ścieżka zamknięta zamiast otwartej") << 0.0;
            QTest::addRow("%s: a closed outline left open", ext)
                << e << int(ClosedOpen) << QStringLiteral("kontur 1: ścieżka otwarta zamiast zamkniętej") << 0.0;
        }
    }
    void the_check_refuses_outlines_written_wrongly()
    {
        QFETCH(QString, ext);
        QFETCH(int, wrong);
        QFETCH(QString, error);
        QFETCH(double, deviation);
        const ExportGeometry g = plate();
        // written goes into the file and expected is what the check compares it with; each case
        // changes just one of the two.
        ExportGeometry written = g, expected = g;
        switch (wrong) {
        // Cases 0 and 1 rewrite polylines[1], the first hole (r 5 about (−20, 30)).
        case 0: written.polylines[1] = hole_outline({HOLES[0].cx, HOLES[0].cy, HOLES[0].r + 0.2, HOLES[0].bulge}); break;
        case 1: written.polylines[1] = hole_outline({HOLES[0].cx + 0.3, HOLES[0].cy, HOLES[0].r, HOLES[0].bulge}); break;
        case 2: written.shapes[1] = OutlineShape::Closed; break;
        // The file keeps the circle, while the expected geometry treats that hole as a plain
        // closed outline.
        case 3: expected.shapes[1] = OutlineShape::Closed; break;
        case 4: written.shapes[OPEN_INDEX] = OutlineShape::Closed; break;
        case 5: written.shapes[0] = OutlineShape::Open; break;
        }
        const ExportCheck check = check_export(format(ext), bytes_of(written, ext), expected, std::nullopt, 1000, 600, 100);
        if (!error.isEmpty()) {
            QCOMPARE(check.error, error);
            // A refused file has no measurement and is never within.
            QVERIFY(!check.max_deviation_mm && !check.within());
        } else if (deviation > 0) {
            QVERIFY(check.max_deviation_mm.has_value());
            // The measurement must be within 0.03 mm of the error put in.
            QVERIFY2(std::abs(*check.max_deviation_mm - deviation) <= 0.03, qPrintable(QString::number(*check.max_deviation_mm)));
            QVERIFY(!check.within());
        } else {
            QVERIFY2(check.within(), qPrintable(check.error));
        }
    }

    void the_counts_take_a_circle_once_data()
    {
        QTest::addColumn<ExportGeometry>("geometry");
        QTest::addColumn<long long>("arcs");
        QTest::addColumn<long long>("circles");
        QTest::addColumn<QString>("details");
        // The open path's quarter circle; its last bulge shapes no edge.
        QTest::newRow("the plate") << plate() << 1LL << 3LL << "(5 konturów, łuki: 1, okręgi: 3, profil: Scalone łuki)";
        // Every outline closed, the holes as polylines: each half circle an arc, and the open
        // path's last bulge now its closing arc.
        ExportGeometry plain = plate();
        plain.shapes.clear();
        // 8 arcs = three holes × two half circles + the quarter circle + the closing arc from the
        // last bulge of 0.3.
        QTest::newRow("the plate as polylines") << plain << 8LL << 0LL << "(5 konturów, łuki: 8, profil: Scalone łuki)";
        ExportGeometry standard = plate(ExportProfile::Standard);
        standard.shapes.clear();
        // The Standard profile gives the same counts, and its summary names no profile.
        QTest::newRow("standard") << standard << 8LL << 0LL << "(5 konturów, łuki: 8)";
        QTest::newRow("nothing") << ExportGeometry({}, PathMode::Arcs) << 0LL << 0LL << "(0 konturów, łuki: 0)";
    }
    void the_counts_take_a_circle_once()
    {
        QFETCH(ExportGeometry, geometry);
        QFETCH(long long, arcs);
        QFETCH(long long, circles);
        QFETCH(QString, details);
        QCOMPARE(count_arcs(geometry), arcs);
        QCOMPARE(count_circles(geometry), circles);
        const QString text = export_confirmation(QStringLiteral("DXF"), QStringLiteral("Zapisano"), QStringLiteral("/p.dxf"), geometry);
        // The text is the check mark, the format, the verb in lower case, the path, three spaces
        // and the counts in parentheses.
        QCOMPARE(text, QStringLiteral("✔  DXF zapisano: /p.dxf   ") + details);
        // Without shapes the older form counts the same.
        if (geometry.shapes.empty())
            QCOMPARE(text, export_confirmation(QStringLiteral("DXF"), QStringLiteral("Zapisano"), QStringLiteral("/p.dxf"), geometry.mode,
                                               geometry.polylines, geometry.profile));
    }

    void librecad_draws_circles_and_open_paths_data()
    {
        QTest::addColumn<ExportGeometry>("geometry");
        ExportGeometry circle({hole_outline(HOLES[1])}, PathMode::Arcs);
        circle.profile = ExportProfile::Refined;
        circle.shapes = {OutlineShape::Circle};
        QTest::newRow("a circle, R2000") << circle;
        // The same circle, now written as R12.
        circle.profile = ExportProfile::R12;
        QTest::newRow("a circle, R12") << circle;
        // Two sides of a square: the diagonal that would close it is not drawn.
        ExportGeometry open({{{0, 0, 0}, {40, 0, 0}, {40, 40, 0}}}, PathMode::Lines);
        open.shapes = {OutlineShape::Open};
        QTest::newRow("an open path, R2000") << open;
        open.profile = ExportProfile::R12;
        QTest::newRow("an open path, R12") << open;
    }
    void librecad_draws_circles_and_open_paths()
    {
        const QString librecad = QStandardPaths::findExecutable(QStringLiteral("librecad"));
        if (librecad.isEmpty()) QSKIP("LibreCAD (its dxf2pdf) is not installed");
        QFETCH(ExportGeometry, geometry);
        QTemporaryDir dir;
        const QString dxf = write_temp(dir, QStringLiteral("shape.dxf"), bytes_of(geometry, QStringLiteral("dxf")));
        const QString pdf = dir.filePath(QStringLiteral("shape.pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets LibreCAD run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // Fitted to the page within margins of 20 mm, in black, into the folder of the file (this
        // LibreCAD takes -o for a flag and names the PDF after the drawing).
        p.start(librecad, {QStringLiteral("dxf2pdf"), QStringLiteral("-a"), QStringLiteral("-m"), QStringLiteral("-f"),
                           QStringLiteral("20,20,20,20"), QStringLiteral("-t"), dir.path(), dxf});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const Outcome<Decoded> page = decode_pdf_first_page(pdf, 100);
        QVERIFY2(page.ok(), qPrintable(page.error()));
        const cv::Mat& img = page->bgr;
        // A pixel counts as ink when its darkest channel is below 230.
        const auto dark = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= img.cols || y >= img.rows) return false;
            const cv::Vec3b v = img.at<cv::Vec3b>(y, x);
            // Its lines are hairlines, drawn grey at this resolution.
            return std::min({v[0], v[1], v[2]}) < 230;
        };
        // Searches the 5 × 5 pixels around the rounded point.
        const auto dark_near = [&](double x, double y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (dark(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy)) return true;
            return false;
        };
        // Where the ink is: the drawing, fitted to the page.
        int x0 = img.cols, y0 = img.rows, x1 = -1, y1 = -1;
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x)
                if (dark(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        QVERIFY2(x1 - x0 > 100, "nothing drawn");
        // Both drawings fill a square.
        QVERIFY2(std::abs((x1 - x0) - (y1 - y0)) <= 0.02 * (x1 - x0), qPrintable(QStringLiteral("%1 × %2").arg(x1 - x0).arg(y1 - y0)));
        // half is half the box width: on the page, the circle's radius or half the square's side.
        const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0, half = (x1 - x0) / 2.0;
        if (geometry.shape(0) == OutlineShape::Circle) {
            // On the circle all round, nothing at its centre nor at the corners of its box.
            for (int k = 0; k < 16; ++k)
                QVERIFY2(dark_near(cx + half * std::cos(k * M_PI / 8), cy + half * std::sin(k * M_PI / 8)), qPrintable(QString::number(k)));
            QVERIFY(!dark_near(cx, cy));
            // Points 0.1 half in from two corners of the box lie about 1.27 half from the centre
            // (0.9 × √2), outside the circle.
            QVERIFY(!dark_near(x0 + 0.1 * half, y0 + 0.1 * half) && !dark_near(x1 - 0.1 * half, y1 - 0.1 * half));
        } else {
            // The bottom and right sides (y up in the drawing, down on the page), not the diagonal.
            QVERIFY(dark_near(cx, y1) && dark_near(x1, cy));
            // The diagonal from (0, 0) to (40, 40) would pass through the box's centre.
            QVERIFY(!dark_near(cx, cy));
            // These points are on the left edge and on the top, where no side was drawn.
            QVERIFY(!dark_near(x0, y0 + half / 2) && !dark_near(cx, y0));
        }
    }
};

VELMORA_TEST_MAIN(TestOutlineShapes)
#include "test_outline_shapes.moc"

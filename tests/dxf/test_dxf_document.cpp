// The DXF drawing, read back by ezdxf (audit without errors or fixes, same geometry) and checked
// tag by tag for what that reader forgives: sections, tables, unique handles, the handle seed,
// owners, vertex counts and the end of file.
#include "dxf/dxf_document.h"
#include "vectorize/pipeline.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace velmora;

namespace {

// One DXF group: the code line and the value line that follows it.
struct Tag {
    int code;
    QString value;
};

// Lines are paired as code then value, and a trailing unpaired line is ignored. Trimming removes
// CR and padding; a code that is not a number becomes 0.
QList<Tag> tags_of(const QByteArray& text)
{
    QList<Tag> out;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) out.append({lines[i].trimmed().toInt(), QString::fromUtf8(lines[i + 1]).trimmed()});
    return out;
}

// Writes the drawing to a fixed temporary path, runs dxf_check.py on it with python3 (up to 60 s),
// and parses the JSON it prints.
QJsonObject read_with_ezdxf(const QByteArray& dxf)
{
    const QString path = QDir::temp().filePath(QStringLiteral("check.dxf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(dxf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/dxf_check.py"), path});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    // QVERIFY returns from the function it sits in, which must return void. The lambda lets this
    // non-void helper record a failure and still return what was parsed.
    [&] { QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData()); }();
    // Empty or invalid output gives an empty object, so every later check on its values fails.
    return QJsonDocument::fromJson(out).object();
}

// The long fractions test rounding on export: coordinates are read back with 4 decimals and bulges
// with 6. The second polyline has a bulge of 1.0 on both vertices.
ExportGeometry sample()
{
    ExportGeometry g;
    g.mode = PathMode::Arcs;
    g.polylines.push_back({{-123.456789, 10, 0}, {-100, 10, 0.41421356}, {-100, 40, 0}, {-123.456789, 40, 0}});
    g.polylines.push_back({{-50, 0, 1.0}, {-30, 0, 1.0}});
    return g;
}

}  // namespace

class TestDxfDocument : public QObject {
    Q_OBJECT
private slots:
    void ezdxf_reads_the_same_geometry_without_complaint()
    {
        // The writer must produce AC1015, and ezdxf's audit must report neither errors nor fixes.
        const QJsonObject r = read_with_ezdxf(dxf_document(sample()));
        QCOMPARE(r.value("version").toString(), QStringLiteral("AC1015"));
        QVERIFY2(r.value("errors").toArray().isEmpty(), QJsonDocument(r.value("errors").toArray()).toJson().constData());
        QVERIFY2(r.value("fixes").toArray().isEmpty(), QJsonDocument(r.value("fixes").toArray()).toJson().constData());
        QCOMPARE(r.value("insunits").toInt(), 4);
        const QJsonArray polys = r.value("polylines").toArray();
        QCOMPARE(polys.size(), 2);
        // "other" lists entities that are not polylines, and none are expected.
        QVERIFY(r.value("other").toArray().isEmpty());
        const QJsonObject first = polys[0].toObject();
        QCOMPARE(first.value("layer").toString(), QStringLiteral("0"));
        QCOMPARE(first.value("color").toInt(), 7);
        QVERIFY(first.value("closed").toBool());
        const QJsonArray pts = first.value("points").toArray();
        QCOMPARE(pts.size(), 4);
        QCOMPARE(pts[0].toArray()[0].toDouble(), -123.4568);  // 4 decimals
        QCOMPARE(pts[1].toArray()[2].toDouble(), 0.414214);   // bulge with 6
        QCOMPARE(polys[1].toObject().value("points").toArray()[1].toArray()[2].toDouble(), 1.0);
    }

    void empty_geometry_is_a_valid_drawing()
    {
        // An empty polyline list must still form a drawing that audits clean.
        const QJsonObject r = read_with_ezdxf(dxf_document(ExportGeometry{{}, PathMode::Lines}));
        QVERIFY(r.value("errors").toArray().isEmpty());
        QVERIFY(r.value("fixes").toArray().isEmpty());
        QCOMPARE(r.value("polylines").toArray().size(), 0);
    }

    void traced_lettering_reads_back_the_same_data()
    {
        QTest::addColumn<PathMode>("mode");
        QTest::newRow("arcs") << PathMode::Arcs;
        QTest::newRow("lines") << PathMode::Lines;
    }
    void traced_lettering_reads_back_the_same()
    {
        // Real tracer output (letters with holes, a ring, a speck) rather than hand-made outlines.
        QFETCH(PathMode, mode);
        // A white 900×400 picture with thick text, a 30-pixel ring and a 3×3 speck, so the traced
        // geometry includes holes and a tiny outline.
        cv::Mat img(400, 900, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::putText(img, "Ogrod 2026 &", cv::Point(20, 160), cv::FONT_HERSHEY_SIMPLEX, 3.2, cv::Scalar(0, 0, 0), 14);
        cv::circle(img, cv::Point(700, 300), 80, cv::Scalar(0, 0, 0), 30);
        cv::rectangle(img, cv::Rect(60, 330, 3, 3), cv::Scalar(0, 0, 0), cv::FILLED);
        const RunResult out = *vectorize_picture(img, RunParams{});
        QVERIFY(out.geometry.has_value());
        const ExportGeometry g = build_export_geometry(img.cols, img.rows, 300, mode, out.contours, out.geometry);
        // At least 12 outlines are expected from the letters, their holes and the ring.
        QVERIFY(g.polylines.size() >= 12);

        const QJsonObject r = read_with_ezdxf(dxf_document(g));
        QVERIFY2(r.value("errors").toArray().isEmpty(), QJsonDocument(r.value("errors").toArray()).toJson().constData());
        QVERIFY2(r.value("fixes").toArray().isEmpty(), QJsonDocument(r.value("fixes").toArray()).toJson().constData());
        const QJsonArray polys = r.value("polylines").toArray();
        QCOMPARE(polys.size(), qsizetype(g.polylines.size()));
        for (qsizetype i = 0; i < polys.size(); ++i) {
            const QJsonArray pts = polys[i].toObject().value("points").toArray();
            const BulgePolyline& ours = g.polylines[static_cast<std::size_t>(i)];
            QCOMPARE(pts.size(), qsizetype(ours.size()));
            for (qsizetype k = 0; k < pts.size(); ++k) {
                const QJsonArray p = pts[k].toArray();
                const BulgeVertex& v = ours[static_cast<std::size_t>(k)];
                // The tolerances are half a unit of the last written decimal (4 for coordinates, 6
                // for bulges), plus slack for floating-point error.
                QVERIFY(std::abs(p[0].toDouble() - v.x) <= 0.5e-4 + 1e-9 && std::abs(p[1].toDouble() - v.y) <= 0.5e-4 + 1e-9);
                QVERIFY(std::abs(p[2].toDouble() - v.bulge) <= 0.5e-6 + 1e-12);
            }
        }
    }

    void raw_structure()
    {
        const QList<Tag> tags = tags_of(dxf_document(sample()));
        QCOMPARE(tags.last().code, 0);
        QCOMPARE(tags.last().value, QStringLiteral("EOF"));
        QStringList sections, tables;
        QSet<QString> handles;
        qulonglong largest = 0;
        QString seed;
        QList<QString> owners;
        for (qsizetype i = 0; i < tags.size(); ++i) {
            const Tag& t = tags[i];
            // A code-2 tag directly after 0/SECTION names a section; after 0/TABLE it names a
            // table.
            if (t.code == 2 && i > 0 && tags[i - 1].code == 0 && tags[i - 1].value == QLatin1String("SECTION")) sections << t.value;
            if (t.code == 2 && i > 0 && tags[i - 1].code == 0 && tags[i - 1].value == QLatin1String("TABLE")) tables << t.value;
            // Codes 5 and 105 carry handles, and each must be unique. The $HANDSEED value is also
            // code 5, but it is the seed, so it is left out. Handles are hexadecimal.
            if ((t.code == 5 || t.code == 105) && !(i > 0 && tags[i - 1].value == QLatin1String("$HANDSEED"))) {
                QVERIFY2(!handles.contains(t.value), qPrintable(QStringLiteral("duplicate handle ") + t.value));
                handles.insert(t.value);
                largest = std::max(largest, t.value.toULongLong(nullptr, 16));
            }
            if (t.code == 5 && i > 0 && tags[i - 1].value == QLatin1String("$HANDSEED")) seed = t.value;
            // Code 330 is an owner reference; "0" means no owner and is not checked.
            if (t.code == 330 && t.value != QLatin1String("0")) owners << t.value;
        }
        // All six sections, in exactly this order.
        QCOMPARE(sections, QStringList({"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
        for (const char* t : {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"})
            QVERIFY2(tables.contains(QString::fromLatin1(t)), t);
        // The seed must be above every handle in use, so that a reader adding objects does not
        // reuse one.
        QVERIFY(seed.toULongLong(nullptr, 16) > largest);
        for (const QString& o : owners) QVERIFY2(handles.contains(o), qPrintable(QStringLiteral("owner ") + o));
        // Each LWPOLYLINE's count equals its vertices.
        for (qsizetype i = 0; i < tags.size(); ++i) {
            if (!(tags[i].code == 0 && tags[i].value == QLatin1String("LWPOLYLINE"))) continue;
            // count starts at -1, so an entity with no code-90 tag fails the comparison. The scan
            // stops at the next code-0 tag, where the next entity begins.
            int count = -1, vertices = 0;
            for (qsizetype j = i + 1; j < tags.size() && tags[j].code != 0; ++j) {
                if (tags[j].code == 90) count = tags[j].value.toInt();
                if (tags[j].code == 10) ++vertices;
            }
            QCOMPARE(vertices, count);
        }
    }
};

VELMORA_TEST_MAIN(TestDxfDocument)
#include "test_dxf_document.moc"

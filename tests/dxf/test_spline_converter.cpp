// The spline converter on drawings made by ezdxf: read back by ezdxf without audit complaints, no
// spline left in model space, the block's spline kept, every point of each spline within 0.1 of
// its polyline; and the tags ezdxf forgives checked by hand. Files without a header or labelled
// R12, code-page bytes in a file labelled R2007, the output budget and the message's plural.
#include "common/language.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_tag_reader.h"
#include "dxf/spline_converter.h"
#include "dxf/spline_flattening.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace velmora;

namespace {
// Builds a path in the system temporary directory without creating anything, so a name used again
// on a later run overwrites the earlier file.
QString temp(const QString& name)
{
    return QDir::temp().filePath(name);
}

// Runs python3 with the given arguments and returns its standard output; a timeout, a crash or a
// nonzero exit code logs standard error and yields nullopt instead.
std::optional<QByteArray> run_python(const QStringList& args)
{
    QProcess p;
    // The interpreter is named by absolute path, so the PATH of the test run does not choose it.
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // Two minutes covers making the fixture with ezdxf as well as the audit of a converted file.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

// ezdxf's verdict on a converted file against the true curves (tests/dxf/converted_check.py);
// empty when the check could not run.
QJsonObject ezdxf_check(const QString& converted, const QString& truth)
{
    // A failed script leaves an empty byte array, whose parse gives a null document and therefore
    // an empty object, which callers test with isEmpty.
    return QJsonDocument::fromJson(
               run_python({QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/converted_check.py"), converted, truth}).value_or(QByteArray()))
        .object();
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so the caller sees empty input rather than a
    // failure here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // qFatal stops the whole run, since every later check would read a file that was never
    // written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// One group code with its value, trimmed, so tests can compare values without the padding writers
// add.
struct RawTag {
    int code;
    std::string value;
};

// Reads tags with the project's TagReader until next() comes back empty, keeping each code and its
// trimmed value in file order.
std::vector<RawTag> raw_tags(const QByteArray& text)
{
    std::vector<RawTag> out;
    dxf::TagReader r(std::string_view(text.constData(), std::size_t(text.size())));
    while (auto t = r.next()) out.push_back({t->code, std::string(dxf::trimmed(t->value))});
    return out;
}

// A header whose only variable labels the file AC1009.
const char* const R12_HEADER = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";
// A header that sets $INSUNITS and carries no $ACADVER at all.
const char* const UNVERSIONED_HEADER = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n";
// A line on layer 0 from (0,0) to (5,5) with no handle or subclass markers.
const char* const LINE = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n";
// The cubic Bézier (0,0) (10,20) (20,20) (40,0) as a clamped B-spline, written as R12 writers do
// (no subclass markers, no handle).
const char* const BEZIER_SPLINE = "0\nSPLINE\n8\nCut\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                                  "10\n0\n20\n0\n10\n10\n20\n20\n10\n20\n20\n20\n10\n40\n20\n0\n";
}  // namespace

// Each private slot is a Qt test case; a slot whose name ends in _data supplies the rows that the
// slot of the same name without the suffix fetches.
class TestSplineConverter : public QObject {
    Q_OBJECT
private slots:
    // The version is passed to the fixture script, which writes the drawing in that format.
    void ezdxf_reads_the_converted_drawing_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("R2000") << "R2000";
        QTest::newRow("R2010, text in UTF-8") << "R2010";
    }
    void ezdxf_reads_the_converted_drawing()
    {
        QFETCH(QString, version);
        // Input and truth files carry the version in their names, so the two rows never read each
        // other's files.
        const QString in = temp(QStringLiteral("splines-%1.dxf").arg(version)), truth = temp(QStringLiteral("truth-%1.json").arg(version));
        // The script writes the drawing and the true curve of each spline; a failed script makes
        // the optional empty and fails the check.
        QVERIFY(run_python({QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/make_spline_fixture.py"), in, truth, version}));
        // Default budgets; the result holds the converted text and the number of splines replaced.
        const Outcome<dxf::Conversion> c = dxf::convert_splines(read_file(in));
        QVERIFY2(c, qPrintable(c.error()));
        // Six model-space splines are replaced; the spline inside the block is not counted.
        QCOMPARE(c->converted, 6);
        const QString out = temp(QStringLiteral("converted-%1.dxf").arg(version));
        write_file(out, c->text);

        // The verdict compares each polyline with the true points in the truth file.
        const QJsonObject r = ezdxf_check(out, truth);
        QVERIFY(!r.isEmpty());
        // Both rows, R2000 and R2010 alike, come back labelled AC1018.
        QCOMPARE(r.value("version").toString(), QStringLiteral("AC1018"));
        QVERIFY2(r.value("errors").toArray().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
        QVERIFY2(r.value("fixes").toArray().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
        QVERIFY(!r.value("model").toArray().contains(QStringLiteral("SPLINE")));
        QVERIFY(r.value("model").toArray().contains(QStringLiteral("CIRCLE")));
        QCOMPARE(r.value("block").toArray(), QJsonArray({QStringLiteral("SPLINE")}));
        const QJsonArray polys = r.value("polylines").toArray();
        // One polyline for each converted spline.
        QCOMPARE(polys.size(), 6);
        for (const QJsonValue v : polys) {
            const QJsonObject p = v.toObject();
            QCOMPARE(p.value("layer").toString(), p.value("truth_layer").toString());  // "Łuki żółte" too
            QCOMPARE(p.value("color").toInt(), 256);                                   // by layer, whatever the spline had
            QVERIFY(!p.value("closed").toBool());
            // The worst distance from the true curve, in drawing units, must stay within 0.1; the
            // message prints it on failure.
            QVERIFY2(p.value("worst").toDouble() <= 0.1, qPrintable(QString::number(p.value("worst").toDouble())));
        }

        // What ezdxf forgives: handles unique and below the seed, vertex counts as written,
        // polylines under the spline's own handle and owner.
        const std::vector<RawTag> before = raw_tags(read_file(in)), after = raw_tags(c->text);
        // Every handle seen so far; a second insert of the same value fails the check and names
        // the handle.
        std::set<std::string> handles;
        // seed is the $HANDSEED value and highest the largest handle in use, both parsed as
        // hexadecimal.
        std::uint64_t seed = 0, highest = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            // The $HANDSEED value is the code 5 tag right after the variable's name, so that one
            // tag is the seed and not an entity handle.
            const bool seed_tag = i > 0 && after[i - 1].value == "$HANDSEED";
            if (after[i].code == 5 && seed_tag) seed = std::stoull(after[i].value, nullptr, 16);
            else if (after[i].code == 5 || after[i].code == 105) {
                QVERIFY2(handles.insert(after[i].value).second, after[i].value.c_str());
                highest = std::max<std::uint64_t>(highest, std::stoull(after[i].value, nullptr, 16));
            }
        }
        // The seed must exceed every handle in use, or a program that allocates new handles from
        // it would reuse one.
        QVERIFY(seed > highest);
        std::vector<std::string> spline_handles, polyline_handles;
        // A spline's handle is taken from code 5 only when it is the very next tag after SPLINE.
        for (std::size_t i = 0; i + 1 < before.size(); ++i)
            if (before[i].code == 0 && before[i].value == "SPLINE" && before[i + 1].code == 5) spline_handles.push_back(before[i + 1].value);
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (!(after[i].code == 0 && after[i].value == "LWPOLYLINE")) continue;
            // The tag right after LWPOLYLINE is taken as the polyline's handle, so the writer must
            // put code 5 first.
            polyline_handles.push_back(after[i + 1].value);
            // count stays at -1 when no 90 tag is found, which then fails the comparison against
            // any vertex count.
            int count = -1, vertices = 0;
            // An entity's tags run until the next code 0 tag; its vertices are counted by their
            // code 10 tags.
            for (std::size_t j = i + 1; j < after.size() && after[j].code != 0; ++j) {
                if (after[j].code == 90) count = std::stoi(after[j].value);
                if (after[j].code == 10) ++vertices;
            }
            QCOMPARE(count, vertices);
        }
        spline_handles.erase(spline_handles.begin());  // the block's spline, in BLOCKS before the entities, stays
        // Same handles in the same order: each polyline reuses the handle of the spline it
        // replaced.
        QCOMPARE(polyline_handles, spline_handles);
        // From UTF-8, nothing but ASCII in the R2004 file: the text is in its escapes. An older
        // file's code-page bytes stay as they were, with its code page.
        if (version == QLatin1String("R2010")) QVERIFY(std::all_of(c->text.begin(), c->text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
    }

    // Group codes here are right-aligned in three columns; the expected text shows that this
    // padding survives byte for byte.
    void a_drawing_without_splines_changes_only_its_version()
    {
        const QByteArray in = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n20\n  0\nENDSEC\n"
                              "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n1F\n  8\n0\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n  0\nENDSEC\n  0\nEOF\n";
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in);
        QCOMPARE(c->converted, 0);
        QByteArray expected = in;
        // The version label is the only change, so an input without splines is still relabelled
        // AC1018.
        expected.replace("AC1015", "AC1018");
        QCOMPARE(c->text, expected);
    }

    // An R12 file without splines keeps even its AC1009 label.
    void an_r12_file_comes_back_as_it_was()
    {
        const QByteArray in = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n"
                              "11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in);
        QCOMPARE(c->converted, 0);
        QCOMPARE(c->text, in);
    }

    // A1 is degree 3 with a single control point and no knots; A2 is degree 1 with two points;
    // only A2 can become a polyline.
    void a_spline_that_cannot_be_flattened_stays_and_crlf_is_kept()
    {
        QByteArray in = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                        "0\nSPLINE\n5\nA1\n330\n1F\n100\nAcDbEntity\n8\nCut\n100\nAcDbSpline\n70\n8\n71\n3\n10\n0\n20\n0\n30\n0\n"
                        "0\nSPLINE\n5\nA2\n330\n1F\n100\nAcDbEntity\n8\nCut\n100\nAcDbSpline\n70\n8\n71\n1\n10\n0\n20\n0\n30\n0\n10\n5\n20\n5\n30\n0\n"
                        "0\nENDSEC\n0\nEOF\n";
        // Every line ending becomes CR LF, including inside tag values' lines.
        in.replace("\n", "\r\n");
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in);
        QCOMPARE(c->converted, 1);
        // The unflattenable spline is copied with its own tags and line endings.
        QVERIFY(c->text.contains("0\r\nSPLINE\r\n5\r\nA1\r\n"));
        // The new polyline's codes are written padded ("  0", "  5", "  8") while copied tags such
        // as 330 and 100 keep their form; handle A2 and owner 1F carry over.
        QVERIFY(c->text.contains("  0\r\nLWPOLYLINE\r\n  5\r\nA2\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nCut\r\n"));
        // No doubled LF and no doubled CR show that inserted lines use CR LF just like the copied
        // ones.
        QVERIFY(!c->text.contains("\n\n") && !c->text.contains("\r\r"));
    }

    void an_unreadable_file_is_an_error()
    {
        // The first point's X value is "x", which is not a number, so reading fails.
        const Outcome<dxf::Conversion> c = dxf::convert_splines("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
        QVERIFY(!c);
        // Where, in the interface's language.
        QVERIFY2(c.error().contains(QStringLiteral("wiersz 5")) || c.error().contains(QStringLiteral("line 5")), qPrintable(c.error()));
    }

    // Files without a header, or labelled R12, that hold a spline the importer draws: converted,
    // with the header the result needs. Read back by ezdxf and by our reader.
    void a_legacy_file_with_a_spline_is_converted_data()
    {
        // header is prepended before ENTITIES and may be empty; crlf turns every LF into CR LF.
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("crlf");
        QTest::newRow("no header") << QByteArray() << false;
        QTest::newRow("R12") << QByteArray(R12_HEADER) << false;
        QTest::newRow("R12, CR LF") << QByteArray(R12_HEADER) << true;
        QTest::newRow("a header without a version") << QByteArray(UNVERSIONED_HEADER) << false;
    }
    void a_legacy_file_with_a_spline_is_converted()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, crlf);
        // The file is a line followed by the Bézier spline, with no other sections.
        QByteArray in = header + "0\nSECTION\n2\nENTITIES\n" + LINE + BEZIER_SPLINE + "0\nENDSEC\n0\nEOF\n";
        if (crlf) in.replace("\n", "\r\n");
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in);
        QVERIFY2(c, qPrintable(c.error()));
        QCOMPARE(c->converted, 1);
        // Exactly one $ACADVER: a missing version is added once and an R12 label is replaced
        // rather than kept beside a new one.
        QCOMPARE(c->text.count("$ACADVER"), 1);
        // No spline text and no R12 label are left anywhere in the output.
        QVERIFY(!c->text.contains("SPLINE") && !c->text.contains("AC1009"));
        QByteArray line = LINE;
        if (crlf) line.replace("\n", "\r\n");
        // The line's tags appear unchanged, with the row's line endings.
        QVERIFY(c->text.contains(line));  // the rest as it was
        // After removing every CR LF pair no bare LF remains, so nothing inserted uses a different
        // line ending.
        if (crlf) QVERIFY(!c->text.contains("\n\n") && !QByteArray(c->text).replace("\r\n", "").contains('\n'));

        const std::string_view text(c->text.constData(), std::size_t(c->text.size()));
        // The converted text must also be readable by the project's own reader.
        const Outcome<dxf::Drawing> ours = dxf::read_drawing(text);
        QVERIFY2(ours, qPrintable(ours.error()));
        QCOMPARE(QByteArray(ours->version.data(), qsizetype(ours->version.size())), QByteArray("AC1018"));
        // Model space holds the line first and the polyline second, in input order.
        QCOMPARE(ours->model.size(), std::size_t(2));
        QCOMPARE(ours->model[1].kind, dxf::Entity::Kind::LwPolyline);

        // The true curve: the spline is the cubic Bézier of its four control points.
        QJsonArray points;
        for (int k = 0; k <= 40; ++k) {
            const double t = k / 40.0, u = 1 - t;
            // B(t) = u³P0 + 3u²tP1 + 3ut²P2 + t³P3 with P0=(0,0), P1=(10,20), P2=(20,20),
            // P3=(40,0); at t=0.5 this gives x = 3.75 + 7.5 + 5 = 16.25 and y = 7.5 + 7.5 = 15.
            points.append(QJsonArray{30 * u * u * t + 60 * u * t * t + 40 * t * t * t, 60 * u * u * t + 60 * u * t * t});
        }
        const QString truth = temp(QStringLiteral("legacy-truth.json")), out = temp(QStringLiteral("legacy-converted.dxf"));
        // One truth object, holding the sampled points and the expected layer, for the single
        // converted spline.
        write_file(truth, QJsonDocument(QJsonArray{QJsonObject{{"points", points}, {"layer", "Cut"}}}).toJson());
        write_file(out, c->text);
        const QJsonObject r = ezdxf_check(out, truth);
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value("version").toString(), QStringLiteral("AC1018"));
        QVERIFY2(r.value("errors").toArray().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
        QVERIFY2(r.value("fixes").toArray().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
        // Model space as ezdxf lists it must be exactly the line followed by the polyline.
        QCOMPARE(r.value("model").toArray(), QJsonArray({QStringLiteral("LINE"), QStringLiteral("LWPOLYLINE")}));
        const QJsonObject poly = r.value("polylines").toArray().first().toObject();
        QCOMPARE(poly.value("layer").toString(), QStringLiteral("Cut"));
        QVERIFY2(poly.value("worst").toDouble() <= 0.1, qPrintable(QString::number(poly.value("worst").toDouble())));
    }

    // Without a spline in model space there is nothing to convert, and such a file is not relabelled.
    void a_legacy_file_without_a_spline_stays_as_it_was_data()
    {
        QTest::addColumn<QByteArray>("in");
        const QByteArray entities = QByteArray("0\nSECTION\n2\nENTITIES\n") + LINE + "0\nENDSEC\n0\nEOF\n";
        QTest::newRow("no header") << entities;
        QTest::newRow("R12") << QByteArray(R12_HEADER) + entities;
        QTest::newRow("a header without a version") << QByteArray(UNVERSIONED_HEADER) + entities;
        // The only spline sits inside a block, so model space has nothing to convert and the R12
        // file stays as it is.
        QTest::newRow("R12, a spline only in a block")
            << QByteArray(R12_HEADER) + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nWZOR\n10\n0\n20\n0\n" + BEZIER_SPLINE + "0\nENDBLK\n0\nENDSEC\n" + entities;
    }
    // Success with zero conversions returns the input byte for byte, keeping its label or lack of
    // one.
    void a_legacy_file_without_a_spline_stays_as_it_was()
    {
        QFETCH(QByteArray, in);
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in);
        QVERIFY2(c, qPrintable(c.error()));
        QCOMPARE(c->converted, 0);
        QCOMPARE(c->text, in);
    }

    // An R2007-or-later file's UTF-8 becomes R2004's escapes; a byte that is no UTF-8 (code-page
    // text in a file labelled R2007) is kept as it is.
    void text_of_a_utf8_file_data()
    {
        QTest::addColumn<QByteArray>("layer");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("code page 1250") << QByteArray("Z\xB3oty") << QByteArray("Z\xB3oty");
        // Two UTF-8 bytes become the seven-byte escape \U+0142.
        QTest::newRow("UTF-8") << QByteArray("Z\xC5\x82oty") << QByteArray("Z\\U+0142oty");
        QTest::newRow("code page, then UTF-8") << QByteArray("\xB3\xC5\x82") << QByteArray("\xB3\\U+0142");
        // A four-byte sequence beyond the basic plane is written as two escapes, one for each half
        // of its UTF-16 surrogate pair.
        QTest::newRow("outside the basic plane") << QByteArray("\xF0\x9F\x98\x80") << QByteArray("\\U+D83D\\U+DE00");
        // Each of these rows holds an invalid UTF-8 sequence, and each is expected to be copied as
        // raw bytes.
        QTest::newRow("a lone continuation byte") << QByteArray("a\x80z") << QByteArray("a\x80z");
        QTest::newRow("an overlong form") << QByteArray("\xC0\xAF") << QByteArray("\xC0\xAF");
        QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << QByteArray("\xED\xA0\x80");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("cut short") << QByteArray("x\xE2\x82") << QByteArray("x\xE2\x82");
    }
    void text_of_a_utf8_file()
    {
        QFETCH(QByteArray, layer);
        QFETCH(QByteArray, written);
        // AC1021 labels a file whose text is read as UTF-8.
        const QByteArray in = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" + layer +
                              "\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in);
        QVERIFY2(c, qPrintable(c.error()));
        QByteArray expected = in;
        // Only two things change: the version tag comes back as "  1" with AC1018, and the layer
        // value becomes the row's written form.
        expected.replace("\n1\nAC1021\n", "\n  1\nAC1018\n").replace("\n8\n" + layer + "\n", "\n8\n" + written + "\n");
        QCOMPARE(c->text, expected);
    }

    void ezdxf_reads_kept_code_page_text()
    {
        // The header declares ANSI_1250; the line's layer holds a byte that is not valid UTF-8,
        // while the spline's layer is valid UTF-8.
        const QByteArray in = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_1250\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                              "0\nLINE\n8\nZ\xB3oty\n10\n0\n20\n0\n11\n5\n21\n5\n"
                              "0\nSPLINE\n8\n\xC5\x81uk\n70\n8\n71\n1\n10\n0\n20\n0\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n";
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in);
        // Only the degree-1 spline is converted; the line is copied.
        QCOMPARE(c->converted, 1);
        const QString out = temp(QStringLiteral("code-page.dxf"));
        write_file(out, c->text);
        // ezdxf's recover reader prints the version followed by the layer of each model-space
        // entity, as one JSON list.
        const QByteArray layers = run_python({QStringLiteral("-c"), QStringLiteral("import json, sys; from ezdxf import recover; d, a = recover.readfile(sys.argv[1]); "
                                                                                    "print(json.dumps([d.dxfversion] + [e.dxf.layer for e in d.modelspace()]))"),
                                              out})
                                      .value_or(QByteArray());
        // ezdxf must read both layers as the same letters: the kept byte through the declared code
        // page, the UTF-8 one through its escape.
        QCOMPARE(QJsonDocument::fromJson(layers).array(), QJsonArray({QStringLiteral("AC1018"), QStringLiteral("Złoty"), QStringLiteral("Łuk")}));
    }

    // The result is bounded: polylines and escapes beyond the budget are refused before the file
    // is made. And a file beyond the importer's size gate is refused before it is read.
    void a_result_beyond_its_budget_is_refused_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("refused");
        // 78 bytes before the layer, 4000 in it and 36 after make 4114 bytes; as escapes the layer
        // alone grows to 14000 bytes.
        const QByteArray polish = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" +
                                  QByteArray("\xC4\x85").repeated(2000) + "\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
        // Three times the input is 12342 bytes, which is below the 14000 the escapes need; four
        // times is 16456, which is enough.
        QTest::newRow("escapes: 2 bytes become 7") << polish << polish.size() * 3 << true;
        QTest::newRow("escapes within the budget") << polish << polish.size() * 4 << false;
        const QByteArray spline = QByteArray(R12_HEADER) + "0\nSECTION\n2\nENTITIES\n" + BEZIER_SPLINE + "0\nENDSEC\n0\nEOF\n";
        // A budget the size of the input leaves no room for the polyline and the header that
        // replace the short R12 spline.
        QTest::newRow("the polyline") << spline << qint64(spline.size()) << true;
        QTest::newRow("the polyline within the budget") << spline << qint64(1 << 20) << false;
    }
    void a_result_beyond_its_budget_is_refused()
    {
        QFETCH(QByteArray, in);
        QFETCH(qint64, budget);
        QFETCH(bool, refused);
        // The second argument caps the size of the output text.
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in, budget);
        QVERIFY2(c, qPrintable(c.error()));  // read and converted either way
        QCOMPARE(c->too_large, refused);
        // A refused result carries no text at all, not a truncated one.
        QCOMPARE(c->text.isEmpty(), refused);
        if (!refused) QVERIFY(c->text.size() <= budget);
    }

    // The work is bounded too: a spline that gives up when flattened makes no output, yet costs
    // its evaluations. The splines here are alike, so each costs the same; a budget short of them
    // all by one evaluation refuses the file with the import's message, and a good spline ahead of
    // them does not change that.
    void splines_beyond_the_work_budget_are_refused_data()
    {
        QTest::addColumn<int>("wild");
        QTest::addColumn<bool>("good_first");
        QTest::addColumn<int>("short_by");
        // An exact budget succeeds with nothing converted, because each wild spline gives up.
        QTest::newRow("three, budget for three") << 3 << false << 0;
        QTest::newRow("three, one evaluation short") << 3 << false << 1;
        QTest::newRow("a good one and three, one short") << 3 << true << 1;
        QTest::newRow("one, one evaluation short") << 1 << false << 1;
    }
    void splines_beyond_the_work_budget_are_refused()
    {
        QFETCH(int, wild);
        QFETCH(bool, good_first);
        QFETCH(int, short_by);
        // Sixty control points zigzagging across a hundred million units: flattened within 0.1 it would
        // need more points than a spline may have, so it gives up.
        dxf::SplineData data;
        QByteArray spline = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n";
        for (int k = 0; k < 60; ++k) {
            // For k=1 the point is (91 900 000, 4 400 000); for k=0 it is the origin.
            const QPointF q((k * 7919) % 1000 * 100000.0, (k * 104729) % 997 * 100000.0);
            data.control.push_back(q);
            // Each coordinate has at most three significant digits, so the default six-digit text
            // parses back to exactly the value in data.
            spline += "10\n" + QByteArray::number(q.x()) + "\n20\n" + QByteArray::number(q.y()) + "\n";
        }
        std::size_t each = 0;
        // Flattening must fail, and each receives the evaluations spent before it gave up.
        QVERIFY(!dxf::flatten_spline(data, dxf::SPLINE_TOL, 100'000, &each));
        QVERIFY(each > 0);
        const QByteArray in = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                              (good_first ? QByteArray(BEZIER_SPLINE) : QByteArray()) + spline.repeated(wild) + "0\nENDSEC\n0\nEOF\n";
        std::size_t good = 0;
        if (good_first) {
            // The good spline is measured on its own, read through the reader, so its cost is
            // counted on the same data the converter sees.
            const QByteArray alone = "0\nSECTION\n2\nENTITIES\n" + QByteArray(BEZIER_SPLINE) + "0\nENDSEC\n0\nEOF\n";
            const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(alone.constData(), std::size_t(alone.size())));
            QVERIFY(read && read->model.size() == 1);
            QVERIFY(dxf::flatten_spline(*read->model[0].spline, dxf::SPLINE_TOL, 100'000, &good));
        }
        // With E evaluations for each wild spline, three of them and one short, the budget is good
        // + 3E − 1.
        const std::size_t budget = good + each * std::size_t(wild) - std::size_t(short_by);
        // The largest output budget is passed so that only the work budget can refuse the file.
        const Outcome<dxf::Conversion> c = dxf::convert_splines(in, dxf::max_converted_bytes(), budget);
        if (short_by == 0) {
            QVERIFY2(c, qPrintable(c.error()));
            QCOMPARE(c->converted, 0);
            return;
        }
        QVERIFY(!c);  // the input is what costs: a reading failure, not a writing one
        // The Polish message names the budget that was exceeded.
        QCOMPARE(c.error(), QStringLiteral("DXF: krzywe spline wymagają więcej niż %1 obliczeń punktów").arg(budget));
        QCOMPARE(dxf::default_spline_work(), std::size_t(80'000'000));  // the import's: four a segment
    }

    void a_file_beyond_the_gate_is_not_read()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.dxf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is one byte over the converter's limit.
        QVERIFY(f.resize(dxf::max_converted_bytes() + 1));  // sparse: nothing on the disk
        f.close();
        // Refusal must come from the file's size alone, since the sparse file holds no DXF.
        const Outcome<dxf::Conversion> c = dxf::convert_spline_file(path);
        QVERIFY(!c);
        const qint64 mb = dxf::max_converted_bytes() >> 20;
        // A file one byte over is reported as mb + 1 MB, against a limit of mb MB.
        QCOMPARE(c.error(), QStringLiteral("plik ma %1 MB; konwerter czyta najwyżej %2 MB").arg(mb + 1).arg(mb));
    }

    void the_message_takes_the_plural_form_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        const QString pl = QStringLiteral("Zapisano: a.dxf — zamieniono %1 na LWPOLYLINE"), en = QStringLiteral("Saved: a.dxf — %1 converted to LWPOLYLINE");
        // Polish takes the singular only for 1, the form in "y" for 2–4 and 22, and the form in
        // "ów" for 0, 5, 12, 21 and 114.
        QTest::newRow("pl 0") << "pl" << 0 << pl.arg(QStringLiteral("0 spline'ów"));
        QTest::newRow("pl 1") << "pl" << 1 << pl.arg(QStringLiteral("1 spline"));
        QTest::newRow("pl 2") << "pl" << 2 << pl.arg(QStringLiteral("2 spline'y"));
        QTest::newRow("pl 4") << "pl" << 4 << pl.arg(QStringLiteral("4 spline'y"));
        QTest::newRow("pl 5") << "pl" << 5 << pl.arg(QStringLiteral("5 spline'ów"));
        QTest::newRow("pl 12") << "pl" << 12 << pl.arg(QStringLiteral("12 spline'ów"));
        QTest::newRow("pl 21") << "pl" << 21 << pl.arg(QStringLiteral("21 spline'ów"));
        QTest::newRow("pl 22") << "pl" << 22 << pl.arg(QStringLiteral("22 spline'y"));
        QTest::newRow("pl 114") << "pl" << 114 << pl.arg(QStringLiteral("114 spline'ów"));
        // English uses the singular only for 1, so 0 takes the plural.
        QTest::newRow("en 1") << "en" << 1 << en.arg(QStringLiteral("1 spline"));
        QTest::newRow("en 2") << "en" << 2 << en.arg(QStringLiteral("2 splines"));
        QTest::newRow("en 5") << "en" << 5 << en.arg(QStringLiteral("5 splines"));
        QTest::newRow("en 0") << "en" << 0 << en.arg(QStringLiteral("0 splines"));
    }
    void the_message_takes_the_plural_form()
    {
        QFETCH(QString, lang);
        QFETCH(int, n);
        QFETCH(QString, text);
        // Polish is restored before the comparison, because a failing QCOMPARE returns at once and
        // would otherwise leave the row's language set for later tests.
        set_ui_lang(lang);
        const QString message = dxf::conversion_message(QStringLiteral("a.dxf"), n);
        set_ui_lang(QStringLiteral("pl"));
        QCOMPARE(message, text);
    }
};

VELMORA_TEST_MAIN(TestSplineConverter)
#include "test_spline_converter.moc"

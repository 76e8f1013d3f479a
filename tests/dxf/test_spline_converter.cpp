// The spline converter on drawings made by ezdxf: read back by ezdxf without audit complaints, no
// spline left in model space, the block's spline kept, every point of each spline within 0.1 of
// its polyline; and the tags ezdxf forgives checked by hand.
#include "dxf/dxf_tag_reader.h"
#include "dxf/spline_converter.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <set>

using namespace velmora;

namespace {
QString temp(const QString& name)
{
    return QDir::temp().filePath(name);
}

std::optional<QByteArray> run_python(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

struct RawTag {
    int code;
    std::string value;
};

std::vector<RawTag> raw_tags(const QByteArray& text)
{
    std::vector<RawTag> out;
    dxf::TagReader r(std::string_view(text.constData(), std::size_t(text.size())));
    while (auto t = r.next()) out.push_back({t->code, std::string(dxf::trimmed(t->value))});
    return out;
}
}  // namespace

class TestSplineConverter : public QObject {
    Q_OBJECT
private slots:
    void ezdxf_reads_the_converted_drawing_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("R2000") << "R2000";
        QTest::newRow("R2010, text in UTF-8") << "R2010";
    }
    void ezdxf_reads_the_converted_drawing()
    {
        QFETCH(QString, version);
        const QString in = temp(QStringLiteral("splines-%1.dxf").arg(version)), truth = temp(QStringLiteral("truth-%1.json").arg(version));
        QVERIFY(run_python({QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/make_spline_fixture.py"), in, truth, version}));
        const dxf::Conversion c = dxf::convert_splines(read_file(in));
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
        QCOMPARE(c.converted, 6);
        const QString out = temp(QStringLiteral("converted-%1.dxf").arg(version));
        write_file(out, c.text);

        const QJsonObject r =
            QJsonDocument::fromJson(run_python({QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/converted_check.py"), out, truth}).value_or(QByteArray()))
                .object();
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value("version").toString(), QStringLiteral("AC1018"));
        QVERIFY2(r.value("errors").toArray().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
        QVERIFY2(r.value("fixes").toArray().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
        QVERIFY(!r.value("model").toArray().contains(QStringLiteral("SPLINE")));
        QVERIFY(r.value("model").toArray().contains(QStringLiteral("CIRCLE")));
        QCOMPARE(r.value("block").toArray(), QJsonArray({QStringLiteral("SPLINE")}));
        const QJsonArray polys = r.value("polylines").toArray();
        QCOMPARE(polys.size(), 6);
        for (const QJsonValue v : polys) {
            const QJsonObject p = v.toObject();
            QCOMPARE(p.value("layer").toString(), p.value("truth_layer").toString());  // "Łuki żółte" too
            QCOMPARE(p.value("color").toInt(), 256);                                   // by layer, whatever the spline had
            QVERIFY(!p.value("closed").toBool());
            QVERIFY2(p.value("worst").toDouble() <= 0.1, qPrintable(QString::number(p.value("worst").toDouble())));
        }

        // What ezdxf forgives: handles unique and below the seed, vertex counts as written,
        // polylines under the spline's own handle and owner.
        const std::vector<RawTag> before = raw_tags(read_file(in)), after = raw_tags(c.text);
        std::set<std::string> handles;
        std::uint64_t seed = 0, highest = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool seed_tag = i > 0 && after[i - 1].value == "$HANDSEED";
            if (after[i].code == 5 && seed_tag) seed = std::stoull(after[i].value, nullptr, 16);
            else if (after[i].code == 5 || after[i].code == 105) {
                QVERIFY2(handles.insert(after[i].value).second, after[i].value.c_str());
                highest = std::max<std::uint64_t>(highest, std::stoull(after[i].value, nullptr, 16));
            }
        }
        QVERIFY(seed > highest);
        std::vector<std::string> spline_handles, polyline_handles;
        for (std::size_t i = 0; i + 1 < before.size(); ++i)
            if (before[i].code == 0 && before[i].value == "SPLINE" && before[i + 1].code == 5) spline_handles.push_back(before[i + 1].value);
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (!(after[i].code == 0 && after[i].value == "LWPOLYLINE")) continue;
            polyline_handles.push_back(after[i + 1].value);
            int count = -1, vertices = 0;
            for (std::size_t j = i + 1; j < after.size() && after[j].code != 0; ++j) {
                if (after[j].code == 90) count = std::stoi(after[j].value);
                if (after[j].code == 10) ++vertices;
            }
            QCOMPARE(count, vertices);
        }
        spline_handles.erase(spline_handles.begin());  // the block's spline, in BLOCKS before the entities, stays
        QCOMPARE(polyline_handles, spline_handles);
        // From UTF-8, nothing but ASCII in the R2004 file: the text is in its escapes. An older
        // file's code-page bytes stay as they were, with its code page.
        if (version == QLatin1String("R2010")) QVERIFY(std::all_of(c.text.begin(), c.text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
    }

    void a_drawing_without_splines_changes_only_its_version()
    {
        const QByteArray in = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n20\n  0\nENDSEC\n"
                              "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n1F\n  8\n0\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n  0\nENDSEC\n  0\nEOF\n";
        const dxf::Conversion c = dxf::convert_splines(in);
        QCOMPARE(c.converted, 0);
        QByteArray expected = in;
        expected.replace("AC1015", "AC1018");
        QCOMPARE(c.text, expected);
    }

    void an_r12_file_comes_back_as_it_was()
    {
        const QByteArray in = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n"
                              "11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
        const dxf::Conversion c = dxf::convert_splines(in);
        QCOMPARE(c.converted, 0);
        QCOMPARE(c.text, in);
    }

    void a_spline_that_cannot_be_flattened_stays_and_crlf_is_kept()
    {
        QByteArray in = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                        "0\nSPLINE\n5\nA1\n330\n1F\n100\nAcDbEntity\n8\nCut\n100\nAcDbSpline\n70\n8\n71\n3\n10\n0\n20\n0\n30\n0\n"
                        "0\nSPLINE\n5\nA2\n330\n1F\n100\nAcDbEntity\n8\nCut\n100\nAcDbSpline\n70\n8\n71\n1\n10\n0\n20\n0\n30\n0\n10\n5\n20\n5\n30\n0\n"
                        "0\nENDSEC\n0\nEOF\n";
        in.replace("\n", "\r\n");
        const dxf::Conversion c = dxf::convert_splines(in);
        QCOMPARE(c.converted, 1);
        QVERIFY(c.text.contains("0\r\nSPLINE\r\n5\r\nA1\r\n"));
        QVERIFY(c.text.contains("  0\r\nLWPOLYLINE\r\n  5\r\nA2\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nCut\r\n"));
        QVERIFY(!c.text.contains("\n\n") && !c.text.contains("\r\r"));
    }

    void an_unreadable_file_is_an_error()
    {
        const dxf::Conversion c = dxf::convert_splines("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
        QVERIFY(c.text.isEmpty());
        QVERIFY2(c.error.contains(QStringLiteral("line")), qPrintable(c.error));
    }
};

VELMORA_TEST_MAIN(TestSplineConverter)
#include "test_spline_converter.moc"

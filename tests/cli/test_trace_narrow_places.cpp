// velmora-trace --min-feature: a drawn part's neck and slot are listed under "narrow" in the
// export frame (the millimetres and zero point of the exported outlines), counted in the plain
// read-out, absent without a minimum; edge mode says it searched nothing; and the option's usage
// errors.
#include "cli_run.h"
#include "corrections/narrow_places.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {
// 220 × 200 px, exported 22 mm wide: 10 px a millimetre, the zero point at (220, 200) px.
// A strip with two round bites leaves a neck of rows 96 … 99 under x = 100 (0.4 mm at
// (100.5, 98) px); a closed slot of columns 40 … 42 and rows 90 … 109 (0.3 mm, centre (41.5, 100)).
QString draw_part(const QString& dir)
{
    cv::Mat m(200, 220, CV_8UC1, cv::Scalar(255));
    m(cv::Rect(20, 80, 160, 40)).setTo(0);
    cv::circle(m, {100, 65}, 30, 255, cv::FILLED);
    cv::circle(m, {100, 130}, 30, 255, cv::FILLED);
    m(cv::Rect(40, 90, 3, 20)).setTo(255);
    const QString path = dir + QStringLiteral("/part.png");
    cv::imwrite(path.toStdString(), m);
    return path;
}

QJsonObject summary_of(const CliResult& r)
{
    return QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
}
}  // namespace

class TestTraceNarrowPlaces : public QObject {
    Q_OBJECT
private slots:
    void narrow_places_are_listed_in_the_export_frame()
    {
        QTemporaryDir dir;
        const QString picture = draw_part(dir.path());
        const CliResult r = trace({picture, QStringLiteral("-o"), dir.filePath(QStringLiteral("part.dxf")), QStringLiteral("--width"),
                                   QStringLiteral("22"), QStringLiteral("--min-feature"), QStringLiteral("0.8"), QStringLiteral("--json")});
        QCOMPARE(r.status, 0);
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value(QStringLiteral("min_feature_mm")).toDouble(), 0.8);
        const QJsonArray narrow = s.value(QStringLiteral("narrow")).toArray();
        QCOMPARE(narrow.size(), 2);
        struct Expected {
            const char* kind;
            double x_mm, y_mm, width_mm;
        };
        // In the order found: the neck's row (98) before the slot's middle (100).
        const Expected expected[] = {{"material", (100.5 - 220) / 10, (200 - 98.0) / 10, 0.4}, {"gap", (41.5 - 220) / 10, (200 - 100.0) / 10, 0.3}};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject p = narrow[i].toObject();
            QCOMPARE(p.value(QStringLiteral("kind")).toString(), QString::fromLatin1(expected[i].kind));
            // Within two pixels of its place, within one of its width.
            QVERIFY2(std::abs(p.value(QStringLiteral("x_mm")).toDouble() - expected[i].x_mm) <= 0.2 &&
                         std::abs(p.value(QStringLiteral("y_mm")).toDouble() - expected[i].y_mm) <= 0.2,
                     qPrintable(QJsonDocument(p).toJson(QJsonDocument::Compact)));
            QVERIFY(std::abs(p.value(QStringLiteral("width_mm")).toDouble() - expected[i].width_mm) <= 0.1);
        }
    }

    void the_plain_read_out_counts_them()
    {
        QTemporaryDir dir;
        const QString picture = draw_part(dir.path());
        const QStringList args{picture, QStringLiteral("-o"), dir.filePath(QStringLiteral("part.svg")), QStringLiteral("--width"), QStringLiteral("22")};
        const CliResult found = trace(args + QStringList{QStringLiteral("--min-feature"), QStringLiteral("0.8")});
        QCOMPARE(found.status, 0);
        QVERIFY2(found.out.contains(narrow_places_summary(2)), qPrintable(found.out));
        // A minimum of 0.35 mm: the 0.4 mm neck is wide enough, the 0.3 mm slot is not.
        const CliResult one = trace(args + QStringList{QStringLiteral("--min-feature"), QStringLiteral("0.35")});
        QVERIFY2(one.out.contains(narrow_places_summary(1)), qPrintable(one.out));
        // Without a minimum nothing is looked for.
        const CliResult none = trace(args);
        QCOMPARE(none.status, 0);
        QVERIFY(!none.out.contains(narrow_places_summary(1)) && !none.out.contains(narrow_places_summary(2)));
        const QJsonObject s = summary_of(trace(args + QStringList{QStringLiteral("--json")}));
        QCOMPARE(s.value(QStringLiteral("narrow")).toArray().size(), 0);
        QCOMPARE(s.value(QStringLiteral("min_feature_mm")).toDouble(), 0.0);
    }

    void edge_mode_says_it_does_not_search()
    {
        // Edge mode's mask is edges, not material: no "narrow" list that would read as none found,
        // and a warning when a minimum was asked for.
        QTemporaryDir dir;
        const QString picture = draw_part(dir.path());
        const QStringList args{picture, QStringLiteral("-o"), dir.filePath(QStringLiteral("part.dxf")), QStringLiteral("--width"),
                               QStringLiteral("22"), QStringLiteral("--set"), QStringLiteral("canny=true"), QStringLiteral("--json")};
        const CliResult asked = trace(args + QStringList{QStringLiteral("--min-feature"), QStringLiteral("0.8")});
        QCOMPARE(asked.status, 0);
        QVERIFY2(!summary_of(asked).contains(QStringLiteral("narrow")), qPrintable(asked.out));
        QVERIFY2(asked.err.contains(QStringLiteral("narrow places are not searched in edge mode")), qPrintable(asked.err));
        const CliResult not_asked = trace(args);
        QCOMPARE(not_asked.status, 0);
        QVERIFY(!summary_of(not_asked).contains(QStringLiteral("narrow")));
        QVERIFY2(!not_asked.err.contains(QStringLiteral("narrow")), qPrintable(not_asked.err));
    }

    void usage_errors_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("no value") << QStringList{QStringLiteral("--min-feature")};
        QTest::newRow("negative") << QStringList{QStringLiteral("--min-feature"), QStringLiteral("-0.1")};
        QTest::newRow("not a number") << QStringList{QStringLiteral("--min-feature"), QStringLiteral("thin")};
        QTest::newRow("beyond the range") << QStringList{QStringLiteral("--min-feature"), QStringLiteral("100.5")};
        QTest::newRow("not finite") << QStringList{QStringLiteral("--min-feature"), QStringLiteral("inf")};
    }
    void usage_errors()
    {
        QFETCH(QStringList, extra);
        QTemporaryDir dir;
        const CliResult r = trace(QStringList{dir.filePath(QStringLiteral("a.png")), QStringLiteral("-o"), dir.filePath(QStringLiteral("a.dxf"))} + extra);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--min-feature needs millimetres between 0 and 100")), qPrintable(r.err));
    }
};

VELMORA_TEST_MAIN(TestTraceNarrowPlaces)
#include "test_trace_narrow_places.moc"

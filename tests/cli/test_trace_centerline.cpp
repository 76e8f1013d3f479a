// velmora-trace --mode centerline on strokes drawn at 10 px/mm (two lines 0.8 mm wide and a filled
// square of 10 mm): what --json reports, how --max-stroke-width is read, and what the plain
// summary says (paths and the stroke width, no separate parts).
#include "cli/trace_cli.h"
#include "cli_run.h"
#include "test_main.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace velmora;

namespace {

// 600 × 400 px traced at 60 mm: 10 px/mm. A line of 30 mm, one of 20 mm, both 0.8 mm wide, and a
// square of 10 mm, too wide for a stroke under the default limit of 5 mm.
QString strokes_picture(const QTemporaryDir& dir)
{
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 8, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(50, 60), QPointF(350, 60));
    p.drawLine(QPointF(500, 150), QPointF(500, 350));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(100, 200, 100, 100);
    p.end();
    const QString path = dir.filePath(QStringLiteral("strokes.png"));
    if (!img.save(path)) qFatal("cannot write the strokes");
    return path;
}

QJsonObject summary_of(const CliResult& r)
{
    return QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
}

}  // namespace

class TestTraceCenterline : public QObject {
    Q_OBJECT

private slots:
    void json_summary()
    {
        QTemporaryDir dir;
        const QString in = strokes_picture(dir);
        const CliResult r = trace({in, "-o", dir.filePath("s.dxf"), "--width", "60", "--mode", "centerline", "--json"});
        QCOMPARE(r.status, int(TRACE_OK));
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("mode").toString(), QStringLiteral("centerline"));
        QCOMPARE(s.value("paths").toInt(), 2);
        // 50 mm of line; the paths stop up to half a stroke short of each end.
        const double cut = s.value("cut_length_mm").toDouble();
        QVERIFY2(cut > 47.5 && cut <= 50.5, qPrintable(QString::number(cut)));
        const double before = s.value("travel_mm_before").toDouble(), after = s.value("travel_mm_after").toDouble();
        QVERIFY2(after > 0 && after <= before + 1e-9, qPrintable(QStringLiteral("%1 → %2").arg(before).arg(after)));
        const QJsonObject width = s.value("stroke_width_mm").toObject();
        QVERIFY2(std::abs(width.value("median").toDouble() - 0.8) <= 0.1, qPrintable(QString::number(width.value("median").toDouble())));
        QVERIFY(width.value("min").toDouble() <= width.value("median").toDouble());
        QVERIFY(width.value("median").toDouble() <= width.value("max").toDouble());
        QCOMPARE(s.value("wide_areas").toInt(), 1);
        QCOMPARE(s.value("max_stroke_mm").toDouble(), 5.0);
    }

    void max_stroke_width_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("wide");  // areas left out, when traced
        QTest::newRow("default limit") << QString() << int(TRACE_OK) << 1;
        QTest::newRow("above the square") << "12" << int(TRACE_OK) << 0;
        QTest::newRow("below the square") << "5" << int(TRACE_OK) << 1;
        QTest::newRow("fractions") << "9.5" << int(TRACE_OK) << 1;
        QTest::newRow("no limit") << "0" << int(TRACE_OK) << 0;
        QTest::newRow("negative") << "-1" << int(TRACE_USAGE) << -1;
        QTest::newRow("not a number") << "wide" << int(TRACE_USAGE) << -1;
        QTest::newRow("empty") << "" << int(TRACE_USAGE) << -1;
    }

    void max_stroke_width()
    {
        QFETCH(QString, value);
        QFETCH(int, status);
        QFETCH(int, wide);
        QTemporaryDir dir;
        const QString in = strokes_picture(dir);
        QStringList args{in, "-o", dir.filePath("s.svg"), "--width", "60", "--mode", "centerline", "--json"};
        if (!value.isNull()) args << "--max-stroke-width" << value;
        const CliResult r = trace(args);
        QCOMPARE(r.status, status);
        if (status != int(TRACE_OK)) {
            QVERIFY(r.err.contains(QStringLiteral("--max-stroke-width")));
            return;
        }
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("wide_areas").toInt(), wide);
        // The square, when traced, is a path of its own.
        QCOMPARE(s.value("paths").toInt(), wide == 0 ? 3 : 2);
    }

    // The plain summary counts paths and gives the stroke width; the count of separate parts, which
    // means nothing for centre lines, is left out.
    void plain_summary()
    {
        QTemporaryDir dir;
        const QString in = strokes_picture(dir);
        const CliResult r = trace({in, "-o", dir.filePath("s.dxf"), "--width", "60", "--mode", "centerline"});
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY2(r.out.contains(QStringLiteral("(2 ścieżek")), qPrintable(r.out));
        QVERIFY2(!r.out.contains(QStringLiteral("konturów")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Szerokość kreski: mediana 0.")), qPrintable(r.out));
        QVERIFY2(!r.out.contains(QStringLiteral("⚠")), qPrintable(r.out));
        // Outlines still count contours and warn of the separate parts.
        const CliResult outlines = trace({in, "-o", dir.filePath("o.dxf"), "--width", "60"});
        QVERIFY2(outlines.out.contains(QStringLiteral("konturów")), qPrintable(outlines.out));
        QVERIFY2(outlines.out.contains(QStringLiteral("⚠")), qPrintable(outlines.out));
        QVERIFY(!outlines.out.contains(QStringLiteral("Szerokość kreski")));
    }

    void help_names_the_centre_line()
    {
        const CliResult r = trace({"--help"});
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY2(r.out.contains(QStringLiteral("path_mode  arcs, lines or centerline")), qPrintable(r.out));
    }
};

VELMORA_TEST_MAIN(TestTraceCenterline)
#include "test_trace_centerline.moc"

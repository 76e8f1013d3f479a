// SVG and PLT documents, checked against the formats' rules, an independent SVG renderer and a
// small HPGL reader; and saving that never leaves a broken file behind.
#include "export/export_geometry.h"
#include "export/plt_writer.h"
#include "common/safe_save.h"
#include "export/svg_writer.h"
#include "file_size_limit.h"
#include "test_main.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

#include <cmath>

using namespace velmora;

namespace {
ExportGeometry rect(double x0, double y0, double x1, double y1)
{
    return {{{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}}, QStringLiteral("lines")};
}

// A small HPGL reader: the pen's path as commands and coordinates.
struct HpglCommand {
    QString op;
    QList<double> args;
};
QList<HpglCommand> read_hpgl(const QByteArray& text)
{
    QList<HpglCommand> out;
    for (const QByteArray& line : text.split('\n')) {
        const QString l = QString::fromLatin1(line).trimmed();
        if (l.isEmpty()) continue;
        [&] { QVERIFY2(l.endsWith(u';'), qPrintable(l)); }();
        HpglCommand c{l.left(2), {}};
        const QString rest = l.mid(2, l.size() - 3);
        for (const QString& n : rest.split(u',', Qt::SkipEmptyParts)) c.args << n.toDouble();
        out << c;
    }
    return out;
}
}  // namespace

class TestWriters : public QObject {
    Q_OBJECT
private slots:
    void svg_numbers_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<QString>("coord");
        QTest::addColumn<QString>("size");
        QTest::newRow("12.5") << 12.5 << "12.5" << "12.5";
        QTest::newRow("3.0") << 3.0 << "3" << "3.0";
        QTest::newRow("1000") << 1000.0 << "1000" << "1000.0";
        QTest::newRow("0") << 0.0 << "0" << "0.0";
        QTest::newRow("2.00004") << 2.00004 << "2" << "2.0";
        QTest::newRow("123.45678") << 123.45678 << "123.4568" << "123.4568";
        QTest::newRow("100000") << 100000.0 << "100000" << "100000.0";
        QTest::newRow("50000") << 50000.0 << "50000" << "50000.0";
        QTest::newRow("0.0001") << 0.0001 << "0.0001" << "0.0001";
        QTest::newRow("0.00004") << 0.00004 << "0" << "0.0";
        QTest::newRow("1e12") << 1e12 << "1000000000000" << "1000000000000.0";
    }
    void svg_numbers()
    {
        QFETCH(double, v);
        QFETCH(QString, coord);
        QFETCH(QString, size);
        QCOMPARE(svg_coord(v), coord);
        QCOMPARE(svg_size(v), size);
    }

    void svg_document_layout()
    {
        QVERIFY(!svg_document(ExportGeometry{{}, QStringLiteral("lines")}));  // nothing to write
        const QByteArray doc = *svg_document(rect(-200, 0, 0, 100));
        const QList<QByteArray> lines = doc.split('\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        QCOMPARE(lines[1], QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200.0mm\" height=\"100.0mm\" "
                                      "viewBox=\"0 0 200.0 100.0\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">"));
        QCOMPARE(lines[2], QByteArray("  <g inkscape:label=\"laser\" inkscape:groupmode=\"layer\" id=\"layer1\">"));
        QCOMPARE(lines[3], QByteArray("    <path d=\"M0,100 L200,100 L200,0 L0,0 Z\" fill=\"none\" stroke=\"#000000\" "
                                      "stroke-width=\"0.4\"/>"));
        QCOMPARE(lines[5], QByteArray("</svg>"));
        QVERIFY(!doc.endsWith('\n'));
    }

    void svg_sizes_never_take_an_exponent()
    {
        // 50 000 mm wide on a 100 × 200 px picture, and a piece 0.05 mm wide.
        QByteArray doc = *svg_document(rect(-50000, 0, 0, 100000));
        QVERIFY2(doc.contains("width=\"50000.0mm\" height=\"100000.0mm\" viewBox=\"0 0 50000.0 100000.0\""),
                 doc.constData());
        QVERIFY2(doc.contains("stroke-width=\"200.0\""), doc.constData());
        doc = *svg_document(rect(-0.05, 0, 0, 0.025));
        QVERIFY2(doc.contains("stroke-width=\"0.0001\""), doc.constData());
        QVERIFY2(!doc.contains("e-0") && !doc.contains("e+"), doc.constData());
    }

    void svg_arcs_flip_their_sweep_and_widen_the_box()
    {
        // A half circle of bulge +1 (counterclockwise in y-up) from (0, 0) to (20, 0): it bulges
        // below the chord, to y = −10, which enlarges the box.
        ExportGeometry g{{{{0, 0, 1.0}, {20, 0, 0}}}, QStringLiteral("arcs")};
        const QByteArray doc = *svg_document(g);
        QVERIFY2(doc.contains("height=\"10.0mm\""), doc.constData());
        QVERIFY2(doc.contains("d=\"M0,0 A10,10 0 0 0 20,0 Z\""), doc.constData());
        g.polylines[0][0].bulge = -1.0;
        // Clockwise in y-up: it bulges above the chord, so the chord lies at the box's bottom.
        QVERIFY2(svg_document(g)->contains("d=\"M0,10 A10,10 0 0 1 20,10 Z\""), svg_document(g)->constData());
    }

    void svg_renders_where_the_outline_is()
    {
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        if (rsvg.isEmpty()) QSKIP("rsvg-convert (librsvg2-bin) is not installed");
        // A 100 × 50 mm rectangle and a circle of radius 10 mm made of two half circles.
        ExportGeometry g = rect(-100, 0, 0, 50);
        g.polylines.push_back({{-60, 25, 1.0}, {-40, 25, 1.0}});
        const QString svg = QDir::temp().filePath(QStringLiteral("r.svg"));
        const QString png = QDir::temp().filePath(QStringLiteral("r.png"));
        QCOMPARE(save_file_atomically(svg, *svg_document(g)), QString());
        QCOMPARE(QProcess::execute(rsvg, {QStringLiteral("-w"), QStringLiteral("1000"), QStringLiteral("-b"),
                                          QStringLiteral("white"), QStringLiteral("-o"), png, svg}),
                 0);
        const QImage img(png);
        QCOMPARE(img.width(), 1000);  // 10 px per mm
        QVERIFY(img.height() == 500 || img.height() == 501);
        const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 160; };
        // The rectangle lies on the document's edges: half its stroke shows.
        QVERIFY(dark(500, 0) && dark(0, 250) && dark(999, 250) && dark(500, img.height() - 1));
        const auto dark_near = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dark(x + dx, y + dy)) return true;
            return false;
        };
        // The circle: centre (50, 25) mm in the document, radius 10 mm.
        QVERIFY(dark_near(500, 150) && dark_near(500, 350) && dark_near(400, 250) && dark_near(600, 250));
        QVERIFY(!dark(500, 250) && !dark(250, 250) && !dark(500, 120));
    }

    void hpgl_rounding_and_layout()
    {
        QCOMPARE(hpgl_units(0.8125), 32LL);
        QCOMPARE(hpgl_units(0.4375), 18LL);
        QCOMPARE(hpgl_units(-100.0), -4000LL);
        QCOMPARE(plt_document(ExportGeometry{{}, QStringLiteral("lines")}), QByteArray("IN;\nSP1;\nPU;\nSP0;"));
        const QList<HpglCommand> cmds = read_hpgl(plt_document(rect(-10, 0, 0, 5)));
        QStringList ops;
        for (const auto& c : cmds) ops << c.op;
        QCOMPARE(ops, QStringList({"IN", "SP", "PU", "PD", "PD", "PD", "PD", "PD", "PD", "PU", "SP"}));
        QCOMPARE(cmds[2].args, QList<double>({-400, 0}));
        QCOMPARE(cmds[8].args, QList<double>({-400, 0}));  // back to the first corner once more
    }

    void hpgl_arcs()
    {
        // A clockwise quarter circle around (−100, 50) mm from (−100, 60) to (−90, 50).
        const double b = -std::tan(M_PI / 8);
        const QByteArray doc = plt_document(ExportGeometry{{{{-100, 60, b}, {-90, 50, 0}}}, QStringLiteral("arcs")});
        QVERIFY2(doc.contains("AA-4000,2000,-90.0000;"), doc.constData());
        // A sagitta below half a plotter unit is a straight line.
        const double chord = 10.0;
        const double small = 0.01 * 2 / chord, enough = 0.0125 * 2 / chord;
        QVERIFY(!plt_document(ExportGeometry{{{{0, 0, small}, {10, 0, 0}}}, QStringLiteral("arcs")}).contains("AA"));
        QVERIFY(plt_document(ExportGeometry{{{{0, 0, enough}, {10, 0, 0}}}, QStringLiteral("arcs")}).contains("AA"));
        QVERIFY(plt_document(ExportGeometry{{{{0, 0, 1.0}, {10, 0, 0}}}, QStringLiteral("arcs")}).contains(",180.0000;"));
        QVERIFY(plt_document(ExportGeometry{{{{0, 0, -1.0}, {10, 0, 0}}}, QStringLiteral("arcs")}).contains(",-180.0000;"));
    }

    void a_failed_save_leaves_the_old_file()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("exports"));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/cut.svg");
        QCOMPARE(save_file_atomically(path, "old"), QString());
        QCOMPARE(save_file_atomically(path, "new"), QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        f.close();
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 1);  // no temporary file left behind
        // A target that cannot be written: the reason comes back.
        QVERIFY(!save_file_atomically(dir + QStringLiteral("/missing/cut.svg"), "x").isEmpty());
        QVERIFY(!save_file_atomically(dir, "x").isEmpty());  // a folder
    }

    void a_full_disk_leaves_the_old_file()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("full"));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/cut.dxf");
        QCOMPARE(save_file_atomically(path, "old drawing"), QString());
        {
            test::FileSizeLimit full(4096);
            QVERIFY(full.active());
            // Larger than Qt's write buffer, and small enough to sit in it until the end.
            QVERIFY(!save_file_atomically(path, QByteArray(100000, 'x')).isEmpty());
            QVERIFY(!save_file_atomically(path, QByteArray(8000, 'x')).isEmpty());
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old drawing"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);  // the partial file is gone
    }

    void a_read_only_folder_leaves_the_old_file()
    {
        if (geteuid() == 0) QSKIP("root writes into read-only folders; the full-disk case covers root");
        const QString dir = QDir::temp().filePath(QStringLiteral("locked"));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/cut.plt");
        QCOMPARE(save_file_atomically(path, "old"), QString());
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        const QString why = save_file_atomically(path, "new");
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!why.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
};

VELMORA_TEST_MAIN(TestWriters)
#include "test_writers.moc"

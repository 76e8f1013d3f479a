// SVG and PLT documents, checked against the formats' rules, an independent SVG renderer and a
// small HPGL reader; and saving that never leaves a broken file behind.
#include "geometry/export_geometry.h"
#include "export/plt_writer.h"
#include "common/safe_save.h"
#include "export/svg_writer.h"
#include "geometry/bulge_arc.h"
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
    return {{{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}}, PathMode::Lines};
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
        QVERIFY(!svg_document(ExportGeometry{{}, PathMode::Lines}));  // nothing to write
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
        ExportGeometry g{{{{0, 0, 1.0}, {20, 0, 0}}}, PathMode::Arcs};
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
        QVERIFY(save_file_atomically(svg, *svg_document(g)));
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

    void svg_arcs_keep_their_centre_data()
    {
        QTest::addColumn<double>("half");  // half the chord, mm
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("direction");  // of the chord, radians
        QTest::addColumn<bool>("large");        // the arc turns more than half a circle
        QTest::newRow("a near half circle") << 1.471604 << 1.471651 << 0.3 << false;
        QTest::newRow("four decimals below the half chord") << 1.471604 << 1.471641 << 0.7 << false;
        QTest::newRow("past a half circle") << 1.471604 << 1.471641 << 0.7 << true;
        QTest::newRow("a half circle") << 1.5 << 1.5 << 0.3 << false;
        QTest::newRow("a quarter circle") << 10 * std::sqrt(0.5) << 10.0 << 1.1 << false;
        QTest::newRow("a large radius near a half circle") << 400.00003 << 400.00005 << 0.3 << false;
    }
    void svg_arcs_keep_their_centre()
    {
        // Renderers take a radius below the half chord for a half circle about the chord's
        // midpoint, and near a half circle the centre moves far with the radius: written to four
        // decimals, these arcs were drawn up to 0.126 mm off. Read as the SVG rules say, and as
        // rsvg-convert draws them, they stay on their circle.
        QFETCH(double, half);
        QFETCH(double, radius);
        QFETCH(double, direction);
        QFETCH(bool, large);
        double turn = 2 * std::asin(std::min(1.0, half / radius));
        if (large) turn = 2 * M_PI - turn;
        const QPointF a(-52.34567, 31.23456);
        const QPointF b = a + QPointF(std::cos(direction), std::sin(direction)) * (2 * half);
        const ExportGeometry g{{{{a.x(), a.y(), std::tan(turn / 4)}, {b.x(), b.y(), 0}}}, PathMode::Arcs};
        const QByteArray doc = *svg_document(g);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("d=\"M([-\\d.]+),([-\\d.]+) A([\\d.]+),([\\d.]+) 0 ([01]) ([01]) ([-\\d.]+),([-\\d.]+) Z\""))
                .match(QString::fromUtf8(doc));
        QVERIFY2(m.hasMatch(), doc.constData());
        const double x1 = m.captured(1).toDouble(), y1 = m.captured(2).toDouble(), r = m.captured(3).toDouble();
        const double x2 = m.captured(7).toDouble(), y2 = m.captured(8).toDouble();
        const bool large_flag = m.captured(5) == QLatin1String("1"), sweep_flag = m.captured(6) == QLatin1String("1");
        QCOMPARE(large_flag, large);
        // The centre as the SVG rules find it from the end points, radius and flags.
        const double hx = (x1 - x2) / 2, hy = (y1 - y2) / 2, h2 = hx * hx + hy * hy;
        QVERIFY2(r * r >= h2, qPrintable(QStringLiteral("radius %1 below the half chord %2").arg(r).arg(std::sqrt(h2), 0, 'f', 9)));
        const double k = (large_flag != sweep_flag ? 1 : -1) * std::sqrt(std::max(0.0, (r * r - h2) / h2));
        const QPointF drawn(k * hy + (x1 + x2) / 2, -k * hx + (y1 + y2) / 2);
        const CenterSweep cs = arc_center_sweep(a.x(), a.y(), b.x(), b.y(), std::tan(turn / 4));
        const SvgFrame frame = svg_frame(g);
        const QPointF centre(cs.cx - frame.min_x, frame.max_y - cs.cy);
        QVERIFY2(std::hypot(drawn.x() - centre.x(), drawn.y() - centre.y()) <= 1e-4,
                 qPrintable(QStringLiteral("centre %1 mm off").arg(std::hypot(drawn.x() - centre.x(), drawn.y() - centre.y()))));
        QVERIFY(std::abs(r - cs.r) <= 1e-4);

        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        if (rsvg.isEmpty()) QSKIP("rsvg-convert (librsvg2-bin) is not installed");
        // rsvg-convert's own SVG output: the arc as the cubics it draws, in our millimetres.
        const QString svg = QDir::temp().filePath(QStringLiteral("arc.svg"));
        QVERIFY(save_file_atomically(svg, doc));
        QProcess p;
        p.start(rsvg, {QStringLiteral("-f"), QStringLiteral("svg"), QStringLiteral("-z"), QStringLiteral("100"), svg});
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch path = QRegularExpression(QStringLiteral(" d=\"(M [^\"]*)\"")).match(out);
        QVERIFY2(path.hasMatch(), qPrintable(out));
        QList<double> numbers;
        QStringList ops;
        for (const QString& t : path.captured(1).split(u' ', Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (ok) numbers << v;
            else ops << t, numbers << qQNaN();
        }
        // Walk the commands: M x y, C x1 y1 x2 y2 x y; sample each cubic.
        double worst = 0;
        int cubics = 0;
        QPointF pen;
        for (qsizetype i = 0; i < numbers.size();) {
            if (!qIsNaN(numbers[i])) {
                ++i;
                continue;
            }
            const QString op = ops.takeFirst();
            if (op == QLatin1String("M")) {
                pen = {numbers[i + 1], numbers[i + 2]};
                i += 3;
            } else if (op == QLatin1String("C")) {
                ++cubics;
                const Segment c = Segment::cubic(pen, {numbers[i + 1], numbers[i + 2]}, {numbers[i + 3], numbers[i + 4]}, {numbers[i + 5], numbers[i + 6]});
                for (int t = 0; t <= 50; ++t) {
                    const QPointF q = seg_point(c, t / 50.0);
                    worst = std::max(worst, std::abs(std::hypot(q.x() - centre.x(), q.y() - centre.y()) - cs.r));
                }
                pen = c.p3;
                i += 7;
            } else {
                ++i;
            }
        }
        QVERIFY(cubics >= 1);
        // rsvg draws arcs as cubics of up to a quarter turn, 2.7e-4 of the radius off at most.
        QVERIFY2(worst <= 1e-3 + 3e-4 * cs.r, qPrintable(QStringLiteral("drawn %1 mm off its circle").arg(worst)));
    }

    void hpgl_rounding_and_layout()
    {
        QCOMPARE(hpgl_units(0.8125), 32LL);
        QCOMPARE(hpgl_units(0.4375), 18LL);
        QCOMPARE(hpgl_units(-100.0), -4000LL);
        QCOMPARE(plt_document(ExportGeometry{{}, PathMode::Lines}), QByteArray("IN;\nSP1;\nPU;\nSP0;"));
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
        const QByteArray doc = plt_document(ExportGeometry{{{{-100, 60, b}, {-90, 50, 0}}}, PathMode::Arcs});
        QVERIFY2(doc.contains("AA-4000,2000,-90.0000,5.7;"), doc.constData());  // chords of 5.7° on 10 mm
        // A sagitta below half a plotter unit is a straight line.
        const double chord = 10.0;
        const double small = 0.01 * 2 / chord, enough = 0.0125 * 2 / chord;
        QVERIFY(!plt_document(ExportGeometry{{{{0, 0, small}, {10, 0, 0}}}, PathMode::Arcs}).contains("AA"));
        QVERIFY(plt_document(ExportGeometry{{{{0, 0, enough}, {10, 0, 0}}}, PathMode::Arcs}).contains("AA"));
        QVERIFY(plt_document(ExportGeometry{{{{0, 0, 1.0}, {10, 0, 0}}}, PathMode::Arcs}).contains(",180.0000,8.1;"));
        QVERIFY(plt_document(ExportGeometry{{{{0, 0, -1.0}, {10, 0, 0}}}, PathMode::Arcs}).contains(",-180.0000,8.1;"));
    }

    void hpgl_chords_stay_within_half_a_unit_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("sweep");  // degrees
        QTest::newRow("a dot") << 0.02 << 180.0;
        QTest::newRow("a thin line's tip") << 0.09 << 268.0;
        QTest::newRow("lettering") << 1.0 << 90.0;
        QTest::newRow("a disc") << 50.0 << 90.0;
        QTest::newRow("a wide curve") << 1000.0 << 30.0;
        QTest::newRow("finer than a plotter's least chord angle") << 5000.0 << 10.0;
    }
    void hpgl_chords_stay_within_half_a_unit()
    {
        // A plotter draws AA as chords of the chord angle given with it, 5° when none is: that put
        // refined lettering 0.140 mm off. Every plotted chord stays within half a unit of its arc.
        QFETCH(double, radius);
        QFETCH(double, sweep);
        const double turn = sweep * M_PI / 180, start = 0.4;
        const QPointF centre(-2 * radius - 10, radius + 10);
        const QPointF a = centre + QPointF(std::cos(start), std::sin(start)) * radius;
        const QPointF b = centre + QPointF(std::cos(start + turn), std::sin(start + turn)) * radius;
        const ExportGeometry g{{{{a.x(), a.y(), std::tan(turn / 4)}, {b.x(), b.y(), 0}}}, PathMode::Arcs};
        const QList<HpglCommand> cmds = read_hpgl(plt_document(g));
        int arcs = 0, chords = 0;
        for (const HpglCommand& c : cmds) {
            if (c.op == QLatin1String("AA")) {
                ++arcs;
                QCOMPARE(c.args.size(), qsizetype(4));
                const double chord_angle = c.args[3];
                QVERIFY2(chord_angle >= 0.5 && chord_angle <= 180, qPrintable(QString::number(chord_angle)));
                // The radius the plotter turns: from the written centre to the pen, put down at the
                // first vertex.
                const double r = std::hypot(cmds[2].args[0] - c.args[0], cmds[2].args[1] - c.args[1]) / HPGL_UNIT;
                const double off = r * (1 - std::cos(chord_angle * M_PI / 180 / 2));
                QVERIFY2(off <= HPGL_CHORD_ERROR_MM * (1 + 1e-9), qPrintable(QStringLiteral("%1° chords stand %2 mm off").arg(chord_angle).arg(off)));
            } else if (c.op == QLatin1String("PD") && c.args.size() == 2) {
                ++chords;
                // A vertex written on the arc, within a plotter unit's rounding.
                const double off = std::abs(std::hypot(c.args[0] / HPGL_UNIT - centre.x(), c.args[1] / HPGL_UNIT - centre.y()) - radius);
                QVERIFY2(off <= 0.75 / HPGL_UNIT, qPrintable(QString::number(off)));
            }
        }
        if (hpgl_chord_angle(radius) >= HPGL_MIN_CHORD_ANGLE) {
            QCOMPARE(arcs, 1);
        } else {
            // Chords the writer works out itself: enough of them, each within half a unit.
            QCOMPARE(arcs, 0);
            const double most = 2 * std::acos(1 - HPGL_CHORD_ERROR_MM / radius);
            QVERIFY2(chords >= std::ceil(turn / most), qPrintable(QString::number(chords)));
        }
    }

    void a_failed_save_leaves_the_old_file()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("exports"));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/cut.svg");
        QVERIFY(save_file_atomically(path, "old"));
        QVERIFY(save_file_atomically(path, "new"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        f.close();
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 1);  // no temporary file left behind
        // A target that cannot be written: the reason comes back.
        QVERIFY(!save_file_atomically(dir + QStringLiteral("/missing/cut.svg"), "x"));
        QVERIFY(!save_file_atomically(dir, "x"));  // a folder
    }

    void a_full_disk_leaves_the_old_file()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("full"));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/cut.dxf");
        QVERIFY(save_file_atomically(path, "old drawing"));
        {
            test::FileSizeLimit full(4096);
            QVERIFY(full.active());
            // Larger than Qt's write buffer, and small enough to sit in it until the end.
            QVERIFY(!save_file_atomically(path, QByteArray(100000, 'x')));
            QVERIFY(!save_file_atomically(path, QByteArray(8000, 'x')));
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
        QVERIFY(save_file_atomically(path, "old"));
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        const QString why = save_file_atomically(path, "new").error();
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!why.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
};

VELMORA_TEST_MAIN(TestWriters)
#include "test_writers.moc"

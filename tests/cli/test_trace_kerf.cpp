// velmora-trace --kerf on a plate drawn at 10 px/mm (40 × 25 mm, a hole of 10 mm and one of 6 mm,
// a slit one pixel wide): the outlines read back by ezdxf grow or shrink by the kerf the way the
// material says in every profile, arcs stay concentric, the slit the kerf closes goes with a
// warning, the check holds the file to the offset curves, and rsvg-convert sees the SVG's size.
#include "cli/trace_cli.h"
#include "cli_run.h"
#include "test_main.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace velmora;

namespace {

constexpr double KERF = 0.2;

// 600 × 400 px traced at 60 mm: 10 px/mm.
QString plate_picture(const QTemporaryDir& dir)
{
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(100, 75, 400, 250);
    p.setBrush(Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawEllipse(QPointF(180, 200), 50, 50);
    p.drawEllipse(QPointF(300, 200), 30, 30);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRect(420, 120, 1, 160);  // 0.1 mm: narrower than the kerf
    p.end();
    const QString path = dir.filePath(QStringLiteral("plate.png"));
    if (!img.save(path)) qFatal("cannot write the plate");
    return path;
}

struct Outline {
    QString type;
    QRectF box;
    QJsonArray arcs;  // [cx, cy, r] each
    QPointF centre;
    double radius = 0;
};

// The outlines of a DXF file as ezdxf reads them, largest box first.
std::vector<Outline> ezdxf_outlines(const QString& dxf)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/cli/dxf_outlines.py"), dxf});
    p.waitForFinished(60000);
    if (p.exitCode() != 0) qFatal("ezdxf: %s", p.readAllStandardError().constData());
    std::vector<Outline> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        const QJsonArray b = o.value("box").toArray();
        Outline l;
        l.type = o.value("type").toString();
        l.box = QRectF(QPointF(b[0].toDouble(), b[1].toDouble()), QPointF(b[2].toDouble(), b[3].toDouble()));
        l.arcs = o.value("arcs").toArray();
        const QJsonArray c = o.value("centre").toArray();
        if (!c.isEmpty()) l.centre = QPointF(c[0].toDouble(), c[1].toDouble());
        l.radius = o.value("radius").toDouble();
        out.push_back(l);
    }
    std::sort(out.begin(), out.end(), [](const Outline& a, const Outline& b) { return a.box.width() > b.box.width(); });
    return out;
}

QJsonObject summary_of(const CliResult& r)
{
    return QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
}

QString size_text(const QRectF& b) { return QStringLiteral("%1 × %2").arg(b.width(), 0, 'f', 5).arg(b.height(), 0, 'f', 5); }

}  // namespace

class TestTraceKerf : public QObject {
    Q_OBJECT
private slots:
    // The plate grows by the kerf and each hole's diameter shrinks by it for black material; white
    // material (the plate is a hole in a white sheet) the other way. The slit the kerf closes
    // goes, with a warning naming the count, for black material; for white it is material and grows.
    void sizes_follow_the_kerf_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("white");
        for (const char* profile : {"standard", "refined", "lines", "r12"}) {
            QTest::addRow("%s, black", profile) << QString::fromLatin1(profile) << false;
            QTest::addRow("%s, white", profile) << QString::fromLatin1(profile) << true;
        }
    }
    void sizes_follow_the_kerf()
    {
        QFETCH(QString, profile);
        QFETCH(bool, white);
        QTemporaryDir dir;
        const QString in = plate_picture(dir);
        const QString material = white ? QStringLiteral("white") : QStringLiteral("black");
        const QString base = dir.filePath(QStringLiteral("k0.dxf")), cut = dir.filePath(QStringLiteral("k2.dxf"));
        const CliResult r0 = trace({in, "-o", base, "--width", "60", "--profile", profile, "--material", material, "--quiet"});
        QVERIFY2(r0.status == TRACE_OK, qPrintable(r0.err));
        QVERIFY(!r0.err.contains(QStringLiteral("kerf")));
        const CliResult r2 = trace({in, "-o", cut, "--width", "60", "--profile", profile, "--material", material, "--kerf",
                                    QString::number(KERF), "--check", "--json"});
        QVERIFY2(r2.status == TRACE_OK, qPrintable(r2.err));
        const QJsonObject s = summary_of(r2);
        QCOMPARE(s.value("kerf_mm").toDouble(), KERF);
        QCOMPARE(s.value("kerf_dropped").toInt(), white ? 0 : 1);
        // The file is held to the offset curves, as closely as to the traced ones.
        QVERIFY2(s.value("max_deviation_mm").isDouble() && !r2.err.contains(QStringLiteral("exceeds")), qPrintable(r2.err));
        QCOMPARE(r2.err.contains(QStringLiteral("1 outlines narrower than the kerf (0.2 mm) vanished")), !white);

        const std::vector<Outline> before = ezdxf_outlines(base), after = ezdxf_outlines(cut);
        QCOMPARE(before.size(), std::size_t(4));  // plate, two holes, the slit
        QCOMPARE(after.size(), std::size_t(white ? 4 : 3));
        const double grow = white ? -KERF : KERF;  // what the black plate does
        // The lines profile's chords: a vertex moved inwards goes a hair further than the kerf.
        // The biarcs meet at a hair of a corner, which the offset cuts: 1e-5 mm measured.
        const double tolerance = profile == QLatin1String("lines") ? 2e-3 : 1e-4;
        const auto same = [&](double a, double b) { return std::abs(a - b) <= tolerance; };
        QVERIFY2(same(after[0].box.width(), before[0].box.width() + grow) &&
                     same(after[0].box.height(), before[0].box.height() + grow),
                 qPrintable(size_text(before[0].box) + QStringLiteral(" → ") + size_text(after[0].box)));
        for (std::size_t i = 1; i < 3; ++i)
            QVERIFY2(same(after[i].box.width(), before[i].box.width() - grow) &&
                         same(after[i].box.height(), before[i].box.height() - grow) &&
                         same(after[i].box.center().x(), before[i].box.center().x()),
                     qPrintable(size_text(before[i].box) + QStringLiteral(" → ") + size_text(after[i].box)));
        if (white)
            QVERIFY2(same(after[3].box.width(), before[3].box.width() + KERF),
                     qPrintable(size_text(before[3].box) + QStringLiteral(" → ") + size_text(after[3].box)));
    }

    // Every arc of the cut path is an arc of the traced outline, same centre, radius moved by half
    // the kerf, or a round join of radius kerf/2 about a corner; a refined circle stays a circle.
    void arcs_stay_arcs_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("standard") << "standard";
        QTest::newRow("refined") << "refined";
    }
    void arcs_stay_arcs()
    {
        QFETCH(QString, profile);
        QTemporaryDir dir;
        const QString in = plate_picture(dir);
        const QString base = dir.filePath(QStringLiteral("k0.dxf")), cut = dir.filePath(QStringLiteral("k2.dxf"));
        QCOMPARE(trace({in, "-o", base, "--width", "60", "--profile", profile, "--quiet"}).status, int(TRACE_OK));
        QCOMPARE(trace({in, "-o", cut, "--width", "60", "--profile", profile, "--kerf", "0.2", "--quiet"}).status, int(TRACE_OK));
        const std::vector<Outline> before = ezdxf_outlines(base), after = ezdxf_outlines(cut);
        int concentric = 0, joins = 0, circles = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i].type == QLatin1String("CIRCLE")) {
                QCOMPARE(before[i].type, QStringLiteral("CIRCLE"));
                QVERIFY(std::abs(after[i].radius - (before[i].radius - KERF / 2)) < 1e-6);
                QVERIFY(std::hypot(after[i].centre.x() - before[i].centre.x(), after[i].centre.y() - before[i].centre.y()) < 1e-6);
                ++circles;
                continue;
            }
            for (const QJsonValue& v : after[i].arcs) {
                const QJsonArray a = v.toArray();
                const double cx = a[0].toDouble(), cy = a[1].toDouble(), r = a[2].toDouble();
                bool found = false;
                for (const QJsonValue& w : before[i].arcs) {
                    const QJsonArray b = w.toArray();
                    // The file's ends rounded to 0.0001 mm move a short arc's centre: 0.01 allowed.
                    if (std::hypot(cx - b[0].toDouble(), cy - b[1].toDouble()) < 1e-2 &&
                        std::abs(std::abs(r - b[2].toDouble()) - KERF / 2) < 5e-3)
                        found = true;
                }
                if (found)
                    ++concentric;
                else if (std::abs(r - KERF / 2) < 1e-3)
                    ++joins;
                else if (r > 1.0)  // a shorter arc's centre is too loosely fixed by the file's rounding
                    QFAIL(qPrintable(QStringLiteral("arc about (%1, %2) of radius %3 is new").arg(cx).arg(cy).arg(r)));
            }
        }
        QVERIFY(concentric + circles > 0);
        if (profile == QLatin1String("refined")) QCOMPARE(circles, 2);
        QVERIFY(joins <= 8);  // the plate's four corners at most (potrace rounds them or not)
    }

    // rsvg-convert draws the SVG of the grown plate 40.2 × 25.2 mm: 4020 × 2520 px at 2540 dpi
    // (it rounds a part of a pixel up).
    void the_svg_has_the_cut_size()
    {
        QTemporaryDir dir;
        const QString in = plate_picture(dir);
        const QString svg = dir.filePath(QStringLiteral("k2.svg"));
        QCOMPARE(trace({in, "-o", svg, "--width", "60", "--kerf", "0.2", "--quiet"}).status, int(TRACE_OK));
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<svg[^>]* width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\"")).match(QString::fromUtf8(f.readAll()));
        QVERIFY(m.hasMatch());
        QVERIFY2(std::abs(m.captured(1).toDouble() - 40.2) < 1e-3 && std::abs(m.captured(2).toDouble() - 25.2) < 1e-3,
                 qPrintable(m.captured(0)));
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        QVERIFY2(!rsvg.isEmpty(), "rsvg-convert is needed to read the SVG back");
        const QString png = dir.filePath(QStringLiteral("drawn.png"));
        QProcess p;
        p.start(rsvg, {"--dpi-x", "2540", "--dpi-y", "2540", "-f", "png", "-o", png, svg});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QSize drawn = QImage(png).size();
        QVERIFY2(drawn.width() - 4020 >= 0 && drawn.width() - 4020 <= 1 && drawn.height() - 2520 >= 0 && drawn.height() - 2520 <= 1,
                 qPrintable(QStringLiteral("%1 × %2").arg(drawn.width()).arg(drawn.height())));
    }

    // The narrowest feature looked for is the kerf unless given.
    void min_feature_defaults_to_the_kerf_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<double>("min_feature");
        QTest::newRow("no kerf") << QStringList() << 0.0;
        QTest::newRow("kerf") << QStringList({"--kerf", "0.3"}) << 0.3;
        QTest::newRow("kerf and a minimum") << QStringList({"--kerf", "0.3", "--min-feature", "0.5"}) << 0.5;
        QTest::newRow("kerf, no check") << QStringList({"--kerf", "0.3", "--min-feature", "0"}) << 0.0;
    }
    void min_feature_defaults_to_the_kerf()
    {
        QFETCH(QStringList, extra);
        QFETCH(double, min_feature);
        QTemporaryDir dir;
        const QString in = plate_picture(dir);
        const CliResult r = trace(QStringList({in, "-o", dir.filePath(QStringLiteral("p.dxf")), "--width", "60", "--json"}) + extra);
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        QCOMPARE(summary_of(r).value("min_feature_mm").toDouble(), min_feature);
    }

    void kerf_out_of_range_is_a_usage_error_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("negative") << "-0.1";
        QTest::newRow("too wide") << "10.5";
        QTest::newRow("not a number") << "thin";
        QTest::newRow("nan") << "nan";
        QTest::newRow("missing") << "";
    }
    void kerf_out_of_range_is_a_usage_error()
    {
        QFETCH(QString, value);
        QStringList args{"in.png", "-o", "a.dxf", "--kerf"};
        if (!value.isEmpty()) args << value;
        const CliResult r = trace(args);
        QCOMPARE(r.status, int(TRACE_USAGE));
        QVERIFY2(r.err.contains(QStringLiteral("--kerf needs millimetres between 0 and 10")), qPrintable(r.err));
    }
};

VELMORA_TEST_MAIN(TestTraceKerf)
#include "test_trace_kerf.moc"

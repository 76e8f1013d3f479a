// Centre lines through the whole way out: a drawn picture traced in centre-line mode, fitted,
// ordered and written, then read back by readers we did not write (ezdxf, rsvg-convert) and by
// the PLT's own pen moves.
#include "test_main.h"

#include "dxf/dxf_document.h"
#include "export/plt_writer.h"
#include "export/svg_writer.h"
#include "geometry/export_geometry.h"
#include "geometry/open_paths.h"
#include "vectorize/pipeline.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <opencv2/core.hpp>

#include <cmath>
#include <numbers>
#include <vector>

using namespace velmora;

namespace {

constexpr int W = 400;
constexpr int H = 300;
constexpr double MM_WIDTH = 100;  // 0.25 mm a pixel
constexpr double MM_PER_PX = MM_WIDTH / W;
constexpr double STROKE = 8;

// The true centre lines in pixels: a line, a tee (bar and stem) and a ring.
std::vector<std::vector<QPointF>> true_lines()
{
    std::vector<QPointF> ring;
    for (int k = 0; k <= 360; ++k) ring.emplace_back(290 + 60 * std::cos(k * std::numbers::pi / 180), 190 + 60 * std::sin(k * std::numbers::pi / 180));
    return {{{40, 40}, {360, 40}}, {{60, 120}, {200, 120}}, {{130, 120}, {130, 260}}, ring};
}

ExportGeometry traced(ExportProfile profile)
{
    QImage img(W, H, QImage::Format_RGB888);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, STROKE, Qt::SolidLine, Qt::FlatCap));
        const auto lines = true_lines();
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) p.drawLine(lines[i].front(), lines[i].back());
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(290, 190), 60, 60);
    }
    cv::Mat bgr(H, W, CV_8UC3);
    for (int y = 0; y < H; ++y) {
        const uchar* src = img.constScanLine(y);
        uchar* dst = bgr.ptr<uchar>(y);
        for (int x = 0; x < W; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    RunParams params;
    params.centerline = true;
    params.mm_width = MM_WIDTH;
    params.hide_bg = true;
    const RunResult r = *vectorize_picture(bgr, params);
    [&] { QVERIFY(r.centerline.has_value()); }();
    return build_export_geometry(W, H, MM_WIDTH, PathMode::Centerline, r.contours, std::nullopt, {profile});
}

// Export millimetres back to the picture's pixels.
QPointF to_px(double x_mm, double y_mm)
{
    return {x_mm / MM_PER_PX + W, H - y_mm / MM_PER_PX};
}

double to_true_lines(QPointF p)
{
    double best = 1e300;
    for (const auto& l : true_lines())
        for (std::size_t i = 1; i < l.size(); ++i) {
            const QPointF a = l[i - 1], d = l[i] - a;
            const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF q = a + t * d;
            best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
    return best;
}

QString temp_file(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir::temp().filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}

}  // namespace

Q_DECLARE_METATYPE(ExportProfile)

class TestCenterlineExport : public QObject {
    Q_OBJECT

private slots:
    void ezdxf_reads_open_paths_data()
    {
        QTest::addColumn<ExportProfile>("profile");
        QTest::newRow("standard") << ExportProfile::Standard;
        QTest::newRow("lines") << ExportProfile::Lines;
    }

    // Three strokes with ends (the line, the tee's bar and its stem) as open polylines and the ring
    // as a closed one, every vertex on the true centre lines.
    void ezdxf_reads_open_paths()
    {
        QFETCH(ExportProfile, profile);
        const ExportGeometry g = traced(profile);
        const QString dxf = temp_file(QStringLiteral("centre.dxf"), dxf_document(g));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/dxf/dxf_check.py"), dxf});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QJsonObject r = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QVERIFY(r.value("errors").toArray().isEmpty());
        const QJsonArray polys = r.value("polylines").toArray();
        QCOMPARE(polys.size(), 4);
        int open = 0, closed = 0;
        for (const QJsonValue& v : polys) {
            const QJsonObject poly = v.toObject();
            (poly.value("closed").toBool() ? closed : open)++;
            for (const QJsonValue& pt : poly.value("points").toArray()) {
                const QJsonArray xyb = pt.toArray();
                const QPointF px = to_px(xyb[0].toDouble(), xyb[1].toDouble());
                QVERIFY2(to_true_lines(px) <= 1.5, qPrintable(QStringLiteral("(%1, %2)").arg(px.x()).arg(px.y())));
                if (profile == ExportProfile::Lines) QCOMPARE(xyb[2].toDouble(), 0.0);
            }
        }
        QCOMPARE(open, 3);
        QCOMPARE(closed, 1);
    }

    // rsvg-convert draws one line along each stroke's middle: drawn on the centre lines, white a
    // stroke's half width beside them (where an outline would be). The top line lies on the
    // drawing's edge, where only half its thin pen shows (grey 174).
    void rsvg_draws_the_centre_lines()
    {
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        if (rsvg.isEmpty()) QSKIP("rsvg-convert (librsvg2-bin) is not installed");
        const ExportGeometry g = traced(ExportProfile::Standard);
        const QByteArray doc = *svg_document(g);
        QCOMPARE(doc.count("Z\""), 1);  // the ring; the strokes with ends have no Z
        const QString svg = temp_file(QStringLiteral("centre.svg"), doc);
        const QString png = QDir::temp().filePath(QStringLiteral("centre.png"));
        const SvgFrame frame = svg_frame(g);
        const double px_per_mm = 4;  // the picture's own scale
        const int width = static_cast<int>(std::round((frame.max_x - frame.min_x) * px_per_mm));
        QCOMPARE(QProcess::execute(rsvg, {QStringLiteral("-w"), QString::number(width), QStringLiteral("-b"), QStringLiteral("white"),
                                          QStringLiteral("-o"), png, svg}),
                 0);
        const QImage img(png);
        QVERIFY(!img.isNull());
        const double k = img.width() / (frame.max_x - frame.min_x);
        const auto dark_near = [&](QPointF px, int reach) {
            const double x_mm = (px.x() - W) * MM_PER_PX, y_mm = (H - px.y()) * MM_PER_PX;
            const int x = static_cast<int>(std::round((x_mm - frame.min_x) * k));
            const int y = static_cast<int>(std::round((frame.max_y - y_mm) * k));
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (img.valid(x + dx, y + dy) && qGray(img.pixel(x + dx, y + dy)) < 200) return true;
            return false;
        };
        for (double x = 60; x <= 340; x += 20) {
            QVERIFY2(dark_near({x, 40}, 1), qPrintable(QString::number(x)));
            QVERIFY(!dark_near({x, 40 + STROKE / 2}, 0));
            QVERIFY(!dark_near({x, 40 - STROKE / 2}, 0));
        }
        for (int a = 0; a < 360; a += 15) {
            const double t = a * std::numbers::pi / 180;
            QVERIFY2(dark_near({290 + 60 * std::cos(t), 190 + 60 * std::sin(t)}, 1), qPrintable(QString::number(a)));
            QVERIFY(!dark_near({290 + (60 + STROKE / 2) * std::cos(t), 190 + (60 + STROKE / 2) * std::sin(t)}, 0));
        }
        for (double y = 130; y <= 250; y += 20) QVERIFY2(dark_near({130, y}, 1), qPrintable(QString::number(y)));
    }

    // The plotter lifts the pen once for every path, the ring included.
    void plt_lifts_the_pen_once_a_path()
    {
        const ExportGeometry g = traced(ExportProfile::Standard);
        const QByteArray plt = plt_document(g);
        const qsizetype moves = QString::fromLatin1(plt).count(QRegularExpression(QStringLiteral("PU-?\\d")));
        QCOMPARE(moves, static_cast<qsizetype>(g.polylines.size()));
        QCOMPARE(g.polylines.size(), std::size_t(4));
        QVERIFY(cut_length(g) > 0);
    }
};

VELMORA_TEST_MAIN(TestCenterlineExport)
#include "test_centerline_export.moc"

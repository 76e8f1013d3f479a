// DXF reading: 100 000 LINE entities read and drawn, and a drawing of about 50 MB read and drawn
// with the process's peak memory against the file's size; the spline converter on it too.
//   bench_dxf
#include "dxf/dxf_drawing.h"
#include "dxf/spline_converter.h"
#include "import/dxf_picture.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <random>

using namespace velmora;

namespace {
double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}


// An R2000-like drawing: lines, then lines and closed polylines of 20 vertices, as a CAD program
// writes them (handles, owners, subclass markers), until it is `bytes` long. Pieces are short
// (up to `piece` units in a 1000-unit drawing), as in a part drawing, or cross the whole sheet.
QByteArray drawing(std::size_t lines, std::size_t bytes, double piece = 1000)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(0, 1000), step(-piece / 2, piece / 2);
    QByteArray out = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\nFFFFFF\n  0\nENDSEC\n"
                     "  0\nSECTION\n  2\nENTITIES\n";
    out.reserve(static_cast<qsizetype>(std::max(bytes, lines * 120)) + 1000);
    unsigned handle = 0x100;
    const auto num = [&](double v) { return QByteArray::number(v, 'f', 6); };
    for (std::size_t i = 0; i < lines || static_cast<std::size_t>(out.size()) < bytes; ++i) {
        const QByteArray h = QByteArray::number(handle++, 16).toUpper();
        if (i < lines || i % 3 != 0) {
            const double x = at(rng), y = at(rng);
            out += "  0\nLINE\n  5\n" + h + "\n330\n1F\n100\nAcDbEntity\n  8\nCut\n100\nAcDbLine\n 10\n" + num(x) + "\n 20\n" +
                   num(y) + "\n 30\n0.0\n 11\n" + num(x + step(rng)) + "\n 21\n" + num(y + step(rng)) + "\n 31\n0.0\n";
        } else {
            out += "  0\nLWPOLYLINE\n  5\n" + h + "\n330\n1F\n100\nAcDbEntity\n  8\nCut\n100\nAcDbPolyline\n 90\n20\n 70\n1\n";
            const double x = at(rng), y = at(rng);
            for (int k = 0; k < 20; ++k) out += " 10\n" + num(x + step(rng)) + "\n 20\n" + num(y + step(rng)) + "\n";
        }
    }
    return out + "  0\nENDSEC\n  0\nEOF\n";
}
}  // namespace

int read_large(const QString& path);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--read") return read_large(QString::fromLocal8Bit(argv[2]));
    std::printf("sizeof(Entity) %zu bytes\n", sizeof(dxf::Entity));
    for (double piece : {20.0, 1000.0}) {
        const QByteArray text = drawing(100000, 0, piece);
        QElapsedTimer t;
        t.start();
        const Outcome<dxf::Drawing> read = dxf::read_drawing(std::string_view(text.constData(), std::size_t(text.size())));
        std::printf("  reading alone %.0f ms\n", ms(t));
        t.restart();
        const Outcome<Decoded> d = dxf_picture(text);
        std::printf("100 000 LINEs up to %.0f units long in a 1000-unit drawing (%.1f MB): read and drawn in %.0f ms (%d x %d px)   goal < 1000 ms\n",
                    piece, text.size() / 1048576.0, ms(t), d->bgr.cols, d->bgr.rows);
    }
    // The large drawing is read by a fresh process of this program, so that its peak memory is
    // its own: the baseline of a started process, then the file's text, reading and drawing.
    const QString path = QDir::temp().filePath(QStringLiteral("bench-50mb.dxf"));
    {
        const QByteArray big = drawing(0, 50u << 20, 20.0);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(big) != big.size()) return 1;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), path});
    child.waitForFinished(-1);
    QFile::remove(path);
    return child.exitCode();
}

int read_large(const QString& path)
{
    const double start = bench::peak_mb();
    QElapsedTimer t;
    t.start();
    const Outcome<Decoded> d = decode_dxf(path);
    const double draw_ms = ms(t);
    const double mb = QFileInfo(path).size() / 1048576.0;
    std::printf("a %.1f MB drawing of short pieces: read and drawn in %.0f ms%s; peak memory %.0f MB above the process's %.0f MB at "
                "start: %.1f x the file   goal <= 4 x\n",
                mb, draw_ms, d.ok() ? "" : " (failed)", bench::peak_mb() - start, start, (bench::peak_mb() - start) / mb);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    t.restart();
    const Outcome<dxf::Conversion> c = dxf::convert_splines(f.readAll());
    std::printf("  the spline converter on it: %.0f ms, peak memory now %.1f x the file\n", ms(t), (bench::peak_mb() - start) / mb);
    return c ? 0 : 1;
}

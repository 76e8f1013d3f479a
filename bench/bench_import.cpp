// Import of a 300-dpi A4 PDF page (made here) and of the benchmark pictures.
//   bench_import [PICTURE...]
#include "process_memory.h"
#include "import/picture_decoder.h"
#include "hostile_files.h"
#include "pdf_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace velmora;

namespace {

// One A4 page with some text and shapes.
QByteArray a4_pdf()
{
    return test::make_pdf({"0 g 72 600 200 100 re f 0.5 g 300 300 150 150 re f BT /F1 48 Tf 72 750 Td (Velmora) Tj ET"},
                          QSizeF(595, 842));
}
// Files that lie about their size or are broken: each must end in a message, in well under a
// second (a slow PDF page: its render time limit) and without taking the memory it claims. They run first, while the process's high-water
// mark is still its own start.
void hostile_files()
{
    QFile seed(QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/corpus/picture/seed.avif"));
    seed.open(QIODevice::ReadOnly);
    const QByteArray small_avif = seed.readAll();
    QFile jpeg_seed(QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/corpus/picture/seed.jpg"));
    jpeg_seed.open(QIODevice::ReadOnly);
    const QByteArray small_jpeg = jpeg_seed.readAll() + QByteArray(1500, '\0');
    QByteArray corrupt = test::png_header_claiming(64, 64);
    corrupt[20] = '\x7f';  // a header whose checksum no longer holds
    const std::pair<const char*, QByteArray> hostile[] = {
        {"corrupt.png", corrupt},
        {"huge.png", test::png_header_claiming(200000, 200000)},
        {"poster.pdf", test::make_pdf({"0 g 0 0 10 10 re f"}, QSizeF(14400, 14400))},
        {"huge.tif", test::tiff_claiming(100000, 100000)},
        {"huge.avif", test::avif_claiming(small_avif, 40000, 30000)},
        // Within four bytes a pixel in 2048 MB, beyond the run's 16: 3.2 GB and 5.2 GB at the peak
        // when they were decoded.
        {"claim.jpg", test::jpeg_claiming(small_jpeg, 20000, 20000)},
        {"big.png", test::png_header_claiming(23000, 23000)},
        // 44 million tiny fills (1.1 MB packed, 570 MB unpacked): rendered for 32 s, now given up
        // after the render time limit.
        {"slow.pdf", test::pdf_of_many_operators("0 0 1 1 re f\n", 44000000)},
    };
    for (const auto& [name, bytes] : hostile) {
        const QString path = QDir::temp().filePath(QString::fromLatin1(name));
        QFile h(path);
        h.open(QIODevice::WriteOnly | QIODevice::Truncate);
        h.write(bytes);
        h.close();
        const double before = bench::peak_mb();
        QElapsedTimer t;
        t.start();
        const Outcome<Decoded> d = decode_asset(path);
        std::printf("%-11s %6.1f ms, peak memory %+.0f MB: %s\n", name, static_cast<double>(t.nsecsElapsed()) / 1e6, bench::peak_mb() - before,
                    d.ok() ? "DECODED" : qPrintable(d.error()));
        QFile::remove(path);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    hostile_files();
    const QString pdf = QDir::temp().filePath(QStringLiteral("velmora-bench-a4.pdf"));
    QFile f(pdf);
    f.open(QIODevice::WriteOnly);
    f.write(a4_pdf());
    f.close();
    QStringList files{pdf};
    for (int i = 1; i < argc; ++i) files << QString::fromLocal8Bit(argv[i]);
    for (const QString& file : files) {
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            const Outcome<Decoded> d = decode_asset(file);
            std::printf("%s: %d x %d in %.1f ms%s\n", qPrintable(QFileInfo(file).fileName()), d->bgr.cols, d->bgr.rows,
                        static_cast<double>(t.nsecsElapsed()) / 1e6, d.ok() ? "" : qPrintable(QStringLiteral(" ERROR ") + d.error()));
        }
    }
    QFile::remove(pdf);

    return 0;
}

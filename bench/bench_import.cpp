// Import of a 300-dpi A4 PDF page (made here) and of the benchmark pictures.
//   bench_import [PICTURE...]
#include "import/picture_decoder.h"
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
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
            const Decoded d = decode_asset(file);
            std::printf("%s: %d x %d in %.1f ms%s\n", qPrintable(QFileInfo(file).fileName()), d.bgr.cols, d.bgr.rows,
                        static_cast<double>(t.nsecsElapsed()) / 1e6, d.ok() ? "" : qPrintable(QStringLiteral(" ERROR ") + d.error));
        }
    }
    QFile::remove(pdf);
    return 0;
}

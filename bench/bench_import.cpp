// Import of a 300-dpi A4 PDF page (made here) and of the benchmark pictures.
//   bench_import [PICTURE...]
#include "import/picture_decoder.h"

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
    const QByteArray content = "0 g 72 600 200 100 re f 0.5 g 300 300 150 150 re f BT /F1 48 Tf 72 750 Td (Velmora) Tj ET";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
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

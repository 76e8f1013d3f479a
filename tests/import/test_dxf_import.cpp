// A DXF drawing imported end to end: by the window (through its import thread) and by
// velmora-trace, with what the drawing leaves out named, and a chain of nested blocks far deeper
// than the stack would allow a recursion.
#include "cli/trace_cli.h"
#include "gui/file_dialogs.h"
#include "gui/picture_controller.h"
#include "gui/processing_cycle.h"
#include "gui/velmora.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using namespace velmora;

namespace {

QByteArray line(double x0, double y0, double x1, double y1)
{
    return QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n%2\n11\n%3\n21\n%4\n").arg(x0).arg(y0).arg(x1).arg(y1).toUtf8();
}

// A square 100 units wide, three hatches and two paragraphs of text.
QByteArray square_with_text()
{
    const QByteArray hatch = "0\nHATCH\n8\n0\n2\nSOLID\n";
    const QByteArray mtext = "0\nMTEXT\n8\n0\n10\n0\n20\n0\n1\nabc\n";
    return "0\nSECTION\n2\nENTITIES\n" + line(0, 0, 100, 0) + line(100, 0, 100, 100) + line(100, 100, 0, 100) + line(0, 100, 0, 0) +
           hatch + mtext + hatch + hatch + mtext + "0\nENDSEC\n0\nEOF\n";
}

// 50 000 blocks, each placing the next one unit to the right; the last holds a square.
QByteArray chain(int levels)
{
    QByteArray blocks;
    for (int k = 0; k < levels; ++k) {
        blocks += "0\nBLOCK\n2\nB" + QByteArray::number(k) + "\n10\n0\n20\n0\n";
        blocks += k + 1 < levels ? "0\nINSERT\n2\nB" + QByteArray::number(k + 1) + "\n10\n0.001\n20\n0\n"
                                 : line(0, 0, 10, 0) + line(10, 0, 10, 10) + line(10, 10, 0, 10) + line(0, 10, 0, 0);
        blocks += "0\nENDBLK\n";
    }
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB0\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

}  // namespace

class TestDxfImport : public QObject {
    Q_OBJECT
private slots:
    void the_window_names_what_it_did_not_draw()
    {
        const QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("square.dxf"), square_with_text());
        set_open_file_hook([&](const QString&, const QString&, const QString&) { return path; });
        Velmora w;
        w.show();
        w.pictures().load_asset();
        QTRY_VERIFY_WITH_TIMEOUT(!w.pictures().importing() && !w.session().full().empty() && !w.cycle().running() && !w.cycle().waiting(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(w.statusBar()->currentMessage().contains(QStringLiteral("Kontury:")), 30000);
        QVERIFY2(w.statusBar()->currentMessage().endsWith(QStringLiteral("  |  pominięto: 3 × HATCH, 2 × MTEXT")),
                 qPrintable(w.statusBar()->currentMessage()));
        set_open_file_hook(nullptr);
    }

    // Through the window's import thread, as a user would open it: expansion recursed once per
    // level and ran out of the stack (a segmentation fault at 50 000 levels on an 8 MB stack).
    void the_window_imports_a_chain_of_50000_blocks()
    {
        const QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("chain.dxf"), chain(50000));
        set_open_file_hook([&](const QString&, const QString&, const QString&) { return path; });
        Velmora w;
        w.show();
        w.pictures().load_asset();
        QTRY_VERIFY_WITH_TIMEOUT(!w.pictures().importing(), 60000);
        QVERIFY2(!w.session().full().empty(), qPrintable(w.statusBar()->currentMessage()));
        set_open_file_hook(nullptr);
    }

    void the_command_line_names_what_it_did_not_draw()
    {
        const QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("square.dxf"), square_with_text());
        QString out, err;
        QTextStream o(&out), e(&err);
        const int status = run_trace_cli({path, QStringLiteral("-o"), dir.filePath(QStringLiteral("square-out.dxf")), QStringLiteral("--json")}, o, e);
        o.flush(), e.flush();
        QCOMPARE(status, 0);
        QVERIFY2(err.contains(QStringLiteral("square.dxf: pominięto: 3 × HATCH, 2 × MTEXT\n")), qPrintable(err));
        const QJsonObject summary = QJsonDocument::fromJson(out.trimmed().toUtf8()).object();
        QCOMPARE(summary.value(QStringLiteral("skipped")).toObject(), (QJsonObject{{QStringLiteral("HATCH"), 3}, {QStringLiteral("MTEXT"), 2}}));
        // A drawing that leaves nothing out has no such line or field.
        const QString plain = write(dir, QStringLiteral("plain.dxf"), "0\nSECTION\n2\nENTITIES\n" + line(0, 0, 100, 0) + line(100, 0, 100, 100) +
                                                                         line(100, 100, 0, 0) + "0\nENDSEC\n0\nEOF\n");
        out.clear(), err.clear();
        QCOMPARE(run_trace_cli({plain, QStringLiteral("-o"), dir.filePath(QStringLiteral("plain-out.dxf")), QStringLiteral("--json")}, o, e), 0);
        o.flush(), e.flush();
        QVERIFY(!err.contains(QStringLiteral("pominięto")));
        QVERIFY(!QJsonDocument::fromJson(out.trimmed().toUtf8()).object().contains(QStringLiteral("skipped")));
    }
};

VELMORA_TEST_MAIN(TestDxfImport)
#include "test_dxf_import.moc"

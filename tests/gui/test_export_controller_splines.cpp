// The spline converter button's action in the window: its dialogs, the file it writes, the
// message, the folder remembered, and a failure.
#include "common/settings_store.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/file_dialogs.h"
#include "log_reader.h"
#include "test_main.h"
#include "window_parts.h"

#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <sys/stat.h>

using namespace velmora;

namespace {
// Checks the DXF spline converter behind btn_convert_dxf. An open-file hook chooses the input, a
// save-file hook chooses the output, and the test then inspects the written file, the status bar,
// last_import_dir, the breadcrumbs and the error log. SPLINE_DRAWING is a minimal drawing with one
// spline entity. write() puts it in a temporary folder and stops the whole run with qFatal if the
// file cannot be opened. Settings are cleared before each test and both hooks are removed after
// it.
const QByteArray SPLINE_DRAWING =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\nFF\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nSPLINE\n5\nA2\n330\n1F\n100\nAcDbEntity\n8\nCut\n62\n3\n100\nAcDbSpline\n70\n8\n71\n1\n10\n0\n20\n0\n30\n0\n10\n5\n20\n5\n30\n0\n"
    "0\nENDSEC\n0\nEOF\n";

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}
}  // namespace

class TestExportControllerSplines : public QObject {
    Q_OBJECT
private slots:
    void init() { open_settings()->clear(); }
    void cleanup()
    {
        set_open_file_hook({});
        set_save_file_hook({});
    }

    void converts_and_remembers_the_folder()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("part.dxf"));
        write(in, SPLINE_DRAWING);
        // The open dialog should start in the remembered import folder.
        open_settings()->setValue(QStringLiteral("last_import_dir"), QStringLiteral("/start/here"));
        QStringList asked;
        set_open_file_hook([&](const QString& title, const QString& start, const QString& filter) {
            asked << title + u'|' + start + u'|' + filter;
            return in;
        });
        // The output goes to an out subfolder, created on the next line, so that the stored folder
        // can be told apart from the input's folder.
        QString answer = dir.filePath(QStringLiteral("out/part_converted.dxf"));
        QDir(dir.path()).mkdir(QStringLiteral("out"));
        set_save_file_hook([&](const QString& title, const QString& proposed, const QString&) {
            asked << title + u'|' + proposed;
            return answer;
        });
        Velmora w;
        test::part<QPushButton>(w, "btn_convert_dxf")->click();
        // The save dialog proposes the input's own folder, with _converted added to the base name,
        // not the remembered import folder.
        QCOMPARE(asked, QStringList({QStringLiteral("Wybierz plik DXF do konwersji|/start/here|DXF (*.dxf);;Wszystkie pliki (*.*)"),
                                     QStringLiteral("Zapisz skonwertowany DXF|") + dir.filePath(QStringLiteral("part_converted.dxf"))}));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Zapisano: part_converted.dxf — zamieniono 1 spline na LWPOLYLINE"));
        QFile out(answer);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray text = out.readAll();
        // The spline has been replaced by an LWPOLYLINE, and no line reading 62 is left in the
        // output.
        QVERIFY(text.contains("LWPOLYLINE") && !text.contains("SPLINE") && !text.contains("\n62\n"));
        // The stored folder becomes the output's folder, replacing /start/here.
        QCOMPARE(open_settings()->value(QStringLiteral("last_import_dir")).toString(), dir.filePath(QStringLiteral("out")));
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("Konwersja spline→polilinia")));

        // The input itself as the output: overwritten.
        answer = in;
        // Choosing the input itself as the output is allowed, and the input is overwritten.
        test::part<QPushButton>(w, "btn_convert_dxf")->click();
        QFile again(in);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QVERIFY(again.readAll().contains("LWPOLYLINE"));
    }

    // A FIFO chosen as the output (made here; a device node is refused the same way, see
    // test_safe_save) is refused and left as it was.
    void a_special_output_is_refused()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("part.dxf")), fifo = dir.filePath(QStringLiteral("pipe.dxf"));
        write(in, SPLINE_DRAWING);
        // Creates the FIFO with owner read and write only; 0 means it was made.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        set_open_file_hook([&](const QString&, const QString&, const QString&) { return in; });
        set_save_file_hook([&](const QString&, const QString&, const QString&) { return fifo; });
        Velmora w;
        test::part<QPushButton>(w, "btn_convert_dxf")->click();
        // The refusal message says the target is a FIFO and that nothing was written.
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Błąd konwersji DXF: cel jest kolejką FIFO, nie zwykłym plikiem; nic nie zapisano"));
        struct stat st {};
        // lstat looks at the node itself, which must still be a FIFO after the refusal.
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        // A refused conversion does not store a folder.
        QVERIFY(!open_settings()->contains(QStringLiteral("last_import_dir")));
    }

    void a_broken_file_reports_and_remembers_nothing()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("broken.dxf"));
        // A short drawing that the reader rejects, as the message checked below shows.
        write(in, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nzero\n");
        set_open_file_hook([&](const QString&, const QString&, const QString&) { return in; });
        set_save_file_hook([&](const QString&, const QString&, const QString&) { return dir.filePath(QStringLiteral("never.dxf")); });
        Velmora w;
        w.findChild<QPushButton*>(QStringLiteral("btn_convert_dxf"))->click();
        // The reader's own DXF: prefix follows the converter's prefix.
        QVERIFY2(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd konwersji DXF: DXF: ")), qPrintable(w.statusBar()->currentMessage()));
        // The file chosen in the save dialog is never created.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("never.dxf"))));
        QVERIFY(!open_settings()->contains(QStringLiteral("last_import_dir")));
        // The failure is recorded in the error log under the converter's name.
        QVERIFY(test::read_error_log().contains(QStringLiteral("Konwersja DXF spline→polilinia")));

        // Cancelling either dialog does nothing.
        set_save_file_hook([](const QString&, const QString&, const QString&) { return QString(); });
        // The status bar is cleared so that any new message would show up.
        w.statusBar()->clearMessage();
        w.findChild<QPushButton*>(QStringLiteral("btn_convert_dxf"))->click();
        // Cancelling the save dialog leaves the status bar empty.
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
    }
};

VELMORA_TEST_MAIN(TestExportControllerSplines)
#include "test_export_controller_splines.moc"

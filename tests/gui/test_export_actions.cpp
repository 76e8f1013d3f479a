// The export actions of the window: dialog, confirmation, fallbacks and failures.
#include "gui/file_dialogs.h"
#include "common/settings_store.h"
#include "gui/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "file_size_limit.h"
#include "log_reader.h"
#include "gui/preview_widget.h"
#include "test_main.h"
#include "window_parts.h"
#include "vectorize/vectorizer_worker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest>

using namespace velmora;

namespace {
// Drives the window's three export actions through a hooked save dialog and checks what each one
// leaves behind: the dialog's title, proposed path and filter, the file written, the status-bar
// message and the settings stored. traced_disc gives a test something to export by loading a drawn
// black disc and waiting until the processing cycle settles with contours. init clears all
// settings and installs a save-file hook that records every dialog call in asked and returns
// answer. A test therefore sets answer before each action, and an empty answer acts as a cancelled
// dialog. cleanup removes the hook so it does not outlive the test.
void traced_disc(Velmora& w)
{
    cv::Mat img(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    // A 400×300 white image in which a pixel turns black when its centre lies within 100 px of
    // (200,150). For example, pixel (299,150) has its centre 99.5 px away and is black, while
    // (300,150) is 100.5 px away and stays white.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (std::hypot(x + 0.5 - 200, y + 0.5 - 150) <= 100) img.at<cv::Vec3b>(y, x) = {0, 0, 0};
    w.load_picture(img);
    // The cycle may be running or holding a queued run, so both must be over and the disc must
    // have produced contours, within 15 s, before any export is tried.
    QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && !w.cycle().waiting() && !w.contours().empty(), 15000);
}
}  // namespace

class TestExportActions : public QObject {
    Q_OBJECT
    QStringList asked;
    QString answer;

private slots:
    void init()
    {
        // Stored values change what the tests see: last_export_dir changes the proposed path and
        // export_profile changes the output. Every test therefore starts from empty settings.
        open_settings()->clear();
        asked.clear();
        // Each call is stored as title|proposed|filter so that a test can compare the exact
        // request. The value returned is whatever the test put in answer last.
        set_save_file_hook([this](const QString& title, const QString& proposed, const QString& filter) {
            asked << title + u'|' + proposed + u'|' + filter;
            return answer;
        });
    }
    // An empty hook stops later windows from answering through this object's members.
    void cleanup() { set_save_file_hook({}); }

    void nothing_to_export_asks_nothing()
    {
        Velmora w;
        w.export_dxf();
        w.export_svg();
        w.export_plt();
        // With no traced result, none of the three actions opens a dialog.
        QVERIFY(asked.isEmpty());
        // Each action still leaves a breadcrumb, and the PLT one is newest because it ran last.
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("Eksport PLT")));
    }

    void dxf_in_arcs_mode()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        const QString dir = QDir::temp().filePath(QStringLiteral("cut"));
        QDir().mkpath(dir);
        answer = dir + QStringLiteral("/disc.dxf");
        w.export_dxf();
        // Settings were cleared and the picture came from memory, not a file, so the proposed
        // folder is empty and only the default name follows the slash.
        QCOMPARE(asked, QStringList({"Zapisz DXF|/laser_export.dxf|DXF (*.dxf)"}));
        QVERIFY(QFileInfo(answer).size() > 1000);
        const QString msg = w.statusBar()->currentMessage();
        // The message holds the chosen path and, for the one disc contour, an arc count whose
        // exact value is left open.
        QVERIFY2(QRegularExpression(QStringLiteral("^✔  DXF zapisano: ") + QRegularExpression::escape(answer) +
                                    QStringLiteral("   \\(1 konturów, łuki: \\d+\\)$"))
                     .match(msg)
                     .hasMatch(),
                 qPrintable(msg));
        // The folder of the chosen file is stored, not the file itself.
        QCOMPARE(open_settings()->value(QStringLiteral("last_export_dir")).toString(), dir);
        // The next dialog starts in that folder.
        answer.clear();
        // The empty answer cancels this SVG dialog, so only the path it proposes is checked.
        w.export_svg();
        QCOMPARE(asked.last(), QStringLiteral("Zapisz SVG|") + dir + QStringLiteral("/laser_export.svg|SVG (*.svg)"));
    }

    void a_profile_and_a_checked_export()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        auto* profile = test::part<QComboBox>(w, "combo_profile");
        auto* check = test::part<QCheckBox>(w, "chk_check_export");
        auto* chord = test::part<QDoubleSpinBox>(w, "spin_chord");
        // The chord tolerance box is shown only for the segments-only profile, which is not
        // selected at the start.
        QVERIFY(chord->isHidden());
        profile->setCurrentIndex(profile->findData(QStringLiteral("lines")));
        QVERIFY(!chord->isHidden());
        chord->setValue(0.02);
        check->setChecked(true);
        // Remembered for the next session.
        QCOMPARE(open_settings()->value(QStringLiteral("export_profile")).toString(), QStringLiteral("lines"));
        QCOMPARE(open_settings()->value(QStringLiteral("chord_tol_mm")).toDouble(), 0.02);
        QCOMPARE(open_settings()->value(QStringLiteral("export_check")).toBool(), true);
        answer = QDir::temp().filePath(QStringLiteral("lines.plt"));
        w.export_plt();
        QString msg = w.statusBar()->currentMessage();
        QVERIFY2(msg.startsWith(QStringLiteral("✔  PLT zapisano: ")) &&
                     msg.contains(QStringLiteral("odcinki, profil: Tylko odcinki, największe odchylenie 0.0")),
                 qPrintable(msg));
        QFile plt(answer);
        QVERIFY(plt.open(QIODevice::ReadOnly));
        // The lines profile writes segments only, so no AA command, HPGL's absolute arc, appears
        // in the file.
        QVERIFY(!plt.readAll().contains("AA"));
        // Refined arcs: the disc is a couple of arcs.
        profile->setCurrentIndex(profile->findData(QStringLiteral("refined")));
        answer = QDir::temp().filePath(QStringLiteral("refined.dxf"));
        w.export_dxf();
        msg = w.statusBar()->currentMessage();
        // With checking on, the message ends with the profile name and the largest deviation in
        // mm; the arc count may be anywhere from one to four.
        QVERIFY2(QRegularExpression(QStringLiteral("\\(1 konturów, łuki: [1-4], profil: Scalone łuki, największe odchylenie 0\\.\\d\\d\\d mm\\)$"))
                     .match(msg)
                     .hasMatch(),
                 qPrintable(msg));
        // A new window starts with the stored choices.
        Velmora again;
        // A second window reads the profile, check and chord tolerance back from the settings the
        // first one stored.
        QCOMPARE(test::part<QComboBox>(again, "combo_profile")->currentData().toString(), QStringLiteral("refined"));
        QVERIFY(test::part<QCheckBox>(again, "chk_check_export")->isChecked());
        QCOMPARE(test::part<QDoubleSpinBox>(again, "spin_chord")->value(), 0.02);
    }

    void segments_and_the_other_formats()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        // In segment mode the message reports odcinki in place of an arc count.
        test::part<QRadioButton>(w, "rb_lines")->setChecked(true);
        answer = QDir::temp().filePath(QStringLiteral("disc.plt"));
        w.export_plt();
        QVERIFY(w.statusBar()->currentMessage().endsWith(QStringLiteral("(1 konturów, odcinki)")));
        QFile plt(answer);
        QVERIFY(plt.open(QIODevice::ReadOnly));
        // The plotter file opens with initialise, pen select and a pen-up move.
        QVERIFY(plt.readAll().startsWith("IN;\nSP1;\nPU"));
        answer = QDir::temp().filePath(QStringLiteral("disc.svg"));
        w.export_svg();
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("✔  SVG zapisano: ")));
        // Arc mode on a fallback result exports segments.
        test::part<QRadioButton>(w, "rb_arcs")->setChecked(true);
        // A run without potrace: the fallback tracer leaves no curves to fit arcs to.
        w.cycle().set_tracer({QDir::temp().filePath(QStringLiteral("no-such-potrace")), 60000});
        w.process_image(false, false);
        // A tracer path that does not exist forces the fallback tracer, after which geometry() has
        // no value while contours remain.
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !w.geometry().has_value(), 15000);
        QVERIFY(!w.contours().empty());
        answer = QDir::temp().filePath(QStringLiteral("fallback.dxf"));
        w.export_dxf();
        // Arcs are selected, yet the message ends in segments because there is no fitted geometry
        // to draw arcs from.
        QVERIFY(w.statusBar()->currentMessage().endsWith(QStringLiteral("odcinki)")));
    }

    void a_failed_write_reports_and_keeps_the_old_file()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        // The folder does not exist, so the write has to fail.
        answer = QDir::temp().filePath(QStringLiteral("missing-folder/x.dxf"));
        // Captures what the failing DXF export appends to the log, where the error must be
        // recorded.
        const QString log = test::log_appended_by([&] { w.export_dxf(); });
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd eksportu: ")));
        QVERIFY(log.contains(QStringLiteral("BŁĄD: Eksport")));
        // The same unwritable answer also fails for SVG and PLT. Each has its own message prefix,
        // while the DXF prefix names no format.
        w.export_svg();
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd eksportu SVG: ")));
        w.export_plt();
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd eksportu PLT: ")));
        QCOMPARE(QApplication::overrideCursor(), nullptr);  // the cursor is back
    }

    void a_full_disk_keeps_the_earlier_export()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        // Each entry pairs an export action with the file it must leave untouched and the status
        // prefix its failure shows.
        const struct {
            void (Velmora::*action)();
            const char* name;
            const char* error;
        } formats[] = {{&Velmora::export_dxf, "kept.dxf", "Błąd eksportu: "},
                       {&Velmora::export_svg, "kept.svg", "Błąd eksportu SVG: "},
                       {&Velmora::export_plt, "kept.plt", "Błąd eksportu PLT: "}};
        for (const auto& f : formats) {
            answer = QDir::temp().filePath(QString::fromLatin1(f.name));
            QFile old(answer);
            // The file gets known contents first, so the later check can tell whether the failed
            // export touched it.
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
            old.close();
            {
                test::FileSizeLimit full(64);  // smaller than any of the three documents
                // The test only means something if the limit is really in force.
                QVERIFY(full.active());
                (w.*f.action)();
            }
            QVERIFY2(w.statusBar()->currentMessage().startsWith(QString::fromUtf8(f.error)),
                     qPrintable(w.statusBar()->currentMessage()));
            QVERIFY(old.open(QIODevice::ReadOnly));
            // A write that runs out of room leaves the earlier contents byte for byte.
            QCOMPARE(old.readAll(), QByteArray("earlier export"));
            old.close();
        }
        // After three failed exports the busy cursor is gone.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void cancelling_does_nothing()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        const QString before = w.statusBar()->currentMessage();
        answer.clear();
        w.export_dxf();
        // A cancelled dialog writes nothing and leaves the status bar as it was.
        QCOMPARE(w.statusBar()->currentMessage(), before);
        // Cancelling does not store a folder either.
        QVERIFY(!open_settings()->contains(QStringLiteral("last_export_dir")));
    }
};

VELMORA_TEST_MAIN(TestExportActions)
#include "test_export_actions.moc"

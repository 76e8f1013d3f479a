// The export controller in the window: dialog, confirmation, fallbacks and failures.
#include "gui/file_dialogs.h"
#include "common/settings_store.h"
#include "gui/export_controller.h"
#include "gui/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "file_size_limit.h"
#include "log_reader.h"
#include "gui/preview_widget.h"
#include "test_main.h"
#include "window_parts.h"
#include "vectorize/vectorizer_worker.h"
#include "dxf/dxf_drawing.h"
#include "export/export_formats.h"
#include "geometry/export_geometry.h"
#include "gui/spinner_overlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {
// Drives the window's ExportController through hooked file dialogs and checks the dialogs it asks
// for, the files it writes, its confirmations and failures, and the settings it stores. Exports
// run on a thread of their own, so each action is followed by written(), which polls exporting()
// until it turns false before anything is checked. traced_disc loads a drawn black disc through
// pictures() and waits for the cycle to settle with contours. init records every save-dialog call
// in asked and answers with answer, where an empty answer cancels, and cleanup removes the hook.
// Other tests cover centre-line path counts, diameter snapping, a window that keeps working during
// an export, the folder the first dialog opens in, and the messages shown when there is nothing to
// export.
void traced_disc(Velmora& w)
{
    cv::Mat img(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    // Every pixel whose centre lies within 100 px of (200,150) turns black. That gives one disc,
    // 200 px across, on a 400×300 white image.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (std::hypot(x + 0.5 - 200, y + 0.5 - 150) <= 100) img.at<cv::Vec3b>(y, x) = {0, 0, 0};
    w.pictures().load_picture(img);
    // The load sets off a processing run, which must finish with contours within 15 s.
    QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && !w.cycle().waiting() && !w.contours().empty(), 15000);
}

// The file is written on a thread of its own: its end is waited for.
void written(Velmora& w)
{
    // The 30 s allows for building, writing and checking on the worker thread. The wait returns at
    // once when no export was started.
    QTRY_VERIFY_WITH_TIMEOUT(!w.exports().exporting(), 30000);
}
}  // namespace

class TestExportController : public QObject {
    Q_OBJECT
    QStringList asked;
    QString answer;

private slots:
    void init()
    {
        open_settings()->clear();
        asked.clear();
        set_save_file_hook([this](const QString& title, const QString& proposed, const QString& filter) {
            asked << title + u'|' + proposed + u'|' + filter;
            return answer;
        });
    }
    void cleanup() { set_save_file_hook({}); }

    void nothing_to_export_asks_nothing()
    {
        Velmora w;
        // Nothing is traced, so no export starts and each written() passes at once.
        w.exports().export_dxf();
        written(w);
        w.exports().export_svg();
        written(w);
        w.exports().export_plt();
        written(w);
        QVERIFY(asked.isEmpty());
        // The actions still leave breadcrumbs, and the PLT one was the last to run.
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
        w.exports().export_dxf();
        written(w);
        // Settings were cleared and the picture came from memory, so the proposed folder is empty.
        QCOMPARE(asked, QStringList({"Zapisz DXF|/laser_export.dxf|DXF (*.dxf)"}));
        QVERIFY(QFileInfo(answer).size() > 1000);
        const QString msg = w.statusBar()->currentMessage();
        QVERIFY2(QRegularExpression(QStringLiteral("^✔  DXF zapisano: ") + QRegularExpression::escape(answer) +
                                    QStringLiteral("   \\(1 konturów, łuki: \\d+\\)$"))
                     .match(msg)
                     .hasMatch(),
                 qPrintable(msg));
        // Only the folder of the chosen file is remembered.
        QCOMPARE(open_settings()->value(QStringLiteral("last_export_dir")).toString(), dir);
        // The next dialog starts in that folder.
        answer.clear();
        // An empty answer cancels this dialog; the test checks only the path it proposes.
        w.exports().export_svg();
        written(w);
        QCOMPARE(asked.last(), QStringLiteral("Zapisz SVG|") + dir + QStringLiteral("/laser_export.svg|SVG (*.svg)"));
    }

    // In centre-line mode the confirmation counts paths, as velmora-trace does.
    void centre_lines_are_counted_as_paths()
    {
        Velmora w;
        w.show();
        cv::Mat img(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
        // Two horizontal strokes, each 9 px thick and 140 px apart. Centre-line mode should give
        // one path per stroke.
        cv::line(img, {50, 80}, {350, 80}, cv::Scalar(0, 0, 0), 9);
        cv::line(img, {50, 220}, {350, 220}, cv::Scalar(0, 0, 0), 9);
        w.pictures().load_picture(img);
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && !w.cycle().waiting() && !w.contours().empty(), 15000);
        test::part<QDoubleSpinBox>(w, "spin_max_stroke")->setValue(20);  // 9 px are 11 mm at the 500 mm width
        test::part<QRadioButton>(w, "rb_centerline")->setChecked(true);
        // Changing the mode starts another run, which must settle with exactly two contours.
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && !w.cycle().waiting() && w.contours().size() == 2, 15000);
        answer = QDir::temp().filePath(QStringLiteral("centre.dxf"));
        w.exports().export_dxf();
        written(w);
        const QString msg = w.statusBar()->currentMessage();
        // In this mode the count is given as ścieżek (paths), not konturów.
        QVERIFY2(msg.startsWith(QStringLiteral("✔  DXF zapisano: ")) && msg.contains(QStringLiteral("(2 ścieżek")), qPrintable(msg));
    }

    void a_profile_and_a_checked_export()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        auto* profile = test::part<QComboBox>(w, "combo_profile");
        auto* check = test::part<QCheckBox>(w, "chk_check_export");
        auto* chord = test::part<QDoubleSpinBox>(w, "spin_chord");
        // The chord box stays hidden until the segments-only profile is chosen.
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
        w.exports().export_plt();
        written(w);
        QString msg = w.statusBar()->currentMessage();
        QVERIFY2(msg.startsWith(QStringLiteral("✔  PLT zapisano: ")) &&
                     msg.contains(QStringLiteral("odcinki, profil: Tylko odcinki, największe odchylenie 0.0")),
                 qPrintable(msg));
        QFile plt(answer);
        QVERIFY(plt.open(QIODevice::ReadOnly));
        // A segments-only PLT contains no AA arc command.
        QVERIFY(!plt.readAll().contains("AA"));
        // Refined arcs: the disc is one circle.
        profile->setCurrentIndex(profile->findData(QStringLiteral("refined")));
        answer = QDir::temp().filePath(QStringLiteral("refined.dxf"));
        w.exports().export_dxf();
        written(w);
        msg = w.statusBar()->currentMessage();
        // The refined profile fits the whole disc as one circle, so the message reports zero arcs
        // and one circle.
        QVERIFY2(QRegularExpression(QStringLiteral("\\(1 konturów, łuki: 0, okręgi: 1, profil: Scalone łuki, największe odchylenie 0\\.\\d\\d\\d mm\\)$"))
                     .match(msg)
                     .hasMatch(),
                 qPrintable(msg));
        // Its diameter (250 mm drawn: 100 px of 1.25 mm) as fitted, then rounded to the window's
        // step of 7 mm: 252 mm.
        const auto circle_radius = [&]() -> double {
            // Returns the radius of the written DXF's only entity. It returns -1 when the file
            // cannot be opened or parsed, or holds anything other than exactly one circle, so each
            // check below fails plainly.
            QFile dxf(answer);
            if (!dxf.open(QIODevice::ReadOnly)) return -1;
            const QByteArray bytes = dxf.readAll();
            const Outcome<dxf::Drawing> d = dxf::read_drawing(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            if (!d || d->model.size() != 1 || d->model[0].kind != dxf::Entity::Kind::Circle) return -1;
            return d->model[0].radius;
        };
        // Without snapping, the fitted radius is within 0.5 mm of the drawn 125 mm.
        QVERIFY2(std::abs(circle_radius() - 125) < 0.5, qPrintable(QString::number(circle_radius())));
        // No snap step is set yet, so there is no rounding warning.
        QVERIFY(!msg.contains(QStringLiteral("zaokrąglenie")));
        // The fit must not already sit at 126 mm, or the snap check below would prove nothing.
        QVERIFY(std::abs(circle_radius() - 126) > 0.1);
        // 35 × 7 = 245 lies further from the fitted 250 mm than 36 × 7 = 252, so the diameter
        // snaps up to 252.
        test::part<QDoubleSpinBox>(w, "spin_snap_diameter")->setValue(7);
        w.exports().export_dxf();
        written(w);
        // The tight 1e-4 bound shows that the snapped radius is written exactly.
        QVERIFY2(std::abs(circle_radius() - 126) < 1e-4, qPrintable(QString::number(circle_radius())));
        // 1 mm further out than fitted, more than the fit's allowance (under a pixel): said.
        QVERIFY2(QRegularExpression(QStringLiteral("  ⚠ zaokrąglenie średnic przesunęło 1 okrąg o więcej niż 0\\.\\d+ mm$"))
                     .match(w.statusBar()->currentMessage())
                     .hasMatch(),
                 qPrintable(w.statusBar()->currentMessage()));
        // A new window starts with the stored choices.
        Velmora again;
        // The second window starts from the choices the first one stored.
        QCOMPARE(test::part<QComboBox>(again, "combo_profile")->currentData().toString(), QStringLiteral("refined"));
        QVERIFY(test::part<QCheckBox>(again, "chk_check_export")->isChecked());
        QCOMPARE(test::part<QDoubleSpinBox>(again, "spin_chord")->value(), 0.02);
    }

    void segments_and_the_other_formats()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        // In segment mode the message ends in odcinki.
        test::part<QRadioButton>(w, "rb_lines")->setChecked(true);
        answer = QDir::temp().filePath(QStringLiteral("disc.plt"));
        w.exports().export_plt();
        written(w);
        QVERIFY(w.statusBar()->currentMessage().endsWith(QStringLiteral("(1 konturów, odcinki)")));
        QFile plt(answer);
        QVERIFY(plt.open(QIODevice::ReadOnly));
        // The plotter file starts with initialise, pen select and pen up.
        QVERIFY(plt.readAll().startsWith("IN;\nSP1;\nPU"));
        answer = QDir::temp().filePath(QStringLiteral("disc.svg"));
        w.exports().export_svg();
        written(w);
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("✔  SVG zapisano: ")));
        // Arc mode on a fallback result exports segments.
        test::part<QRadioButton>(w, "rb_arcs")->setChecked(true);
        // A run without potrace: the fallback tracer leaves no curves to fit arcs to.
        w.cycle().set_tracer({QDir::temp().filePath(QStringLiteral("no-such-potrace")), 60000});
        w.process_image(false, false);
        // With no working tracer, the fallback leaves contours but no geometry.
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !w.geometry().has_value(), 15000);
        QVERIFY(!w.contours().empty());
        answer = QDir::temp().filePath(QStringLiteral("fallback.dxf"));
        w.exports().export_dxf();
        written(w);
        // Arcs are still selected, yet the fallback result is exported as segments.
        QVERIFY(w.statusBar()->currentMessage().endsWith(QStringLiteral("odcinki)")));
    }

    void a_failed_write_reports_and_keeps_the_old_file()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        // The parent folder is missing, so the write fails.
        answer = QDir::temp().filePath(QStringLiteral("missing-folder/x.dxf"));
        // The wait is inside the lambda so that the log is read only after the worker has reported
        // the failure.
        const QString log = test::log_appended_by([&] {
            w.exports().export_dxf();
            written(w);
        });
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd eksportu: ")));
        // The failure is also written to the log.
        QVERIFY(log.contains(QStringLiteral("BŁĄD: Eksport")));
        w.exports().export_svg();
        written(w);
        // SVG and PLT show their own prefixes for the same failure.
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd eksportu SVG: ")));
        w.exports().export_plt();
        written(w);
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd eksportu PLT: ")));
        QCOMPARE(QApplication::overrideCursor(), nullptr);  // the cursor is back
    }

    void a_full_disk_keeps_the_earlier_export()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        const struct {
            // Member pointers let one loop drive all three formats.
            void (ExportController::*action)();
            const char* name;
            const char* error;
        } formats[] = {{&ExportController::export_dxf, "kept.dxf", "Błąd eksportu: "},
                       {&ExportController::export_svg, "kept.svg", "Błąd eksportu SVG: "},
                       {&ExportController::export_plt, "kept.plt", "Błąd eksportu PLT: "}};
        for (const auto& f : formats) {
            answer = QDir::temp().filePath(QString::fromLatin1(f.name));
            QFile old(answer);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
            old.close();
            {
                test::FileSizeLimit full(64);  // smaller than any of the three documents
                QVERIFY(full.active());
                (w.exports().*f.action)();
                // Waiting inside the block keeps the size limit in force for the whole write on
                // the worker thread.
                written(w);
            }
            QVERIFY2(w.statusBar()->currentMessage().startsWith(QString::fromUtf8(f.error)),
                     qPrintable(w.statusBar()->currentMessage()));
            QVERIFY(old.open(QIODevice::ReadOnly));
            // The failed write leaves the earlier contents untouched.
            QCOMPARE(old.readAll(), QByteArray("earlier export"));
            old.close();
        }
        // The cursor is restored after all three failures.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void the_window_keeps_working_while_a_file_is_written()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        // With checking on, the worker also checks the file, and the final message reports the
        // largest deviation.
        test::part<QCheckBox>(w, "chk_check_export")->setChecked(true);
        answer = QDir::temp().filePath(QStringLiteral("threaded.dxf"));
        // Removing the old file first makes sure the byte comparison below reads this export's
        // output.
        QFile::remove(answer);
        const QString before = w.statusBar()->currentMessage();
        // The run count before the export, used later to show that the threshold change did start
        // a run.
        const int runs = w.cycle().requests();
        w.exports().export_dxf();
        // Back at once: the file is built, written and checked elsewhere, behind the busy overlay,
        // with the actions locked.
        QVERIFY(w.exports().exporting());
        // The status bar is unchanged because the confirmation comes only when the worker reports
        // back.
        QCOMPARE(w.statusBar()->currentMessage(), before);
        QVERIFY(test::spinner_of(w)->isVisible());
        QCOMPARE(test::spinner_of(w)->caption(), QStringLiteral("Trwa eksport..."));
        // Exporting and loading are both locked while the file is written.
        QVERIFY(!test::part<QPushButton>(w, "btn_export")->isEnabled());
        QVERIFY(!test::part<QPushButton>(w, "btn_load")->isEnabled());
        // A run asked for meanwhile waits for the file.
        test::part<QSlider>(w, "sld_thresh")->setValue(100);
        // Waits until the requested run stops waiting or the export ends. If the export is still
        // going, the run must not have started yet.
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().waiting() || !w.exports().exporting(), 15000);
        if (w.exports().exporting()) QVERIFY(!w.cycle().running());
        written(w);
        // When the export ends, the overlay goes away and the buttons come back.
        QVERIFY(!test::spinner_of(w)->isVisible());
        QVERIFY(test::part<QPushButton>(w, "btn_export")->isEnabled());
        QVERIFY2(w.statusBar()->currentMessage().startsWith(QStringLiteral("✔  DXF zapisano: ") + answer) &&
                     w.statusBar()->currentMessage().contains(QStringLiteral("największe odchylenie")),
                 qPrintable(w.statusBar()->currentMessage()));
        // The same bytes as the writer gives for that result on this thread.
        const ExportGeometry g = build_export_geometry(w.session().working().cols, w.session().working().rows, 500.0, PathMode::Arcs,
                                                       w.contours(), w.geometry(), {ExportProfile::Standard, DEFAULT_CHORD_TOL_MM, 1});
        QFile file(answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first entry of export_formats() must produce exactly the bytes that were written to
        // the file.
        QCOMPARE(file.readAll(), *export_formats()[0].document(g, 1));
        // The threshold run that was held back does happen once the export is over.
        QTRY_VERIFY_WITH_TIMEOUT(w.cycle().requests() > runs && test::idle(w), 15000);
    }

    void the_first_dialog_opens_next_to_the_imported_file()
    {
        QTemporaryDir dir;
        cv::Mat img(120, 160, CV_8UC3, cv::Scalar(255, 255, 255));
        // A 160×120 picture with a filled 80×60 black square, saved as a PNG so that it is
        // imported from a real folder.
        cv::rectangle(img, cv::Rect(40, 30, 80, 60), cv::Scalar(0, 0, 0), cv::FILLED);
        const QString picture = dir.filePath(QStringLiteral("square.png"));
        QVERIFY(cv::imwrite(picture.toStdString(), img));
        set_open_file_hook([&](const QString&, const QString&, const QString&) { return picture; });
        // The guard removes the open hook even when a check fails early.
        const auto no_hook = qScopeGuard([] { set_open_file_hook({}); });
        answer.clear();  // each dialog is cancelled
        Velmora w;
        w.show();
        w.pictures().load_asset();
        // The import must finish and the traced result must settle before exporting.
        QTRY_VERIFY_WITH_TIMEOUT(!w.pictures().importing() && test::idle(w) && !w.contours().empty(), 15000);
        w.exports().export_dxf();
        // The first dialog proposes the imported picture's absolute folder.
        QCOMPARE(asked, QStringList({QStringLiteral("Zapisz DXF|") + QDir(dir.path()).absolutePath() +
                                     QStringLiteral("/laser_export.dxf|DXF (*.dxf)")}));
        // A remembered export folder still comes first.
        open_settings()->setValue(QStringLiteral("last_export_dir"), QStringLiteral("/elsewhere"));
        // /elsewhere need not exist, because only the proposed path is compared.
        w.exports().export_svg();
                QCOMPARE(asked.last(), QStringLiteral("Zapisz SVG|/elsewhere/laser_export.svg|SVG (*.svg)"));
    }

    void an_export_without_a_result_says_why_data()
    {
        // Each row gives a format index into actions (0 DXF, 1 SVG, 2 PLT), whether a picture is
        // loaded first, and the exact message expected.
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("message");
        QTest::newRow("DXF, no picture") << 0 << false << "Eksport DXF: najpierw wczytaj grafikę (📂 Importuj).";
        QTest::newRow("SVG, no picture") << 1 << false << "Eksport SVG: najpierw wczytaj grafikę (📂 Importuj).";
        QTest::newRow("PLT, no picture") << 2 << false << "Eksport PLT: najpierw wczytaj grafikę (📂 Importuj).";
        QTest::newRow("DXF, blank picture") << 0 << true << "Eksport DXF: brak konturów do zapisania.";
    }
    void an_export_without_a_result_says_why()
    {
        QFETCH(int, format);
        QFETCH(bool, picture);
        QFETCH(QString, message);
        Velmora w;
        w.show();
        if (picture) {
            // An all-white picture traces to no contours, which is the case of a loaded picture
            // with nothing to save.
            w.pictures().load_picture(cv::Mat(60, 80, CV_8UC3, cv::Scalar(255, 255, 255)));
            QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
            QVERIFY(w.contours().empty());
        }
        // The order of this array must match the indices used in the data rows.
        void (ExportController::*actions[])() = {&ExportController::export_dxf, &ExportController::export_svg, &ExportController::export_plt};
        (w.exports().*actions[format])();
        // Neither case opens a dialog; the status bar says why instead.
        QVERIFY(asked.isEmpty());
        QCOMPARE(w.statusBar()->currentMessage(), message);
    }

    void cancelling_does_nothing()
    {
        Velmora w;
        w.show();
        traced_disc(w);
        const QString before = w.statusBar()->currentMessage();
        answer.clear();
        w.exports().export_dxf();
        written(w);
        // A cancelled dialog leaves the message as it was and stores no folder.
        QCOMPARE(w.statusBar()->currentMessage(), before);
        QVERIFY(!open_settings()->contains(QStringLiteral("last_export_dir")));
    }
};

VELMORA_TEST_MAIN(TestExportController)
#include "test_export_controller.moc"

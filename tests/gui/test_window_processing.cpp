// Runs and imports in the real window: requests merged into one run, superseding, results and
// errors, crops, noise removal, restore, hiding the picture, importing files. The cycle's own
// rules are tested alone in test_processing_cycle.
#include "gui/file_dialogs.h"
#include "gui/message_box.h"
#include "common/settings_store.h"
#include "gui/velmora.h"
#include "common/number_text.h"
#include "diagnostics/breadcrumbs.h"
#include "fake_potrace.h"
#include "log_reader.h"
#include "gui/preview_widget.h"
#include "gui/spinner_overlay.h"
#include "test_main.h"
#include "window_parts.h"
#include "vectorize/vectorizer_worker.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <memory>

using namespace velmora;

namespace {

// Builds a 3-channel white canvas with one filled black disc centred on it, of radius min(w, h) /
// 3. The default 400 × 300 gives a disc of radius 100, which traces to the single contour that
// a_result_reaches_the_window expects.
cv::Mat disc_picture(int w = 400, int h = 300)
{
    cv::Mat img(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(w / 2, h / 2), std::min(w, h) / 3, cv::Scalar(0, 0, 0), cv::FILLED);
    return img;
}

// Counts the breadcrumbs whose text, after its first ten characters, begins with the prefix; each
// match adds 1 as a bool. Crumbs left by earlier tests stay in the list, so callers compare a
// count taken before an action with one taken after it.
int crumbs_starting(const QString& prefix)
{
    int n = 0;
    for (const QString& c : breadcrumbs()) n += c.mid(10).startsWith(prefix);
    return n;
}

// Loads a picture as an import would, without the dialog, and waits for its first result.
void load(Velmora& w, const cv::Mat& img)
{
    // The clone gives the window its own pixel buffer, so the caller's Mat is not shared with the
    // session.
    w.pictures().load_picture(img.clone());
    // Not running alone would also hold while the request still waits out its quiet period. The
    // wait therefore ends only once a run has finished, the preview holds a background and nothing
    // is queued; 15 s leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && test::preview_of(w)->has_background() && !w.cycle().waiting(), 15000);
}

}  // namespace

// Each test builds its own window; the fields hold only what swapping PATH needs across tests.
class TestWindowProcessing : public QObject {
    Q_OBJECT
    QString real_potrace;
    // Sandbox directory for fake tracer scripts, put first on PATH by use_slow_potrace.
    QString bin;
    // PATH as it was at the start, put back by cleanup so that a slow fake never leaks into the
    // next test.
    QByteArray path_env;

    // From now on runs find a potrace that waits before doing the real work.
    void use_slow_potrace(const char* seconds)
    {
        // The fake script sleeps, then execs the real potrace with the same arguments, so results
        // stay real and only their arrival is delayed.
        test::fake_potrace(bin, QStringLiteral("potrace"),
                           QByteArray("sleep ") + seconds + "; exec '" + real_potrace.toUtf8() + "' \"$@\"");
        // Prepending the sandbox makes the fake found before the real potrace; ':' is the POSIX
        // PATH separator.
        qputenv("PATH", QFile::encodeName(bin) + ':' + path_env);
    }

private slots:
    void initTestCase()
    {
        // Looked up before any test touches PATH, so this is the real binary and not a fake.
        real_potrace = QStandardPaths::findExecutable(QStringLiteral("potrace"));
        QVERIFY2(!real_potrace.isEmpty(), "potrace is installed with the build dependencies");
        bin = test::sandbox_root() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        path_env = qgetenv("PATH");
        // Every message box is answered No for the whole run; importing_files relies on this when
        // a new import over existing strokes asks first.
        set_message_box_hook([](QMessageBox& box) { return box.button(QMessageBox::No); });
    }

    void cleanup()
    {
        // QtTest calls this after every test, failed ones included, so the next test starts with
        // the real tracer and no file hook left over.
        qputenv("PATH", path_env);
        set_open_file_hook({});
    }

    // With no picture loaded, a request queues nothing, and even a forced due signal starts no
    // run.
    void no_picture_no_run()
    {
        Velmora w;
        w.process_image(false, true);
        QVERIFY(!w.cycle().waiting());
        emit w.cycle().due();  // as if a request's quiet period had ended
        QVERIFY(!w.cycle().running());
    }

    void requests_are_merged_into_one_run()
    {
        Velmora w;
        w.show();
        load(w, disc_picture());
        // Set only after load, so the first run is quick and only the requests below run slowly
        // enough to be caught while running.
        use_slow_potrace("0.5");  // slow enough for the run to be seen in progress
        // Baseline count, since crumbs from earlier runs remain in the list.
        const int runs = crumbs_starting(QStringLiteral("Wektoryzacja:"));
        QCOMPARE(w.cycle().debounce_ms(), 300);  // the window's quiet period
        // Counts how often the quiet period ends.
        QSignalSpy due(&w.cycle(), &ProcessingCycle::due);
        w.process_image(false, false);
        // A second request inside the same quiet period joins the first one instead of starting
        // its own.
        w.process_image(false, false);
        QVERIFY(w.cycle().waiting());
        // No due yet: the quiet period has not ended by the time both requests return.
        QCOMPARE(due.count(), 0);
        QTRY_VERIFY(w.cycle().running());
        // One due for both requests, so one run.
        QCOMPARE(due.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running(), 15000);
        // Still one once the run ends: the merged requests left nothing queued behind it.
        QCOMPARE(due.count(), 1);
        QCOMPARE(crumbs_starting(QStringLiteral("Wektoryzacja:")), runs + 1);
        // Presence is enough here; the number of runs was already checked on the line above.
        QCOMPARE(crumbs_starting(QStringLiteral("Wektoryzacja OK: ")) > 0, true);
    }

    void a_result_reaches_the_window()
    {
        Velmora w;
        w.show();
        load(w, disc_picture());
        // The single disc yields exactly one contour.
        QCOMPARE(w.contours().size(), std::size_t(1));
        QVERIFY(w.geometry().has_value());
        // The dimension label reports the 400 × 300 picture; only its start is compared.
        QVERIFY(test::part<QLabel>(w, "lbl_dims")->text().startsWith(QStringLiteral("📐  400 × 300 px")));
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Kontury: 1  |  Zoom: ")));
        QVERIFY(test::spinner_of(w)->isHidden());
        QVERIFY(test::part<QPushButton>(w, "btn_load")->isEnabled());
        QVERIFY(test::preview_of(w)->fitted());
    }

    // The slow tracer is in place before the window exists, so the very first run, started by
    // loading, is the one held in progress.
    void controls_are_locked_during_a_run_and_a_deferred_action_follows()
    {
        use_slow_potrace("1");
        Velmora w;
        w.show();
        w.pictures().load_picture(disc_picture());
        QTRY_VERIFY(w.cycle().running());
        QVERIFY(!test::part<QPushButton>(w, "btn_load")->isEnabled());
        QVERIFY(!test::part<QPushButton>(w, "btn_denoise")->isEnabled());
        QVERIFY(!test::part<QPushButton>(w, "btn_full_img")->isEnabled());
        QVERIFY(!test::part<QPushButton>(w, "btn_clear")->isEnabled());
        // The language choice stays usable while the other controls are locked.
        QVERIFY(test::part<QComboBox>(w, "combo_lang")->isEnabled());
        QVERIFY(test::spinner_of(w)->isVisible());
        bool ran = false;
        // Registered while the run is in progress; the wait below ends once the cycle calls it
        // after the result, by which time the controls must be unlocked again.
        w.cycle().after_next_result([&] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 15000);
        QVERIFY(test::part<QPushButton>(w, "btn_load")->isEnabled());
        QVERIFY(test::spinner_of(w)->isHidden());
    }

    void a_newer_request_supersedes_a_running_one()
    {
        use_slow_potrace("2.5");  // the first run is still tracing when the second starts
        Velmora w;
        w.show();
        w.pictures().load_picture(disc_picture());
        QTRY_VERIFY(w.cycle().running());
        // QPointer turns null when the worker object is destroyed, which lets the test see the
        // superseded worker go away later.
        QPointer<VectorizerWorker> first = w.cycle().worker();
        const int done_before = crumbs_starting(QStringLiteral("Wektoryzacja OK: "));
        // A new request while the first run is still tracing.
        w.process_image(false, false);
        // Ends once a run is going with a different worker, that is, once the new request has
        // started a run of its own.
        QTRY_VERIFY_WITH_TIMEOUT(w.cycle().running() && w.cycle().worker() != first.data(), 5000);
        // Either the old worker is already destroyed or it has been marked aborted.
        QVERIFY(!first || first->is_aborted());
        // Only the new run's result is shown, and the superseded worker is gone once its thread ends.
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running(), 15000);
        // Exactly one more success crumb: the aborted run reported none.
        QCOMPARE(crumbs_starting(QStringLiteral("Wektoryzacja OK: ")), done_before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 10000);
    }

    void an_error_keeps_the_previous_result()
    {
        Velmora w;
        w.show();
        load(w, disc_picture());
        // Copy of the good result, compared after the failing run.
        const auto contours = w.contours();
        // A tracer that runs past its time-out fails the run.
        w.cycle().set_tracer({test::fake_potrace(bin, QStringLiteral("hanging-potrace"), "sleep 5"), 200});
        bool ran = false;
        // Once the local is reset below, the token is owned only by the stored action, so
        // action_alive expires exactly when the cycle releases that action.
        auto token = std::make_shared<int>();
        const std::weak_ptr<int> action_alive = token;
        w.cycle().after_next_result([&ran, token] { ran = true; });
        token.reset();
        w.process_image(false, false);
        QTRY_VERIFY_WITH_TIMEOUT(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd wektoryzacji: ")), 10000);
        QVERIFY(!w.cycle().running());
        // A failed run clears the deferred action instead of keeping it for the next result.
        QVERIFY(!w.cycle().has_deferred_action());
        QVERIFY(action_alive.expired());  // dropped: nothing can run it any more
        QVERIFY(!ran);
        // Contour count unchanged: the error did not replace the last good result.
        QCOMPARE(w.contours().size(), contours.size());
        QVERIFY(test::part<QPushButton>(w, "btn_load")->isEnabled());
        QVERIFY(!w.corrections().pending());  // no strokes: nothing pending

        // In bridge mode with strokes, a failed run leaves them pending again.
        w.corrections().set_strokes(std::vector<EditStroke>(1, EditStroke{StrokeTool::Bridge, {QPointF(1, 1)}, 1.0}));
        // Signals are blocked so that checking the bridge button does not trigger whatever is
        // connected to it; only its checked state is wanted for the run below.
        test::part<QPushButton>(w, "btn_bridge")->blockSignals(true);
        test::part<QPushButton>(w, "btn_bridge")->setChecked(true);
        test::part<QPushButton>(w, "btn_bridge")->blockSignals(false);
        // Cleared so that the wait below cannot be met by the previous error message.
        w.statusBar()->clearMessage();
        w.process_image(false, false);
        QTRY_VERIFY_WITH_TIMEOUT(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd wektoryzacji: ")), 10000);
        QVERIFY(w.corrections().pending());
    }

    void crops_accumulate_and_restore_returns_everything()
    {
        Velmora w;
        w.show();
        load(w, disc_picture(400, 300));
        // The arguments read as x, y, width, height, as the offset and size checked below show.
        emit test::preview_of(w)->crop_chosen(100, 50, 200, 200);
        QCOMPARE(w.session().offset(), QPoint(100, 50));
        QCOMPARE(w.session().working().cols, 200);
        QCOMPARE(w.session().working().rows, 200);
        // Waits for the run on the crop, so the preview shows the 200-pixel-wide picture before
        // the next crop is chosen.
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && !w.cycle().waiting() && test::preview_of(w)->source_pixmap()->width() == 200,
                                 15000);
        // This rectangle is in the coordinates of the current crop, so the offsets add: 100 + 20 =
        // 120 and 50 + 10 = 60.
        emit test::preview_of(w)->crop_chosen(20, 10, 50, 50);
        QCOMPARE(w.session().offset(), QPoint(120, 60));
        QCOMPARE(w.session().working().cols, 50);
        // A rectangle of 10 pixels one way is ignored, 11 is applied.
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && !w.cycle().waiting() && test::preview_of(w)->source_pixmap()->width() == 50,
                                 15000);
        // A 10-pixel-wide rectangle leaves the 50-column picture as it was.
        emit test::preview_of(w)->crop_chosen(0, 0, 10, 40);
        QCOMPARE(w.session().working().cols, 50);
        // 11 pixels is accepted; a crop at 0, 0 leaves the offset at 120, 60.
        emit test::preview_of(w)->crop_chosen(0, 0, 11, 40);
        QCOMPARE(w.session().working().cols, 11);
        QCOMPARE(w.session().offset(), QPoint(120, 60));
        // Restore drops every crop at once: the offset returns to 0, 0 and the working picture to
        // the full 400 columns.
        emit test::settings_panel_of(w)->restore_clicked();
        QCOMPARE(w.session().offset(), QPoint(0, 0));
        QCOMPARE(w.session().working().cols, 400);
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("↩  Przywrócono cały obraz"));
        // The crops never cut the full picture.
        QCOMPARE(w.session().full().cols, 400);
    }

    void noise_removal_accumulates_and_turns_grey()
    {
        Velmora w;
        w.show();
        cv::Mat img = disc_picture();
        // at takes row, then column: a red pixel, in BGR order, at row 10, column 10.
        img.at<cv::Vec3b>(10, 10) = {0, 0, 255};
        img.at<cv::Vec3b>(100, 10) = {0, 0, 0};  // a speck
        load(w, img);
        w.pictures().apply_denoise();
        // The red pixel's neighbour in row 10 has three equal channels after noise removal, so the
        // working picture has turned grey.
        const cv::Vec3b p = w.session().working().at<cv::Vec3b>(10, 11);
        QCOMPARE(p[0], p[1]);
        QCOMPARE(p[1], p[2]);
        // The lone black pixel at row 100, column 10 is removed to white.
        QCOMPARE(w.session().working().at<cv::Vec3b>(100, 10), cv::Vec3b(255, 255, 255));
        // Noise removal queues a new run, but without refitting the view.
        QVERIFY(w.cycle().waiting());
        QVERIFY(!w.cycle().fit_pending());
        QCOMPARE(w.session().full().at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 255));  // the full picture is untouched
    }

    void hiding_the_picture_without_one_keeps_the_welcome()
    {
        Velmora w;
        w.show();
        PreviewWidget* preview = test::preview_of(w);
        // Rendering the widget before and after compares everything it draws, pixel for pixel.
        QImage before(preview->size(), QImage::Format_ARGB32);
        preview->render(&before);
        // With no picture, clear_preview still flips the hidden flag; the second call below flips
        // it back.
        w.pictures().clear_preview();
        QVERIFY(w.pictures().background_hidden());
        QVERIFY(!preview->has_background());
        w.pictures().clear_preview();
        QVERIFY(!w.pictures().background_hidden());
        QVERIFY(!preview->has_background());
        QImage after(preview->size(), QImage::Format_ARGB32);
        preview->render(&after);
        QCOMPARE(after, before);  // the welcome text is still drawn
    }

    void the_status_bar_shows_the_zoom_of_the_fitted_view()
    {
        Velmora w;
        // A 4000 × 3000 picture in a 1400 × 900 window can only be fitted well below 100 %, so the
        // check below cannot pass on a default zoom.
        w.resize(1400, 900);
        w.show();
        load(w, disc_picture(4000, 3000));  // shown far below 100 %
        // The expected number is the fitted zoom times 100, rounded half to even.
        const QString zoom = QString::number(round_half_even(test::preview_of(w)->zoom() * 100.0));
        QVERIFY(zoom != QLatin1String("100"));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Kontury: 1  |  Zoom: ") + zoom + u'%');
    }

    void an_import_that_ends_after_closing_changes_nothing()
    {
        // A small black PNG in the temp directory, handed back by the dialog hook below.
        const QString file = QDir::temp().filePath(QStringLiteral("late.png"));
        QImage png(80, 60, QImage::Format_RGB32);
        png.fill(Qt::black);
        QVERIFY(png.save(file));
        set_open_file_hook([&](const QString&, const QString&, const QString&) { return file; });
        Velmora w;
        w.show();
        w.pictures().load_asset();
        // The decode runs on its own thread, so the import is still in progress when close is
        // called.
        QVERIFY(w.pictures().importing());
        QVERIFY(w.close());
        // Closing waited for the decode to end, so its result is queued by now: delivered here.
        QCoreApplication::sendPostedEvents();
        // The late result reached a closed window and was dropped: no picture, no run and no
        // request counted.
        QVERIFY(w.session().full().empty());
        QVERIFY(!w.cycle().running() && !w.cycle().waiting());
        QCOMPARE(w.cycle().requests(), 0);
    }

    void hiding_the_picture()
    {
        Velmora w;
        w.show();
        load(w, disc_picture());
        // Kept to show that hiding does not refit the view.
        const double zoom = test::preview_of(w)->zoom();
        // Hiding empties the preview's pixmap and flips the button text, but queues no run and
        // keeps the zoom.
        w.pictures().clear_preview();
        QVERIFY(w.pictures().background_hidden());
        QVERIFY(test::preview_of(w)->source_pixmap()->isNull());
        QCOMPARE(test::part<QPushButton>(w, "btn_clear")->text(), QStringLiteral("🖼  Pokaż tło"));
        QVERIFY(!w.cycle().waiting());
        QCOMPARE(test::preview_of(w)->zoom(), zoom);
        // Showing the picture again flips the text back and does queue a run.
        w.pictures().clear_preview();
        QVERIFY(!w.pictures().background_hidden());
        QCOMPARE(test::part<QPushButton>(w, "btn_clear")->text(), QStringLiteral("🗑  Ukryj tło"));
        QVERIFY(w.cycle().waiting());
    }

    void importing_files()
    {
        Velmora w;
        w.show();
        QImage png(60, 40, QImage::Format_ARGB32);
        // A fully transparent 60 × 40 PNG with an opaque black 40 × 20 block at x 10 … 49, y 10 …
        // 29.
        png.fill(qRgba(0, 0, 0, 0));
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 50; ++x) png.setPixel(x, y, qRgba(0, 0, 0, 255));
        const QString dir = QDir::temp().filePath(QStringLiteral("pictures"));
        QDir().mkpath(dir);
        QVERIFY(png.save(dir + QStringLiteral("/shape.png")));
        QString seen_dir;
        // The hook records the folder the dialog would open in and returns the file.
        set_open_file_hook([&](const QString&, const QString& start, const QString& filter) {
            seen_dir = start;
            // QVERIFY returns from the function it is in when it fails; wrapping it in a void
            // lambda called at once lets it run inside a hook that must return a QString.
            [&] { QVERIFY(filter.startsWith(QStringLiteral("Wszystkie obsługiwane (*.pdf *.dxf"))); }();
            return dir + QStringLiteral("/shape.png");
        });
        w.pictures().load_asset();
        // Decoded on its own thread: the window shows it is busy and takes no other action.
        QVERIFY(w.pictures().importing());
        QVERIFY(test::spinner_of(w)->isVisible());
        QVERIFY(!test::part<QPushButton>(w, "btn_load")->isEnabled());
        QVERIFY(!test::part<QPushButton>(w, "btn_export")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w.pictures().importing(), 10000);
        QCOMPARE(w.session().full().cols, 60);
        // The corner pixel was fully transparent and arrives as white.
        QCOMPARE(w.session().full().at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));  // transparent → white
        // The folder of a successful import is saved for the next dialog.
        QCOMPARE(open_settings()->value(QStringLiteral("last_import_dir")).toString(), dir);
        QVERIFY(crumbs_starting(QStringLiteral("Import: shape.png (")) > 0);
        // Waits for the run that follows the import before another import is tried.
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && test::preview_of(w)->has_background() && !w.cycle().waiting(), 15000);

        // A broken file: the message, a report, no working picture; the old full picture stays.
        QFile bad(dir + QStringLiteral("/broken.png"));
        // Written and closed before the hook hands out its name.
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\x89PNG\r\n\x1a\n broken");
        bad.close();
        set_open_file_hook([&](const QString&, const QString& start, const QString&) {
            seen_dir = start;
            return bad.fileName();
        });
        // Captures what the log receives during the failed import.
        const QString log = test::log_appended_by([&] {
            w.pictures().load_asset();
            QTRY_VERIFY_WITH_TIMEOUT(!w.pictures().importing(), 10000);
        });
        QVERIFY(test::spinner_of(w)->isHidden());
        QVERIFY(test::part<QPushButton>(w, "btn_load")->isEnabled());
        // The second dialog opened in the folder saved by the first import.
        QCOMPARE(seen_dir, dir);
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd wczytywania: ")));
        QVERIFY(log.contains(QStringLiteral("BŁĄD: Import pliku")));
        // The failure leaves no working picture but keeps the earlier full picture of 60 columns.
        QVERIFY(w.session().working().empty());
        QCOMPARE(w.session().full().cols, 60);
        w.process_image(false, false);
        QVERIFY(!w.cycle().waiting());  // nothing to process
        // Restore rebuilds the working picture from the kept full one.
        emit test::settings_panel_of(w)->restore_clicked();
        QCOMPARE(w.session().working().cols, 60);

        // With strokes, a new import asks first; "No" keeps everything.
        w.corrections().set_strokes(std::vector<EditStroke>(3, EditStroke{StrokeTool::Bridge, {QPointF(1, 1)}, 1.0}));
        set_open_file_hook([&](const QString&, const QString&, const QString&) { return dir + QStringLiteral("/shape.png"); });
        // The full picture's data pointer; unchanged after the refused import, so the picture was
        // not replaced.
        const uchar* kept = w.session().full().data;
        // With strokes present the import asks first, and the message box hook answers No.
        w.pictures().load_asset();
        QCOMPARE(w.session().strokes().size(), std::size_t(3));
        QCOMPARE(w.session().full().data, kept);

        // A file that vanished before it was read: the plain crumb and a load error.
        set_open_file_hook([&](const QString&, const QString&, const QString&) { return dir + QStringLiteral("/gone.png"); });
        // With no strokes this import is not asked about, and goes ahead to fail on the missing
        // file.
        w.corrections().set_strokes({});
        w.pictures().load_asset();
        // Checked at once, before the decode ends: the last crumb is the plain one, without the
        // file name and bracketed details logged for shape.png.
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("  Import pliku")));
        QTRY_VERIFY_WITH_TIMEOUT(!w.pictures().importing(), 10000);
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd wczytywania: ")));
        // Strokes again, so the cancelled import below would have asked had it gone on.
        w.corrections().set_strokes(std::vector<EditStroke>(3, EditStroke{StrokeTool::Bridge, {QPointF(1, 1)}, 1.0}));

        // Cancelling the dialog changes nothing.
        set_open_file_hook([](const QString&, const QString&, const QString&) { return QString(); });
        w.pictures().load_asset();
        // The three strokes are still there.
        QCOMPARE(w.session().strokes().size(), std::size_t(3));
    }
};

VELMORA_TEST_MAIN(TestWindowProcessing)
#include "test_window_processing.moc"

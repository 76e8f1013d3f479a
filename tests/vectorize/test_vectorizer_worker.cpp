// Whole runs: drawn shapes traced by the real potrace and by the fallback, every way potrace can
// fail, the time-out, aborting, and what the signals carry.
#include "common/language.h"
#include "diagnostics/log.h"
#include "fake_potrace.h"
#include "test_main.h"
#include "vectorize/bmp_writer.h"
#include "common/potrace_locator.h"
#include "vectorize/potrace_runner.h"
#include "vectorize/vectorizer_worker.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <csignal>

using namespace velmora;

namespace {

// The disc spans x 100 to 500, the ring (outer radius 150, inner 100) spans x 650 to 950, and the
// square spans x 1100 to 1350 and y 150 to 400, all inside the 1500×600 picture without touching.
constexpr double DISC_CX = 300, DISC_CY = 300, DISC_R = 200;
constexpr double RING_CX = 800, RING_CY = 300, RING_R1 = 150, RING_R2 = 100;
constexpr int SQ_X0 = 1100, SQ_Y0 = 150, SQ_X1 = 1350, SQ_Y1 = 400;

// Black shapes on white, drawn by pixel centres so the true boundaries are known exactly.
cv::Mat shapes_picture(bool with_square = true)
{
    // 600 rows by 1500 columns of white, in BGR.
    cv::Mat img(600, 1500, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int y = 0; y < img.rows; ++y) {
        for (int x = 0; x < img.cols; ++x) {
            // A pixel is tested at its centre, so the drawn edge lies within half a pixel of the
            // ideal one that boundary_distance measures.
            const double px = x + 0.5, py = y + 0.5;
            const double d1 = std::hypot(px - DISC_CX, py - DISC_CY);
            const double d2 = std::hypot(px - RING_CX, py - RING_CY);
            const bool square = with_square && x >= SQ_X0 && x < SQ_X1 && y >= SQ_Y0 && y < SQ_Y1;
            // A pixel turns black inside the disc, between the ring's two radii, or inside the
            // square, whose right and bottom edges are excluded.
            if (d1 <= DISC_R || (d2 <= RING_R1 && d2 >= RING_R2) || square) img.at<cv::Vec3b>(y, x) = {0, 0, 0};
        }
    }
    return img;
}

// Distance from a point to the nearest true boundary of the drawn shapes.
double boundary_distance(QPointF p)
{
    const double d1 = std::abs(std::hypot(p.x() - DISC_CX, p.y() - DISC_CY) - DISC_R);
    const double r2 = std::hypot(p.x() - RING_CX, p.y() - RING_CY);
    // For the ring, the nearer of its two circles counts.
    const double d2 = std::min(std::abs(r2 - RING_R1), std::abs(r2 - RING_R2));
    // For a point outside the square, dx and dy are its distances past the nearest sides, or 0
    // where it lies between them.
    const double dx = std::max({SQ_X0 - p.x(), p.x() - SQ_X1, 0.0});
    const double dy = std::max({SQ_Y0 - p.y(), p.y() - SQ_Y1, 0.0});
    double d3 = std::hypot(dx, dy);
    // Inside the square d3 would be 0, so the distance to the nearest side is used instead: (1110,
    // 200) gives min(10, 240, 50, 200) = 10.
    if (d3 == 0.0) d3 = std::min({p.x() - SQ_X0, SQ_X1 - p.x(), p.y() - SQ_Y0, SQ_Y1 - p.y()});
    return std::min({d1, d2, d3});
}

// finished and errors hold each emitted signal's arguments as recorded by the spies.
struct Run {
    QList<QVariantList> finished;
    QList<QVariantList> errors;
    // contours and geom copy the first finished signal's result; geom is empty when the fallback
    // traced.
    RunResult result;  // of the first finished signal
    ContourList contours;
    std::optional<TraceGeometry> geom;
};

// Runs a worker on its thread to the end and collects what it emitted.
Run run_worker(const cv::Mat& img, RunParams params, const PotraceSettings* potrace = nullptr,
               int abort_after_ms = -1)
{
    // A null potrace pointer means the default settings, which run the real tracer.
    VectorizerWorker worker(img, std::move(params), potrace ? *potrace : default_potrace_settings());
    QSignalSpy finished(worker.results(), &VectorizerResults::finished);
    QSignalSpy errors(worker.results(), &VectorizerResults::error);
    worker.start();
    // When a delay is given, the worker is aborted that many milliseconds after it starts.
    if (abort_after_ms >= 0) {
        QThread::msleep(static_cast<unsigned long>(abort_after_ms));
        worker.abort();
    }
    // wait() returns once the thread has ended, so the spies hold every signal the run will emit.
    worker.wait();
    Run r{finished, errors, {}, {}, {}};
    if (!finished.isEmpty()) {
        // The first argument of the first finished signal, unpacked as a RunResult.
        r.result = finished[0][0].value<RunResult>();
        r.contours = r.result.contours;
        r.geom = r.result.geometry;
    }
    return r;
}

bool process_alive(qint64 pid)
{
    // Signal 0 only checks that the process exists. The pid > 0 guard keeps 0 or a negative value
    // from addressing process groups.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

}  // namespace

// Runs whole vectoriser jobs on their own thread, with fake tracer scripts placed in bin to make
// potrace fail, hang or record what it receives.
class TestVectorizerWorker : public QObject {
    Q_OBJECT
    QString bin;

private slots:
    // Runs once before all the tests, creating the folder that the fake tracers are written into.
    void initTestCase()
    {
        bin = test::sandbox_root() + QStringLiteral("/bin");
        QDir().mkpath(bin);
    }

    void traced_shapes_lie_on_the_true_boundaries()
    {
        const Run r = run_worker(shapes_picture(), RunParams{});
        QCOMPARE(r.finished.size(), 1);
        // Geometry is present only when potrace produced the result.
        QVERIFY(r.geom.has_value());  // potrace ran
        QCOMPARE(r.geom->img_h, 600);
        QCOMPARE(r.geom->min_area, 4);
        // Disc, ring outside and inside, square.
        QCOMPARE(r.contours.size(), std::size_t(4));
        double worst = 0;
        for (const Contour& c : r.contours) {
            for (const QPointF& p : c) worst = std::max(worst, boundary_distance(p));
        }
        // Every traced point lies within half a pixel of a true boundary.
        QVERIFY2(worst <= 0.5, qPrintable(QString::number(worst)));
    }

    void fallback_finds_the_same_outlines()
    {
        // The fallback traces the white pixels: disc, ring (both sides) and square, as potrace does.
        const Run traced = run_worker(shapes_picture(), RunParams{});
        // An executable that does not exist forces the fallback tracer.
        PotraceSettings missing{bin + QStringLiteral("/no-such-potrace"), 60000};
        const Run r = run_worker(shapes_picture(), RunParams{}, &missing);
        QCOMPARE(r.finished.size(), 1);
        QVERIFY(!r.geom.has_value());
        QCOMPARE(traced.contours.size(), std::size_t(4));
        QCOMPARE(r.contours.size(), traced.contours.size());
        for (const Contour& c : r.contours) {
            double worst = 0;
            // Whole-pixel boundary positions: the pixel centres next to the true boundary.
            for (const QPointF& p : c) worst = std::max(worst, boundary_distance(QPointF(p.x() + 0.5, p.y() + 0.5)));
            // The fallback is held only to 1.5 pixels, because its points are whole-pixel
            // positions.
            QVERIFY2(worst <= 1.5, qPrintable(QString::number(worst)));
        }
    }

    void fallback_keeps_rectangles_and_drops_specks()
    {
        // Black on white: the fallback traces the white pixels, so the black parts are holes of the
        // white around them. The square compresses to 4 corners and stays; the page's own edge,
        // also 4 corners, is no outline of the artwork.
        cv::Mat img(200, 300, CV_8UC3, cv::Scalar(255, 255, 255));
        // The black rectangle covers x 49 < x < 150 and y 39 < y < 120.
        img(cv::Rect(50, 40, 100, 80)).setTo(cv::Scalar(0, 0, 0));
        img.at<cv::Vec3b>(170, 250) = {0, 0, 0};  // a one-pixel speck
        PotraceSettings missing{bin + QStringLiteral("/no-such-potrace"), 60000};
        const Run r = run_worker(img, RunParams{}, &missing);
        QCOMPARE(r.finished.size(), 1);
        QVERIFY(!r.geom.has_value());
        QCOMPARE(r.contours.size(), std::size_t(1));
        // The white pixels around the rectangle run from x 49 to 150 and from y 39 to 120, which
        // gives the bounding box (49, 39, 101, 81).
        QCOMPARE(r.contours[0].size(), 4);  // the square, by the white pixels around it
        QCOMPARE(r.contours[0].boundingRect(), QRectF(49, 39, 101, 81));
    }

    // A one-pixel checkerboard of 1500² (2.25 million regions) is refused before any tracer or the
    // island search sees it: the fallback's time grows with the square of the holes (320 000 took
    // 45 s), and an 8000² one grew the process past 7 GB while potrace's output was read.
    void a_mask_of_too_many_outlines_fails_with_a_message()
    {
        cv::Mat img(1500, 1500, CV_8UC3);
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) img.at<cv::Vec3b>(y, x) = (x + y) % 2 ? cv::Vec3b(0, 0, 0) : cv::Vec3b(255, 255, 255);
        PotraceSettings missing{bin + QStringLiteral("/no-such-potrace"), 60000};
        RunParams params;
        // Island search is switched on as well, and the refusal must still come before it.
        params.find_islands = true;
        const Run r = run_worker(img, params, &missing);
        // The run fails with no result, and its message gives the count 1500² = 2 250 000 against
        // the limit of 2 000 000.
        QCOMPARE(r.finished.size(), 0);
        QCOMPARE(r.errors.size(), 1);
        QCOMPARE(r.errors[0][0].toString(),
                 QStringLiteral("Maska ma 2250000 konturów, a najwyżej 2000000 mieści się w pamięci; zwiększ wygładzanie lub próg."));
    }

    void potrace_that_cannot_serve_falls_back_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("exits with an error") << QByteArray("exit 3");
        QTest::newRow("writes no file") << QByteArray("exit 0");
        // "$4" is the tracer's fourth argument, the output SVG path that follows "-o".
        QTest::newRow("writes garbage") << QByteArray("printf '\\211PNG garbage' > \"$4\"");
        QTest::newRow("writes broken path data") << QByteArray("printf '<svg><path d=\"M0 0 L1 q\"/></svg>' > \"$4\"");
        // The shell kills itself, so the tracer ends by a signal rather than an exit code.
        QTest::newRow("killed by a signal") << QByteArray("kill -9 $$");
    }
    void potrace_that_cannot_serve_falls_back()
    {
        QFETCH(QByteArray, script);
        PotraceSettings fake{test::fake_potrace(bin, QStringLiteral("fail-potrace"), script), 60000};
        // Without the square the fallback finds three outlines: the disc and both sides of the
        // ring.
        const Run r = run_worker(shapes_picture(false), RunParams{}, &fake);
        // Every way the tracer can fail falls back silently: no error is emitted and the result
        // comes from the fallback.
        QCOMPARE(r.errors.size(), 0);
        QCOMPARE(r.finished.size(), 1);
        QVERIFY(!r.geom.has_value());
        QCOMPARE(r.contours.size(), std::size_t(3));
    }

    void potrace_runs_within_its_memory_limit()
    {
        // The child sees the limit as its address-space limit (ulimit -v, in KiB).
        const QString record = test::sandbox_root() + QStringLiteral("/limit.txt");
        // The script records the limit it was given, then execs the real potrace with the same
        // arguments, so the run still succeeds.
        const QByteArray body = "ulimit -v > '" + record.toUtf8() + "'\nexec '" + potrace_exe().toUtf8() + "' \"$@\"";
        PotraceSettings limited{test::fake_potrace(bin, QStringLiteral("limit-potrace"), body), 60000};
        QCOMPARE(limited.memory_limit_mb, POTRACE_MEMORY_LIMIT_MB);
        Run r = run_worker(shapes_picture(), RunParams{}, &limited);
        QVERIFY(r.geom.has_value());
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The limit is set in megabytes and reported by ulimit in KiB, so it is multiplied by
        // 1024.
        QCOMPARE(f.readAll().trimmed().toLongLong(), POTRACE_MEMORY_LIMIT_MB * 1024);
        // A tracer that cannot have the memory it needs fails, and the run falls back.
        PotraceSettings starved{potrace_exe(), 60000, 1};
        r = run_worker(shapes_picture(false), RunParams{}, &starved);
        QCOMPARE(r.errors.size(), 0);
        QVERIFY(!r.geom.has_value());
        QCOMPARE(r.contours.size(), std::size_t(3));
    }

    void potrace_gets_the_exact_arguments_data()
    {
        QTest::addColumn<int>("min_area");
        QTest::addColumn<QString>("turd");
        // Per the row names, a turd size below 1 is passed as 1.
        QTest::newRow("min_area 9: turd size 0, passed as 1") << 9 << "1";
        QTest::newRow("min_area 25: 2") << 25 << "2";
        QTest::newRow("min_area 0") << 0 << "1";
    }
    void potrace_gets_the_exact_arguments()
    {
        QFETCH(int, min_area);
        QFETCH(QString, turd);
        const QString record = test::sandbox_root() + QStringLiteral("/args.txt");
        // The script writes each argument on its own line before running the real potrace.
        const QByteArray body = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toUtf8() + "'\nexec '" +
                                potrace_exe().toUtf8() + "' \"$@\"";
        PotraceSettings rec{test::fake_potrace(bin, QStringLiteral("rec-potrace"), body), 60000};
        RunParams p;
        p.min_area = min_area;
        const Run r = run_worker(shapes_picture(), p, &rec);
        QVERIFY(r.geom.has_value());
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Eleven arguments: the input, "-s", "-o", the output, and seven options.
        QCOMPARE(args.size(), 11);
        QVERIFY(args[0].endsWith(QStringLiteral("/img.bmp")));
        QCOMPARE(args.mid(1, 2), QStringList({"-s", "-o"}));
        QCOMPARE(QFileInfo(args[3]).fileName(), QStringLiteral("img.svg"));
        // The input bitmap and the output SVG sit in the same temporary folder.
        QCOMPARE(QFileInfo(args[3]).path(), QFileInfo(args[0]).path());
        QCOMPARE(args.mid(4), QStringList({"--flat", "-t", turd, "-a", "1.000", "--opttolerance", "0.200"}));
        // The temporary folder is gone afterwards.
        QVERIFY(!QFileInfo::exists(QFileInfo(args[0]).path()));
    }

    void hanging_potrace_times_out_and_is_killed_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("says");
        // 0.7 seconds comes from the 700 ms timeout given below.
        QTest::newRow("pl") << QStringLiteral("pl") << QStringLiteral("nie zakończyło się w ciągu 0.7 sekund");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("did not finish within 0.7 seconds");
    }
    void hanging_potrace_times_out_and_is_killed()
    {
        QFETCH(QString, lang);
        QFETCH(QString, says);
        set_ui_lang(lang);
        // The scope guard restores Polish even when a check returns from the test early.
        const auto polish_again = qScopeGuard([] { set_ui_lang(QStringLiteral("pl")); });
        const QString pid_file = test::sandbox_root() + QStringLiteral("/pid.txt");
        // exec replaces the shell, so the recorded pid is the sleeping process itself, the one
        // that must be killed.
        const QByteArray body = "echo $$ > '" + pid_file.toUtf8() + "'\nexec sleep 30";
        PotraceSettings slow{test::fake_potrace(bin, QStringLiteral("slow-potrace"), body), 700};
        // The log's size before the run lets the later check read only what this run wrote.
        const qsizetype log_before = QFileInfo(error_log_path()).size();
        const Run r = run_worker(shapes_picture(), RunParams{}, &slow);
        QCOMPARE(r.finished.size(), 0);
        QCOMPARE(r.errors.size(), 1);
        const QString msg = r.errors[0][0].toString();
        // The message names the executable and the timeout, in the chosen language.
        QVERIFY2(msg.contains(slow.exe) && msg.contains(says), qPrintable(msg));
        QFile f(pid_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The timed-out child is no longer alive.
        QVERIFY(!process_alive(f.readAll().trimmed().toLongLong()));
        // No temporary tracer folder is left behind.
        QVERIFY(QDir::temp().entryList({"velmora-potrace-*"}, QDir::Dirs).isEmpty());
        QFile log(error_log_path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(log_before);
        // The failure is also written to the error log.
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("BŁĄD: Wektoryzacja (wątek roboczy)")));
    }

    void an_aborted_run_delivers_nothing_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("timeout");
        // In each case the tracer first sleeps 1 s, so the abort at 300 ms always comes before it
        // fails, times out or succeeds.
        QTest::newRow("tracer then fails") << QByteArray("sleep 1; exit 1") << 60000;
        QTest::newRow("tracer then times out") << QByteArray("exec sleep 30") << 1000;
        QTest::newRow("tracer then succeeds") << QByteArray("sleep 1; exec '" + potrace_exe().toUtf8() + "' \"$@\"") << 60000;
    }
    void an_aborted_run_delivers_nothing()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, timeout);
        PotraceSettings fake{test::fake_potrace(bin, QStringLiteral("abort-potrace"), script), timeout};
        const Run r = run_worker(shapes_picture(), RunParams{}, &fake, 300);
        // An aborted run emits neither finished nor error, whatever the tracer does afterwards.
        QCOMPARE(r.finished.size(), 0);
        QCOMPARE(r.errors.size(), 0);
    }

    void an_abort_ends_the_tracer_at_once()
    {
        const QString pid_file = test::sandbox_root() + QStringLiteral("/abort-pid.txt");
        // Removes any pid file left from an earlier run, so the wait below sees only this run's
        // child.
        QFile::remove(pid_file);
        // The child and the time-out outlast the test's own limit (300 s): the run ends only
        // because the abort ended the child.
        PotraceSettings slow{test::fake_potrace(bin, QStringLiteral("long-potrace"),
                                                "echo $$ > '" + pid_file.toUtf8() + "'\nexec sleep 3600"),
                             3600 * 1000};
        VectorizerWorker worker(shapes_picture(), RunParams{}, slow);
        QSignalSpy finished(worker.results(), &VectorizerResults::finished);
        worker.start();
        // Waits up to 10 s until the child has written its pid, so that the abort lands while it
        // is tracing.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pid_file).size() > 0, 10000);  // the child is tracing
        worker.abort();
        // wait() returning true shows that the thread ended, which it can do only because the
        // abort killed the child.
        QVERIFY(worker.wait());
        QFile f(pid_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!process_alive(f.readAll().trimmed().toLongLong()));
        QVERIFY(QDir::temp().entryList({"velmora-potrace-*"}, QDir::Dirs).isEmpty());
        QCOMPARE(finished.size(), 0);
    }

    void contours_need_six_points()
    {
        // A square starting at a corner samples to 5 points after simplification, a pentagon to 6.
        const QByteArray svg =
            "<svg><path d=\"M100 100 L300 100 L300 300 L100 300 Z M500 100 L700 100 L750 250 L600 350 L450 250 Z\"/></svg>";
        PotraceSettings fake{test::fake_potrace(bin, QStringLiteral("shape-potrace"),
                                                "printf '%s' '" + svg + "' > \"$4\""),
                             60000};
        // The picture is ignored, because the fake tracer writes the fixed SVG whatever it is
        // given.
        const Run r = run_worker(cv::Mat(40, 80, CV_8UC3, cv::Scalar(0, 0, 0)), RunParams{}, &fake);
        // Only the pentagon reaches six points. The square is dropped from both the contours and
        // the geometry's paths.
        QCOMPARE(r.contours.size(), std::size_t(1));
        QCOMPARE(r.contours[0].size(), 6);
        QVERIFY(r.geom.has_value());
        QCOMPARE(r.geom->paths.size(), std::size_t(1));
    }

    void size_and_background()
    {
        RunParams p;
        p.mm_width = 500;
        // The left half is black and the right half white.
        cv::Mat img(500, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
        img(cv::Rect(0, 0, 500, 500)).setTo(cv::Scalar(0, 0, 0));
        Run r = run_worker(img, p);
        QCOMPARE(r.finished.size(), 1);
        QCOMPARE(r.result.width, 1000);
        QCOMPARE(r.result.height, 500);
        const QImage bg = r.result.background;
        QCOMPARE(bg.format(), QImage::Format_RGB888);
        QCOMPARE(bg.size(), QSize(1000, 500));
        // After auto-contrast and equalisation black stays 0 and white 255; a quarter of it shows.
        QCOMPARE(bg.pixel(10, 10), qRgb(0, 0, 0));
        // A quarter of white: 255 / 4 = 63.75, stored as 63.
        QCOMPARE(bg.pixel(990, 490), qRgb(63, 63, 63));

        p.hide_bg = true;
        r = run_worker(img, p);
        // With hide_bg set, no background image is returned at all.
        QVERIFY(r.result.background.isNull());
    }

    void odd_pictures_do_not_fail_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("grey");
        QTest::newRow("uniform white") << 200 << 100 << 255;
        QTest::newRow("uniform black") << 200 << 100 << 0;
        QTest::newRow("uniform grey") << 50 << 50 << 128;
        QTest::newRow("one pixel") << 1 << 1 << 0;
    }
    void odd_pictures_do_not_fail()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, grey);
        const cv::Mat img(h, w, CV_8UC3, cv::Scalar(grey, grey, grey));
        // Each picture runs once through the real potrace and once through the fallback.
        for (bool with_potrace : {true, false}) {
            PotraceSettings missing{bin + QStringLiteral("/no-such-potrace"), 60000};
            const Run r = run_worker(img, RunParams{}, with_potrace ? nullptr : &missing);
            QCOMPARE(r.errors.size(), 0);
            QCOMPARE(r.finished.size(), 1);
            // Any contour that is returned has at least six points, as for traced runs.
            for (const Contour& c : r.contours) QVERIFY(c.size() >= 6);
        }
    }

    void results_reach_another_thread_queued()
    {
        VectorizerWorker worker(shapes_picture(), RunParams{});
        std::size_t received = 0;
        bool on_this_thread = false;
        QObject receiver;
        // The receiver lives on the test thread, so the results signal, emitted on the worker
        // thread, is delivered as a queued call.
        connect(worker.results(), &VectorizerResults::finished, &receiver, [&](const RunResult& r) {
            received = r.contours.size();
            on_this_thread = QThread::currentThread() == receiver.thread() && r.geometry.has_value();
        });
        worker.start();
        // QTRY_COMPARE spins the event loop, which is what lets the queued call run, until all
        // four contours have arrived.
        QTRY_COMPARE_WITH_TIMEOUT(received, std::size_t(4), 20000);
        QVERIFY(on_this_thread);
        worker.wait();
    }

    void bitmap_reads_back()
    {
        // A width of 13 forces padding at the end of each BMP row, and the three black pixels at
        // two corners and inside catch a mirrored or flipped image.
        cv::Mat mask(5, 13, CV_8U, cv::Scalar(255));
        mask.at<uchar>(0, 0) = 0;
        mask.at<uchar>(4, 12) = 0;
        mask.at<uchar>(2, 8) = 0;
        const QString path = QDir::temp().filePath(QStringLiteral("m.bmp"));
        QVERIFY(write_mask_bmp(mask, path).ok());
        const cv::Mat back = cv::imread(path.toStdString(), cv::IMREAD_GRAYSCALE);
        QCOMPARE(back.size(), mask.size());
        // Reading the bitmap back gives no differing pixel.
        QCOMPARE(cv::countNonZero(back != mask), 0);
        // Writing into a folder that does not exist must fail with a non-empty message.
        const Outcome<void> refused = write_mask_bmp(mask, QStringLiteral("/nonexistent-dir/m.bmp"));
        QVERIFY(!refused);
        QVERIFY(!refused.error().isEmpty());
    }
};

// The macro provides main() for this QTest class.
VELMORA_TEST_MAIN(TestVectorizerWorker)
#include "test_vectorizer_worker.moc"

// The waits the program promises, measured (the tests prove them with signals and states, never
// with a clock): the quiet period before a run, how soon an abort or a failed band ends potrace's
// children, how long closing the window waits for a run, and when a silent update server is given
// up. Each figure is printed beside the time the program aims at.
//   bench_waits
#include "common/settings_store.h"
#include "fake_potrace.h"
#include "gui/processing_cycle.h"
#include "gui/velmora.h"
#include "https_test_server.h"
#include "serve_until.h"
#include "stubborn_worker.h"
#include "trace_pages.h"
#include "update/update_fetch.h"
#include "update/update_info.h"
#include "vectorize/banded_trace.h"
#include "vectorize/trace_bands.h"
#include "vectorize/vectorizer_worker.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace velmora;

namespace {

// Longer than any wait measured here: a child or a time-out of this length never ends by itself.
constexpr int HOUR_MS = 3600 * 1000;

// Milliseconds with sub-millisecond precision, from the timer's nanoseconds: 1 234 567 ns reads as
// 1.2 ms.
double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The label is padded to 58 columns and the figure right-aligned to one decimal, then the aim in
// brackets. Output is flushed at once, so each figure appears even if a later measure hangs.
void report(const char* what, double measured, const char* aim)
{
    std::printf("%-58s %9.1f ms   (%s)\n", what, measured, aim);
    std::fflush(stdout);
}

// The clock starts at the second of two requests made 100 ms apart. The figure therefore shows
// whether the second request restarted the wait rather than joining the first one's.
void quiet_period()
{
    ProcessingCycle cycle;
    QElapsedTimer since_last;
    bool due = false;
    QObject::connect(&cycle, &ProcessingCycle::due, [&] { due = true; });
    cycle.request(false);
    // A condition that is never true just serves events for 100 ms, so the cycle's timers keep
    // running between the two requests.
    serve_until([] { return false; }, 100);
    cycle.request(false);
    since_last.start();
    // If due never arrives, the figure reads about 10 000 ms instead.
    serve_until([&] { return due; }, 10000);
    report("quiet period: from the last of two requests to the run", ms(since_last), "300 ms");
}

// The fake potrace writes its shell's pid and then sleeps for an hour. Abort is timed only once
// that pid file has content, so it lands while the child is running.
void worker_abort(const QString& bin)
{
    const QString pid_file = QDir(bin).filePath(QStringLiteral("abort.pid"));
    // Removed first, so the wait below can only end on this child's pid.
    QFile::remove(pid_file);
    // A white 400×300 picture with a filled black circle gives potrace something to trace.
    cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(picture, cv::Point(200, 150), 100, cv::Scalar(0, 0, 0), cv::FILLED);
    VectorizerWorker worker(picture, RunParams{},
                            {test::fake_potrace(bin, QStringLiteral("hanging"), "echo $$ > '" + pid_file.toUtf8() + "'\nexec sleep 3600"),
                             HOUR_MS});
    worker.start();
    QElapsedTimer wait;
    wait.start();
    while (QFileInfo(pid_file).size() == 0 && wait.elapsed() < 10000) QThread::msleep(5);
    QElapsedTimer t;
    t.start();
    worker.abort();
    // The figure covers both the abort and the worker thread's end.
    worker.wait();
    report("a run told to stop while potrace traces: until it ends", ms(t), "at once, under 2 s");
}

// Two measures on an 800×1100 page cut into two bands, each run with two children at a time.
void bands(const QString& bin)
{
    const cv::Mat page = test::dithered_gradient(800, 1100);
    const std::vector<TraceBand> cut = trace_bands(page, 2);
    // The first child started fails, the others would trace for an hour.
    const QByteArray lock = QDir(bin).filePath(QStringLiteral("band.lock")).toUtf8();
    // mkdir is atomic, so only the first child to run it exits with status 3. Clearing the lock
    // beforehand lets that first mkdir succeed.
    QDir(QString::fromUtf8(lock)).removeRecursively();
    const PotraceSettings failing{
        test::fake_potrace(bin, QStringLiteral("band"), "if mkdir '" + lock + "' 2>/dev/null; then exit 3; fi\nexec sleep 3600"),
        HOUR_MS, POTRACE_MEMORY_LIMIT_MB, 2};
    QElapsedTimer t;
    t.start();
    (void)trace_bands_with_potrace(page, cut, 1.0, 0.2, 2, failing);
    report("a failing band: until the others are ended", ms(t), "at once, under 10 s");

    const PotraceSettings hanging{test::fake_potrace(bin, QStringLiteral("hanging-band"), "exec sleep 3600"), HOUR_MS,
                                  POTRACE_MEMORY_LIMIT_MB, 2};
    // Set from another thread after 500 ms and read by the trace through its pointer.
    std::atomic<bool> abort{false};
    QElapsedTimer since_abort;
    std::thread stopper([&] {
        QThread::msleep(500);  // both children run by then
        // The clock starts just before the flag is set, so the 500 ms head start is not counted.
        since_abort.start();
        abort.store(true);
    });
    (void)trace_bands_with_potrace(page, cut, 1.0, 0.2, 2, hanging, nullptr, &abort);
    // Joined before the report, so since_abort is never read while the other thread may still be
    // starting it.
    stopper.join();
    report("an abort while two bands trace: until every child is ended", ms(since_abort), "at once, under 10 s");
}

// Three closes are timed: with no run, with a run whose potrace sleeps, and with a worker that
// ignores the request to stop.
void closing(const QString& bin)
{
    const cv::Mat picture(60, 80, CV_8UC3, cv::Scalar(255, 255, 255));
    {
        Velmora w;
        w.show();
        QElapsedTimer t;
        t.start();
        w.close();
        report("closing the window without a run", ms(t), "at once, under 1 s");
    }
    {
        Velmora w;
        w.show();
        // Replaces the tracer with one whose child sleeps for an hour, so only killing it ends the
        // run.
        w.cycle().set_tracer({test::fake_potrace(bin, QStringLiteral("slow"), "exec sleep 3600"), HOUR_MS});
        w.cycle().start(picture, RunParams{});
        QThread::msleep(300);  // potrace has started
        QElapsedTimer t;
        t.start();
        w.close();
        report("closing the window while potrace traces", ms(t), "at once, under 1.5 s");
    }
    QPointer<test::StubbornWorker> stubborn;
    {
        Velmora w;
        w.show();
        // Each worker the cycle makes is a StubbornWorker. The QPointer kept here becomes null
        // once that worker is deleted.
        w.cycle().set_worker_factory([&](const cv::Mat& pic, RunParams params, PotraceSettings tracer) -> VectorizerWorker* {
            auto* worker = new test::StubbornWorker(pic, std::move(params), std::move(tracer));
            stubborn = worker;
            return worker;
        });
        w.cycle().start(picture, RunParams{});
        QElapsedTimer t;
        t.start();
        w.close();
        // This close is expected to take about CLOSE_WAIT_MS before giving up on the run.
        report("closing the window while a run will not stop", ms(t), "gives up after CLOSE_WAIT_MS, 3 s");
    }
    // The worker can outlive the window. Releasing it and serving events until it is deleted, up
    // to 10 s, keeps it from running past this measure.
    if (stubborn) {
        stubborn->release = true;
        serve_until([&] { return stubborn.isNull(); }, 10000);
    }
}

void silent_update_server()
{
    test::HttpsTestServer server;
    server.stay_silent();
    // A 1000 ms time-out first, then the default one, against a server that never answers.
    for (int timeout : {1000, UpdateFetchSettings{}.timeout_ms}) {
        UpdateFetchSettings s;
        s.source.url = server.url(QStringLiteral("/version.json"));
        // The test server's certificate is added to those trusted, so only the server's silence
        // can end the request.
        s.extra_ca = {server.certificate()};
        s.timeout_ms = timeout;
        QElapsedTimer t;
        t.start();
        (void)fetch_update_info(s, false);
        const QByteArray what = "a silent update server, time-out " + QByteArray::number(timeout) + " ms: given up after";
        report(what.constData(), ms(t), "the time-out");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Windows are drawn offscreen, so the bench needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home for the settings, session and logs: the user's own stay untouched.
    QTemporaryDir home;
    // Every location the program may write to points into the temporary folder, which is removed
    // when home goes out of scope.
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "APPDATA", "TMPDIR"}) qputenv(var, home.path().toUtf8());
    QApplication app(argc, argv);
    // With the update source pointed at the local machine and automatic checks turned off, the
    // windows opened below start no update check over the network.
    set_update_source_override({QStringLiteral("https://127.0.0.1:9/version.json"), {QStringLiteral("127.0.0.1")}, {}});
    open_settings()->setValue(QStringLiteral("update/auto"), false);
    // Folder for the fake potrace scripts that the measures create.
    const QString bin = home.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);

    // The measures run one after another in the same application and print in this order.
    quiet_period();
    worker_abort(bin);
    bands(bin);
    closing(bin);
    silent_update_server();
    return 0;
}

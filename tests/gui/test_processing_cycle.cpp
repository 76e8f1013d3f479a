// The processing cycle alone, with a short quiet period and workers that end as each case says:
// requests merged into one run, a newer run superseding an older one, and the action deferred to
// the next result, which a failure drops. No window, no potrace.
#include "gui/processing_cycle.h"
#include "test_main.h"
#include "vectorize/vectorizer_worker.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <memory>

using namespace velmora;

namespace {

// How a fake run ends.
enum class End {
    Result,        // delivers a result tagged with its picture's width
    Failure,       // delivers a failure naming its picture's width
    WhenAborted,   // runs until it is told to stop, then delivers nothing
};

// A worker that does no tracing: it ends as it was told to when it was made.
class FakeWorker : public VectorizerWorker {
public:
    FakeWorker(const cv::Mat& picture, RunParams params, PotraceSettings tracer, End end)
        : VectorizerWorker(picture, std::move(params), std::move(tracer)), _width(picture.cols), _end(end)
    {
    }

protected:
    void run() override
    {
        switch (_end) {
        case End::Result: {
            RunResult result;
            result.width = _width;
            emit results()->finished(result);
            break;
        }
        case End::Failure:
            emit results()->error(QString::number(_width));
            break;
        case End::WhenAborted:
            while (!is_aborted()) QThread::msleep(1);
            break;
        }
    }

private:
    int _width;
    End _end;
};

// A picture that names its run: the fake's result carries its width.
cv::Mat picture(int tag)
{
    return cv::Mat(1, tag, CV_8UC3, cv::Scalar(255, 255, 255));
}

// A cycle whose runs end, in order, as `ends` says.
struct Bench {
    explicit Bench(int debounce_ms = 0) : cycle(nullptr, debounce_ms)
    {
        cycle.set_worker_factory([this](const cv::Mat& pic, RunParams params, PotraceSettings tracer) -> VectorizerWorker* {
            const End end = ends.empty() ? End::Result : ends.front();
            if (!ends.empty()) ends.pop_front();
            ++made;
            return new FakeWorker(pic, std::move(params), std::move(tracer), end);
        });
    }

    ProcessingCycle cycle;
    std::deque<End> ends;
    int made = 0;
};

}  // namespace

Q_DECLARE_METATYPE(End)

class TestProcessingCycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<RunResult>();
    }

    void the_window_keeps_its_quiet_period()
    {
        // The window builds its cycle with the default: requests merge 300 ms after the last.
        QCOMPARE(ProcessingCycle().debounce_ms(), 300);
        QCOMPARE(ProcessingCycle(nullptr, 7).debounce_ms(), 7);
    }

    void requests_merge_into_one_run_data()
    {
        QTest::addColumn<QList<bool>>("fits");  // one request each, in order
        QTest::newRow("one request") << QList<bool>{false};
        QTest::newRow("one request that fits") << QList<bool>{true};
        QTest::newRow("three requests") << QList<bool>{false, false, false};
        QTest::newRow("the last request's fit counts") << QList<bool>{true, true, false};
        QTest::newRow("a late fit counts") << QList<bool>{false, false, false, false, true};
    }

    void requests_merge_into_one_run()
    {
        QFETCH(QList<bool>, fits);
        Bench bench;
        connect(&bench.cycle, &ProcessingCycle::due, &bench.cycle, [&] { bench.cycle.start(picture(5), RunParams{}); });
        QSignalSpy due(&bench.cycle, &ProcessingCycle::due);
        QSignalSpy succeeded(&bench.cycle, &ProcessingCycle::succeeded);
        for (bool fit : fits) bench.cycle.request(fit);
        QVERIFY(bench.cycle.waiting());
        QCOMPARE(due.count(), 0);  // not before the quiet period has ended
        QCOMPARE(bench.cycle.fit_pending(), fits.last());
        QCOMPARE(bench.cycle.requests(), int(fits.size()));

        QVERIFY(succeeded.wait(10000));
        QCOMPARE(due.count(), 1);
        QCOMPARE(bench.made, 1);
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(succeeded[0][1].toBool(), fits.last());
        QVERIFY(!bench.cycle.waiting());  // nothing left to become due
        QVERIFY(!bench.cycle.running());
    }

    // A request made while the quiet period runs starts it again: a timer started with the first
    // request and a quarter longer than the period ends before the cycle's. Overdue timers fire in
    // the order of their deadlines, so a slow machine keeps the order.
    void a_request_restarts_the_quiet_period()
    {
        const int period = 200;
        Bench bench(period);
        QStringList order;
        connect(&bench.cycle, &ProcessingCycle::due, &bench.cycle, [&] { order << QStringLiteral("due"); });
        bench.cycle.request(false);
        QTimer::singleShot(period + period / 4, Qt::PreciseTimer, &bench.cycle, [&] { order << QStringLiteral("first period"); });
        QTimer::singleShot(period / 2, Qt::PreciseTimer, &bench.cycle, [&] {
            order << QStringLiteral("second request");
            bench.cycle.request(true);
        });
        QTRY_VERIFY_WITH_TIMEOUT(order.contains(QStringLiteral("due")), 10000);
        QCOMPARE(order, (QStringList{QStringLiteral("second request"), QStringLiteral("first period"), QStringLiteral("due")}));
        QCOMPARE(bench.cycle.requests(), 2);
        QVERIFY(bench.cycle.fit_pending());
    }

    void a_newer_run_supersedes_an_older_one_data()
    {
        QTest::addColumn<End>("older");
        QTest::addColumn<bool>("older_done");  // the older run has ended, its outcome still queued
        QTest::addColumn<End>("newer");
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("failures");
        QTest::newRow("in flight, then a result") << End::WhenAborted << false << End::Result << 1 << 0;
        QTest::newRow("in flight, then a failure") << End::WhenAborted << false << End::Failure << 0 << 1;
        QTest::newRow("a queued result is stale") << End::Result << true << End::Result << 1 << 0;
        QTest::newRow("a queued failure is stale") << End::Failure << true << End::Result << 1 << 0;
        QTest::newRow("a queued result, then a failure") << End::Result << true << End::Failure << 0 << 1;
    }

    void a_newer_run_supersedes_an_older_one()
    {
        QFETCH(End, older);
        QFETCH(bool, older_done);
        QFETCH(End, newer);
        QFETCH(int, results);
        QFETCH(int, failures);
        const int older_tag = 3;
        const int newer_tag = 4;

        Bench bench;
        bench.ends = {older, newer};
        QSignalSpy succeeded(&bench.cycle, &ProcessingCycle::succeeded);
        QSignalSpy failed(&bench.cycle, &ProcessingCycle::failed);
        bench.cycle.start(picture(older_tag), RunParams{});
        QPointer<VectorizerWorker> first = bench.cycle.worker();
        QVERIFY(first);
        QVERIFY(bench.cycle.running());
        // Waiting on the thread, not the event loop: what the older run delivered stays queued.
        if (older_done) QVERIFY(first->wait(10000));

        bench.cycle.start(picture(newer_tag), RunParams{});
        QVERIFY(bench.cycle.worker() != first.data());
        QVERIFY(bench.cycle.running());
        if (!older_done) QVERIFY(first->is_aborted());  // told to stop and waited for

        QTRY_VERIFY_WITH_TIMEOUT(!bench.cycle.running(), 10000);
        QCOMPARE(succeeded.count(), results);
        QCOMPARE(failed.count(), failures);
        if (results) QCOMPARE(succeeded[0][0].value<RunResult>().width, newer_tag);
        if (failures) QCOMPARE(failed[0][0].toString(), QString::number(newer_tag));
        // Every worker deletes itself once its thread has ended.
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 10000);
    }

    void a_deferred_action_follows_only_a_result_data()
    {
        QTest::addColumn<End>("end");
        QTest::addColumn<bool>("stopped");  // the run is stopped instead of ending
        QTest::addColumn<bool>("performed");
        QTest::newRow("a result") << End::Result << false << true;
        QTest::newRow("a failure") << End::Failure << false << false;
        QTest::newRow("stopped") << End::WhenAborted << true << false;
    }

    void a_deferred_action_follows_only_a_result()
    {
        QFETCH(End, end);
        QFETCH(bool, stopped);
        QFETCH(bool, performed);

        Bench bench;
        bench.ends = {end};
        QSignalSpy succeeded(&bench.cycle, &ProcessingCycle::succeeded);
        QSignalSpy failed(&bench.cycle, &ProcessingCycle::failed);
        int ran = 0;
        int results_seen_by_action = -1;
        auto token = std::make_shared<int>();
        const std::weak_ptr<int> action_alive = token;
        bench.cycle.start(picture(2), RunParams{});
        bench.cycle.after_next_result([&, token] {
            ++ran;
            results_seen_by_action = int(succeeded.count());
        });
        token.reset();
        QVERIFY(bench.cycle.has_deferred_action());

        if (stopped) {
            bench.cycle.stop(10000);
            QVERIFY(!bench.cycle.running());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!bench.cycle.running(), 10000);
        }
        QVERIFY(!bench.cycle.has_deferred_action());
        if (performed) {
            QTRY_COMPARE_WITH_TIMEOUT(ran, 1, 10000);
            QCOMPARE(results_seen_by_action, 1);  // after the result was shown
        } else {
            QVERIFY(action_alive.expired());  // dropped: nothing can perform it any more
            QCOMPARE(ran, 0);
            QCOMPARE(failed.count(), end == End::Failure ? 1 : 0);
        }
        QCOMPARE(succeeded.count(), performed ? 1 : 0);
    }

    void a_shut_cycle_ignores_requests_and_starts()
    {
        Bench bench;
        QSignalSpy due(&bench.cycle, &ProcessingCycle::due);
        bench.cycle.request(false);
        bench.cycle.shut(0);
        QVERIFY(!bench.cycle.waiting());
        bench.cycle.request(false);
        bench.cycle.start(picture(1), RunParams{});
        QVERIFY(!bench.cycle.waiting());
        QVERIFY(!bench.cycle.running());
        QCOMPARE(bench.cycle.requests(), 1);
        QCOMPARE(bench.made, 0);
        QCOMPARE(due.count(), 0);
    }
};

VELMORA_TEST_MAIN(TestProcessingCycle)
#include "test_processing_cycle.moc"

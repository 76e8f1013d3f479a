// Tracing in bands: the cut rows respect every tie potrace has between parts, and the joined paths
// are exactly those of one potrace run over the whole mask; failures, hangs and aborts end every
// child.
#include "fake_potrace.h"
#include "test_main.h"
#include "trace_pages.h"

#include "diagnostics/failure.h"
#include "vectorize/banded_trace.h"
#include "common/potrace_locator.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <random>

#include <signal.h>
#include <thread>

using namespace velmora;

namespace {

constexpr double ALPHA = 1.0;
constexpr double OPTTOL = 0.2;
// A potrace time-out beyond the test's own limit (300 s): a call that returns did not wait for it.
constexpr int HOUR_MS = 3600 * 1000;

// White paper (255) with black (0) drawn on it, as the masks potrace gets.
cv::Mat paper(int w, int h)
{
    return cv::Mat(h, w, CV_8UC1, cv::Scalar(255));
}

// Random blobs and specks, some touching at corners.
cv::Mat scattered_blobs(unsigned seed)
{
    std::mt19937 rng(seed);
    cv::Mat m = paper(900, 1400);
    std::uniform_int_distribution<int> x(0, 899), y(0, 1399), r(1, 20);
    for (int i = 0; i < 250; ++i) cv::circle(m, cv::Point(x(rng), y(rng)), r(rng), i % 5 == 0 ? 255 : 0, cv::FILLED);
    for (int i = 0; i < 3000; ++i) m.at<uchar>(y(rng), x(rng)) = static_cast<uchar>(i % 2 ? 0 : 255);
    return m;
}

std::optional<std::vector<PotracePath>> trace_whole(const cv::Mat& mask, int turdsize)
{
    return run_potrace_child(mask, ALPHA, OPTTOL, turdsize, {potrace_exe(), 60000});
}

std::size_t segment_count(const std::vector<PotracePath>& paths)
{
    std::size_t n = 0;
    for (const PotracePath& p : paths) n += p.size();
    return n;
}

// Where two traces first differ, for the failure message.
QString first_difference(const std::vector<PotracePath>& a, const std::vector<PotracePath>& b)
{
    if (a.size() != b.size()) return QStringLiteral("%1 paths against %2").arg(a.size()).arg(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t k = 0; k < std::min(a[i].size(), b[i].size()); ++k) {
            const auto text = [](const Segment& s) {
                QString t = s.kind == Segment::Kind::Line ? QStringLiteral("line") : QStringLiteral("cubic");
                for (const QPointF& p : {s.p0, s.p1, s.p2, s.p3}) t += QStringLiteral(" (%1, %2)").arg(p.x()).arg(p.y());
                return t;
            };
            if (!(a[i][k] == b[i][k]))
                return QStringLiteral("segment %1: %2 against %3").arg(k).arg(text(a[i][k]), text(b[i][k]));
        }
        if (a[i].size() != b[i].size()) return QStringLiteral("%1 segments against %2").arg(a[i].size()).arg(b[i].size());
    }
    return {};
}

// The process ids the stand-in tracers wrote, one per line.
QList<qint64> recorded_pids(const QString& file)
{
    QList<qint64> pids;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty()) pids << line.trimmed().toLongLong();
    return pids;
}

bool alive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// A stand-in that records its pid, then makes the first child started do `first` and every later
// one `other`.
PotraceSettings first_and_others(const QString& dir, const QString& name, const QByteArray& first, const QByteArray& other,
                                 int timeout_ms)
{
    const QByteArray pids = QDir(dir).filePath(name + QStringLiteral(".pids")).toUtf8();
    const QByteArray lock = QDir(dir).filePath(name + QStringLiteral(".lock")).toUtf8();
    QFile::remove(QString::fromUtf8(pids));
    QDir(QString::fromUtf8(lock)).removeRecursively();
    const QByteArray body = "echo $$ >> '" + pids + "'\nif mkdir '" + lock + "' 2>/dev/null; then " + first + "; fi\n" + other;
    return {test::fake_potrace(dir, name, body), timeout_ms, POTRACE_MEMORY_LIMIT_MB, 2};
}

bool no_folder_left()
{
    return QDir::temp().entryList({QStringLiteral("velmora-potrace-*")}, QDir::Dirs).isEmpty();
}

}  // namespace

class TestBandedTrace : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(!potrace_exe().isEmpty()); }

    void cuts_respect_every_tie_data()
    {
        QTest::addColumn<cv::Mat>("mask");
        QTest::addColumn<int>("cut");  // a row that must not be cut
        QTest::addColumn<bool>("tied");
        {
            cv::Mat m = paper(60, 60);
            cv::rectangle(m, cv::Rect(10, 10, 5, 30), 0, cv::FILLED);
            QTest::newRow("one tall part") << m << 25 << true;
            QTest::newRow("below it") << m << 45 << false;
        }
        {
            // A dot inside a ring, away from it: the ring's hole nests it.
            cv::Mat m = paper(60, 60);
            cv::circle(m, cv::Point(30, 30), 22, 0, 2);
            cv::rectangle(m, cv::Rect(28, 40, 3, 3), 0, cv::FILLED);
            QTest::newRow("island in a hole, cut under the ring's widest row") << m << 39 << true;
        }
        {
            // Two pixels meeting at a corner (rows 20, 21) and a separate dot three rows below: the
            // turn at the corner counts the dot's pixels.
            cv::Mat m = paper(60, 60);
            m.at<uchar>(20, 20) = 0;
            m.at<uchar>(21, 21) = 0;
            m.at<uchar>(24, 22) = 0;
            QTest::newRow("dot within the turn rule's reach") << m << 23 << true;
            cv::Mat far = paper(60, 60);
            far.at<uchar>(20, 20) = 0;
            far.at<uchar>(21, 21) = 0;
            far.at<uchar>(26, 22) = 0;
            QTest::newRow("dot beyond it") << far << 23 << false;
            cv::Mat straight = paper(60, 60);
            straight.at<uchar>(20, 20) = 0;
            straight.at<uchar>(21, 20) = 0;
            straight.at<uchar>(24, 22) = 0;
            QTest::newRow("no corner contact") << straight << 23 << false;
        }
    }
    void cuts_respect_every_tie()
    {
        QFETCH(cv::Mat, mask);
        QFETCH(int, cut);
        QFETCH(bool, tied);
        QCOMPARE(bool(tied_rows(mask)[static_cast<std::size_t>(cut)]), tied);
    }

    void bands_cover_the_page_and_balance()
    {
        const cv::Mat page = test::dithered_gradient(800, 1100);
        const std::vector<TraceBand> one = trace_bands(page, 1);
        QCOMPARE(one, (std::vector<TraceBand>{{0, 1100}}));
        for (int jobs : {2, 3, 4}) {
            const std::vector<TraceBand> bands = trace_bands(page, jobs, 0);
            QVERIFY(bands.size() >= 2);
            QVERIFY(static_cast<int>(bands.size()) <= jobs);
            QCOMPARE(bands.front().top, 0);
            QCOMPARE(bands.back().bottom, 1100);
            const std::vector<bool> tied = tied_rows(page);
            for (std::size_t i = 1; i < bands.size(); ++i) {
                QCOMPARE(bands[i].top, bands[i - 1].bottom);
                QVERIFY(!tied[static_cast<std::size_t>(bands[i].top)]);
            }
        }
        // A small page stays whole.
        cv::Mat small = paper(100, 100);
        cv::circle(small, cv::Point(50, 50), 20, 0, cv::FILLED);
        QCOMPARE(trace_bands(small, 4).size(), std::size_t(1));
    }

    void joined_bands_equal_one_trace_data()
    {
        QTest::addColumn<cv::Mat>("mask");
        QTest::addColumn<int>("turdsize");
        QTest::newRow("dithered gradient") << test::dithered_gradient(1000, 1400) << 2;
        QTest::newRow("nested shapes") << test::nested_shapes() << 1;
        QTest::newRow("blobs and specks, seed 1") << scattered_blobs(1) << 1;
        QTest::newRow("blobs and specks, seed 2, turd size 6") << scattered_blobs(2) << 6;
    }
    void joined_bands_equal_one_trace()
    {
        QFETCH(cv::Mat, mask);
        QFETCH(int, turdsize);
        const auto whole = trace_whole(mask, turdsize);
        QVERIFY(whole.has_value());
        QVERIFY(segment_count(*whole) > 100);
        for (int jobs : {2, 3}) {
            QVERIFY2(trace_bands(mask, jobs, 0).size() >= 2, "the mask must be cut for this test to mean anything");
            PotraceSettings settings{potrace_exe(), 60000, POTRACE_MEMORY_LIMIT_MB, jobs};
            // The page-size threshold is for speed; these pages are cut whatever their size.
            const auto joined = trace_bands_with_potrace(mask, trace_bands(mask, jobs, 0), ALPHA, OPTTOL, turdsize, settings);
            QVERIFY(joined.has_value());
            QVERIFY2(*joined == *whole, qPrintable(QStringLiteral("jobs %1: %2").arg(jobs).arg(first_difference(*joined, *whole))));
        }
    }

    void parallel_trace_equals_one_trace()
    {
        // Through the real entry point, with its own band choice.
        const cv::Mat page = test::dithered_gradient(1400, 1900);
        const auto whole = trace_whole(page, 2);
        QVERIFY(whole.has_value());
        PotraceTiming timing;
        const auto parallel =
            trace_with_potrace(page, ALPHA, OPTTOL, 2, {potrace_exe(), 60000, POTRACE_MEMORY_LIMIT_MB, 2}, &timing);
        QCOMPARE(timing.bands, 2);
        QVERIFY(parallel.has_value());
        QVERIFY2(*parallel == *whole, qPrintable(first_difference(*parallel, *whole)));
    }

    void a_band_that_cannot_serve_fails_the_whole_trace()
    {
        const cv::Mat page = test::dithered_gradient(800, 1100);
        QCOMPARE(trace_bands(page, 2).size(), std::size_t(2));
        // The other band would hang for the whole time-out, an hour, beyond the test's own limit:
        // the call returns only if the failure ends it.
        const PotraceSettings settings =
            first_and_others(test::sandbox_root(), QStringLiteral("fail-band"), "exit 3", "exec sleep 3600", HOUR_MS);
        QVERIFY(!trace_bands_with_potrace(page, trace_bands(page, 2), ALPHA, OPTTOL, 2, settings).has_value());
        const QList<qint64> pids = recorded_pids(test::sandbox_root() + QStringLiteral("/fail-band.pids"));
        QCOMPARE(pids.size(), 2);
        for (qint64 pid : pids) QVERIFY(!alive(pid));
        QVERIFY(no_folder_left());
    }

    void a_hanging_band_times_out_and_stops_the_others()
    {
        const cv::Mat page = test::dithered_gradient(800, 1100);
        // The hanging band outlasts the test's own limit: the call returns only by the time-out.
        const PotraceSettings settings = first_and_others(test::sandbox_root(), QStringLiteral("hang-band"),
                                                          "exec '" + potrace_exe().toUtf8() + "' \"$@\"", "exec sleep 3600", 1500);
        QVERIFY_THROWS_EXCEPTION(Error, trace_bands_with_potrace(page, trace_bands(page, 2), ALPHA, OPTTOL, 2, settings));
        const QList<qint64> pids = recorded_pids(test::sandbox_root() + QStringLiteral("/hang-band.pids"));
        QCOMPARE(pids.size(), 2);
        for (qint64 pid : pids) QVERIFY(!alive(pid));
        QVERIFY(no_folder_left());
    }

    void an_abort_stops_every_band()
    {
        const cv::Mat page = test::dithered_gradient(800, 1100);
        const QString pid_file = test::sandbox_root() + QStringLiteral("/abort-band.pids");
        QFile::remove(pid_file);
        // The children and the time-out outlast the test's own limit: the call returns only by the abort.
        const QByteArray body = "echo $$ >> '" + pid_file.toUtf8() + "'\nexec sleep 3600";
        const PotraceSettings settings{test::fake_potrace(test::sandbox_root(), QStringLiteral("abort-band"), body), HOUR_MS,
                                       POTRACE_MEMORY_LIMIT_MB, 2};
        std::atomic<bool> abort{false};
        std::thread stopper([&] {
            // Once both children run.
            for (int i = 0; i < 400 && recorded_pids(pid_file).size() < 2; ++i) QThread::msleep(25);
            abort.store(true);
        });
        const auto paths = trace_bands_with_potrace(page, trace_bands(page, 2), ALPHA, OPTTOL, 2, settings, nullptr, &abort);
        stopper.join();
        QVERIFY(!paths.has_value());
        const QList<qint64> pids = recorded_pids(pid_file);
        QCOMPARE(pids.size(), 2);
        for (qint64 pid : pids) QVERIFY(!alive(pid));
        QVERIFY(no_folder_left());
    }

    void the_whole_page_child_started_while_bands_are_sought_data()
    {
        QTest::addColumn<cv::Mat>("page");
        QTest::addColumn<int>("bands");
        cv::Mat net = test::dithered_gradient(800, 1100);
        cv::rectangle(net, cv::Rect(0, 0, 800, 4), 0, cv::FILLED);  // a frame ties every row to the next
        cv::rectangle(net, cv::Rect(0, 0, 4, 1100), 0, cv::FILLED);
        QTest::newRow("a page that cannot be cut: that child serves") << net << 1;
        QTest::newRow("a page that can: it is stopped") << test::dithered_gradient(800, 1100) << 2;
    }
    void the_whole_page_child_started_while_bands_are_sought()
    {
        QFETCH(cv::Mat, page);
        QFETCH(int, bands);
        QCOMPARE(int(trace_bands(page, 2).size()), bands);
        const QString pid_file = test::sandbox_root() + QStringLiteral("/whole.pids");
        QFile::remove(pid_file);
        const QByteArray body = "echo $$ >> '" + pid_file.toUtf8() + "'\nexec '" + potrace_exe().toUtf8() + "' \"$@\"";
        const PotraceSettings settings{test::fake_potrace(test::sandbox_root(), QStringLiteral("whole-potrace"), body), 60000,
                                       POTRACE_MEMORY_LIMIT_MB, 2};
        PotraceTiming timing;
        const auto paths = trace_with_potrace(page, ALPHA, OPTTOL, 2, settings, &timing);
        QVERIFY(paths.has_value());
        QVERIFY(*paths == *trace_whole(page, 2));
        QCOMPARE(timing.bands, bands);
        // The whole page's child always started; the bands' children only when there were bands.
        const QList<qint64> pids = recorded_pids(pid_file);
        QCOMPARE(pids.size(), bands == 1 ? 1 : 3);
        for (qint64 pid : pids) QVERIFY(!alive(pid));
        QVERIFY(no_folder_left());
    }

    void an_abort_while_bands_are_sought_stops_the_child()
    {
        const cv::Mat page = test::dithered_gradient(800, 1100);
        const QString pid_file = test::sandbox_root() + QStringLiteral("/early.pids");
        QFile::remove(pid_file);
        const QByteArray body = "echo $$ >> '" + pid_file.toUtf8() + "'\nexec sleep 3600";
        const PotraceSettings settings{test::fake_potrace(test::sandbox_root(), QStringLiteral("early-potrace"), body), HOUR_MS,
                                       POTRACE_MEMORY_LIMIT_MB, 2};
        std::atomic<bool> abort{true};  // set before anything runs; the child would outlast the test's own limit
        QVERIFY(!trace_with_potrace(page, ALPHA, OPTTOL, 2, settings, nullptr, &abort).has_value());
        for (qint64 pid : recorded_pids(pid_file)) QVERIFY(!alive(pid));
        QVERIFY(no_folder_left());
    }
};

VELMORA_TEST_MAIN(TestBandedTrace)
#include "test_banded_trace.moc"

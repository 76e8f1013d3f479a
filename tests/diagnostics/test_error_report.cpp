// Error reports: layout, the per-failure cap, stacks of our own failures, other threads.
#include "build_identity.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "diagnostics/failure.h"
#include "diagnostics/log.h"
#include "log_reader.h"
#include "test_main.h"

#include <QThread>
#include <QtTest>

using namespace velmora;

// Not static and not inlined: the stack of the failure must name it.
__attribute__((noinline)) void velmora_test_fails_here(const char* what)
{
    // The traceback must end with this type name and message, and this frame must appear in it by
    // name.
    throw Error(std::string(what));
}

// Being volatile, the store after the call cannot be dropped by the optimiser, so the call below
// is not the function's last action.
volatile int calls_after_failure = 0;

__attribute__((noinline)) void velmora_test_calls_failing(const char* what)
{
    velmora_test_fails_here(what);
    calls_after_failure = calls_after_failure + 1;  // keeps this frame on the stack (no tail call)
}

namespace {


// Runs the two-frame failing chain and returns log_exception's report. An empty result means
// log_exception declined to report, which the cap test relies on. The fallback after the try is
// never reached, because the thrower always throws.
QString report_of(const char* what, const QString& where)
{
    try {
        velmora_test_calls_failing(what);
    } catch (...) {
        // Called inside the catch, where the exception is still the current one for log_exception
        // to describe.
        return log_exception(where);
    }
    return {};
}

}  // namespace

class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    // First: no breadcrumbs and no window yet.
    void layout_of_a_report()
    {
        QString report;
        // log_appended_by returns what the closure added to the log. Equality shows the returned
        // report was written whole, and nothing else was logged with it.
        const QString added = test::log_appended_by([&] { report = report_of("pierwszy błąd", QStringLiteral("Import pliku")); });
        QCOMPARE(added, report);
        const QStringList lines = report.split(u'\n');
        // A rule of 72 '=' characters sits above and below the heading line.
        const QString sep(72, u'=');
        QCOMPARE(lines[0], sep);
        // Heading: a bracketed date and time, two spaces, then "BŁĄD: " and the `where` text.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]  BŁĄD: Import pliku$"))
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], sep);
        QCOMPARE(lines[3], test::product_tag() + u' ' + test::my_version() + QStringLiteral(" (FULL)"));
        QVERIFY(lines[4].startsWith(QStringLiteral("System: ")));
        QVERIFY(report.contains(QStringLiteral("\nQt: ") + QString::fromLatin1(qVersion()) + u'\n'));
        QVERIFY(report.contains(QStringLiteral("\nOpenCV: 4.")));
        QVERIFY(report.contains(QStringLiteral("\npotrace: ")));
        // Each section heading is preceded by a blank line; this slot runs first, so both
        // placeholders show.
        QVERIFY(report.contains(QStringLiteral("\n\n--- Stan programu ---\n(okno główne jeszcze nie utworzone)\n")));
        QVERIFY(report.contains(QStringLiteral("\n\n--- Ostatnie akcje ---\n(brak)\n")));
        QVERIFY(report.contains(QStringLiteral("\n\n--- Traceback ---\n")));
        // Type, message and where it was thrown, most recent call last.
        QVERIFY(report.endsWith(QStringLiteral("velmora::Error: pierwszy błąd\n")));
        // Both names are searched only after the traceback heading. indexOf gives -1 when absent,
        // so "> 0" also checks that they were found. Most recent call last puts the caller before
        // the thrower.
        const qsizetype tb = report.indexOf(QStringLiteral("--- Traceback ---"));
        const qsizetype thrower = report.indexOf(QStringLiteral("velmora_test_fails_here"), tb);
        const qsizetype caller = report.indexOf(QStringLiteral("velmora_test_calls_failing"), tb);
        QVERIFY2(thrower > 0 && caller > 0 && caller < thrower, qPrintable(report.mid(tb)));
    }

    void breadcrumbs_are_quoted_oldest_first()
    {
        // The report must list these two crumbs oldest first, and as the last entries before the
        // traceback.
        crumb(QStringLiteral("Crop 100×50"));
        crumb(QStringLiteral("Usuń szum"));
        const QString report = report_of("drugi błąd", {});
        // With an empty `where`, the heading ends at "BŁĄD" with no colon.
        QVERIFY(report.split(u'\n')[1].endsWith(QStringLiteral("]  BŁĄD")));
        QVERIFY2(QRegularExpression(QStringLiteral("--- Ostatnie akcje ---\\n\\d\\d:\\d\\d:\\d\\d  Crop 100×50\\n"
                                                   "\\d\\d:\\d\\d:\\d\\d  Usuń szum\\n\\n--- Traceback"))
                     .match(report)
                     .hasMatch(),
                 qPrintable(report));
    }

    void the_same_failure_is_reported_five_times()
    {
        QStringList reports;
        const QString added = test::log_appended_by([&] {
            // Seven identical failures: the same message, type and place each time.
            for (int i = 0; i < 7; ++i) reports << report_of("powtarzany błąd", QStringLiteral("Eksport"));
        });
        // Only the first five return a report; after that log_exception returns an empty string
        // and writes nothing.
        for (int i = 0; i < 5; ++i) QVERIFY(!reports[i].isEmpty());
        QVERIFY(reports[5].isEmpty() && reports[6].isEmpty());
        QCOMPARE(added.count(QStringLiteral("]  BŁĄD: Eksport")), 5);
        // The notice appears once, in the fifth report's heading.
        QCOMPARE(added.count(QStringLiteral("BŁĄD: Eksport  (kolejne wystąpienia tego błędu nie będą logowane)")), 1);
        QVERIFY(reports[4].contains(QStringLiteral("(kolejne wystąpienia tego błędu nie będą logowane)")));
        QVERIFY(!reports[3].contains(QStringLiteral("kolejne wystąpienia")));
    }

    void different_failures_are_counted_apart()
    {
        // "Eksport" was already used up by the previous slot with another message, yet these still
        // report, so the cap counts per failure and not per place.
        QVERIFY(!report_of("błąd A", QStringLiteral("Eksport")).isEmpty());
        QVERIFY(!report_of("błąd B", QStringLiteral("Eksport")).isEmpty());
    }

    void foreign_exceptions_and_none()
    {
        try {
            // A standard exception not derived from velmora::Error is named by its std type and
            // its what() text.
            throw std::out_of_range("indeks poza zakresem");
        } catch (...) {
            const QString r = log_exception(QStringLiteral("Import pliku"));
            QVERIFY(r.endsWith(QStringLiteral("std::out_of_range: indeks poza zakresem\n")));
        }
        QCOMPARE(describe_failure(nullptr), QStringLiteral("(brak tracebacku)"));
        // With an explicit nullptr, a report is written outside any catch, showing the traceback
        // placeholder.
        const QString r = log_exception(QStringLiteral("bez wyjątku"), nullptr);
        QVERIFY(r.endsWith(QStringLiteral("--- Traceback ---\n(brak tracebacku)\n")));
    }

    void potrace_missing_is_named()
    {
        const QByteArray path = qgetenv("PATH");
        // system_info is expected to look for potrace on PATH. PATH is restored before the check,
        // so a failing QVERIFY cannot leave it changed for later slots.
        qputenv("PATH", QFile::encodeName(test::sandbox_root()));
        const QString info = system_info();
        qputenv("PATH", path);
        QVERIFY2(info.endsWith(QStringLiteral("\npotrace: BRAK (fallback findContours)")), qPrintable(info));
    }

    void a_failure_ending_another_thread()
    {
        QThread* t = QThread::create([] {
            // The name is read when the thread runs, so the objectName set below, before start(),
            // is the one reported.
            run_guarded(QThread::currentThread()->objectName(), [] { velmora_test_fails_here("w tle"); });
        });
        t->setObjectName(test::product_tag() + QStringLiteral("-update"));
        // Starting and waiting inside log_appended_by captures the worker's report. wait() returns
        // false if the thread is not done within 5000 ms.
        const QString added = test::log_appended_by([&] {
            t->start();
            QVERIFY(t->wait(5000));
        });
        // Deleted only after wait(), once the thread has finished.
        delete t;
        // The heading names the thread as "wątek " followed by its objectName.
        QVERIFY2(added.contains(QStringLiteral("]  BŁĄD: wątek ") + test::product_tag() + QStringLiteral("-update\n")), qPrintable(added));
        QVERIFY(added.endsWith(QStringLiteral("velmora::Error: w tle\n")));
    }
};

VELMORA_TEST_MAIN(TestErrorReport)
#include "test_error_report.moc"

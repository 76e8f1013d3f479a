// The diagnostics as the program installs them: fatal faults in a child process, the run marker
// across starts, captured standard streams, and failures escaping slots and event handlers.
#include "gui/message_box.h"
#include "gui/velmora.h"
#include "child_process.h"
#include "common/product.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/crash_logging.h"
#include "diagnostics/crash_state.h"
#include "gui/error_dialog.h"
#include "diagnostics/error_report.h"
#include "diagnostics/failure.h"
#include "diagnostics/log.h"
#include "gui/velmora_application.h"
#include "log_reader.h"
#include "test_main.h"
#include "window_parts.h"
#include "fake_potrace.h"

#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <thread>

using namespace velmora;

// Named frames for the crash dump: external linkage, never inlined. The null write is a real fault
// even in a sanitizer build: UBSan would stop the program before it, and the fault is the test.
__attribute__((noinline, no_sanitize("undefined"))) void velmora_crash_by_null_write()
{
    // The volatile pointer keeps the compiler from dropping the store, so the write through null
    // really happens and faults. The segv row of the parent test expects this as SIGSEGV, with
    // this function's name in the dump.
    volatile int* p = nullptr;
    *p = 42;
}

// Kept out of line so it is a frame of its own. It throws velmora::Error holding the given text,
// which the tests then find in the log as "velmora::Error: <text>".
__attribute__((noinline)) void velmora_throw_from_slot(const char* what)
{
    throw Error(std::string(what));
}

namespace {


// The child reports its finding through this file in the temp directory. Truncate makes a
// successful write replace the previous child's text. If the file cannot be opened, nothing is
// written.
void write_result(const QString& text)
{
    QFile f(QDir::temp().filePath(QStringLiteral("child-result.txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
}

// Entry for the child processes that the tests start with test::run_child(mode). Each mode is one
// scenario run in a fresh process, so a fault or std::terminate ends only the child. An unknown
// mode returns 3.
int child_main(int argc, char** argv, const QByteArray& mode)
{
    VelmoraApplication app(argc, argv);
    // Installed before any mode does anything, so every fault, stream write and thread below meets
    // the handlers under test.
    install_crash_logging(&app);

    if (mode == "segv" || mode == "abort") {
        // A second thread, so that the dump shows more than the faulting one.
        std::thread([] { QThread::sleep(60); }).detach();
        // The pause gives the detached thread time to start. It therefore exists when the fault
        // happens, and the dump holds at least two "--- Wątek " sections.
        QThread::msleep(50);
        // In segv mode the null write faults first and std::abort is never reached. In abort mode
        // control goes straight to std::abort, which raises SIGABRT.
        if (mode == "segv") velmora_crash_by_null_write();
        std::abort();
    }
    if (mode == "start") {
        // A normal start and an orderly quit; says whether the previous-crash dialog came.
        QString shown = QStringLiteral("none");
        // Records "title|informative text" of any box instead of waiting for an answer, and
        // returns no button. The parent checks the part before '|' and looks for log_dir in the
        // part after it.
        set_message_box_hook([&](QMessageBox& box) {
            shown = box.windowTitle() + u'|' + box.informativeText();
            return static_cast<QAbstractButton*>(nullptr);
        });
        // The check runs at 600 ms inside the event loop, before the orderly quit at 700 ms. If no
        // box comes, shown stays "none".
        QTimer::singleShot(600, &app, [&] { report_previous_crash(); });
        QTimer::singleShot(700, &app, [&] { app.quit(); });
        // Returning from exec is the orderly path. The parent then expects the "Zamknięcie
        // programu (poprawne)" line and no lock file.
        const int rc = app.exec();
        write_result(shown);
        return rc;
    }
    if (mode == "streams") {
        // "abc" is flushed without a newline. After 300 ms the child reads the error log to see
        // whether the partial line already reached it; the parent expects "waited", so it must not
        // have.
        std::printf("abc");
        std::fflush(stdout);
        QThread::msleep(300);
        const bool early = test::read_text_file(error_log_path()).contains(QStringLiteral("abc"));
        // This completes the held line as "abcdef" and adds an empty line and a whitespace-only
        // line, which the parent expects to be left out of the log.
        std::printf("def\n\n   \n");
        std::fprintf(stderr, "na stderr\n");
        std::fflush(stdout);
        QThread::msleep(300);
        write_result(early ? QStringLiteral("early") : QStringLiteral("waited"));
        return 0;
    }
    if (mode == "thread-terminate") {
        // The exception leaves the thread's function uncaught. The parent expects a report naming
        // the thread by its object name, then std::terminate, which shows up as SIGABRT in the
        // crash log.
        QThread* t = QThread::create([] { velmora_throw_from_slot("wątek bez obsługi"); });
        t->setObjectName(tagged(QStringLiteral("-update")));
        t->start();
        t->wait();
        return 0;
    }
    return 3;
}

// Factory handed to the test main, so the in-process cases run under the real VelmoraApplication
// rather than a plain QApplication.
std::unique_ptr<QApplication> make_app(int& argc, char** argv)
{
    return std::make_unique<VelmoraApplication>(argc, argv);
}

// A widget whose mouse handler fails.
class FailingWidget : public QWidget {
protected:
    // Throws from inside event dispatch. failure_in_an_event_handler_is_caught expects the text to
    // be logged and the widget to stay visible.
    void mousePressEvent(QMouseEvent*) override { velmora_throw_from_slot("błąd w obsłudze myszy"); }
};

}  // namespace

class TestCrashHandling : public QObject {
    Q_OBJECT
    QList<QMessageBox*> shown;
    // The button the hook reports as clicked; null means no button was pressed. It is reset to
    // null before each case.
    std::function<QAbstractButton*(QMessageBox&)> answer;
    // Fake wall clock in seconds, returned to the code under test. Cases move it forward by hand
    // to cross or stay inside the 5 s dialog pause.
    double clock = 1000.0;

private slots:
    void initTestCase()
    {
        // Installed once for the whole run. Only the count of recorded boxes is read later; the
        // stored pointers are never dereferenced.
        set_message_box_hook([this](QMessageBox& box) {
            shown << &box;
            return answer ? answer(box) : static_cast<QAbstractButton*>(nullptr);
        });
        set_wall_clock_for_tests([this] { return clock; });
        // Starts the marker sequence with no lock file. The child cases below rely on running in
        // declaration order: the fault leaves the lock, the next start consumes it, and the start
        // after that finds none.
        QFile::remove(lock_path());
    }

    void init()
    {
        shown.clear();
        answer = nullptr;
        // With 100 s added per case, a dialog from the previous case never suppresses the first
        // dialog of this one.
        clock += 100.0;  // every case starts well past the dialog pause
    }

    // ---- child processes ----

    void fatal_fault_writes_stacks_and_leaves_the_marker_data()
    {
        // Each row gives the mode passed to the child and the signal name expected in the dump.
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("signal");
        QTest::newRow("null write") << QByteArray("segv") << "SIGSEGV";
        QTest::newRow("abort") << QByteArray("abort") << "SIGABRT";
    }
    void fatal_fault_writes_stacks_and_leaves_the_marker()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, signal);
        // The crash log is shared by every run. Only the text after the old size, taken with
        // mid(before), belongs to this child.
        const qsizetype before = test::read_text_file(crash_log_path()).size();
        const auto r = test::run_child(mode);
        QVERIFY(r.crashed);
        const QString dump = test::read_text_file(crash_log_path()).mid(before);
        QVERIFY2(dump.contains(QStringLiteral("] Start sesji ") + product_line() + u'\n'), qPrintable(dump));
        QVERIFY2(dump.contains(QStringLiteral("=== Błąd krytyczny: ") + signal), qPrintable(dump));
        QVERIFY2(dump.count(QStringLiteral("--- Wątek ")) >= 2, qPrintable(dump));  // the faulting one and another
        if (mode == "segv") QVERIFY2(dump.contains(QStringLiteral("velmora_crash_by_null_write")), qPrintable(dump));
        QVERIFY(dump.contains(QStringLiteral("=== Koniec zrzutu ===")));
        // The child died without an orderly exit, so its lock file remains for the next case to
        // report.
        QVERIFY(QFile::exists(lock_path()));
    }

    void next_start_reports_the_crash_then_exits_cleanly()
    {
        QVERIFY(QFile::exists(lock_path()));  // left by the crash above
        const qsizetype before = test::read_text_file(error_log_path()).size();
        const auto r = test::run_child("start");
        QCOMPARE(r.exit_code, 0);
        const QString log = test::read_text_file(error_log_path()).mid(before);
        // The appended text must open with an empty line, then a start line and then the warning
        // line. Each of these lines has a 19-character timestamp made of digits, '-', ' ' and ':'.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\n\\[[-0-9 :]{19}\\] Start programu — ") +
                                       QRegularExpression::escape(product_line()) +
                                       QStringLiteral("\\n"
                                                   "\\[[-0-9 :]{19}\\] UWAGA: poprzednia sesja zakończyła się awarią "
                                                   "\\(brak poprawnego zamknięcia\\)\\n"))
                     .match(log)
                     .hasMatch(),
                 qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("] Zamknięcie programu (poprawne)\n")));
        QVERIFY(!QFile::exists(lock_path()));
        const QString dialog = test::read_text_file(QDir::temp().filePath(QStringLiteral("child-result.txt")));
        // The title, then '|' from the child's hook; the informative text after it must name the
        // log directory.
        QVERIFY2(dialog.startsWith(tagged(QStringLiteral(" — poprzednie zamknięcie|"))), qPrintable(dialog));
        QVERIFY(dialog.contains(log_dir()));
    }

    void a_start_after_a_clean_exit_reports_nothing()
    {
        const qsizetype before = test::read_text_file(error_log_path()).size();
        const auto r = test::run_child("start");
        QCOMPARE(r.exit_code, 0);
        const QString log = test::read_text_file(error_log_path()).mid(before);
        QVERIFY(log.contains(QStringLiteral("Start programu")));
        QVERIFY(!log.contains(QStringLiteral("UWAGA")));
        // "none" was written by this child, so no box came.
        QCOMPARE(test::read_text_file(QDir::temp().filePath(QStringLiteral("child-result.txt"))), QStringLiteral("none"));
    }

    void standard_streams_reach_the_log_line_by_line()
    {
        const qsizetype before = test::read_text_file(error_log_path()).size();
        const auto r = test::run_child("streams");
        QCOMPARE(r.exit_code, 0);
        // "waited" means "abc" was not yet in the log 300 ms after it was flushed without a
        // newline.
        QCOMPARE(test::read_text_file(QDir::temp().filePath(QStringLiteral("child-result.txt"))), QStringLiteral("waited"));
        const QString log = test::read_text_file(error_log_path()).mid(before);
        QVERIFY2(log.contains(QStringLiteral("] [stdout] abcdef\n")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("] [stderr] na stderr\n")));
        // Exactly one stdout line is logged. The empty line and the spaces-only line from the
        // child are dropped.
        QCOMPARE(log.count(QStringLiteral("[stdout]")), 1);  // blank lines are not logged
        // The text still reached the real standard output.
        QVERIFY(r.out.contains("abcdef\n"));
    }

    void an_exception_ending_a_thread_is_reported_with_its_name()
    {
        const qsizetype before = test::read_text_file(error_log_path()).size();
        const auto r = test::run_child("thread-terminate");
        QVERIFY(r.crashed);  // std::terminate ends the process, after the report
        const QString log = test::read_text_file(error_log_path()).mid(before);
        QVERIFY2(log.contains(QStringLiteral("]  BŁĄD: wątek ") + tagged(QStringLiteral("-update\n"))), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("velmora::Error: wątek bez obsługi")));
        // Reads the whole crash log, not only the appended part.
        QVERIFY(test::read_text_file(crash_log_path()).contains(QStringLiteral("SIGABRT")));
    }

    // ---- in this process, with the real application object ----

    void failures_from_a_slot_do_not_end_the_program()
    {
        Velmora w;
        // Registers the window whose state goes into reports. It is set back to null at the end,
        // so dialog_content_and_copy_button sees no parent.
        set_crash_window(&w);
        const qsizetype before = test::read_text_file(error_log_path()).size();
        // Seven failures, 5 ms apart, with the fake clock standing still. The log takes five
        // reports, then one note that later ones are not logged; the sixth and seventh are silent.
        for (int i = 0; i < 7; ++i) {
            QTimer::singleShot(0, [] { velmora_throw_from_slot("błąd w slocie"); });
            QTest::qWait(5);
        }
        QTRY_COMPARE(test::read_text_file(error_log_path()).mid(before).count(QStringLiteral("BŁĄD: nieobsłużony wyjątek")), 5);
        const QString log = test::read_text_file(error_log_path()).mid(before);
        QCOMPARE(log.count(QStringLiteral("(kolejne wystąpienia tego błędu nie będą logowane)")), 1);
        // No picture is loaded, so both images are reported as absent.
        QVERIFY(log.contains(QStringLiteral("--- Stan programu ---\nObraz roboczy: (brak obrazu)  |  oryginał: (brak obrazu)\n")));
        QCOMPARE(shown.size(), 1);  // one dialog while failures come faster than 5 s apart
        set_crash_window(nullptr);
    }

    void a_report_from_the_worker_shows_the_state_when_its_run_started()
    {
        Velmora w;
        w.show();
        set_crash_window(&w);
        const QString bin = test::sandbox_root() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        // A tracer that runs past its time-out: the worker's thread writes the report.
        w.cycle().set_tracer({test::fake_potrace(bin, QStringLiteral("hanging-potrace"), "sleep 5"), 300});
        const QString log = test::log_appended_by([&] {
            // cv::Mat takes rows first, so 300 rows × 400 columns × 3 channels appears in the
            // report as (300, 400, 3).
            w.pictures().load_picture(cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255)));
            // Waits up to 10 s until the window is idle and its status bar shows an error.
            QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && w.statusBar()->currentMessage().startsWith(QStringLiteral("Błąd")),
                                     10000);
        });
        QVERIFY2(log.contains(QStringLiteral("BŁĄD: Wektoryzacja (wątek roboczy)")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Obraz roboczy: (300, 400, 3)  |  oryginał: (300, 400, 3)\n")), qPrintable(log));
        // Every parameter is fixed except zoom_pct, which is matched by any number.
        static const QRegularExpression params(QStringLiteral(
            "\nParametry: blur=0, thresh=128, adaptive=False, block=17, canny=False, canny_lo=50, canny_hi=150, smooth=0, "
            "epsilon=0, min_area=0, bw_method=0, bw_thresh=128, brightness=0, contrast=0, invert=False, mm_width=500.0, "
            "hide_bg=False, zoom_pct=[0-9.]+, material_white=False, find_islands=True\n"));
        QVERIFY2(params.match(log).hasMatch(), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("\nTryb ścieżki: łuki  |  preset: ")), qPrintable(log));
        set_crash_window(nullptr);
    }

    // At clock T, r1 is shown (1). At T+4.9, inside 5 s, r2 is suppressed (1). At T+5.1, r3 is
    // shown (2). A suppressed call therefore does not restart the pause; otherwise r3, 0.2 s after
    // r2, would be held back too.
    void dialog_pause_counts_from_the_last_close()
    {
        _show_error_dialog(QStringLiteral("r1"), QStringLiteral("a"));
        QCOMPARE(shown.size(), 1);
        clock += 4.9;
        _show_error_dialog(QStringLiteral("r2"), QStringLiteral("b"));
        QCOMPARE(shown.size(), 1);
        clock += 0.2;
        _show_error_dialog(QStringLiteral("r3"), QStringLiteral("c"));
        QCOMPARE(shown.size(), 2);
    }

    void dialog_content_and_copy_button()
    {
        QString title, text, info, details;
        QStringList buttons;
        // A non-null value that is never dereferenced. Seeing null afterwards proves the hook
        // really assigned the box's parent.
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        answer = [&](QMessageBox& box) -> QAbstractButton* {
            title = box.windowTitle();
            text = box.text();
            info = box.informativeText();
            details = box.detailedText();
            QAbstractButton* copy = nullptr;
            for (QAbstractButton* b : box.buttons()) {
                buttons << b->text();
                if (b->text().contains(QStringLiteral("Kopiuj"))) copy = b;
            }
            parent = box.parentWidget();
            // Returning the copy button acts as its click, after which the clipboard must hold the
            // full report.
            return copy;
        };
        _show_error_dialog(QStringLiteral("PEŁNY RAPORT"), QStringLiteral("velmora::Error: x"));
        QCOMPARE(title, tagged(QStringLiteral(" — wystąpił błąd")));
        QCOMPARE(text, QStringLiteral("<b>Wystąpił nieoczekiwany błąd.</b><br>Program działa dalej — spróbuj powtórzyć operację."));
        QVERIFY(info.startsWith(QStringLiteral("Szczegóły zapisano w pliku:\n") + error_log_path() + QStringLiteral("\n\n")));
        QVERIFY(info.endsWith(QStringLiteral(".\n\nvelmora::Error: x")));
        QCOMPARE(details, QStringLiteral("PEŁNY RAPORT"));
        QVERIFY(buttons.contains(QStringLiteral("📂  Otwórz folder z logiem")));
        QVERIFY(buttons.contains(QStringLiteral("OK")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PEŁNY RAPORT"));
        QVERIFY(parent == nullptr);  // no window registered: no parent
    }

    void open_folder_button_starts_the_file_manager()
    {
        // A stand-in xdg-open on the search path records what it was asked to open.
        const QString bin = test::sandbox_root() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        const QString record = test::sandbox_root() + QStringLiteral("/opened.txt");
        // A shell script that writes its first argument to the record file. The bin directory is
        // put ahead of PATH so this script is found first, and PATH is restored at the end.
        QFile script(bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);

        answer = [](QMessageBox& box) -> QAbstractButton* {
            for (QAbstractButton* b : box.buttons())
                if (b->text().contains(QStringLiteral("folder"))) return b;
            return nullptr;
        };
        _show_error_dialog(QStringLiteral("r"), QStringLiteral("s"));
        // Polled, because the script runs as a separate process and writes the file some time
        // after the click.
        QTRY_COMPARE(test::read_text_file(record), log_dir());
        qputenv("PATH", path);
    }

    void failure_in_an_event_handler_is_caught()
    {
        FailingWidget widget;
        widget.show();
        const qsizetype before = test::read_text_file(error_log_path()).size();
        QTest::mouseClick(&widget, Qt::LeftButton);
        QVERIFY(test::read_text_file(error_log_path()).mid(before).contains(QStringLiteral("błąd w obsłudze myszy")));
        // init moved the clock 100 s, so this failure's dialog is not inside the pause.
        QCOMPARE(shown.size(), 1);
        QVERIFY(widget.isVisible());  // still running, still there
    }

    void recovery_runs_even_without_a_dialog()
    {
        int recovered = 0;
        {
            // crash_state is changed only while log_lock is held.
            std::lock_guard guard(log_lock());
            crash_state().on_unhandled = [&](const QString&, const QString& short_text) {
                if (short_text.startsWith(QStringLiteral("velmora::Error: odzyskiwanie"))) ++recovered;
            };
        }
        for (int i = 0; i < 7; ++i) {
            QTimer::singleShot(0, [] { velmora_throw_from_slot("odzyskiwanie"); });
            QTest::qWait(5);
        }
        QTRY_COMPARE(recovered, 7);  // the sixth and seventh are not logged, but still unlock the window
        std::lock_guard guard(log_lock());
        // Cleared so that no later failure calls the lambda, which refers to the local recovered
        // that is gone after this case.
        crash_state().on_unhandled = nullptr;
    }
};

// Wires the test class, the child entry for run_child modes and the application factory into the
// test executable.
VELMORA_TEST_MAIN_WITH_APP(TestCrashHandling, child_main, make_app)
#include "test_crash_handling.moc"

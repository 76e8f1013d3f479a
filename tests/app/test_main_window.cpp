// The main window: construction, status bar, closing with and without a run, the language
// selector, _setting_bool and the icon search.
#include "app/app_icon.h"
#include "app/language.h"
#include "app/message_box.h"
#include "app/settings_store.h"
#include "app/velmora.h"
#include "diagnostics/log.h"
#include "update/update_bridge.h"
#include "velmora_build_config.h"
#include "log_reader.h"
#include "test_main.h"
#include "vectorize/vectorizer_worker.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace velmora;

namespace {

// A run that only ends when told: by abort, or (stubborn) by the test itself.
class SlowWorker : public VectorizerWorker {
public:
    // The constructor passes an empty picture and default RunParams, which the overridden run()
    // never reads; `stubborn` decides whether an abort ends the run.
    explicit SlowWorker(bool stubborn) : VectorizerWorker(cv::Mat(), RunParams{}), stubborn_(stubborn) {}
    // Written by the test thread while run() polls it on the worker thread, so it is atomic.
    std::atomic<bool> release{false};

protected:
    // Polls every 5 ms. A normal worker stops on release or abort; a stubborn one ignores abort
    // and stops only on release.
    void run() override
    {
        while (!release.load() && (stubborn_ || !is_aborted())) QThread::msleep(5);
    }

private:
    bool stubborn_;
};

// What the message-box hook saw for one box: its title and text.
struct ShownBox {
    QString title;
    QString text;
};


}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    QList<ShownBox> boxes;

private slots:
    // Each test starts with an empty settings store, Polish as the interface language, and no
    // message box ever shown.
    void init()
    {
        boxes.clear();
        // The hook records each box's title and text and hands back no button, so the tests can
        // count boxes and read them.
        set_message_box_hook([this](QMessageBox& box) {
            boxes.append({box.windowTitle(), box.text()});
            return static_cast<QAbstractButton*>(nullptr);
        });
        // Clearing the store stops a stored language, tab or path mode from leaking from one test
        // into the next.
        open_settings()->clear();
        set_ui_lang(QStringLiteral("pl"));
    }
    // Clears the hook, whose lambda holds `this`, so it does not outlive the test.
    void cleanup() { set_message_box_hook({}); }

    void window_frame()
    {
        Velmora w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Velmora v12.8 | ") + QString::fromUtf8(config::SITE_NAME));
        // 1250 × 850, or what the controls need where the fonts are wider.
        QCOMPARE(w.minimumSize(), QSize(1250, 850).expandedTo(w.minimumSizeHint()));
        // expandedTo only grows a size, so the minimum is never below 1250 × 850.
        QVERIFY(w.minimumSize().width() >= 1250 && w.minimumSize().height() >= 850);
        QVERIFY(w.statusBar() != nullptr);
        QVERIFY(w.site_link_label != nullptr);
        QCOMPARE(w.site_link_label->parentWidget(), w.statusBar());
        QVERIFY(w.site_link_label->text().contains(QString::fromUtf8(config::SITE_URL)));
        // The label does not open its link by itself.
        QVERIFY(!w.site_link_label->openExternalLinks());
        QVERIFY(w.txt == get_strings());
    }

    void session_fields_start_empty()
    {
        Velmora w;
        QVERIFY(w.full_res_img.empty());
        QVERIFY(w.current_view_img.empty());
        QVERIFY(w.processed_contours.empty());
        QVERIFY(!w.processed_geom.has_value());
        QVERIFY(!w._worker);
        QCOMPARE(w._view_off, QPoint(0, 0));
        QVERIFY(!w._bridge_after);
        // The update bridge is a child of the window, so it goes when the window goes.
        QVERIFY(w._update_bridge && w._update_bridge->parent() == &w);
        // The debounce timer is single-shot and idle until something asks for a run.
        QVERIFY(w._debounce_timer && w._debounce_timer->isSingleShot() && !w._debounce_timer->isActive());
        QCOMPARE(w.settings->organizationName(), QStringLiteral("vantory"));
        QCOMPARE(w.settings->applicationName(), QStringLiteral("ZEVO"));
    }

    void shows_and_closes_without_a_run()
    {
        Velmora w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QElapsedTimer t;
        t.start();
        QVERIFY(w.close());
        // With no run to wait for, closing takes well under a second.
        QVERIFY(t.elapsed() < 1000);
        QVERIFY(!w.isVisible());
    }

    void closing_aborts_a_running_worker()
    {
        Velmora w;
        w.show();
        // The worker has no parent here, so the test deletes it once it has ended.
        auto* worker = new SlowWorker(false);
        w._worker = worker;
        worker->start();
        QVERIFY(worker->isRunning());
        QVERIFY(w.close());
        // Closing must ask the running worker to abort; a non-stubborn SlowWorker then ends within
        // the wait.
        QVERIFY(worker->is_aborted());
        QVERIFY(worker->wait(1000));
        delete worker;
    }

    void closing_does_not_wait_forever_for_a_stubborn_worker()
    {
        // The QPointer shows whether the worker has been deleted, from the window or by itself.
        auto* worker = new SlowWorker(true);
        QPointer<SlowWorker> alive(worker);
        QElapsedTimer t;
        {
            auto w = std::make_unique<Velmora>();
            w->show();
            worker->setParent(w.get());  // owned by the window, as a run may be
            w->_worker = worker;
            worker->start();
            t.start();
            QVERIFY(w->close());
            const auto waited = t.elapsed();
            // Closing waits for the stubborn run for a bounded time: between 2.9 and 4.5 seconds,
            // then gives up.
            QVERIFY2(waited >= 2900 && waited < 4500, qPrintable(QString::number(waited)));
            QVERIFY(worker->isRunning());
        }  // the window goes while the run goes on: it must not take the thread with it
        // The window was the worker's parent, yet the worker outlives it, so the window let go of
        // the still-running thread before it was destroyed.
        QVERIFY(alive);
        worker->release = true;
        QVERIFY(worker->wait(2000));
        // QTRY_VERIFY keeps running the event loop while it retries, so the deletion need not
        // happen at once.
        QTRY_VERIFY(alive.isNull());  // it deletes itself once it ends
    }

    void setting_bool_reads_the_store()
    {
        Velmora w;
        w.settings->setValue(QStringLiteral("update/auto"), QStringLiteral(" Yes "));
        // " Yes " counts as true: the value is read without its spaces and without regard to case.
        QVERIFY(w._setting_bool(QStringLiteral("update/auto")));
        w.settings->setValue(QStringLiteral("update/auto"), QStringLiteral("no"));
        // A stored "no" wins over a default of true.
        QVERIFY(!w._setting_bool(QStringLiteral("update/auto"), true));
        // A missing key gives the default.
        QVERIFY(w._setting_bool(QStringLiteral("absent/key"), true));
    }

    void start_does_not_store_a_language()
    {
        Velmora w;
        // Building the window reads the language but never writes "ui/lang".
        QVERIFY(!open_settings()->contains(QStringLiteral("ui/lang")));
    }

    void choosing_english_stores_logs_and_informs()
    {
        Velmora w;
        QVERIFY(w.combo_lang);
        QCOMPARE(w.combo_lang->currentIndex(), 0);
        QVERIFY(boxes.isEmpty());  // building the selector shows nothing
        // Only the text added after this snapshot is checked, so earlier log lines do not matter.
        const QString log_before = test::read_text_file(error_log_path());

        w.combo_lang->setCurrentIndex(1);

        QCOMPARE(open_settings()->value(QStringLiteral("ui/lang")).toString(), QStringLiteral("en"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("ZEVO"));
        QCOMPARE(boxes[0].text, QStringLiteral("Język zostanie zmieniony po ponownym uruchomieniu programu.\n\n"
                                               "The language will change after you restart the program."));
        const QString added = test::read_text_file(error_log_path()).mid(log_before.size());
        // The pattern is anchored at both ends, so exactly one timestamped line must have been
        // added.
        static const QRegularExpression line(QStringLiteral(
            R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] Język interfejsu: en \(od następnego uruchomienia\)\n$)"));
        QVERIFY2(line.match(added).hasMatch(), qPrintable(added));
        // The running interface stays as it was.
        QCOMPARE(ui_lang(), QStringLiteral("pl"));
        QCOMPARE(w.txt.value("reset"), QStringLiteral("↩  PRZYWRÓĆ CAŁY OBRAZ"));

        // Re-selecting the selected item is no change.
        w.combo_lang->setCurrentIndex(1);
        // QComboBox reports a change only when the index really changes, so selecting the same
        // item shows no second box.
        QCOMPARE(boxes.size(), 1);
    }

    void english_interface_preselects_english()
    {
        set_ui_lang(QStringLiteral("en"));
        Velmora w;
        // The selector starts at the current interface language, and setting that first index is
        // not taken as a choice: no box is shown.
        QCOMPARE(w.combo_lang->currentIndex(), 1);
        QCOMPARE(w.txt.value("reset"), QStringLiteral("↩  RESTORE FULL IMAGE"));
        QVERIFY(boxes.isEmpty());
    }

    void icon_search()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        // Neither folder has an icon, so the search finds nothing and applying fails.
        QVERIFY(app_icon_path({a.path(), b.path()}).isEmpty());
        QVERIFY(!apply_app_icon(*qApp, {a.path(), b.path()}));

        // An unreadable icon is no icon.
        QFile junk(b.filePath("icon.ico"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not an icon");
        junk.close();
        // The search goes by the file name alone: it finds the junk file, but applying it fails
        // because it cannot be read.
        QCOMPARE(app_icon_path({a.path(), b.path()}), QFileInfo(junk).absoluteFilePath());
        QVERIFY(!apply_app_icon(*qApp, {a.path(), b.path()}));

        // The shipped icon, found in the first folder that has one.
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/icon.ico"), a.filePath("icon.ico")));
        // With an icon in both folders, the first folder in the list wins.
        QCOMPARE(app_icon_path({a.path(), b.path()}), QFileInfo(a.filePath("icon.ico")).absoluteFilePath());
        QVERIFY(apply_app_icon(*qApp, {a.path(), b.path()}));
        QVERIFY(!qApp->windowIcon().isNull());
    }
};

VELMORA_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"

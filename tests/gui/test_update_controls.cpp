// The update controls against an HTTPS server on 127.0.0.1, without the window: nothing newer, a
// newer version (button, dialog, escaped texts), skipping a version, overlapping checks, a silent
// server.
#include "build_identity.h"
#include "common/settings_store.h"
#include "gui/message_box.h"
#include "gui/update_controls.h"
#include "https_test_server.h"
#include "log_reader.h"
#include "test_main.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {
// The update check's thread is running: the system knows it by the name it was given.
bool update_thread_running()
{
    const QByteArray name = tagged(QStringLiteral("-update")).toUtf8().left(15);  // the system keeps 15 bytes
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) return true;
    }
    return false;
}

// The update controls on a frame of their own, given what the window's status bar gives them: the
// announcing button (hidden until there is news), the check button and the status bar.
struct Panel {
    Panel() { btn_update->hide(); }
    UpdateControls& updates() { return controls; }
    void show() { frame.show(); }

    QWidget frame;
    std::unique_ptr<QSettings> settings = open_settings();
    QPushButton* btn_update = new QPushButton(&frame);
    QPushButton* btn_check_update = new QPushButton(&frame);
    QStatusBar* status = new QStatusBar(&frame);
    UpdateControls controls{*settings, btn_update, btn_check_update, status, &frame};
};
}  // namespace

class TestUpdateControls : public QObject {
    Q_OBJECT
    std::unique_ptr<test::HttpsTestServer> server;
    QList<QMessageBox*> shown;
    QStringList texts;  // title|text|informative text of every box
    QString click;      // the button text to press, or empty for the first

    void point_at_server(Panel& w)
    {
        UpdateFetchSettings s;  // the vendor's hosts and page, from the build settings
        s.source.url = server->url(QStringLiteral("/api/version.json"));
        s.extra_ca = {server->certificate()};
        w.updates().set_fetch_settings(s);
    }

    // Runs a check to its end.
    void check(Panel& w, bool manual)
    {
        w.updates()._check_updates(manual);
        QTRY_VERIFY_WITH_TIMEOUT(!w.updates().busy(), 15000);
    }

private slots:
    void initTestCase() { server = std::make_unique<test::HttpsTestServer>(); }
    void cleanupTestCase() { server.reset(); }
    void init()
    {
        open_settings()->clear();
        texts.clear();
        click.clear();
        set_message_box_hook([this](QMessageBox& box) -> QAbstractButton* {
            texts << box.windowTitle() + u'|' + box.text() + u'|' + box.informativeText();
            for (QAbstractButton* b : box.buttons())
                if (!click.isEmpty() && b->text() == click) return b;
            return nullptr;  // closed without a choice: "later"
        });
    }
    void cleanup() { set_message_box_hook({}); }

    void nothing_newer()
    {
        Panel w;
        point_at_server(w);
        server->answer("{\"version\": \"" + test::my_version().toUtf8() + ".0\"}");
        check(w, false);
        QVERIFY(texts.isEmpty());
        QVERIFY(w.btn_update->isHidden());
        QVERIFY(open_settings()->contains(QStringLiteral("update/last_check")));
        check(w, true);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0], QStringLiteral("Aktualizacje|Masz najnowszą wersję programu (") + test::my_version() + QStringLiteral(").|"));
    }

    void a_newer_version_with_texts_escaped()
    {
        Panel w;
        w.show();
        point_at_server(w);
        const QString newer = test::newer_version(2);
        server->answer("{\"version\": \"" + newer.toUtf8() + "\", \"date\": \"2026-12-01\", \"changes\": [\"<b>&\\\"'\", \"Łuki\"]}");
        check(w, false);
        auto* button = w.btn_update;
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("⬆  Nowa wersja ") + newer);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(tagged(QStringLiteral(" — dostępna aktualizacja|<b>Dostępna jest nowa wersja ")) +
                                     tagged(u' ' + newer) + QStringLiteral(" z dnia 2026-12-01.</b><br>Twoja wersja: ") +
                                     test::my_version() + QStringLiteral("|<b>Co nowego:</b>")),
                 qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(QStringLiteral("<li>&lt;b&gt;&amp;&quot;&#x27;</li><li>Łuki</li>")), qPrintable(texts[0]));
        // The button opens the same dialog again.
        button->click();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], texts[0]);
    }

    void skipping_a_version()
    {
        Panel w;
        w.show();
        point_at_server(w);
        server->answer("{\"version\": \"" + test::newer_version(1).toUtf8() + "\"}");
        click = QStringLiteral("Pomiń tę wersję");
        check(w, false);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(open_settings()->value(QStringLiteral("update/skip")).toString(), test::newer_version(1));
        check(w, false);  // the skipped version: the button only
        QCOMPARE(texts.size(), 1);
        QVERIFY(w.btn_update->isVisible());
        check(w, true);   // asked for: shown all the same
        QCOMPARE(texts.size(), 2);
        server->answer("{\"version\": \"" + test::newer_version(2).toUtf8() + "\"}");
        click.clear();
        check(w, false);  // another version is announced
        QCOMPARE(texts.size(), 3);
    }

    void automatic_checks_can_be_switched_off()
    {
        open_settings()->setValue(QStringLiteral("update/auto"), QStringLiteral("false"));
        Panel w;
        point_at_server(w);
        const int before = server->connections();
        w.updates()._check_updates(false);
        QVERIFY(!w.updates().busy());
        // A manual check still goes out, and it is the only one the server has seen.
        server->answer("{\"version\": \"" + test::my_version().toUtf8() + "\"}");
        check(w, true);
        QCOMPARE(server->connections(), before + 1);
    }

    void a_result_after_the_controls_are_gone_is_dropped()
    {
        server->stay_silent();
        const QString log = test::log_appended_by([&] {
            {
                Panel w;
                point_at_server(w);
                UpdateFetchSettings quick = {};
                quick.source = {server->url(QStringLiteral("/v.json")), {}, vendor_update_source().page};
                quick.extra_ca = {server->certificate()};
                quick.timeout_ms = 300;
                w.updates().set_fetch_settings(quick);
                w.updates()._check_updates(true);
                QVERIFY(w.updates().busy());
                QTRY_VERIFY(update_thread_running());
            }  // the controls go while the check waits
            // The check fails with no one to tell; once its thread has ended, what it left queued is delivered.
            QTRY_VERIFY_WITH_TIMEOUT(!update_thread_running(), 15000);
            QCoreApplication::sendPostedEvents();
        });
        QVERIFY(!log.contains(QStringLiteral("Aktualizacje:")));
        QVERIFY(texts.isEmpty());
    }

    // The time it takes (six seconds) is measured by bench_waits.
    void a_silent_server_ends_the_check_by_its_time_out()
    {
        Panel w;
        point_at_server(w);
        server->stay_silent();
        const int before = server->connections();
        const QString log = test::log_appended_by([&] {
            w.updates()._check_updates(false);
            w.updates()._check_updates(true);  // a second request while one runs does nothing
            QVERIFY(w.btn_check_update->isEnabled());  // the manual one never started
            QTRY_VERIFY_WITH_TIMEOUT(!w.updates().busy(), 15000);
        });
        QCOMPARE(server->connections(), before + 1);
        QCOMPARE(log.count(QStringLiteral("Aktualizacje: sprawdzenie nieudane (")), 1);
        QCOMPARE(log.count(QStringLiteral("Aktualizacje: sprawdzenie nieudane (TimeoutError: ")), 1);
        QVERIFY(texts.isEmpty());  // automatic: no dialog
    }
};

VELMORA_TEST_MAIN(TestUpdateControls)
#include "test_update_controls.moc"

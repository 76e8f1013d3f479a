// The update check in the window against an HTTPS server on 127.0.0.1: nothing newer, a newer
// version (button, dialog, escaped texts), skipping a version, overlapping checks, a silent server.
#include "common/settings_store.h"
#include "gui/message_box.h"
#include "gui/update_controls.h"
#include "gui/velmora.h"
#include "https_test_server.h"
#include "log_reader.h"
#include "test_main.h"
#include "window_parts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace velmora;

class TestUpdateControls : public QObject {
    Q_OBJECT
    std::unique_ptr<test::HttpsTestServer> server;
    QList<QMessageBox*> shown;
    QStringList texts;  // title|text|informative text of every box
    QString click;      // the button text to press, or empty for the first

    void point_at_server(Velmora& w)
    {
        UpdateFetchSettings s;
        s.source = {server->url(QStringLiteral("/api/zevo_version.json")),
                    {QStringLiteral("vantory.pl"), QStringLiteral("www.vantory.pl")},
                    QStringLiteral("https://vantory.pl/zevo")};
        s.extra_ca = {server->certificate()};
        w.updates().set_fetch_settings(s);
    }

    // Runs a check to its end.
    void check(Velmora& w, bool manual)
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
        Velmora w;
        point_at_server(w);
        server->answer(R"({"version": "12.8.0"})");
        check(w, false);
        QVERIFY(texts.isEmpty());
        QVERIFY(test::part<QPushButton>(w, "btn_update")->isHidden());
        QVERIFY(open_settings()->contains(QStringLiteral("update/last_check")));
        check(w, true);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0], QStringLiteral("Aktualizacje|Masz najnowszą wersję programu (12.8).|"));
    }

    void a_newer_version_with_texts_escaped()
    {
        Velmora w;
        w.show();
        point_at_server(w);
        server->answer("{\"version\": \"12.10\", \"date\": \"2026-12-01\", \"changes\": [\"<b>&\\\"'\", \"Łuki\"]}");
        check(w, false);
        auto* button = test::part<QPushButton>(w, "btn_update");
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("⬆  Nowa wersja 12.10"));
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(QStringLiteral("ZEVO — dostępna aktualizacja|<b>Dostępna jest nowa wersja ZEVO 12.10 z dnia "
                                                    "2026-12-01.</b><br>Twoja wersja: 12.8|<b>Co nowego:</b>")),
                 qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(QStringLiteral("<li>&lt;b&gt;&amp;&quot;&#x27;</li><li>Łuki</li>")), qPrintable(texts[0]));
        // The button opens the same dialog again.
        button->click();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], texts[0]);
    }

    void skipping_a_version()
    {
        Velmora w;
        w.show();
        point_at_server(w);
        server->answer(R"({"version": "12.9"})");
        click = QStringLiteral("Pomiń tę wersję");
        check(w, false);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(open_settings()->value(QStringLiteral("update/skip")).toString(), QStringLiteral("12.9"));
        check(w, false);  // the skipped version: the button only
        QCOMPARE(texts.size(), 1);
        QVERIFY(test::part<QPushButton>(w, "btn_update")->isVisible());
        check(w, true);   // asked for: shown all the same
        QCOMPARE(texts.size(), 2);
        server->answer(R"({"version": "12.10"})");
        click.clear();
        check(w, false);  // another version is announced
        QCOMPARE(texts.size(), 3);
    }

    void automatic_checks_can_be_switched_off()
    {
        open_settings()->setValue(QStringLiteral("update/auto"), QStringLiteral("false"));
        Velmora w;
        point_at_server(w);
        const int before = server->connections();
        w.updates()._check_updates(false);
        QVERIFY(!w.updates().busy());
        QTest::qWait(200);
        QCOMPARE(server->connections(), before);
    }

    void a_result_after_the_window_is_gone_is_dropped()
    {
        server->stay_silent();
        const QString log = test::log_appended_by([&] {
            {
                Velmora w;
                point_at_server(w);
                UpdateFetchSettings quick = {};
                quick.source = {server->url(QStringLiteral("/v.json")), {}, QStringLiteral("https://vantory.pl/zevo")};
                quick.extra_ca = {server->certificate()};
                quick.timeout_ms = 300;
                w.updates().set_fetch_settings(quick);
                w.updates()._check_updates(true);
                QVERIFY(w.updates().busy());
            }  // the window goes while the check waits
            QTest::qWait(1500);  // the check has failed by now, with no one to tell
        });
        QVERIFY(!log.contains(QStringLiteral("Aktualizacje:")));
        QVERIFY(texts.isEmpty());
    }

    void a_silent_server_ends_the_check_in_about_six_seconds()
    {
        Velmora w;
        point_at_server(w);
        server->stay_silent();
        const int before = server->connections();
        QElapsedTimer t;
        t.start();
        const QString log = test::log_appended_by([&] {
            w.updates()._check_updates(false);
            w.updates()._check_updates(true);  // a second request while one runs does nothing
            QVERIFY(test::part<QPushButton>(w, "btn_check_update")->isEnabled());  // the manual one never started
            QTRY_VERIFY_WITH_TIMEOUT(!w.updates().busy(), 15000);
        });
        QVERIFY2(t.elapsed() >= 5500 && t.elapsed() < 9000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(server->connections(), before + 1);
        QCOMPARE(log.count(QStringLiteral("Aktualizacje: sprawdzenie nieudane (")), 1);
        QVERIFY(texts.isEmpty());  // automatic: no dialog
    }
};

VELMORA_TEST_MAIN(TestUpdateControls)
#include "test_update_controls.moc"

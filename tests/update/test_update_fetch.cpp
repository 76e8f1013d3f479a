// Fetching the version document from a real HTTPS server on 127.0.0.1: the request the vendor's
// server sees, a certificate the client does not trust, an oversized document.
#include "https_test_server.h"
#include "test_main.h"
#include "update/update_fetch.h"

#include <QtTest>

using namespace velmora;

class TestUpdateFetch : public QObject {
    Q_OBJECT
    std::unique_ptr<test::HttpsTestServer> server;

    UpdateFetchSettings settings(bool trusted = true) const
    {
        UpdateFetchSettings s;
        s.source = {server->url(QStringLiteral("/api/zevo_version.json")),
                    {QStringLiteral("vantory.pl"), QStringLiteral("www.vantory.pl")},
                    QStringLiteral("https://vantory.pl/zevo")};
        if (trusted) s.extra_ca = {server->certificate()};
        return s;
    }

private slots:
    void initTestCase() { server = std::make_unique<test::HttpsTestServer>(); }
    void cleanupTestCase() { server.reset(); }

    void the_document_and_the_request()
    {
        server->answer("\xEF\xBB\xBF{\"version\": \"12.10\", \"full_url\": \"https://www.vantory.pl/zevo/12.10\","
                       " \"changes\": [\"Szybsze łuki\"]}");
        const Outcome<UpdateInfo> fetched = fetch_update_info(settings(), false);
        QVERIFY2(fetched, qPrintable(fetched.error()));
        const UpdateInfo& info = *fetched;
        QCOMPARE(info.version, QStringLiteral("12.10"));
        QVERIFY(info.newer);
        QCOMPARE(info.url, QStringLiteral("https://www.vantory.pl/zevo/12.10"));
        QCOMPARE(info.changes, QStringList({QStringLiteral("Szybsze łuki")}));
        const QByteArray request = server->last_request();
        QVERIFY2(request.startsWith("GET /api/zevo_version.json?v=12.8&e=full HTTP/1.1\r\n"), request.constData());
        QVERIFY2(request.contains("\r\nUser-Agent: ZEVO/12.8 (FULL)"), request.constData());
        QVERIFY2(request.contains("\r\nCache-Control: no-cache"), request.constData());
    }

    void an_untrusted_certificate_fails()
    {
        server->answer(R"({"version": "13.0"})");
        const Outcome<UpdateInfo> fetched = fetch_update_info(settings(false), false);
        QVERIFY(!fetched);
        QVERIFY2(fetched.error().startsWith(QStringLiteral("NetworkError: ")), qPrintable(fetched.error()));
    }

    void a_huge_document_is_cut_and_fails()
    {
        server->answer("{\"version\": \"13.0\", \"pad\": \"" + QByteArray(10 * 1024 * 1024, 'x') + "\"}");
        const Outcome<UpdateInfo> fetched = fetch_update_info(settings(), false);
        QVERIFY2(!fetched, "a 10 MB document was taken");
        QVERIFY2(fetched.error().startsWith(QStringLiteral("ValueError: ")), qPrintable(fetched.error()));
    }

    void a_silent_server_times_out()
    {
        server->stay_silent();
        UpdateFetchSettings s = settings();
        s.timeout_ms = 1000;
        QElapsedTimer t;
        t.start();
        const Outcome<UpdateInfo> fetched = fetch_update_info(s, false);
        QVERIFY2(fetched.error().startsWith(QStringLiteral("TimeoutError: ")), qPrintable(fetched.error()));
        QVERIFY2(t.elapsed() >= 900 && t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    }
};

VELMORA_TEST_MAIN(TestUpdateFetch)
#include "test_update_fetch.moc"

// Fetching the version document from a real HTTPS server on 127.0.0.1: the request the vendor's
// server sees, a certificate the client does not trust, an oversized document.
#include "build_identity.h"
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
        UpdateFetchSettings s;  // the vendor's hosts and page, from the build settings
        s.source.url = server->url(QStringLiteral("/api/version.json"));
        if (trusted) s.extra_ca = {server->certificate()};
        return s;
    }

private slots:
    void initTestCase() { server = std::make_unique<test::HttpsTestServer>(); }
    void cleanupTestCase() { server.reset(); }

    void the_document_and_the_request()
    {
        const QString newer = test::newer_version(2);
        const QString download = QStringLiteral("https://") + settings().source.hosts.last() + QStringLiteral("/download/") + newer;
        server->answer("\xEF\xBB\xBF{\"version\": \"" + newer.toUtf8() + "\", \"full_url\": \"" + download.toUtf8() + "\","
                       " \"changes\": [\"Szybsze łuki\"]}");
        const Outcome<UpdateInfo> fetched = fetch_update_info(settings(), false);
        QVERIFY2(fetched, qPrintable(fetched.error()));
        const UpdateInfo& info = *fetched;
        QCOMPARE(info.version, newer);
        QVERIFY(info.newer);
        QCOMPARE(info.url, download);
        QCOMPARE(info.changes, QStringList({QStringLiteral("Szybsze łuki")}));
        const QByteArray request = server->last_request();
        const QByteArray mine = test::my_version().toUtf8();
        QVERIFY2(request.startsWith("GET /api/version.json?v=" + mine + "&e=full HTTP/1.1\r\n"), request.constData());
        QVERIFY2(request.contains("\r\nUser-Agent: " + tagged(QStringLiteral("/")).toUtf8() + mine + " (FULL)"), request.constData());
        QVERIFY2(request.contains("\r\nCache-Control: no-cache"), request.constData());
    }

    void an_untrusted_certificate_fails()
    {
        server->answer("{\"version\": \"" + test::newer_version().toUtf8() + "\"}");
        const Outcome<UpdateInfo> fetched = fetch_update_info(settings(false), false);
        QVERIFY(!fetched);
        QVERIFY2(fetched.error().startsWith(QStringLiteral("NetworkError: ")), qPrintable(fetched.error()));
    }

    void a_huge_document_is_cut_and_fails()
    {
        server->answer("{\"version\": \"" + test::newer_version().toUtf8() + "\", \"pad\": \"" + QByteArray(10 * 1024 * 1024, 'x') + "\"}");
        const Outcome<UpdateInfo> fetched = fetch_update_info(settings(), false);
        QVERIFY2(!fetched, "a 10 MB document was taken");
        QVERIFY2(fetched.error().startsWith(QStringLiteral("ValueError: ")), qPrintable(fetched.error()));
    }

    // A server that never answers: the fetch gives up with a time-out of its own (the time it
    // takes is measured by bench_waits).
    void a_silent_server_times_out()
    {
        server->stay_silent();
        UpdateFetchSettings s = settings();
        s.timeout_ms = 1000;
        const Outcome<UpdateInfo> fetched = fetch_update_info(s, false);
        QVERIFY(!fetched);
        QVERIFY2(fetched.error().startsWith(QStringLiteral("TimeoutError: ")), qPrintable(fetched.error()));
        QCOMPARE(UpdateFetchSettings{}.timeout_ms, 6000);  // the window's checks give up after six seconds
    }
};

VELMORA_TEST_MAIN(TestUpdateFetch)
#include "test_update_fetch.moc"

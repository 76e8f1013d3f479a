// The version document without a network: comparison, the address rule and parsing.
#include "test_main.h"
#include "update/update_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace velmora;

namespace {
const UpdateSource SOURCE{QStringLiteral("https://update.example/api/zevo_version.json"),
                          {QStringLiteral("vantory.pl"), QStringLiteral("www.vantory.pl")},
                          QStringLiteral("https://vantory.pl/zevo")};

Outcome<UpdateInfo> parse(const QJsonObject& o, bool english = false)
{
    return parse_update_document(QJsonDocument(o).toJson(), SOURCE, QStringLiteral("12.8"), english);
}
}  // namespace

class TestUpdateInfo : public QObject {
    Q_OBJECT
private slots:
    void versions_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "12.8" << false;
        QTest::newRow("trailing zero") << "12.8.0" << false;
        QTest::newRow("leading zero") << "12.08" << false;
        QTest::newRow("minor ten") << "12.10" << true;
        QTest::newRow("letter v") << "V12.9" << true;
        QTest::newRow("older") << "12.7.9" << false;
        QTest::newRow("patch") << "12.8.1" << true;
        QTest::newRow("rc digits joined") << "12.9rc1" << true;
        QTest::newRow("no digits") << "12.beta" << false;
        QTest::newRow("blank around") << "  13 " << true;
    }
    void versions()
    {
        QFETCH(QString, offered);
        QFETCH(bool, newer);
        QCOMPARE(version_newer(offered, QStringLiteral("12.8")), newer);
    }

    void version_tuples()
    {
        QCOMPARE(version_tuple(QStringLiteral("9rc1")), std::vector<int>({91}));
        QCOMPARE(version_tuple(QStringLiteral("12.6.0")), std::vector<int>({12, 6}));
        QCOMPARE(version_tuple(QStringLiteral("0.0")), std::vector<int>({0}));
        QCOMPARE(version_tuple(QStringLiteral("vV1.9-beta")), std::vector<int>({1, 9}));
    }

    void download_addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("accepted");
        QTest::newRow("vendor") << " https://vantory.pl/zevo/get " << "https://vantory.pl/zevo/get";
        QTest::newRow("www, capitals") << "https://WWW.Vantory.PL/x" << "https://www.vantory.pl/x";
        QTest::newRow("plain http") << "http://vantory.pl/x" << "";
        QTest::newRow("another host") << "https://vantory.pl.evil.example/x" << "";
        QTest::newRow("user part") << "https://vantory.pl@evil.example/x" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("empty") << "" << "";
    }
    void download_addresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, accepted);
        QCOMPARE(_safe_download_url(url, SOURCE.hosts), accepted);
    }

    void documents()
    {
        QJsonArray changes;
        for (int i = 0; i < 15; ++i) changes << (i == 3 || i == 7 ? QStringLiteral("  ") : QStringLiteral(" zmiana %1 ").arg(i));
        Outcome<UpdateInfo> p = parse({{"version", " 12.10 "}, {"date", "2026-12-01"}, {"full_url", "http://vantory.pl/a"},
                                {"page_url", "https://www.vantory.pl/b"}, {"changes", changes}, {"changes_en", QJsonArray()}},
                               true);
        QVERIFY2(p, qPrintable(p.error()));
        QCOMPARE(p->version, QStringLiteral("12.10"));
        QVERIFY(p->newer);
        QCOMPARE(p->url, QStringLiteral("https://www.vantory.pl/b"));  // full_url over http: refused
        QCOMPARE(p->changes.size(), 12);                               // two blank ones dropped
        QCOMPARE(p->changes.first(), QStringLiteral("zmiana 0"));
        QCOMPARE(p->changes.last(), QStringLiteral("zmiana 13"));      // English list empty: Polish ones

        p = parse({{"version", 12.9}, {"full_url", "https://elsewhere.example/x"}, {"changes_en", QJsonArray{"new"}},
                   {"changes", QJsonArray{"nowe"}}},
                  true);
        QCOMPARE(p->version, QStringLiteral("12.9"));  // a number is taken as its text
        QCOMPARE(p->url, SOURCE.page);                 // no acceptable address: the product page
        QCOMPARE(p->changes, QStringList({QStringLiteral("new")}));
        p = parse({{"version", QString(30, u'9')}, {"date", QString(30, u'd')}, {"changes", QJsonArray{QString(300, u'c')}}});
        QCOMPARE(p->version.size(), 20);
        QCOMPARE(p->date.size(), 20);
        QCOMPARE(p->changes.first().size(), 200);
        QVERIFY(p->newer);  // compared in full
    }

    // A number is read as the shortest text that gives the same value back: 12.8 is not
    // 12.800000000000001 (which was newer than 12.8 at every start).
    void numbers_are_taken_as_their_shortest_text_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("newer");
        QTest::newRow("our own version") << QByteArray("12.8") << "12.8" << false;
        QTest::newRow("a newer one") << QByteArray("13.7") << "13.7" << true;
        QTest::newRow("an older one") << QByteArray("12.3") << "12.3" << false;
        QTest::newRow("a whole number") << QByteArray("13") << "13" << true;
        QTest::newRow("a long whole number") << QByteArray("12345678901234567") << "12345678901234567" << true;
        QTest::newRow("an exponent") << QByteArray("1.28e1") << "12.8" << false;
        QTest::newRow("a sum's digits") << QByteArray("0.30000000000000004") << "0.30000000000000004" << false;
    }
    void numbers_are_taken_as_their_shortest_text()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, text);
        QFETCH(bool, newer);
        const Outcome<UpdateInfo> p = parse_update_document("{\"version\": " + number + ", \"changes\": [" + number + ", 13.7, \"x\"]}", SOURCE,
                                                     QStringLiteral("12.8"), false);
        QVERIFY2(p, qPrintable(p.error()));
        QCOMPARE(p->version, text);
        QCOMPARE(p->newer, newer);
        QCOMPARE(p->changes, QStringList({text, QStringLiteral("13.7"), QStringLiteral("x")}));
    }

    void unusable_documents_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("a list") << QByteArray("[1]") << "zły format pliku wersji";
        QTest::newRow("no version") << QByteArray(R"({"date": "x"})") << "brak pola 'version'";
        QTest::newRow("blank version") << QByteArray(R"({"version": "  "})") << "brak pola 'version'";
        const QByteArray longer = "{\"version\": \"12.9\", \"pad\": \"" + QByteArray(70000, 'x') + "\"}";
        QTest::newRow("longer than 64 KB") << longer << "";
    }
    void unusable_documents()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const Outcome<UpdateInfo> p = parse_update_document(body, SOURCE, QStringLiteral("12.8"), false);
        QVERIFY(!p);
        if (!error.isEmpty()) QCOMPARE(p.error(), error);
        else QVERIFY(!p.error().isEmpty());
    }

    void a_byte_order_mark_is_dropped()
    {
        const Outcome<UpdateInfo> p = parse_update_document("\xEF\xBB\xBF{\"version\": \"12.9\"}", SOURCE, QStringLiteral("12.8"), false);
        QVERIFY2(p, qPrintable(p.error()));
        QVERIFY(p->newer);
    }
};

VELMORA_TEST_MAIN(TestUpdateInfo)
#include "test_update_info.moc"

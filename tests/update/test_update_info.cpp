// The version document without a network: comparison, the address rule and parsing.
#include "test_main.h"
#include "update/update_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace velmora;

namespace {
// An example vendor and an example version of ours: the rules hold for any, and the program's own
// come from the build settings (see build_identity.h). 4.2 is read from a JSON number as
// 4.2000000000000002 when printed with all its digits: newer than itself.
const UpdateSource SOURCE{QStringLiteral("https://update.vendor.example/api/version.json"),
                          {QStringLiteral("vendor.example"), QStringLiteral("www.vendor.example")},
                          QStringLiteral("https://vendor.example/product")};
const QString MINE = QStringLiteral("4.2");

// Serialises the object to JSON bytes and runs the same parser as a downloaded document does, with
// SOURCE and MINE fixed. The english flag picks changes_en when that list has entries and falls
// back to changes when it is empty, as documents() checks both ways.
Outcome<UpdateInfo> parse(const QJsonObject& o, bool english = false)
{
    return parse_update_document(QJsonDocument(o).toJson(), SOURCE, MINE, english);
}
}  // namespace

class TestUpdateInfo : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs an offered version with whether it beats 4.2. The rows show the comparison is
    // by number per part, not by text: "4.10" wins because 10 > 2, "4.2.0" and "4.02" tie with
    // ours, "V4.3" loses its letter, and "4.beta" has no digits after the dot, so it compares
    // below 4.2.
    void versions_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "4.2" << false;
        QTest::newRow("trailing zero") << "4.2.0" << false;
        QTest::newRow("leading zero") << "4.02" << false;
        QTest::newRow("minor ten") << "4.10" << true;
        QTest::newRow("letter v") << "V4.3" << true;
        QTest::newRow("older") << "4.1.9" << false;
        QTest::newRow("patch") << "4.2.1" << true;
        QTest::newRow("rc digits joined") << "4.3rc1" << true;
        QTest::newRow("no digits") << "4.beta" << false;
        QTest::newRow("blank around") << "  5 " << true;
    }
    void versions()
    {
        QFETCH(QString, offered);
        QFETCH(bool, newer);
        // The offered version comes first and ours second; equal versions give false, so only a
        // strictly greater one counts as newer.
        QCOMPARE(version_newer(offered, MINE), newer);
    }

    // Letters are dropped and the remaining digits of a part are joined, so "9rc1" is 91. Trailing
    // zero parts are trimmed ("4.6.0" gives 4, 6), but one part always stays: "0.0" gives {0}, not
    // an empty tuple.
    void version_tuples()
    {
        QCOMPARE(version_tuple(QStringLiteral("9rc1")), std::vector<int>({91}));
        QCOMPARE(version_tuple(QStringLiteral("4.6.0")), std::vector<int>({4, 6}));
        QCOMPARE(version_tuple(QStringLiteral("0.0")), std::vector<int>({0}));
        QCOMPARE(version_tuple(QStringLiteral("vV1.9-beta")), std::vector<int>({1, 9}));
    }

    // Each row is a raw address and what the rule returns, with empty meaning refused. Accepted
    // ones come back trimmed and with a lower-case host. Plain http is refused, and so is a host
    // that only starts with an allowed name. With a user part, the host is what follows the '@'.
    void download_addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("accepted");
        QTest::newRow("vendor") << " https://vendor.example/product/get " << "https://vendor.example/product/get";
        QTest::newRow("www, capitals") << "https://WWW.Vendor.EXAMPLE/x" << "https://www.vendor.example/x";
        QTest::newRow("plain http") << "http://vendor.example/x" << "";
        QTest::newRow("another host") << "https://vendor.example.evil.example/x" << "";
        QTest::newRow("user part") << "https://vendor.example@evil.example/x" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("empty") << "" << "";
    }
    void download_addresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, accepted);
        // Only the host list is passed, so the product-page fallback plays no part here.
        QCOMPARE(_safe_download_url(url, SOURCE.hosts), accepted);
    }

    void documents()
    {
        QJsonArray changes;
        // Fifteen entries with spaces around each; entries 3 and 7 are whitespace only.
        for (int i = 0; i < 15; ++i) changes << (i == 3 || i == 7 ? QStringLiteral("  ") : QStringLiteral(" zmiana %1 ").arg(i));
        // english is true but changes_en is empty, so the Polish list is used. full_url is plain
        // http, so page_url on the www host is the one taken.
        Outcome<UpdateInfo> p = parse({{"version", " 4.10 "}, {"date", "2026-12-01"}, {"full_url", "http://vendor.example/a"},
                                {"page_url", "https://www.vendor.example/b"}, {"changes", changes}, {"changes_en", QJsonArray()}},
                               true);
        QVERIFY2(p, qPrintable(p.error()));
        QCOMPARE(p->version, QStringLiteral("4.10"));
        QVERIFY(p->newer);
        QCOMPARE(p->url, QStringLiteral("https://www.vendor.example/b"));  // full_url over http: refused
        // Thirteen entries are non-blank, and the list keeps twelve, so "zmiana 14" is cut as well
        // as the two blanks.
        QCOMPARE(p->changes.size(), 12);                               // two blank ones dropped
        QCOMPARE(p->changes.first(), QStringLiteral("zmiana 0"));
        QCOMPARE(p->changes.last(), QStringLiteral("zmiana 13"));      // English list empty: Polish ones

        // A JSON number for the version. full_url's host is not in SOURCE.hosts, and no page_url
        // is given. The non-empty changes_en wins under english.
        p = parse({{"version", 4.3}, {"full_url", "https://elsewhere.example/x"}, {"changes_en", QJsonArray{"new"}},
                   {"changes", QJsonArray{"nowe"}}},
                  true);
        QCOMPARE(p->version, QStringLiteral("4.3"));  // a number is taken as its text
        QCOMPARE(p->url, SOURCE.page);                 // no acceptable address: the product page
        QCOMPARE(p->changes, QStringList({QStringLiteral("new")}));
        // Limits the test expects: version and date cut to 20 characters, each change to 200.
        p = parse({{"version", QString(30, u'9')}, {"date", QString(30, u'd')}, {"changes", QJsonArray{QString(300, u'c')}}});
        QCOMPARE(p->version.size(), 20);
        QCOMPARE(p->date.size(), 20);
        QCOMPARE(p->changes.first().size(), 200);
        QVERIFY(p->newer);  // compared in full
    }

    // A number is read as the shortest text that gives the same value back: 4.2 is not
    // 4.2000000000000002 (which would be newer than 4.2 at every start).
    void numbers_are_taken_as_their_shortest_text_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("newer");
        QTest::newRow("our own version") << QByteArray("4.2") << "4.2" << false;
        QTest::newRow("a newer one") << QByteArray("13.7") << "13.7" << true;
        QTest::newRow("an older one") << QByteArray("4.1") << "4.1" << false;
        QTest::newRow("a whole number") << QByteArray("13") << "13" << true;
        // Seventeen digits, beyond the 2^53 that a double holds exactly: the row checks that every
        // digit comes back unchanged.
        QTest::newRow("a long whole number") << QByteArray("12345678901234567") << "12345678901234567" << true;
        QTest::newRow("an exponent") << QByteArray("4.2e0") << "4.2" << false;
        // This is already the shortest text for its double, so it stays long. It is still below
        // 4.2.
        QTest::newRow("a sum's digits") << QByteArray("0.30000000000000004") << "0.30000000000000004" << false;
    }
    void numbers_are_taken_as_their_shortest_text()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, text);
        QFETCH(bool, newer);
        // The body is built as raw text so that each number reaches the parser exactly as written,
        // exponent form included. Numbers inside changes are expected to become text the same way.
        const Outcome<UpdateInfo> p = parse_update_document("{\"version\": " + number + ", \"changes\": [" + number + ", 13.7, \"x\"]}", SOURCE,
                                                     MINE, false);
        QVERIFY2(p, qPrintable(p.error()));
        QCOMPARE(p->version, text);
        QCOMPARE(p->newer, newer);
        QCOMPARE(p->changes, QStringList({text, QStringLiteral("13.7"), QStringLiteral("x")}));
    }

    void unusable_documents_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A top-level array is refused with its own message. A missing or whitespace-only version
        // gives the same message.
        QTest::newRow("a list") << QByteArray("[1]") << "zły format pliku wersji";
        QTest::newRow("no version") << QByteArray(R"({"date": "x"})") << "brak pola 'version'";
        QTest::newRow("blank version") << QByteArray(R"({"version": "  "})") << "brak pola 'version'";
        // 70,000 bytes, over the 65,536 of 64 KB. Only a non-empty error is required, not its
        // wording.
        const QByteArray longer = "{\"version\": \"4.3\", \"pad\": \"" + QByteArray(70000, 'x') + "\"}";
        QTest::newRow("longer than 64 KB") << longer << "";
    }
    void unusable_documents()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const Outcome<UpdateInfo> p = parse_update_document(body, SOURCE, MINE, false);
        QVERIFY(!p);
        if (!error.isEmpty()) QCOMPARE(p.error(), error);
        else QVERIFY(!p.error().isEmpty());
    }

    void a_byte_order_mark_is_dropped()
    {
        // A UTF-8 byte order mark before the opening brace; the parse must still succeed.
        const Outcome<UpdateInfo> p = parse_update_document("\xEF\xBB\xBF{\"version\": \"4.3\"}", SOURCE, MINE, false);
        QVERIFY2(p, qPrintable(p.error()));
        QVERIFY(p->newer);
    }
};

VELMORA_TEST_MAIN(TestUpdateInfo)
#include "test_update_info.moc"

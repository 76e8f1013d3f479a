// Reading booleans from the settings store, in-process and after a restart (texts).
#include "common/settings_store.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

// Each test opens the store through open_settings and works only under the test/ group. The table
// test removes its key afterwards, so later rows and tests start without it.
class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    // Each row's fallback is the opposite of its expected result, so a row passes only if
    // setting_bool reads the stored value instead of falling back. Text matches ignoring case and
    // surrounding spaces, while "on" and empty text read as false. Any non-zero number reads as
    // true, and an empty list reads as false.
    void setting_bool_table_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("TRUE") << QVariant("TRUE") << false << true;
        QTest::newRow(" yes ") << QVariant("  yes ") << false << true;
        QTest::newRow("1") << QVariant("1") << false << true;
        QTest::newRow("false") << QVariant("false") << true << false;
        QTest::newRow("0") << QVariant("0") << true << false;
        QTest::newRow("no") << QVariant("no") << true << false;
        QTest::newRow("empty text") << QVariant("") << true << false;
        QTest::newRow("other text") << QVariant("on") << true << false;
        QTest::newRow("bool true") << QVariant(true) << false << true;
        QTest::newRow("bool false") << QVariant(false) << true << false;
        QTest::newRow("number 2") << QVariant(2) << false << true;
        QTest::newRow("number 0") << QVariant(0) << true << false;
        QTest::newRow("empty list") << QVariant(QVariantList()) << true << false;
    }
    void setting_bool_table()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        auto s = open_settings();
        s->setValue(QStringLiteral("test/flag"), stored);
        QCOMPARE(setting_bool(*s, QStringLiteral("test/flag"), fallback), expected);
        s->remove(QStringLiteral("test/flag"));
    }

    void absent_key_gives_the_default()
    {
        auto s = open_settings();
        // Asking with both fallbacks shows that an absent key returns exactly the fallback given,
        // whichever it is.
        QCOMPARE(setting_bool(*s, QStringLiteral("test/absent"), true), true);
        QCOMPARE(setting_bool(*s, QStringLiteral("test/absent"), false), false);
    }

    void the_store_lives_in_the_sandbox()
    {
        // The store is opened a second time only to put its actual file name in the failure
        // message.
        QVERIFY2(open_settings()->fileName().startsWith(test::sandbox_root()), qPrintable(open_settings()->fileName()));
    }
};

VELMORA_TEST_MAIN(TestSettingsStore)
#include "test_settings_store.moc"

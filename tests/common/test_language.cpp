// Interface language: stored choice, system locale, label tables, and the real start-up path.
#include "common/language.h"
#include "common/settings_store.h"
#include "child_process.h"
#include "test_main.h"

#include <QtTest>

#include <cstdio>

using namespace velmora;

namespace {
// Child: prints the language the start-up would choose and whether the key exists afterwards.
int child_main(int argc, char** argv, const QByteArray&)
{
    // Child side of the start-up tests: it prints the chosen language and whether ui/lang exists,
    // for example "pl absent", and the parent compares that output byte for byte.
    QCoreApplication app(argc, argv);
    const QString lang = ui_lang_setting();
    // Checked after ui_lang_setting, so a key written while choosing the language would show as
    // stored.
    const bool stored = open_settings()->contains(QStringLiteral("ui/lang"));
    std::printf("%s %s\n", qPrintable(lang), stored ? "stored" : "absent");
    return 0;
}
}  // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void choice_table_data()
    {
        // The rule the rows expect: a stored pl or en wins over the locale; otherwise a locale
        // beginning with pl, in any letter case, gives pl and every other locale gives en.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored pl wins over en locale") << QVariant("pl") << "en_US" << "pl";
        QTest::newRow("stored en wins over pl locale") << QVariant("en") << "pl_PL" << "en";
        QTest::newRow("absent, Polish locale") << QVariant() << "pl_PL" << "pl";
        QTest::newRow("absent, English locale") << QVariant() << "en_US" << "en";
        QTest::newRow("absent, German locale") << QVariant() << "de_DE" << "en";
        QTest::newRow("empty text") << QVariant("") << "pl_PL" << "pl";
        // Stored values must match exactly: PL is not taken as pl, so the de_DE locale decides and
        // gives en; an empty or unknown stored text is likewise passed over.
        QTest::newRow("upper case is not exact") << QVariant("PL") << "de_DE" << "en";
        QTest::newRow("unknown language") << QVariant("de") << "pl_PL" << "pl";
        QTest::newRow("locale case ignored") << QVariant() << "PL_pl" << "pl";
    }
    void choice_table()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(choose_ui_lang(stored, locale), expected);
    }

    void start_follows_locale_and_writes_nothing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("pl_PL") << "pl_PL.UTF-8" << QByteArray("pl absent\n");
        QTest::newRow("en_US") << "en_US.UTF-8" << QByteArray("en absent\n");
        QTest::newRow("de_DE") << "de_DE.UTF-8" << QByteArray("en absent\n");
    }
    void start_follows_locale_and_writes_nothing()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, expected);
        auto env = QProcessEnvironment::systemEnvironment();
        // Both LC_ALL and LANG are set so the child's locale follows the row whatever the parent's
        // environment holds; every row expects absent, so choosing from the locale writes no key.
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        const auto r = test::run_child("lang", env);
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(r.out, expected);
    }

    void stored_choice_is_used_at_start()
    {
        // The child reads this en from the same settings store, against a Polish locale that alone
        // would give pl.
        open_settings()->setValue(QStringLiteral("ui/lang"), QStringLiteral("en"));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pl_PL.UTF-8"));
        const auto r = test::run_child("lang", env);
        // Removed before the compare, since a failing QCOMPARE returns from the slot and would
        // leave the key for later tests.
        open_settings()->remove(QStringLiteral("ui/lang"));
        QCOMPARE(r.out, QByteArray("en stored\n"));
    }

    void label_tables_have_the_same_keys()
    {
        set_ui_lang(QStringLiteral("pl"));
        const auto pl = get_strings();
        set_ui_lang(QStringLiteral("en"));
        const auto en = get_strings();
        // Leaves pl selected for the slots that follow.
        set_ui_lang(QStringLiteral("pl"));
        // Both tables hold the same 15 keys; the two spot values show each table really is in its
        // own language.
        QCOMPARE(pl.size(), 15);
        QCOMPARE(QSet<QString>(pl.keyBegin(), pl.keyEnd()), QSet<QString>(en.keyBegin(), en.keyEnd()));
        QCOMPARE(pl.value("ok_saved"), QStringLiteral("Zapisano"));
        QCOMPARE(en.value("err_load"), QStringLiteral("Load error"));
    }

    void get_strings_follows_the_language()
    {
        set_ui_lang(QStringLiteral("en"));
        QCOMPARE(get_strings().value("reset"), QStringLiteral("↩  RESTORE FULL IMAGE"));
        set_ui_lang(QStringLiteral("pl"));
        QCOMPARE(get_strings().value("reset"), QStringLiteral("↩  PRZYWRÓĆ CAŁY OBRAZ"));
        // An unknown code is not taken: the language reads pl afterwards.
        set_ui_lang(QStringLiteral("xx"));
        QCOMPARE(ui_lang(), QStringLiteral("pl"));
    }
};

VELMORA_TEST_MAIN_WITH_CHILD(TestLanguage, child_main)
#include "test_language.moc"

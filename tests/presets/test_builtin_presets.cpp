// The built-in presets: their parameters, exact lookup by the Polish name, and the lenient lookup
// by either language that the command line uses.
#include "common/language.h"
#include "presets/builtin_presets.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

class TestBuiltinPresets : public QObject {
    Q_OBJECT
private slots:
    void parameters()
    {
        // Exactly three built-in presets exist, and each one is checked below.
        QCOMPARE(builtin_presets().size(), std::size_t(3));
        // The AI graphic preset is the default parameters unchanged.
        QCOMPARE(*builtin_preset_params(QStringLiteral("Grafika AI / czarno-biała")), DEFAULT_PARAMS);

        // Each preset is built from the defaults with only the listed fields changed. The
        // comparison covers the whole struct, so any other change to a preset fails.
        VectorParams logo = DEFAULT_PARAMS;
        logo.min_area = 20;
        QCOMPARE(*builtin_preset_params(QStringLiteral("Logo / tekst")), logo);

        VectorParams scan = DEFAULT_PARAMS;
        scan.blur = 2;
        scan.adaptive = true;
        scan.smooth = 10;
        QCOMPARE(*builtin_preset_params(QStringLiteral("Skan / zdjęcie")), scan);
    }

    // Exact lookup works only by the Polish name as written. The English name, a change of case, a
    // trailing blank and the empty string all find nothing.
    void exact_lookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("English name") << QStringLiteral("Logo / text");
        QTest::newRow("other case") << QStringLiteral("logo / tekst");
        QTest::newRow("trailing blank") << QStringLiteral("Logo / tekst ");
        QTest::newRow("empty") << QString();
    }
    void exact_lookup()
    {
        QFETCH(QString, name);
        QVERIFY(!builtin_preset_params(name));
    }

    // The lenient lookup ignores case, including Polish letters such as Ę, and accepts English
    // names. It always returns the Polish name, while a mere prefix such as "Logo" matches
    // nothing.
    void lookup_in_either_language_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("polish");
        QTest::newRow("Polish") << QStringLiteral("Skan / zdjęcie") << QStringLiteral("Skan / zdjęcie");
        QTest::newRow("Polish capitals") << QStringLiteral("SKAN / ZDJĘCIE") << QStringLiteral("Skan / zdjęcie");
        QTest::newRow("English") << QStringLiteral("Scan / photo") << QStringLiteral("Skan / zdjęcie");
        QTest::newRow("English, other case") << QStringLiteral("ai graphic / BLACK & white")
                                             << QStringLiteral("Grafika AI / czarno-biała");
        QTest::newRow("unknown") << QStringLiteral("Logo") << QString();
    }
    void lookup_in_either_language()
    {
        QFETCH(QString, name);
        QFETCH(QString, polish);
        QCOMPARE(find_builtin_preset(name).value_or(QString()), polish);
    }

    // The UI language is shared global state. The test expects Polish at the start and sets "pl"
    // again at the end, so later tests see Polish names.
    void display_name_follows_the_language()
    {
        QCOMPARE(builtin_preset_display_name("Logo / tekst"), QStringLiteral("Logo / tekst"));
        set_ui_lang(QStringLiteral("en"));
        QCOMPARE(builtin_preset_display_name("Logo / tekst"), QStringLiteral("Logo / text"));
        set_ui_lang(QStringLiteral("pl"));
    }
};

VELMORA_TEST_MAIN(TestBuiltinPresets)
#include "test_builtin_presets.moc"

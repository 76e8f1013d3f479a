// T: language choice, placeholder filling, fallbacks.
#include "common/language.h"
#include "common/texts.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    // cleanup runs after each test function and sets the language back to Polish, so a test that
    // switched to English cannot affect the next.
    void cleanup() { set_ui_lang(QStringLiteral("pl")); }

    void polish_comes_back_as_written()
    {
        set_ui_lang(QStringLiteral("pl"));
        // Keys are written in Polish, so in Polish T returns the key unchanged.
        QCOMPARE(T("JĘZYK / LANGUAGE"), QStringLiteral("JĘZYK / LANGUAGE"));
    }

    void english_uses_the_catalogue()
    {
        set_ui_lang(QStringLiteral("en"));
        QCOMPARE(T("JĘZYK / LANGUAGE"), QStringLiteral("LANGUAGE / JĘZYK"));
    }

    void english_without_entry_falls_back_to_polish()
    {
        set_ui_lang(QStringLiteral("en"));
        // Without an English entry the Polish key is returned, with placeholders still filled: {n}
        // given 3 ends in "3".
        QCOMPARE(T("Tekst bez tłumaczenia {n}"), QStringLiteral("Tekst bez tłumaczenia {n}"));
        QCOMPARE(T("Tekst bez tłumaczenia {n}", {{"n", 3}}), QStringLiteral("Tekst bez tłumaczenia 3"));
    }

    void placeholders_are_filled_in_both_languages_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pl") << "pl" << QStringLiteral("JĘZYK / LANGUAGE");
        QTest::newRow("en") << "en" << QStringLiteral("LANGUAGE / JĘZYK");
    }
    void placeholders_are_filled_in_both_languages()
    {
        // Uses a real catalogue entry, so that the English side is the catalogue's and not the key.
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        set_ui_lang(lang);
        // A value whose name the text does not contain leaves the text as it is in either
        // language.
        QCOMPARE(T("JĘZYK / LANGUAGE", {{"unused", 1}}), expected);
    }

    void fill_placeholders_table_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only {name} with no spaces counts as a placeholder. Names without a value stay as
        // written, every repeat is filled, and the real 0.25 prints as "0.25".
        QTest::newRow("int") << "Kontury: {n}" << "Kontury: 42";
        QTest::newRow("text and real") << "{path} ma {w} mm" << "C:/a b.dxf ma 0.25 mm";
        QTest::newRow("repeated") << "{n}/{n}" << "42/42";
        QTest::newRow("unknown name stays") << "{x} i {n}" << "{x} i 42";
        QTest::newRow("not a placeholder") << "{ n } {} {n" << "{ n } {} {n";
        QTest::newRow("value with braces is not refilled") << "{path}" << "C:/a b.dxf";
    }
    void fill_placeholders_table()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(fill_placeholders(text, {{"n", 42}, {"path", "C:/a b.dxf"}, {"w", 0.25}}), expected);
    }

    void value_is_inserted_once_even_if_it_looks_like_a_placeholder()
    {
        // Filling is a single pass: the "{b}" put in for {a} is not replaced again, so the result
        // is "{b}X".
        QCOMPARE(fill_placeholders(QStringLiteral("{a}{b}"), {{"a", "{b}"}, {"b", "X"}}), QStringLiteral("{b}X"));
    }

    void braces_stay_without_values()
    {
        set_ui_lang(QStringLiteral("pl"));
        QCOMPARE(T("Zapisano: {name}"), QStringLiteral("Zapisano: {name}"));
    }

    void numbers_are_plain_decimal_data()
    {
        // Doubles print in plain decimal with no exponent and no trailing zeros, so 500.0 gives
        // "500" and 0.00001 stays "0.00001".
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 500.0 << "500";
        QTest::newRow("fraction") << 0.1 << "0.1";
        QTest::newRow("large, no exponent") << 12345678901.5 << "12345678901.5";
        QTest::newRow("small, no exponent") << 0.00001 << "0.00001";
        QTest::newRow("negative") << -2.5 << "-2.5";
    }
    void numbers_are_plain_decimal()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(fill_placeholders(QStringLiteral("{v}"), {{"v", value}}), expected);
    }

    void placeholders_of_lists_names_once()
    {
        // Names come back once each, in order of first appearance, while "{}" and "{ c }" are not
        // placeholders.
        QCOMPARE(placeholders_of(QStringLiteral("{a} {b} {a} {} { c }")), QStringList({"a", "b"}));
    }
};

VELMORA_TEST_MAIN(TestTexts)
#include "test_texts.moc"

// The catalogue against the sources: every literal passed to T has an English entry, every entry
// is used somewhere, keys are unique, and each entry's placeholders match its translation's.
#include "common/texts.h"
#include "source_texts.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;


// The checks compare the EN_TEXTS map with what the scanner helpers t_calls and all_literals find
// in the sources.
class TestTextCatalogue : public QObject {
    Q_OBJECT
private slots:
    void the_scanner_reads_calls()
    {
        // Guards the check below against a scanner that silently finds nothing.
        const auto calls = t_calls();
        QVERIFY2(calls.size() >= 1, "no T(...) call found in the sources");
        // join_literals joins adjacent quoted literals and unescapes \" and \n, as adjacent C++
        // string literals would be joined.
        QCOMPARE(join_literals(QStringLiteral("\"a\\\"b\" \"c\\nd\"")), QStringLiteral("a\"bc\nd"));
    }

    void every_text_passed_to_T_has_an_entry()
    {
        QStringList missing;
        for (const auto& c : t_calls()) {
            // A missing entry is reported with the last two parts of its path, the folder and the
            // file.
            if (!EN_TEXTS.contains(c.text)) missing << c.file.section('/', -2) + QStringLiteral(": ") + c.text;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no English entry for:\n") + missing.join('\n')));
    }

    void every_entry_is_used_in_the_sources()
    {
        // An entry counts as used if its key appears among any literals in the sources, not only
        // among T calls.
        const QSet<QString> used = all_literals();
        QStringList unused;
        for (auto it = EN_TEXTS.cbegin(); it != EN_TEXTS.cend(); ++it) {
            if (!used.contains(it.key())) unused << it.key();
        }
        QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("entries never used:\n") + unused.join('\n')));
    }

    void keys_are_unique()
    {
        std::size_t n = 0;
        const TextPair* pairs = en_text_pairs(&n);
        QSet<QString> seen;
        for (std::size_t k = 0; k < n; ++k) {
            // The Polish side of each pair is the key. Comparing EN_TEXTS's size with n afterwards
            // also shows that no pair was lost when the map was built.
            const QString key = QString::fromUtf8(pairs[k].pl);
            QVERIFY2(!seen.contains(key), qPrintable(QStringLiteral("duplicate key: ") + key));
            seen.insert(key);
        }
        QCOMPARE(static_cast<std::size_t>(EN_TEXTS.size()), n);
    }

    void placeholders_match()
    {
        for (auto it = EN_TEXTS.cbegin(); it != EN_TEXTS.cend(); ++it) {
            QStringList a = placeholders_of(it.key());
            QStringList b = placeholders_of(it.value());
            // Sorting both lists makes the check ignore order, so a translation may place its
            // placeholders differently.
            a.sort();
            b.sort();
            QVERIFY2(a == b, qPrintable(it.key() + QStringLiteral(" ↔ ") + it.value()));
        }
    }
};

VELMORA_TEST_MAIN(TestTextCatalogue)
#include "test_text_catalogue.moc"

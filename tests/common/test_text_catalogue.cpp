// The catalogue against the sources: every literal passed to T has an English entry, every entry
// is used somewhere, keys are unique, and each entry's placeholders match its translation's. And
// the two layers: no core file includes Qt Widgets or a window-side header.
#include "common/texts.h"
#include "source_texts.h"
#include "test_main.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

using namespace velmora;


class TestTextCatalogue : public QObject {
    Q_OBJECT
private slots:
    void the_scanner_reads_calls()
    {
        // Guards the check below against a scanner that silently finds nothing.
        const auto calls = t_calls();
        QVERIFY2(calls.size() >= 1, "no T(...) call found in the sources");
        QCOMPARE(join_literals(QStringLiteral("\"a\\\"b\" \"c\\nd\"")), QStringLiteral("a\"bc\nd"));
    }

    void every_text_passed_to_T_has_an_entry()
    {
        QStringList missing;
        for (const auto& c : t_calls()) {
            if (!EN_TEXTS.contains(c.text)) missing << c.file.section('/', -2) + QStringLiteral(": ") + c.text;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no English entry for:\n") + missing.join('\n')));
    }

    void every_entry_is_used_in_the_sources()
    {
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
            const QString key = QString::fromUtf8(pairs[k].pl);
            QVERIFY2(!seen.contains(key), qPrintable(QStringLiteral("duplicate key: ") + key));
            seen.insert(key);
        }
        QCOMPARE(static_cast<std::size_t>(EN_TEXTS.size()), n);
    }

    void only_the_window_side_reaches_widgets()
    {
        // The window side is src/gui/ and the entry sequence; everything else is the core, which
        // builds without Qt Widgets and never includes a window-side header.
        const auto window_side = [](const QString& file) {
            return file.startsWith(QStringLiteral("gui/")) || file == QLatin1String("app/main.cpp");
        };
        const auto widgets_header = [](const QString& header) {
            if (header.startsWith(QLatin1String("<QtWidgets"))) return true;
            if (!header.startsWith(u'<')) return false;
            return QFileInfo::exists(QStringLiteral(QT_WIDGETS_HEADERS "/") + header.mid(1, header.size() - 2));
        };
        QStringList leaks;
        int window_includes = 0;
        for (const SourceInclude& inc : source_includes()) {
            const bool reaches = inc.header.startsWith(QLatin1String("\"gui/")) || widgets_header(inc.header);
            if (window_side(inc.file)) window_includes += reaches;
            else if (reaches) leaks << inc.file + QStringLiteral(": ") + inc.header;
        }
        // The scanner sees the window side's own includes (QWidget, gui/…), so it can see leaks.
        QVERIFY2(window_includes > 50, qPrintable(QString::number(window_includes)));
        QVERIFY2(widgets_header(QStringLiteral("<QPushButton>")) && !widgets_header(QStringLiteral("<QString>")),
                 QT_WIDGETS_HEADERS);
        QVERIFY2(leaks.isEmpty(), qPrintable(QStringLiteral("core files reaching the window side:\n") + leaks.join('\n')));
    }

    void placeholders_match()
    {
        for (auto it = EN_TEXTS.cbegin(); it != EN_TEXTS.cend(); ++it) {
            QStringList a = placeholders_of(it.key());
            QStringList b = placeholders_of(it.value());
            a.sort();
            b.sort();
            QVERIFY2(a == b, qPrintable(it.key() + QStringLiteral(" ↔ ") + it.value()));
        }
    }
};

VELMORA_TEST_MAIN(TestTextCatalogue)
#include "test_text_catalogue.moc"

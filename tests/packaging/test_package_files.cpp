// The files the package installs beside the programs: the desktop entry (valid, and offering
// every kind of file the window imports), the DXF names, the icons, and the man page and bash
// completion of velmora-trace, which must name every option its --help names and no other.
#include "build_identity.h"
#include "cli/trace_options.h"
#include "gui/picture_controller.h"
#include "test_main.h"

#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

using namespace velmora;

namespace {

QString packaging(const QString& name)
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/packaging/") + name;
}

QString read_text(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

// The value of a key in the desktop entry's main group.
QString desktop_value(const QString& key)
{
    for (const QString& line : read_text(packaging(QStringLiteral("velmora.desktop"))).split(u'\n'))
        if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
    return {};
}

QStringList desktop_mime_types()
{
    return desktop_value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
}

// The endings the open dialog offers ("*.png" in its filter), without the all-files pattern.
QStringList importable_endings()
{
    QStringList endings;
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([a-z0-9]+)"));
    for (auto it = pattern.globalMatch(import_filter()); it.hasNext();) {
        const QString e = it.next().captured(1);
        if (!endings.contains(e)) endings << e;
    }
    return endings;
}

// Option names in a text: "-o", "--out-dir"; not the dashes inside words ("model-space") or
// before numbers (-100).
QSet<QString> options_in(const QString& text)
{
    QSet<QString> names;
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[a-z](?:[a-z-]*[a-z])?)(?![\\w-])"));
    for (auto it = option.globalMatch(text); it.hasNext();) names.insert(it.next().captured(1));
    return names;
}

QString help_text()
{
    QString help;
    QTextStream out(&help);
    write_trace_help(out);
    return help;
}

// The man page's OPTIONS section as a reader sees it: roff's escaped hyphens and font changes
// taken out. (Its examples name other programs' options.)
QString man_page_text()
{
    QString text = read_text(packaging(QStringLiteral("velmora-trace.1")));
    const qsizetype from = text.indexOf(QStringLiteral("\n.SH OPTIONS\n"));
    const qsizetype to = text.indexOf(QStringLiteral("\n.SH "), from + 1);
    if (from < 0 || to < 0) return {};
    text = text.mid(from, to - from);
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    return text;
}

// The completion's list of options (its `options='…'`).
QSet<QString> completion_options()
{
    static const QRegularExpression list(QStringLiteral("options='([^']*)'"));
    const QRegularExpressionMatch m = list.match(read_text(packaging(QStringLiteral("velmora-trace.bash-completion"))));
    if (!m.hasMatch()) return {};
    QSet<QString> names;
    for (const QString& word : m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) names.insert(word);
    return names;
}

// The words the completion offers after an option (`--mode) local words='arcs lines'`).
QStringList completion_words(const QString& option)
{
    const QRegularExpression block(QRegularExpression::escape(option) + QStringLiteral("\\)\\s*\\n\\s*local words='([^']*)'"));
    const QRegularExpressionMatch m = block.match(read_text(packaging(QStringLiteral("velmora-trace.bash-completion"))));
    return m.hasMatch() ? m.captured(1).split(u' ', Qt::SkipEmptyParts) : QStringList();
}

bool known_option(const QString& name)
{
    const Outcome<TraceOptions> parsed = parse_trace_options({name});
    return parsed.ok() || parsed.error() != QStringLiteral("unknown option ") + name;
}

QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

}  // namespace

class TestPackageFiles : public QObject {
    Q_OBJECT
private slots:
    void the_desktop_entry_is_valid()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty()) QFAIL("desktop-file-validate is missing (Debian package desktop-file-utils)");
        QProcess p;
        p.start(validator, {packaging(QStringLiteral("velmora.desktop"))});
        QVERIFY(p.waitForFinished(30000));
        // It says nothing about a valid file; hints and warnings count as findings too.
        const QByteArray said = p.readAllStandardOutput() + p.readAllStandardError();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && said.isEmpty(), said.constData());
    }

    void the_desktop_entry_starts_the_program_with_the_file()
    {
        QCOMPARE(desktop_value(QStringLiteral("Exec")), QStringLiteral("velmora %f"));
        QCOMPARE(desktop_value(QStringLiteral("Icon")), QStringLiteral("velmora"));
    }

    void every_importable_file_is_offered_data()
    {
        QTest::addColumn<QString>("ending");
        for (const QString& e : importable_endings()) QTest::newRow(qPrintable(e)) << e;
    }
    void every_importable_file_is_offered()
    {
        QFETCH(QString, ending);
        // The type the desktop's database gives a file of this ending, or one of its other names.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ending, QMimeDatabase::MatchExtension);
        QVERIFY2(type.isValid() && !type.isDefault(), qPrintable(ending));
        const QStringList offered = desktop_mime_types();
        bool found = offered.contains(type.name());
        for (const QString& alias : type.aliases()) found = found || offered.contains(alias);
        QVERIFY2(found, qPrintable(type.name() + QStringLiteral(" is not in MimeType")));
    }

    void the_desktop_entry_offers_nothing_else()
    {
        QSet<QString> imported;
        for (const QString& e : importable_endings())
            imported.insert(QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + e, QMimeDatabase::MatchExtension).name());
        for (const QString& type : desktop_mime_types()) {
            const QMimeType known = QMimeDatabase().mimeTypeForName(type);
            // A DXF alias that the system does not know yet is declared by our MIME entry.
            const bool ours = read_text(packaging(QStringLiteral("velmora-mime.xml"))).contains(QStringLiteral("\"") + type + u'"');
            QVERIFY2(ours || (known.isValid() && imported.contains(known.name())), qPrintable(type));
        }
    }

    void dxf_goes_by_all_its_names()
    {
        const QStringList offered = desktop_mime_types();
        const QString mime = read_text(packaging(QStringLiteral("velmora-mime.xml")));
        QVERIFY(mime.contains(QStringLiteral("<mime-type type=\"image/vnd.dxf\">")));
        QVERIFY(offered.contains(QStringLiteral("image/vnd.dxf")));
        for (const char* alias : {"image/x-dxf", "application/dxf", "application/x-dxf"}) {
            QVERIFY2(mime.contains(QStringLiteral("<alias type=\"%1\"/>").arg(QLatin1String(alias))), alias);
            QVERIFY2(offered.contains(QLatin1String(alias)), alias);
        }
    }

    void every_type_of_our_mime_entry_is_offered()
    {
        // The DXF names, and the job files the window saves (velmora JOB.velmora opens one).
        static const QRegularExpression declared(QStringLiteral("<mime-type type=\"([^\"]+)\""));
        QStringList types;
        for (auto it = declared.globalMatch(read_text(packaging(QStringLiteral("velmora-mime.xml")))); it.hasNext();)
            types << it.next().captured(1);
        QVERIFY(types.contains(QStringLiteral("application/x-velmora-job")));
        for (const QString& type : types) QVERIFY2(desktop_mime_types().contains(type), qPrintable(type));
        QVERIFY(read_text(packaging(QStringLiteral("velmora-mime.xml"))).contains(QStringLiteral("<glob pattern=\"*.velmora\"/>")));
    }

    void icons_have_their_sizes_data()
    {
        QTest::addColumn<int>("size");
        // The sizes the install rules copy into the hicolor theme.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("foreach\\(size ([0-9 ]+)\\)")).match(read_text(QStringLiteral(VELMORA_SOURCE_DIR "/cmake/packaging.cmake")));
        QVERIFY(m.hasMatch());
        for (const QString& s : m.captured(1).split(u' ', Qt::SkipEmptyParts)) QTest::newRow(qPrintable(s)) << s.toInt();
    }
    void icons_have_their_sizes()
    {
        QFETCH(int, size);
        const QImage icon(packaging(QStringLiteral("icons/velmora-%1.png").arg(size)));
        QCOMPARE(icon.size(), QSize(size, size));
        // The orange square with a white V: orange at the middle of the left edge, the V's point
        // white near the bottom middle.
        const QColor edge = icon.pixelColor(size / 8 + 1, size / 2);
        QVERIFY2(edge.red() > 200 && edge.green() < 130 && edge.blue() < 80 && edge.alpha() == 255, qPrintable(edge.name()));
        QVERIFY(icon.pixelColor(0, 0).alpha() < 128);  // rounded corners
        if (size >= 32) QCOMPARE(icon.pixelColor(size / 2, size * 180 / 256).lightness(), 255);
    }

    void the_man_page_and_the_completion_name_every_option_data()
    {
        QTest::addColumn<QString>("option");
        for (const QString& o : sorted(options_in(help_text()))) QTest::newRow(qPrintable(o)) << o;
    }
    void the_man_page_and_the_completion_name_every_option()
    {
        QFETCH(QString, option);
        QVERIFY2(known_option(option), qPrintable(option + QStringLiteral(" in --help is not an option")));
        QVERIFY2(options_in(man_page_text()).contains(option), qPrintable(option + QStringLiteral(" is not in velmora-trace.1")));
        QVERIFY2(completion_options().contains(option), qPrintable(option + QStringLiteral(" is not in the bash completion")));
    }

    void the_man_page_and_the_completion_name_no_other_option()
    {
        QVERIFY(options_in(help_text()).size() > 15);  // the extraction sees the options
        for (const QString& o : sorted(options_in(man_page_text()) + completion_options()))
            QVERIFY2(known_option(o), qPrintable(o));
        // What the option scan would let through unnoticed: a name that only looks like one.
        QVERIFY(!known_option(QStringLiteral("--no-such-option")));
    }

    void the_completion_offers_each_choice_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("choices");
        // "--mode arcs|lines" in the usage: the choices of an option.
        static const QRegularExpression choice(QStringLiteral("(--[a-z-]+) ([a-z0-9]+(?:\\|[a-z0-9]+)+)"));
        for (auto it = choice.globalMatch(help_text()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QTest::newRow(qPrintable(m.captured(1))) << m.captured(1) << m.captured(2).split(u'|');
        }
    }
    void the_completion_offers_each_choice()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, choices);
        QStringList offered = completion_words(option);
        offered.sort();
        choices.sort();
        QCOMPARE(offered, choices);
    }

    void the_man_pages_carry_this_version()
    {
        for (const char* page : {"velmora-trace.1", "velmora.1"}) {
            const QString text = read_text(packaging(QLatin1String(page)));
            QVERIFY2(text.contains(QStringLiteral("\"Velmora ") + test::my_version() + u'"'), page);
        }
    }
};

VELMORA_TEST_MAIN(TestPackageFiles)
#include "test_package_files.moc"

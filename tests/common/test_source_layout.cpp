// The shape of the sources: the two layers (no core file reaches Qt Widgets or the window side),
// and which folder may include which, so that no two folders include each other.
#include "source_texts.h"
#include "test_main.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QtTest>

#include <functional>

namespace {

// Each folder under src/ and the folders it may include besides its own. A new folder, or a new
// dependency, is added here on purpose; the table itself must stay free of cycles.
const QMap<QString, QStringList>& allowed_dependencies()
{
    static const QMap<QString, QStringList> table{
        {QStringLiteral("common"), {}},
        {QStringLiteral("config"), {}},
        {QStringLiteral("diagnostics"), {QStringLiteral("common")}},
        {QStringLiteral("corrections"), {QStringLiteral("common")}},
        {QStringLiteral("vectorize"), {QStringLiteral("common"), QStringLiteral("corrections"), QStringLiteral("diagnostics")}},
        {QStringLiteral("geometry"), {QStringLiteral("common"), QStringLiteral("vectorize")}},
        {QStringLiteral("dxf"), {QStringLiteral("common"), QStringLiteral("geometry")}},
        {QStringLiteral("import"), {QStringLiteral("common"), QStringLiteral("diagnostics"), QStringLiteral("dxf")}},
        {QStringLiteral("export"),
         {QStringLiteral("common"), QStringLiteral("dxf"), QStringLiteral("geometry"), QStringLiteral("vectorize")}},
        {QStringLiteral("presets"), {QStringLiteral("common"), QStringLiteral("vectorize")}},
        {QStringLiteral("update"), {QStringLiteral("common"), QStringLiteral("diagnostics")}},
        {QStringLiteral("session"),
         {QStringLiteral("common"), QStringLiteral("corrections"), QStringLiteral("geometry"), QStringLiteral("import"),
          QStringLiteral("vectorize")}},
        {QStringLiteral("cli"),
         {QStringLiteral("common"), QStringLiteral("corrections"), QStringLiteral("diagnostics"), QStringLiteral("dxf"),
          QStringLiteral("export"), QStringLiteral("geometry"), QStringLiteral("import"), QStringLiteral("presets"),
          QStringLiteral("session"), QStringLiteral("vectorize")}},
        {QStringLiteral("gui"),
         {QStringLiteral("common"), QStringLiteral("corrections"), QStringLiteral("diagnostics"), QStringLiteral("dxf"),
          QStringLiteral("export"), QStringLiteral("geometry"), QStringLiteral("import"), QStringLiteral("presets"),
          QStringLiteral("session"), QStringLiteral("update"), QStringLiteral("vectorize")}},
        {QStringLiteral("app"), {QStringLiteral("common"), QStringLiteral("diagnostics"), QStringLiteral("gui")}},
    };
    return table;
}

QString folder_of(const QString& path)
{
    return path.section(u'/', 0, 0);
}

}  // namespace

class TestSourceLayout : public QObject {
    Q_OBJECT
private slots:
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

    void folders_include_only_what_the_table_allows()
    {
        const QMap<QString, QStringList>& allowed = allowed_dependencies();
        QStringList unknown, crossings;
        int project_includes = 0;
        for (const SourceInclude& inc : source_includes()) {
            const QString from = folder_of(inc.file);
            if (!allowed.contains(from)) {
                unknown << inc.file;
                continue;
            }
            // Project headers are quoted and named from src/ ("dxf/dxf_drawing.h"); generated ones
            // and the tests' own have no folder.
            if (!inc.header.startsWith(u'"') || !inc.header.contains(u'/')) continue;
            ++project_includes;
            const QString to = folder_of(inc.header.mid(1));
            if (to != from && !allowed[from].contains(to)) crossings << inc.file + QStringLiteral(" → ") + inc.header;
        }
        QVERIFY2(project_includes > 300, qPrintable(QString::number(project_includes)));
        unknown.removeDuplicates();
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("folders missing from the table:\n") + unknown.join('\n')));
        QVERIFY2(crossings.isEmpty(), qPrintable(QStringLiteral("includes the table does not allow:\n") + crossings.join('\n')));
    }

    void the_table_has_no_cycle()
    {
        // Depth-first search over the table: a folder met again on its own path closes a cycle.
        const QMap<QString, QStringList>& allowed = allowed_dependencies();
        QSet<QString> done;
        QStringList path;
        std::function<QString(const QString&)> visit = [&](const QString& folder) -> QString {
            if (path.contains(folder)) return (path + QStringList{folder}).join(QStringLiteral(" → "));
            if (done.contains(folder)) return {};
            path << folder;
            for (const QString& next : allowed.value(folder))
                if (QString cycle = visit(next); !cycle.isEmpty()) return cycle;
            path.removeLast();
            done.insert(folder);
            return {};
        };
        for (auto it = allowed.cbegin(); it != allowed.cend(); ++it) {
            const QString cycle = visit(it.key());
            QVERIFY2(cycle.isEmpty(), qPrintable(cycle));
        }
    }
};

VELMORA_TEST_MAIN(TestSourceLayout)
#include "test_source_layout.moc"

// The --edits file: the tools by their names, and the message for a stroke whose tool is none of them.
#include "corrections/edit_strokes_file.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

class TestEditStrokesFile : public QObject {
    Q_OBJECT
private slots:
    void tools_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("tools");  // empty: refused
        QTest::addColumn<QString>("error");
        const auto stroke = [](const char* tool) {
            return QByteArray("{\"tool\": \"") + tool + "\", \"pts\": [[1, 2], [3.5, 4]], \"w_mm\": 1.5}";
        };
        QTest::newRow("all three") << "[" + stroke("bridge") + ", " + stroke("cut") + ", " + stroke("erase") + "]"
                                   << QList<int>{int(StrokeTool::Bridge), int(StrokeTool::Cut), int(StrokeTool::Erase)}
                                   << QString();
        QTest::newRow("eraser") << "[" + stroke("cut") + ", " + stroke("eraser") + "]" << QList<int>()
                                << QStringLiteral("stroke 2: tool must be \"bridge\", \"cut\" or \"erase\"");
        QTest::newRow("capital") << "[" + stroke("Bridge") + "]" << QList<int>()
                                 << QStringLiteral("stroke 1: tool must be \"bridge\", \"cut\" or \"erase\"");
        QTest::newRow("no tool") << QByteArray("[{\"pts\": [[1, 2]], \"w_mm\": 1.5}]") << QList<int>()
                                 << QStringLiteral("stroke 1: tool must be \"bridge\", \"cut\" or \"erase\"");
    }
    void tools()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, tools);
        QFETCH(QString, error);
        const auto strokes = parse_edit_strokes(json);
        if (!error.isEmpty()) {
            QVERIFY(!strokes);
            QCOMPARE(strokes.error(), error);
            return;
        }
        QVERIFY2(strokes, qPrintable(strokes ? QString() : strokes.error()));
        QCOMPARE(strokes->size(), std::size_t(tools.size()));
        for (qsizetype i = 0; i < tools.size(); ++i) {
            QCOMPARE(int((*strokes)[std::size_t(i)].tool), tools[i]);
            QCOMPARE((*strokes)[std::size_t(i)].pts.back(), QPointF(3.5, 4));
            QCOMPARE((*strokes)[std::size_t(i)].w_mm, 1.5);
        }
    }
};

VELMORA_TEST_MAIN(TestEditStrokesFile)
#include "test_edit_strokes_file.moc"

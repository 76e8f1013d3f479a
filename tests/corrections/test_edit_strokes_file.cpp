// The --edits file: the tools by their names, and the message for a stroke whose tool is none of them.
#include "corrections/edit_strokes_file.h"
#include "test_main.h"

#include <QtTest>

#include <cmath>

using namespace velmora;

class TestEditStrokesFile : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the JSON text, the tools expected in order as ints (an empty list means the
    // text must be refused) and the exact error text, which is empty for a row that must parse.
    void tools_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("tools");  // empty: refused
        QTest::addColumn<QString>("error");
        // Builds one stroke object with the given tool name. Every stroke ends at point (3.5, 4)
        // and has w_mm 1.5, which tools() checks for each stroke it accepts.
        const auto stroke = [](const char* tool) {
            return QByteArray("{\"tool\": \"") + tool + "\", \"pts\": [[1, 2], [3.5, 4]], \"w_mm\": 1.5}";
        };
        QTest::newRow("all three") << "[" + stroke("bridge") + ", " + stroke("cut") + ", " + stroke("erase") + "]"
                                   << QList<int>{int(StrokeTool::Bridge), int(StrokeTool::Cut), int(StrokeTool::Erase)}
                                   << QString();
        // The bad tool is in the second stroke, so the message counts strokes from 1 and names
        // stroke 2, not stroke 1 or 0.
        QTest::newRow("eraser") << "[" + stroke("cut") + ", " + stroke("eraser") + "]" << QList<int>()
                                << QStringLiteral("stroke 2: tool must be \"bridge\", \"cut\" or \"erase\"");
        // Tool names are matched case by case: "Bridge" is refused although "bridge" is accepted.
        QTest::newRow("capital") << "[" + stroke("Bridge") + "]" << QList<int>()
                                 << QStringLiteral("stroke 1: tool must be \"bridge\", \"cut\" or \"erase\"");
        // A stroke with no "tool" key at all gets the same message as one with an unknown name.
        QTest::newRow("no tool") << QByteArray("[{\"pts\": [[1, 2]], \"w_mm\": 1.5}]") << QList<int>()
                                 << QStringLiteral("stroke 1: tool must be \"bridge\", \"cut\" or \"erase\"");
    }
    void tools()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, tools);
        QFETCH(QString, error);
        // The result tests false on failure and then carries the message in error(). On success it
        // dereferences to the list of strokes.
        const auto strokes = parse_edit_strokes(json);
        if (!error.isEmpty()) {
            QVERIFY(!strokes);
            QCOMPARE(strokes.error(), error);
            return;
        }
        // The ternary reads error() only when parsing failed; the text is shown only if the check
        // fails.
        QVERIFY2(strokes, qPrintable(strokes ? QString() : strokes.error()));
        // Both sides are made std::size_t because QCOMPARE needs the two values to have the same
        // type.
        QCOMPARE(strokes->size(), std::size_t(tools.size()));
        for (qsizetype i = 0; i < tools.size(); ++i) {
            QCOMPARE(int((*strokes)[std::size_t(i)].tool), tools[i]);
            // Only the last point is checked; its 3.5 shows that numbers with a fraction survive
            // parsing.
            QCOMPARE((*strokes)[std::size_t(i)].pts.back(), QPointF(3.5, 4));
            QCOMPARE((*strokes)[std::size_t(i)].w_mm, 1.5);
        }
    }

    // The writer's text read back gives the same strokes, every double equal to the bit, and
    // written again gives the same bytes.
    void written_strokes_read_back_the_same_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<double>("w_mm");
        QTest::newRow("whole numbers") << int(StrokeTool::Bridge) << QList<QPointF>{{10, 20}, {30, 40}} << 2.0;
        QTest::newRow("one point") << int(StrokeTool::Erase) << QList<QPointF>{{0.5, 0.5}} << 0.1;
        // Neither third nor 100/7 has a short decimal form, so the read-back only matches bit for
        // bit if the writer puts out enough digits; 1e-7 adds a small exponent.
        QTest::newRow("thirds") << int(StrokeTool::Cut) << QList<QPointF>{{1.0 / 3, 2.0 / 3}, {100.0 / 7, 1e-7}} << 50.0;
        // 1e21 needs an exponent form, and 1.2345678901234567 needs all 17 significant digits to
        // come back unchanged.
        QTest::newRow("negative and large") << int(StrokeTool::Bridge) << QList<QPointF>{{-12.25, 123456789.123456}, {1e21, -0.1}}
                                            << 1.2345678901234567;
        QTest::newRow("freehand") << int(StrokeTool::Cut)
                                  << [] {
                                         QList<QPointF> pts;
                                         // 500 cosine points put many long, non-terminating values
                                         // on one stroke line.
                                         for (int k = 0; k < 500; ++k) pts << QPointF(100 + 40 * std::cos(k * 0.0123), 80 + 0.1 * k);
                                         return pts;
                                     }()
                                  << 1.5;
    }
    void written_strokes_read_back_the_same()
    {
        QFETCH(int, tool);
        QFETCH(QList<QPointF>, pts);
        QFETCH(double, w_mm);
        // A fixed second stroke is added to every row, so each text has two stroke lines. With the
        // "[" and "]" lines and a final newline, that gives the 4 newlines counted below.
        const std::vector<EditStroke> strokes{{StrokeTool(tool), std::vector<QPointF>(pts.begin(), pts.end()), w_mm},
                                              {StrokeTool::Bridge, {QPointF(1, 2)}, 1.5}};
        const QByteArray text = edit_strokes_text(strokes);
        // One stroke a line, between the brackets' own lines.
        QCOMPARE(text.count('\n'), 4);
        const auto read = parse_edit_strokes(text);
        QVERIFY2(read, qPrintable(read ? QString() : read.error()));
        QCOMPARE(read->size(), strokes.size());
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            QCOMPARE((*read)[i].tool, strokes[i].tool);
            // Plain == rather than QCOMPARE, since QCOMPARE on doubles is fuzzy and this test
            // wants exact equality.
            QVERIFY((*read)[i].w_mm == strokes[i].w_mm);
            QCOMPARE((*read)[i].pts.size(), strokes[i].pts.size());
            for (std::size_t k = 0; k < strokes[i].pts.size(); ++k) {
                // QPointF's == is fuzzy too, so x and y are compared as doubles one by one.
                QVERIFY2((*read)[i].pts[k].x() == strokes[i].pts[k].x() && (*read)[i].pts[k].y() == strokes[i].pts[k].y(),
                         qPrintable(QStringLiteral("stroke %1 point %2").arg(i).arg(k)));
            }
        }
        // Writing what was read gives the same bytes again, so the writer's output depends only on
        // the stroke values.
        QCOMPARE(edit_strokes_text(*read), text);
    }

    void no_strokes_are_an_empty_list()
    {
        // An empty list is written on a single line, not as two bracket lines, and parses back as
        // success with no strokes rather than as an error.
        QCOMPARE(edit_strokes_text({}), QByteArray("[]\n"));
        const auto read = parse_edit_strokes(edit_strokes_text({}));
        QVERIFY(read);
        QVERIFY(read->empty());
    }

    void files_round_trip_and_oversized_ones_are_refused()
    {
        // The directory and both files in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("strokes.json"));
        const std::vector<EditStroke> strokes{{StrokeTool::Cut, {QPointF(0.1, 0.2), QPointF(3, 4)}, 0.3}};
        QVERIFY(save_edit_strokes_file(path, strokes));
        const auto read = read_edit_strokes_file(path);
        QVERIFY2(read, qPrintable(read ? QString() : read.error()));
        QCOMPARE(read->size(), std::size_t(1));
        QCOMPARE(read->front().pts.front(), QPointF(0.1, 0.2));
        // A file past the limit (sparse: nothing is written) is refused before it is parsed.
        QFile big(dir.filePath(QStringLiteral("big.json")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize grows the file to one byte past the limit without writing any data.
        QVERIFY(big.resize(EDIT_STROKES_FILE_MAX_BYTES + 1));
        big.close();
        const auto refused = read_edit_strokes_file(big.fileName());
        QVERIFY(!refused);
        // The message gives the limit in whole mebibytes: the shift by 20 divides the byte count
        // by 1048576.
        QVERIFY2(refused.error().contains(QString::number(EDIT_STROKES_FILE_MAX_BYTES >> 20)), qPrintable(refused.error()));
        // A file just at the limit is read (and then found not to be JSON).
        QVERIFY(big.resize(EDIT_STROKES_FILE_MAX_BYTES));
        const auto at_limit = read_edit_strokes_file(big.fileName());
        QVERIFY(!at_limit);
        QVERIFY2(at_limit.error().startsWith(QStringLiteral("not valid JSON")), qPrintable(at_limit.error()));
    }
};

VELMORA_TEST_MAIN(TestEditStrokesFile)
#include "test_edit_strokes_file.moc"

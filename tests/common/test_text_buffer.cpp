// The text buffer under the file writers: growth past its first guess, the front gap, numbers.
#include "common/text_buffer.h"
#include "common/text_lines.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

class TestTextBuffer : public QObject {
    Q_OBJECT

private slots:
    void grows_far_beyond_its_guess_and_keeps_every_byte()
    {
        // A first guess of one byte forces repeated regrowth over 20000 lines. The expected bytes
        // are built alongside from QByteArray::number and LINE_BREAK, so any lost or reordered
        // byte shows up.
        TextBuffer b(1);
        QByteArray expected;
        for (int i = 0; i < 20000; ++i) {
            b.append_int(i - 10000);
            b.append(';');
            b.line_break();
            expected += QByteArray::number(i - 10000) + ';' + LINE_BREAK;
        }
        QCOMPARE(b.size(), expected.size());
        QCOMPARE(b.take(), expected);
        // take hands the content over and leaves the buffer empty.
        QCOMPARE(b.size(), qsizetype(0));
    }

    void front_text_leads_the_rest()
    {
        // The second argument is the room kept in front. take(head) succeeds when the 5-byte
        // "head:" fits, with 16 or exactly 5 bytes. It throws std::logic_error when it does not
        // fit, with 2.
        TextBuffer b(0, 16);
        b.append("body");
        QCOMPARE(b.take("head:"), QByteArray("head:body"));

        TextBuffer exact(0, 5);
        exact.append("body");
        QCOMPARE(exact.take("head:"), QByteArray("head:body"));

        TextBuffer small(0, 2);
        small.append("body");
        QVERIFY_THROWS_EXCEPTION(std::logic_error, small.take("head:"));
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("fixed");
        QTest::addColumn<QByteArray>("trimmed");
        // append_fixed always writes the given number of decimals, while append_fixed_trimmed
        // drops trailing zeros and a bare point. -0.00001 rounds to zero at 4 decimals and is
        // written without a minus sign. -250.12346 rounds to -250.1235, and 1e20 stays in plain
        // digits.
        QTest::newRow("plain") << 12.5 << 4 << QByteArray("12.5000") << QByteArray("12.5");
        QTest::newRow("whole") << 3.0 << 4 << QByteArray("3.0000") << QByteArray("3");
        QTest::newRow("negative zero") << -0.00001 << 4 << QByteArray("0.0000") << QByteArray("0");
        QTest::newRow("negative") << -250.12346 << 4 << QByteArray("-250.1235") << QByteArray("-250.1235");
        QTest::newRow("no decimals") << 1500.0 << 0 << QByteArray("1500") << QByteArray("1500");
        QTest::newRow("large") << 1e20 << 1 << QByteArray("100000000000000000000.0")
                               << QByteArray("100000000000000000000");
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QByteArray, fixed);
        QFETCH(QByteArray, trimmed);
        // Both forms go into one buffer, split by '|', so a single take checks them in order.
        TextBuffer b;
        b.append_fixed(value, decimals);
        b.append('|');
        b.append_fixed_trimmed(value, decimals);
        QCOMPARE(b.take(), fixed + '|' + trimmed);
    }
};

VELMORA_TEST_MAIN(TestTextBuffer)
#include "test_text_buffer.moc"

// The log folder, appending, rotation, breadcrumbs, the standard-stream forwarder and Qt messages.
#include "build_identity.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/crash_logging.h"
#include "diagnostics/log.h"
#include "diagnostics/qt_message_log.h"
#include "diagnostics/stream_to_log.h"
#include "log_reader.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QtTest>

#include <thread>
#include <unistd.h>

using namespace velmora;

namespace {


// Creates or truncates the file and sets its exact byte size, so files can be placed on either
// side of the rotation threshold.
void make_file(const QString& path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.resize(size));
}

// Regex fragment for the bracketed date-time stamp with its trailing space, as put before each
// forwarded stream line.
const QString STAMP = QStringLiteral("\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] ");

}  // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void log_dir_under_appdata()
    {
        // log_dir is <APPDATA>/<vendor and product>/logs, and the folder exists once log_dir has
        // been called.
        QCOMPARE(log_dir(), test::sandbox_root() + QStringLiteral("/appdata/") + test::vendor_and_product() + QStringLiteral("/logs"));
        QVERIFY(QFileInfo(log_dir()).isDir());
    }

    void log_dir_without_appdata_data()
    {
        QTest::addColumn<bool>("unset");
        // Both rows must fall back: APPDATA absent, and APPDATA present but empty.
        QTest::newRow("unset") << true;
        QTest::newRow("empty") << false;
    }
    void log_dir_without_appdata()
    {
        QFETCH(bool, unset);
        const QByteArray saved = qgetenv("APPDATA");
        if (unset) qunsetenv("APPDATA");
        else qputenv("APPDATA", "");
        const QString dir = log_dir();
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave APPDATA changed for later slots.
        qputenv("APPDATA", saved);
        QCOMPARE(dir, QDir::homePath() + QStringLiteral("/.config/") + test::vendor_and_product() + QStringLiteral("/logs"));
        QVERIFY(QFileInfo(dir).isDir());
    }

    void log_write_ends_each_entry_with_a_line_break()
    {
        const QString added = test::log_appended_by([] {
            log_write(QStringLiteral("pierwsza"));
            // Text already ending in a line break gets no second one, and non-ASCII text reads
            // back intact.
            log_write(QStringLiteral("druga\n"));
            log_write(QStringLiteral("zażółć"));
        });
        QCOMPARE(added, QStringLiteral("pierwsza\ndruga\nzażółć\n"));
    }

    void concurrent_writers_do_not_mix_lines()
    {
        const QString added = test::log_appended_by([] {
            // Four threads of 150 lines each give 600 lines. Each line must match the whole
            // pattern, so no write may break into another's line.
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back([t] {
                    for (int i = 0; i < 150; ++i) log_write(QStringLiteral("wątek %1 wiersz %2 koniec").arg(t).arg(i));
                });
            }
            for (auto& th : threads) th.join();
        });
        // SkipEmptyParts drops the empty piece after the final line break.
        const QStringList lines = added.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 600);
        static const QRegularExpression whole(QStringLiteral("^wątek \\d wiersz \\d+ koniec$"));
        for (const QString& l : lines) QVERIFY2(whole.match(l).hasMatch(), qPrintable(l));
    }

    void rotation_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotated");
        // Rotation happens only above 1,000,000 bytes; a file of exactly that size stays.
        QTest::newRow("1,000,001 bytes") << qint64(1000001) << true;
        QTest::newRow("exactly 1,000,000") << qint64(1000000) << false;
        QTest::newRow("small") << qint64(10) << false;
    }
    void rotation()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotated);
        const QString path = log_dir() + QStringLiteral("/rot.log");
        make_file(path + QStringLiteral(".old"), 5);  // an earlier one is replaced
        make_file(path, size);
        // When rotated, the file is renamed over the 5-byte .old, so .old takes the file's size.
        // Otherwise both files stay as they were.
        rotate_log(path);
        QCOMPARE(QFile::exists(path), !rotated);
        QCOMPARE(QFileInfo(path + QStringLiteral(".old")).size(), rotated ? size : qint64(5));
        // Both files are removed so that the next data row starts from a clean folder.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".old"));
    }

    void rotating_a_missing_file_is_harmless()
    {
        // With no file to rotate, nothing is renamed and no .old file appears.
        rotate_log(log_dir() + QStringLiteral("/missing.log"));
        QVERIFY(!QFile::exists(log_dir() + QStringLiteral("/missing.log.old")));
    }

    void breadcrumb_texts_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("stored");
        // Empty or blank text is stored as "?". Only the first line is kept, trimmed. Text longer
        // than 160 characters is cut to 160.
        QTest::newRow("spaces only") << "    " << "?";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("three lines") << "  Crop 10×20\ndruga\ntrzecia" << "Crop 10×20";
        QTest::newRow("200 characters") << QString(200, u'x') << QString(160, u'x');
        QTest::newRow("plain") << "Usuń szum" << "Usuń szum";
    }
    void breadcrumb_texts()
    {
        QFETCH(QString, msg);
        QFETCH(QString, stored);
        crumb(msg);
        // Each stored crumb reads "HH:MM:SS", then two spaces, then the text.
        const QString last = breadcrumbs().last();
        static const QRegularExpression form(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  (.*)$"));
        const auto m = form.match(last);
        QVERIFY2(m.hasMatch(), qPrintable(last));
        QCOMPARE(m.captured(1), stored);
    }

    void ring_keeps_the_last_forty()
    {
        // Forty-one crumbs into a ring of forty push out "akcja 1", along with anything earlier
        // slots left.
        for (int i = 1; i <= 41; ++i) crumb(QStringLiteral("akcja %1").arg(i));
        const QStringList ring = breadcrumbs();
        QCOMPARE(ring.size(), 40);
        QVERIFY(ring.first().endsWith(QStringLiteral("  akcja 2")));
        QVERIFY(ring.last().endsWith(QStringLiteral("  akcja 41")));
    }

    void action_crumb_falls_back_to_the_name()
    {
        // When the label callback throws, action_crumb records the action's name instead, and the
        // exception does not reach the test.
        action_crumb("clear_preview", []() -> QString { throw std::runtime_error("boom"); });
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("  clear_preview")));
        action_crumb("apply_denoise", [] { return QStringLiteral("Usuń szum"); });
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("  Usuń szum")));
    }

    void stream_logs_whole_lines_only()
    {
        int fds[2];
        // StreamToLog forwards to the pipe's write end; the read end collects what was passed
        // through.
        QVERIFY(::pipe(fds) == 0);
        StreamToLog stream(QStringLiteral("stdout"), fds[1]);
        // write reports every byte as taken, but a line without its break is held back and not
        // logged yet.
        QString added = test::log_appended_by([&] { QCOMPARE(stream.write("abc"), qsizetype(3)); });
        QCOMPARE(added, QString());
        // The break completes "abc". The blank and whitespace-only lines log nothing, and "zaż"
        // stays pending.
        added = test::log_appended_by([&] { stream.write("\n  \n\t\nzaż"); });
        QVERIFY2(QRegularExpression(QStringLiteral("^") + STAMP + QStringLiteral("\\[stdout\\] abc\\n$")).match(added).hasMatch(),
                 qPrintable(added));
        // A character split between two writes is still whole; CR LF endings lose the CR.
        added = test::log_appended_by([&] { stream.write(QByteArray("\xc3").prepend("ó ")); stream.write("\xb3\r\n"); });
        // The pending "zaż" joins the next write, so the logged line carries text from three
        // writes.
        QVERIFY2(added.endsWith(QStringLiteral("[stdout] zażó ó\n")), qPrintable(added));
        // The wrapped descriptor is a pipe, so isatty() is false.
        QVERIFY(!stream.isatty());
        // Everything also reached the wrapped stream, unchanged.
        ::close(fds[1]);
        QByteArray passed;
        char buf[256];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) passed.append(buf, n);
        ::close(fds[0]);
        // The wrapped stream gets the raw bytes, blank lines and CR included.
        QCOMPARE(passed, QByteArray("abc\n  \n\t\nzaż") + "ó \xc3" + "\xb3\r\n");
    }

    void qt_warnings_are_capped_and_criticals_are_not()
    {
        const QMessageLogContext ctx;
        const QString added = test::log_appended_by([&] {
            // 35 warnings, of which only the first 30 (0 to 29) are logged. All criticals are
            // logged. Debug and info messages are not logged at all.
            for (int i = 0; i < 35; ++i) qt_message_handler(QtWarningMsg, ctx, QStringLiteral("ostrzeżenie %1").arg(i));
            for (int i = 0; i < 3; ++i) qt_message_handler(QtCriticalMsg, ctx, QStringLiteral("krytyczny %1").arg(i));
            qt_message_handler(QtDebugMsg, ctx, QStringLiteral("debug"));
            qt_message_handler(QtInfoMsg, ctx, QStringLiteral("info"));
        });
        QCOMPARE(added.count(QStringLiteral("] [Qt warning] ostrzeżenie ")), 30);
        QVERIFY(added.contains(QStringLiteral("[Qt warning] ostrzeżenie 29\n")));
        QVERIFY(!added.contains(QStringLiteral("ostrzeżenie 30")));
        // Criticals are labelled with the enum's name, unlike warnings.
        QCOMPARE(added.count(QStringLiteral("] [Qt QtCriticalMsg] krytyczny ")), 3);
        QVERIFY(!added.contains(QStringLiteral("debug")));
        QVERIFY(!added.contains(QStringLiteral("info")));
    }
};

VELMORA_TEST_MAIN(TestLog)
#include "test_log.moc"

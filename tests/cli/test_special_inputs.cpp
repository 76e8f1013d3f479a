// Inputs that are not regular files: a FIFO or a link to one (made here in a temporary folder,
// standing for every device, as /dev/zero is never opened by a test) named as a picture, a PDF, a
// DXF, a converter input, a parameter or corrections file, or as presets.json, is refused before
// it is opened. presets.json past its size cap is a damaged file; many damaged presets give a few
// warning lines, not thousands. Past the file-size limit, velmora-trace says so and exits 4.
#include "cli/trace_cli.h"
#include "cli_run.h"
#include "common/input_file.h"
#include "common/texts.h"
#include "fifo_poker.h"
#include "presets/builtin_presets.h"
#include "presets/presets_file.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace velmora;

namespace {

using Result = CliResult;

QString make_fifo(const QString& path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) qFatal("cannot make the FIFO %s", qPrintable(path));
    return path;
}

bool is_fifo(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

using test::FifoPoker;

QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

const QByteArray SPLINES = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n5\nA2\n8\nCut\n70\n8\n71\n1\n10\n0\n20\n0\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n";

QString fifo_text()
{
    return T("wejście jest kolejką FIFO, nie zwykłym plikiem");
}

}  // namespace

class TestSpecialInputs : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QFile::remove(presets_file_path()); }

    void special_inputs_are_refused_unopened_data()
    {
        QTest::addColumn<QString>("name");    // the FIFO's name in the folder
        QTest::addColumn<bool>("linked");     // named through a link to it
        QTest::addColumn<QStringList>("args");  // {} stands for the FIFO's path
        QTest::addColumn<int>("status");
        QTest::newRow("picture") << "in.png" << false << QStringList{"{}", "-o", "out.dxf"} << int(TRACE_LOAD);
        QTest::newRow("link named as a PDF") << "pipe" << true << QStringList{"{}", "-o", "out.dxf"} << int(TRACE_LOAD);
        QTest::newRow("DXF") << "in.dxf" << false << QStringList{"{}", "-o", "out.svg"} << int(TRACE_LOAD);
        QTest::newRow("converter input") << "in.dxf" << false << QStringList{"--convert-splines", "{}", "-o", "out.dxf"} << int(TRACE_LOAD);
        QTest::newRow("parameter file") << "p.json" << false << QStringList{"in.png", "-o", "out.dxf", "--params", "{}"} << int(TRACE_USAGE);
        QTest::newRow("corrections file") << "e.json" << true << QStringList{"in.png", "-o", "out.dxf", "--edits", "{}"} << int(TRACE_USAGE);
    }
    void special_inputs_are_refused_unopened()
    {
        QFETCH(QString, name);
        QFETCH(bool, linked);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString fifo = make_fifo(dir.filePath(name));
        QString given = fifo;
        if (linked) {
            given = dir.filePath(QStringLiteral("link.pdf"));
            QVERIFY(QFile::link(fifo, given));
        }
        for (QString& a : args) a = a == QLatin1String("{}") ? given : a.startsWith(u'-') ? a : dir.filePath(a);
        Result r;
        {
            FifoPoker poker(fifo);
            r = trace(args);
        }
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(given + QStringLiteral(": ")) && r.err.contains(fifo_text()), qPrintable(r.err));
        QVERIFY(is_fifo(fifo));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.dxf"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.svg"))));
    }

    void the_check_itself()
    {
        QTemporaryDir dir;
        QVERIFY(check_regular_input(dir.filePath(QStringLiteral("none"))).ok());  // opening says what is missing
        QVERIFY(check_regular_input(write(dir.filePath(QStringLiteral("plain")), "x")).ok());
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("plain")), dir.filePath(QStringLiteral("to-plain"))));
        QVERIFY(check_regular_input(dir.filePath(QStringLiteral("to-plain"))).ok());
        QCOMPARE(check_regular_input(make_fifo(dir.filePath(QStringLiteral("fifo")))).error(), fifo_text());
        QCOMPARE(check_regular_input(dir.path()).error(), T("wejście jest folderem, nie zwykłym plikiem"));
    }

    // presets.json as a FIFO (or a link to a device) is not opened, gives no error (the window
    // sets aside a file with an error, and a node must never be moved) and stays where it is.
    void presets_file_that_is_no_regular_file_is_ignored_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("FIFO") << false;
        QTest::newRow("link to a FIFO") << true;
    }
    void presets_file_that_is_no_regular_file_is_ignored()
    {
        QFETCH(bool, linked);
        QTemporaryDir dir;
        const QString fifo = make_fifo(dir.filePath(QStringLiteral("fifo")));
        const QString path = linked ? dir.filePath(QStringLiteral("presets.json")) : fifo;
        if (linked) QVERIFY(QFile::link(fifo, path));
        Outcome<LoadedPresets> loaded = Failure{};
        {
            FifoPoker poker(fifo);
            loaded = load_user_presets(path);
        }
        QVERIFY2(loaded, qPrintable(loaded.error()));
        QCOMPARE(loaded->ignored.value_or(QString()), fifo_text());
        QVERIFY(loaded->presets.empty());
        QVERIFY(presets_log_lines(*loaded).join(u'\n').contains(fifo_text()));
        QVERIFY(is_fifo(fifo));

        // The command line lists the built-in presets and says why the file is not read.
        QVERIFY(QDir().mkpath(QFileInfo(presets_file_path()).absolutePath()));
        QVERIFY(QFile::link(fifo, presets_file_path()));
        Result r;
        {
            FifoPoker poker(fifo);
            r = trace({QStringLiteral("--list-presets")});
        }
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY(r.out.contains(QStringLiteral("(built-in)")));
        QVERIFY2(r.err.contains(QStringLiteral(" is not read (") + fifo_text()), qPrintable(r.err));
    }

    // Past the cap the file is damaged, whatever it holds: 17 MB of spaces in an empty list.
    void an_oversized_presets_file_is_damaged()
    {
        QTemporaryDir dir;
        const QString path = write(dir.filePath(QStringLiteral("presets.json")),
                                   "{\"presets\": [" + QByteArray(PRESETS_FILE_MAX_BYTES + (1 << 20), ' ') + "]}");
        const Outcome<LoadedPresets> loaded = load_user_presets(path);
        QVERIFY(!loaded);
        QCOMPARE(loaded.error(), T("plik ma {size} MB; presety czyta się z pliku do {max} MB", {{"size", 18}, {"max", 16}}));
    }

    // 1000 presets with three values out of range each: ten warnings and a count, and a list of
    // names cut short when the preset asked for is missing.
    void many_damaged_presets_give_a_few_lines()
    {
        std::vector<UserPreset> presets;
        for (int k = 0; k < PRESETS_MAX; ++k) {
            UserPreset p{QStringLiteral("preset %1").arg(k), DEFAULT_PARAMS};
            p.params.blur = 99;
            p.params.smooth = 999;
            p.params.block = 1;
            presets.push_back(p);
        }
        QVERIFY(save_user_presets(presets).ok());
        Result r = trace({QStringLiteral("--list-presets")});
        QCOMPARE(r.status, int(TRACE_OK));
        QCOMPARE(r.err.count(u'\n'), 11);
        QVERIFY2(r.err.contains(QStringLiteral(": … and 2990 more values outside their ranges")), qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("preset 999\n")));

        r = trace({QStringLiteral("--preset"), QStringLiteral("no such"), write(QDir::temp().filePath(QStringLiteral("x.png")), "x"),
                   QStringLiteral("-o"), QDir::temp().filePath(QStringLiteral("x.dxf"))});
        QCOMPARE(r.status, int(TRACE_USAGE));
        const qsizetype names = static_cast<qsizetype>(builtin_presets().size()) + PRESETS_MAX;
        QVERIFY2(r.err.contains(QStringLiteral("; … and %1 more (--list-presets lists them all)").arg(names - 20)), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("preset 999")));
        QVERIFY(r.err.count(u'\n') < 16);
    }

    // The program run as it is run: the signal that the file-size limit raises is ignored, so the
    // write fails with EFBIG and its message is given (the signal used to kill it, exit 153).
    void the_file_size_limit_is_named()
    {
        QTemporaryDir dir;
        const QString in = write(dir.filePath(QStringLiteral("in.dxf")), SPLINES);
        const QString out = dir.filePath(QStringLiteral("out.dxf"));
        QProcess p;
        p.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_DFL);  // as a shell starts it: a test runner may ignore it
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        p.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora-trace"), {QStringLiteral("--convert-splines"), in, QStringLiteral("-o"), out});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), int(TRACE_WRITE));
        QVERIFY2(err.contains(QStringLiteral("cannot write: plik przekroczyłby największy rozmiar, na jaki pozwala system")) ||
                     err.contains(QStringLiteral("cannot write: the file would exceed the largest size the system allows")),
                 qPrintable(err));
        QVERIFY(!QFileInfo::exists(out));
    }
};

VELMORA_TEST_MAIN(TestSpecialInputs)
#include "test_special_inputs.moc"

// velmora-trace in process: outputs by extension and by folder, a batch with a bad input, usage
// errors, the JSON summary and parameter options.
#include "build_identity.h"
#include "cli/trace_cli.h"
#include "cli_run.h"
#include "common/texts.h"
#include "pdf_fixture.h"
#include "presets/presets_file.h"
#include "test_main.h"
#include "trace_pages.h"
#include "vectorize/trace_bands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {
using Result = CliResult;

// Writes a 200 × 120 px white picture into the system temp folder under the given name and returns
// its path. It holds a filled black disc of radius 40 centred at (60, 60) and a filled 60 × 60
// square from x = 120. The disc ends at x = 100, so the two shapes stay 20 px apart and trace as
// two separate outlines. Calling it again with the same name overwrites the file, so tests that
// share a name share the picture.
QString picture(const QString& name)
{
    // QDir::temp() is shared by every slot here, so outputs across the tests live side by side and
    // are told apart only by their file names.
    const QString path = QDir::temp().filePath(name);
    // cv::Mat takes rows first: 120 rows by 200 columns, three 8-bit channels, all set to white.
    cv::Mat img(120, 200, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(60, 60), 40, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::rectangle(img, cv::Rect(120, 30, 60, 60), cv::Scalar(0, 0, 0), cv::FILLED);
    // The path is returned whether or not the write worked; a picture that is not there would
    // surface later as a load failure of the traced input.
    cv::imwrite(path.toStdString(), img);
    return path;
}
// A ring with a dot in its hole (an island in black material) and a square beside it (a separate
// part), 200 × 120 px.
QString ring_picture()
{
    // The name is fixed, so every test using the ring reads the same file, and outputs traced from
    // it are named ring.* (batch_progress expects ring.dxf).
    const QString path = QDir::temp().filePath(QStringLiteral("ring.png"));
    // The drawing order matters: a black disc of radius 40, then a white disc of radius 25 punches
    // the hole, then a black dot of radius 6 goes back into the hole. Swapping the last two would
    // leave no dot, and so no island.
    cv::Mat img(120, 200, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(60, 60), 40, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(img, cv::Point(60, 60), 25, cv::Scalar(255, 255, 255), cv::FILLED);
    cv::circle(img, cv::Point(60, 60), 6, cv::Scalar(0, 0, 0), cv::FILLED);
    // The square spans x 130 to 170 and y 40 to 80, clear of the ring's right edge at x = 100. It
    // makes the separate part that the summaries count, and its corner (130, 40) is where
    // proposed_bridges_join_the_strokes places its cut.
    cv::rectangle(img, cv::Rect(130, 40, 40, 40), cv::Scalar(0, 0, 0), cv::FILLED);
    cv::imwrite(path.toStdString(), img);
    return path;
}

// Writes raw bytes to a temp file, truncating any earlier content, and returns the path. The
// malformed-input tests use it to write text that the tool must refuse.
QString text_file(const QString& name, const QByteArray& content)
{
    const QString path = QDir::temp().filePath(name);
    QFile f(path);
    // qFatal stops the whole test run. A test never goes on to read a stale file left by an
    // earlier run.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    return path;
}

// Parses stdout as one JSON document after trimming the trailing newline. This fits runs with a
// single input. Several JSON lines do not parse as one document, and the empty object that results
// would make every value() undefined, so numeric reads would give 0.
QJsonObject summary_of(const Result& r)
{
    return QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
}
// Two discs drawn exactly (a pixel black when its centre is inside), 90 and 60 px across, on
// 300 × 160 px.
cv::Mat two_discs()
{
    // Builds the picture by testing each pixel centre (x + 0.5, y + 0.5) against the circles,
    // without anti-aliasing. The edge is then a clean step that the circle fit can recover. The
    // first centre, (70.3, 80.6), lies off the pixel grid. The second, (170, 80), lies on a pixel
    // corner.
    cv::Mat img(160, 300, CV_8UC3, cv::Scalar(255, 255, 255));
    // The picture has 160 rows and 300 columns. At --width 30 that is 0.1 mm per pixel, so the
    // radii of 45 and 30 px become holes of 9 and 6 mm.
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x)
            if (std::hypot(x + 0.5 - 70.3, y + 0.5 - 80.6) <= 45 || std::hypot(x + 0.5 - 170, y + 0.5 - 80) <= 30)
                img.at<cv::Vec3b>(y, x) = {0, 0, 0};
    return img;
}

}  // namespace

// Runs velmora-trace in process through trace() or run_trace_cli() and asserts on the exit status,
// the standard output (confirmations or JSON summaries) and the error stream (progress, warnings,
// errors). Fixed temp names let a later run overwrite earlier files. Some tests remove their
// folders or files first, so that existence checks reflect only their own run.
class TestTraceCli : public QObject {
    Q_OBJECT
private slots:
    // Reads each built program as raw bytes and looks for the Widgets library name. A dynamically
    // linked program stores the names of the libraries it needs as plain strings.
    void the_tool_needs_no_widgets()
    {
        // The dynamic section names every shared library a program needs; the window's program
        // names Qt Widgets, the command-line tool must not.
        const auto needs_widgets = [](const char* program) {
            // VELMORA_BINARY_DIR comes from the build, so both programs must already be built next
            // to each other; a missing one stops the run through qFatal.
            QFile f(QStringLiteral(VELMORA_BINARY_DIR "/") + QString::fromLatin1(program));
            if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", program);
            return f.readAll().contains("libQt6Widgets.so");
        };
        // The positive case on the window's program shows that the byte search can find the name
        // at all. Without it, the negative check below would also pass on a search that never
        // matches.
        QVERIFY(needs_widgets("velmora"));
        QVERIFY(!needs_widgets("velmora-trace"));
    }

    // Two -o options on one input: the format of each output is chosen from its extension, and
    // both files are written from one trace.
    void outputs_by_extension()
    {
        const QString in = picture(QStringLiteral("shapes.png"));
        const QString dxf = QDir::temp().filePath(QStringLiteral("a.dxf"));
        const QString svg = QDir::temp().filePath(QStringLiteral("a.svg"));
        // --width 200 on the 200 px wide picture gives 1 mm per pixel, and the SVG then carries
        // its size in millimetres.
        const Result r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("-o"), svg, QStringLiteral("--width"),
                                QStringLiteral("200")});
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY(QFileInfo(dxf).size() > 0 && QFileInfo(svg).size() > 0);
        // The confirmation line is matched in full up to the arc count, three spaces included. "2
        // konturów" counts the disc and the square from picture(), so a change in the layout or in
        // the outline count fails here.
        QVERIFY2(r.out.contains(QStringLiteral("✔  DXF zapisano: ") + dxf + QStringLiteral("   (2 konturów, łuki: ")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("✔  SVG zapisano: ") + svg));
        // 200 mm wide picture.
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The substring `mm"` is only there when a width or height attribute ends in the mm unit.
        QVERIFY(f.readAll().contains("mm\""));
    }

    // A batch of three where the middle input is not a picture. The other two are still traced
    // into every format, and the batch exits with the load status.
    void batch_goes_on_after_a_bad_input()
    {
        const QString good1 = picture(QStringLiteral("one.png"));
        const QString good2 = picture(QStringLiteral("two.png"));
        const QString bad = QDir::temp().filePath(QStringLiteral("broken.png"));
        // The file exists and is a regular file, so it passes the input checks and fails only when
        // decoding. That path is the one under test.
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("not a picture");
        b.close();
        const QString dir = QDir::temp().filePath(QStringLiteral("batch"));
        QDir().mkpath(dir);
        // Three formats for each of two good inputs: the loop below expects exactly six files,
        // named after each input's base name.
        const Result r = trace({good1, bad, good2, QStringLiteral("--out-dir"), dir, QStringLiteral("--format"),
                                QStringLiteral("dxf,svg,plt")});
        // The exit status reports the failure even though two of the three inputs succeeded.
        QCOMPARE(r.status, int(TRACE_LOAD));
        QVERIFY(r.err.contains(QStringLiteral("broken.png: cannot load")));
        for (const char* n : {"one.dxf", "one.svg", "one.plt", "two.dxf", "two.svg", "two.plt"})
            QVERIFY2(QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(n))), n);
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("broken.dxf"))));
        // A progress line per file on the error stream, the bad one included.
        QVERIFY2(r.err.contains(QStringLiteral("[2/3] ") + bad + u' '), qPrintable(r.err));
        QVERIFY(!r.out.contains(QStringLiteral("[2/3] ")));
        // With --json the output holds only the summaries.
        const Result j = trace({good1, good2, QStringLiteral("--out-dir"), dir, QStringLiteral("--format"), QStringLiteral("dxf"),
                                QStringLiteral("--json")});
        // With two good inputs, stdout must hold exactly two lines and each must parse as a JSON
        // object. Progress goes to stderr so that it cannot break this.
        QCOMPARE(j.out.trimmed().split(u'\n').size(), 2);
        for (const QString& line : j.out.trimmed().split(u'\n')) QVERIFY(QJsonDocument::fromJson(line.toUtf8()).isObject());
        QVERIFY(j.err.contains(QStringLiteral("[2/2] ")));
    }

    // Each row gives the extra options, whether progress lines are expected on stderr, and whether
    // the "saved" confirmations are expected on stdout. --json drops only the confirmations, while
    // --quiet (or -q) drops both, even together with --json.
    void batch_progress_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<bool>("confirmations");
        QTest::newRow("plain") << QStringList() << true << true;
        QTest::newRow("json") << QStringList{QStringLiteral("--json")} << true << false;
        QTest::newRow("quiet") << QStringList{QStringLiteral("--quiet")} << false << false;
        QTest::newRow("-q") << QStringList{QStringLiteral("-q")} << false << false;
        QTest::newRow("quiet json") << QStringList{QStringLiteral("--quiet"), QStringLiteral("--json")} << false << false;
    }
    // Two inputs are needed, because a single input prints no progress at all
    // (one_input_shows_no_progress).
    void batch_progress()
    {
        QFETCH(QStringList, extra);
        QFETCH(bool, progress);
        QFETCH(bool, confirmations);
        const QString a = picture(QStringLiteral("first.png"));
        const QString b = ring_picture();
        const QTemporaryDir dir;
        const Result r = trace(QStringList{a, b, QStringLiteral("--out-dir"), dir.path(), QStringLiteral("--format"), QStringLiteral("dxf")} +
                               extra);
        QCOMPARE(r.status, int(TRACE_OK));
        // One line per input once it is done: its place in the batch, its name, its time.
        const QRegularExpression line(QStringLiteral("^\\[(\\d+)/2\\] (.+) (\\d+\\.\\d) s$"));
        QStringList seen;
        for (const QString& l : r.err.split(u'\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = line.match(l);
            // Only the index and the path are collected, because the time differs from run to run.
            if (m.hasMatch()) seen << m.captured(1) + u' ' + m.captured(2);
        }
        // The comparison is ordered, so both inputs must be reported once each, first then ring,
        // in input order.
        QCOMPARE(seen, progress ? QStringList({QStringLiteral("1 ") + a, QStringLiteral("2 ") + b}) : QStringList());
        QVERIFY(!r.out.contains(QStringLiteral("[1/2]")));
        QCOMPARE(r.out.contains(QStringLiteral("DXF zapisano")), confirmations);
        // The "input" key appears only in JSON summaries. It must be present exactly when --json
        // is given, whether or not --quiet also is.
        QCOMPARE(r.out.contains(QStringLiteral("\"input\"")), extra.contains(QStringLiteral("--json")));  // the summaries stay
        // The output folder comes from QTemporaryDir, so this file can only have come from this
        // run.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("ring.dxf"))));
    }

    void one_input_shows_no_progress()
    {
        const Result r = trace({picture(QStringLiteral("single.png")), QStringLiteral("-o"),
                                QDir::temp().filePath(QStringLiteral("single.dxf"))});
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY2(!r.err.contains(QStringLiteral("[1/1]")), qPrintable(r.err));
    }

    // --quiet hides confirmations and progress, but a failure is still named on stderr, and the
    // good input is still written.
    void quiet_still_says_what_failed()
    {
        const QString bad = text_file(QStringLiteral("quiet-broken.png"), "not a picture");
        const QTemporaryDir dir;
        const Result r = trace({picture(QStringLiteral("quiet-good.png")), bad, QStringLiteral("--out-dir"), dir.path(),
                                QStringLiteral("--format"), QStringLiteral("svg"), QStringLiteral("--quiet")});
        QCOMPARE(r.status, int(TRACE_LOAD));
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(QStringLiteral("quiet-broken.png: cannot load")), qPrintable(r.err));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("quiet-good.svg"))));
    }

    // A PDF whose page, drawn at 300 dpi, would be too large must fail as a load error that gives
    // the pixel size, and no output may be written.
    void a_page_too_large_is_refused_before_it_is_drawn()
    {
        // 200 × 200 inches: 60 000 × 60 000 pixels at 300 dpi, about 14 GB if it were drawn.
        const QString pdf = QDir::temp().filePath(QStringLiteral("poster.pdf"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The page is 14400 × 14400 points. At 72 points to the inch that is 200 inches a side,
        // and 200 × 300 dpi gives the 60000 px in the expected message.
        f.write(test::make_pdf({"0 g 0 0 10 10 re f"}, QSizeF(14400, 14400)));
        f.close();
        const Result r = trace({pdf, QStringLiteral("-o"), QDir::temp().filePath(QStringLiteral("poster.dxf"))});
        QCOMPARE(r.status, int(TRACE_LOAD));
        QVERIFY2(r.err.contains(QStringLiteral("poster.pdf: cannot load: strona za duża przy 300 dpi: 60000 × 60000 px")),
                 qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(QDir::temp().filePath(QStringLiteral("poster.dxf"))));
    }

    // Each row is a command line that must end as a usage error. Names like in.png are never
    // created, so each row passes only if the line is refused before any input is read. The input
    // would otherwise fail with the load status.
    void usage_errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("no output") << QStringList({"in.png"});
        QTest::newRow("unknown extension") << QStringList({"in.png", "-o", "out.pdf"});
        QTest::newRow("format without folder") << QStringList({"in.png", "--format", "dxf"});
        QTest::newRow("unknown format") << QStringList({"in.png", "--out-dir", "x", "--format", "dwg"});
        QTest::newRow("bad mode") << QStringList({"in.png", "-o", "a.dxf", "--mode", "curves"});
        QTest::newRow("bad width") << QStringList({"in.png", "-o", "a.dxf", "--width", "0"});
        QTest::newRow("unknown option") << QStringList({"in.png", "-o", "a.dxf", "--fast"});
        // -o names a single file, so it cannot take two inputs; a batch needs --out-dir and
        // --format.
        QTest::newRow("-o with two inputs") << QStringList({"a.png", "b.png", "-o", "a.dxf"});
        QTest::newRow("unknown preset") << QStringList({"in.png", "-o", "a.dxf", "--preset", "Photo"});
        QTest::newRow("preset without name") << QStringList({"in.png", "-o", "a.dxf", "--preset"});
        QTest::newRow("missing params file") << QStringList({"in.png", "-o", "a.dxf", "--params", "no-such.json"});
        QTest::newRow("width not a number") << QStringList({"in.png", "-o", "a.dxf", "--width", "nan"});
        QTest::newRow("width infinite") << QStringList({"in.png", "-o", "a.dxf", "--width", "inf"});
        QTest::newRow("no jobs") << QStringList({"in.png", "-o", "a.dxf", "--jobs", "0"});
        QTest::newRow("jobs not a number") << QStringList({"in.png", "-o", "a.dxf", "--jobs", "all"});
        // 65 is refused as a job count, so the limit lies below it.
        QTest::newRow("too many jobs") << QStringList({"in.png", "-o", "a.dxf", "--jobs", "65"});
        QTest::newRow("jobs without number") << QStringList({"in.png", "-o", "a.dxf", "--jobs"});
        QTest::newRow("unknown profile") << QStringList({"in.png", "-o", "a.dxf", "--profile", "r14"});
        QTest::newRow("chord tolerance too small") << QStringList({"in.png", "-o", "a.dxf", "--chord-tolerance", "0"});
        QTest::newRow("chord tolerance not a number") << QStringList({"in.png", "-o", "a.dxf", "--chord-tolerance", "fine"});
        // Both inputs would write o/x.svg. The clash is caught from the names alone, before either
        // input is read.
        QTest::newRow("same names into one folder") << QStringList({"a/x.png", "b/x.png", "--out-dir", "o", "--format", "svg"});
        // 0.05 and 51 lie just outside the range of 0.1 to 50 mm that the help gives for
        // --bridge-width (help_and_version checks that text).
        QTest::newRow("bridge width too small") << QStringList({"in.png", "-o", "a.dxf", "--auto-bridges", "--bridge-width", "0.05"});
        QTest::newRow("bridge width too large") << QStringList({"in.png", "-o", "a.dxf", "--auto-bridges", "--bridge-width", "51"});
        QTest::newRow("bridge width without number") << QStringList({"in.png", "-o", "a.dxf", "--auto-bridges", "--bridge-width"});
        // --bridge-width is refused on its own: it only makes sense together with --auto-bridges.
        QTest::newRow("bridge width without bridges") << QStringList({"in.png", "-o", "a.dxf", "--bridge-width", "2"});
    }
    // A usage error prints exactly two lines to stderr: the message prefixed with the program
    // name, and a pointer to --help. The full usage text is never printed.
    void usage_errors()
    {
        QFETCH(QStringList, args);
        const Result r = trace(args);
        QCOMPARE(r.status, int(TRACE_USAGE));
        // The message, then one line pointing at the help; the help itself would bury the message.
        const QStringList lines = r.err.trimmed().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("velmora-trace: ")), qPrintable(r.err));
        QCOMPARE(lines[1], QStringLiteral("velmora-trace --help lists the options and the ranges of the settings"));
        QVERIFY(!r.err.contains(QStringLiteral("usage:")));
    }

    // Pictures dense enough to be traced in several bands, so that parallel jobs really split the
    // work. Each row gives a picture and a path mode.
    void any_number_of_jobs_writes_the_same_files_data()
    {
        QTest::addColumn<cv::Mat>("page");
        QTest::addColumn<QString>("mode");
        const cv::Mat dense = test::dithered_gradient(1000, 1400);
        QTest::newRow("dithered gradient, arcs") << dense << QStringLiteral("arcs");
        QTest::newRow("dithered gradient, lines") << dense << QStringLiteral("lines");
        QTest::newRow("nested shapes, arcs") << test::nested_shapes() << QStringLiteral("arcs");
    }
    // Traces the same picture with 1, 2 and 3 jobs. Every output file and the JSON summary must
    // match the single-job run byte for byte, so the number of jobs must not change the result.
    void any_number_of_jobs_writes_the_same_files()
    {
        QFETCH(cv::Mat, page);
        QFETCH(QString, mode);
        // trace_bands(page, 2) must give at least two bands. A picture traced in one band would
        // leave the jobs nothing to split, and the test would pass without testing anything.
        QVERIFY2(trace_bands(page, 2).size() >= 2, "the page must be traced in bands for this test to mean anything");
        const QString in = QDir::temp().filePath(QStringLiteral("jobs.png"));
        cv::imwrite(in.toStdString(), page);
        QMap<QString, QByteArray> first;
        QJsonObject first_summary;
        for (const QString& jobs : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
            // Each job count writes to its own folder, so a file left over from another run cannot
            // stand in for a missing one.
            const QDir out(QDir::temp().filePath(QStringLiteral("jobs-") + jobs));
            out.mkpath(QStringLiteral("."));
            const Result r = trace({in, QStringLiteral("--out-dir"), out.path(), QStringLiteral("--format"),
                                    QStringLiteral("dxf,svg,plt"), QStringLiteral("--mode"), mode, QStringLiteral("--jobs"),
                                    jobs, QStringLiteral("--json")});
            QCOMPARE(r.status, int(TRACE_OK));
            QJsonObject summary = summary_of(r);
            // Stage timings vary between runs, and the file paths differ by folder, so both are
            // removed before the summaries are compared.
            summary.remove(QStringLiteral("stages_ms"));
            summary.remove(QStringLiteral("files"));
            for (const QString& ext : {QStringLiteral("dxf"), QStringLiteral("svg"), QStringLiteral("plt")}) {
                QFile f(out.filePath(QStringLiteral("jobs.") + ext));
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QByteArray bytes = f.readAll();
                // The first pass, with one job, sets the reference bytes. The size check rules out
                // near-empty files that would match trivially.
                if (jobs == QLatin1String("1")) {
                    QVERIFY(bytes.size() > 10000);
                    first[ext] = bytes;
                } else {
                    QVERIFY2(bytes == first[ext], qPrintable(ext + QStringLiteral(" differs with --jobs ") + jobs));
                }
            }
            if (jobs == QLatin1String("1")) first_summary = summary;
            else QCOMPARE(summary, first_summary);
        }
    }

    // --profile picks how each file is written, and --check measures how far the written geometry
    // lies from the traced outlines. The plain output and the JSON both report the result.
    void profiles_and_the_checked_export()
    {
        const QString in = ring_picture();
        const QString dxf = QDir::temp().filePath(QStringLiteral("p.dxf"));
        const QString plt = QDir::temp().filePath(QStringLiteral("p.plt"));
        // Plain output names the profile and the deviation.
        Result r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--profile"), QStringLiteral("r12"),
                          QStringLiteral("--check")});
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY2(r.out.contains(QStringLiteral(", profil: DXF R12, największe odchylenie 0.")), qPrintable(r.out));
        QFile f(dxf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // AC1009 is the DXF version string that R12 writes in its header; AC1015 appears for the
        // other profiles in circles_by_profile.
        QVERIFY(f.readAll().contains("AC1009"));
        // JSON: the profile, the deviation and whether it is within the tolerance.
        r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("-o"), plt, QStringLiteral("--profile"), QStringLiteral("lines"),
                   QStringLiteral("--chord-tolerance"), QStringLiteral("0.05"), QStringLiteral("--check"), QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_OK));
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("profile").toString(), QStringLiteral("lines"));
        QCOMPARE(s.value("mode").toString(), QStringLiteral("lines"));
        QCOMPARE(s.value("arcs").toInt(), 0);
        QVERIFY(s.value("max_deviation_mm").isDouble());
        // The deviation must be positive, and at most 0.075 mm with the chord tolerance of 0.05 mm
        // given above.
        QVERIFY(s.value("max_deviation_mm").toDouble() > 0 && s.value("max_deviation_mm").toDouble() <= 0.05 + 0.025);
        QCOMPARE(s.value("within_tolerance").toBool(), true);
        // The check's time shows up as its own stage only when --check ran.
        QVERIFY(s.value("stages_ms").toObject().contains("check"));
        // Without --check there is no deviation.
        r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--profile"), QStringLiteral("refined"), QStringLiteral("--json")});
        // Without --check the key is left out altogether, rather than set to null or zero.
        QVERIFY(!summary_of(r).contains("max_deviation_mm"));
        QCOMPARE(summary_of(r).value("profile").toString(), QStringLiteral("refined"));
    }

    // Each row gives the profile options, the number of CIRCLE entities expected, and the DXF
    // version. standard and lines write no circles even with --circles, r12 writes them only when
    // asked, and refined writes them by default. The expected count is never more than 2, so the
    // square never becomes one.
    void circles_by_profile_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("circles");
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("standard") << QStringList{"--profile", "standard"} << 0 << QByteArray("AC1015");
        QTest::newRow("standard never") << QStringList{"--profile", "standard", "--circles"} << 0 << QByteArray("AC1015");
        QTest::newRow("lines never") << QStringList{"--profile", "lines", "--circles"} << 0 << QByteArray("AC1015");
        QTest::newRow("r12") << QStringList{"--profile", "r12"} << 0 << QByteArray("AC1009");
        QTest::newRow("r12 when asked") << QStringList{"--profile", "r12", "--circles"} << 2 << QByteArray("AC1009");
        QTest::newRow("refined") << QStringList{"--profile", "refined"} << 2 << QByteArray("AC1015");
    }
    void circles_by_profile()
    {
        // Two discs drawn exactly (a pixel black when its centre is inside) and a square.
        QFETCH(QStringList, options);
        QFETCH(int, circles);
        QFETCH(QByteArray, version);
        const QString in = QDir::temp().filePath(QStringLiteral("discs.png"));
        cv::Mat img = two_discs();
        // The 60 × 60 square from x = 220 adds a third outline, which must stay a polyline
        // whatever the profile.
        cv::rectangle(img, cv::Rect(220, 50, 60, 60), cv::Scalar(0, 0, 0), cv::FILLED);
        cv::imwrite(in.toStdString(), img);
        const QString dxf = QDir::temp().filePath(QStringLiteral("discs.dxf"));
        // The profile options go last, after -o, --check and --json.
        const Result r = trace(QStringList{in, QStringLiteral("-o"), dxf, QStringLiteral("--check"), QStringLiteral("--json")} + options);
        QCOMPARE(r.status, int(TRACE_OK));
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("outlines").toInt(), 3);
        QCOMPARE(s.value("circles").toInt(), circles);
        QCOMPARE(s.value("within_tolerance").toBool(), true);
        QFile f(dxf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains(version));
        // Counts the entity name as a whole line of the DXF text. That is how the DXF group format
        // writes an entity type, so any other text containing "CIRCLE" is not counted.
        QCOMPARE(int(text.count("\nCIRCLE\n")), circles);
    }

    // A diameter step that moves circles further than the fit may stand off the edge is said, on
    // stderr and in --json; a fine one is not.
    void a_coarse_diameter_step_is_warned_of_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("far");
        QTest::newRow("fine") << "0.01" << 0;
        // At 0.1 mm per pixel the discs are holes of 9 and 6 mm. A step of 7 rounds both to 7 mm,
        // shifting their edges by 1 and 0.5 mm in diameter.
        QTest::newRow("coarse") << "7" << 2;  // 9 and 6 mm holes both become 7 mm
    }
    // Diameters are rounded to the --snap-diameter step. The count of circles moved too far, and
    // the warning on stderr, must follow from the step alone.
    void a_coarse_diameter_step_is_warned_of()
    {
        QFETCH(QString, step);
        QFETCH(int, far);
        const QString in = QDir::temp().filePath(QStringLiteral("holes.png"));
        cv::imwrite(in.toStdString(), two_discs());
        const QString dxf = QDir::temp().filePath(QStringLiteral("holes.dxf"));
        // --width 30 on the 300 px picture gives 0.1 mm per pixel. The refined profile is needed
        // because it writes circles by default.
        const Result r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--width"), QStringLiteral("30"), QStringLiteral("--profile"),
                                QStringLiteral("refined"), QStringLiteral("--snap-diameter"), step, QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_OK));
        const QJsonObject s = summary_of(r);
        QCOMPARE(s.value("circles").toInt(), 2);
        // toInt(-1) makes a missing key read as -1, so a summary without the count fails even for
        // the fine row, where 0 is expected.
        QCOMPARE(s.value("circles_snapped_far").toInt(-1), far);
        // The warning quotes the step as given and the number of circles moved, and appears
        // exactly when some circle was moved too far.
        QCOMPARE(r.err.contains(QStringLiteral("rounding diameters to ") + step + QStringLiteral(" mm moved 2 circles by more than")), far > 0);
    }

    void checks_per_file_and_the_profile_as_it_applies()
    {
        // Three files at once: each is checked and named on its own; the R12 profile is a DXF
        // version, so its SVG and PLT are standard files.
        const QString in = ring_picture();
        QStringList outs;
        // The outputs are listed as dxf, svg, plt, and the checks array is expected in this same
        // order.
        for (const char* ext : {"dxf", "svg", "plt"}) outs << QDir::temp().filePath(QStringLiteral("each.") + QLatin1String(ext));
        const QStringList files = {QStringLiteral("-o"), outs[0], QStringLiteral("-o"), outs[1], QStringLiteral("-o"), outs[2]};
        Result r = trace(QStringList{in} + files + QStringList{QStringLiteral("--profile"), QStringLiteral("r12"), QStringLiteral("--check"), QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_OK));
        const QJsonObject s = summary_of(r);
        const QJsonArray checks = s.value("checks").toArray();
        // One check entry per written file, all from a single trace.
        QCOMPARE(checks.size(), qsizetype(3));
        double worst = 0;
        bool all = true;
        for (qsizetype i = 0; i < checks.size(); ++i) {
            const QJsonObject c = checks[i].toObject();
            QCOMPARE(c.value("file").toString(), outs[i]);
            // The profile applies as far as a format has it: R12 is a DXF version, so the SVG and
            // the PLT report the standard profile.
            QCOMPARE(c.value("profile").toString(), i == 0 ? QStringLiteral("r12") : QStringLiteral("standard"));
            QVERIFY(c.value("max_deviation_mm").isDouble() && c.value("tolerance_mm").isDouble() && c.value("within_tolerance").isBool());
            // Each file's verdict must agree with its own deviation and tolerance. A file is
            // within tolerance exactly when its deviation is not above its tolerance.
            QCOMPARE(c.value("within_tolerance").toBool(), c.value("max_deviation_mm").toDouble() <= c.value("tolerance_mm").toDouble());
            worst = std::max(worst, c.value("max_deviation_mm").toDouble());
            all = all && c.value("within_tolerance").toBool();
        }
        // The PLT's allowance is wider than the DXF's: each file is held to its own.
        QVERIFY(checks[2].toObject().value("tolerance_mm").toDouble() > checks[0].toObject().value("tolerance_mm").toDouble());
        // The summary's top-level deviation is the worst over all the files, and its verdict holds
        // only if every file's verdict holds.
        QCOMPARE(s.value("max_deviation_mm").toDouble(), worst);
        QCOMPARE(s.value("within_tolerance").toBool(), all);
        QCOMPARE(s.value("profile").toString(), QStringLiteral("r12"));
        // The plain lines name R12 for the DXF only.
        r = trace(QStringList{in} + files + QStringList{QStringLiteral("--profile"), QStringLiteral("r12")});
        QCOMPARE(r.status, int(TRACE_OK));
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (line.contains(QStringLiteral("DXF zapisano")) || line.contains(QStringLiteral("DXF saved")))
                QVERIFY2(line.contains(QStringLiteral("DXF R12")), qPrintable(line));
            else if (line.contains(QStringLiteral("SVG")) || line.contains(QStringLiteral("PLT")))
                QVERIFY2(!line.contains(QStringLiteral("R12")), qPrintable(line));
        }
        // R12 may appear only once in the whole output: in the DXF line, never in the SVG or PLT
        // lines.
        QCOMPARE(r.out.count(QStringLiteral("R12")), 1);
    }

    // The parameter file switches to lines and lets through shapes of any size. Later, --set must
    // win over the file.
    void json_summary_and_parameters()
    {
        const QString in = picture(QStringLiteral("json.png"));
        const QString dxf = QDir::temp().filePath(QStringLiteral("j.dxf"));
        const QString params = QDir::temp().filePath(QStringLiteral("params.json"));
        QFile p(params);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(R"({"path_mode": "lines", "min_area": 0})");
        p.close();
        Result r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--params"), params, QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_OK));
        QJsonObject s = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
        QCOMPARE(s.value("outlines").toInt(), 2);
        QCOMPARE(s.value("mode").toString(), QStringLiteral("lines"));
        QCOMPARE(s.value("arcs").toInt(), 0);
        // Without --width, the 200 px picture comes out 500 mm wide. That gives 2.5 mm per pixel,
        // and the 120 px height becomes 120 × 2.5 = 300 mm.
        QCOMPARE(s.value("width_mm").toDouble(), 500.0);
        QCOMPARE(s.value("height_mm").toDouble(), 300.0);
        // The potrace stage is timed only when tracing actually ran, so its key shows the picture
        // was traced.
        QVERIFY(s.value("stages_ms").toObject().contains("potrace"));
        // --set wins over --params, whatever their order.
        r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--set"), QStringLiteral("path_mode=arcs"),
                   QStringLiteral("--params"), params, QStringLiteral("--json")});
        s = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
        QCOMPARE(s.value("mode").toString(), QStringLiteral("arcs"));
        QCOMPARE(s.value("outlines").toInt(), 2);
    }

    // Each row gives a --set value and a substring of the message that must appear. The messages
    // name the setting, its type and its range, and repeat the value as given.
    void settings_are_checked_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("says");
        // An unknown key lists the known settings. The row checks only that the list starts with
        // blur, thresh, adaptive.
        QTest::newRow("unknown key") << "threshold=200" << "no setting threshold; the settings are: blur, thresh, adaptive";
        QTest::newRow("not a number") << "thresh=abc" << "thresh takes a whole number from 0 to 255, not abc";
        QTest::newRow("above the range") << "thresh=999" << "thresh takes a whole number from 0 to 255; 999 is outside";
        QTest::newRow("below the range") << "brightness=-101" << "from -100 to 100; -101 is outside";
        QTest::newRow("a fraction") << "blur=2.5" << "blur takes a whole number from 0 to 15, not 2.5";
        QTest::newRow("a switch") << "invert=maybe" << "invert is true or false";
        QTest::newRow("the path mode") << "path_mode=curves" << "path_mode is arcs, lines or centerline";
    }
    // Every row must stop with the usage status, and no DXF may be written.
    void settings_are_checked()
    {
        QFETCH(QString, setting);
        QFETCH(QString, says);
        const QString dxf = QDir::temp().filePath(QStringLiteral("never.dxf"));
        const Result r = trace({picture(QStringLiteral("checked.png")), QStringLiteral("-o"), dxf, QStringLiteral("--set"), setting});
        QCOMPARE(r.status, int(TRACE_USAGE));
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dxf));  // nothing traced
    }

    // A parameter file is held to the ranges --set allows, before anything is traced: a blur of
    // 2147483647 overflowed 2·blur+1, one of 10^6 ran for minutes at 3.2 GB.
    void parameter_files_are_held_to_the_ranges_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        // The messages match the --set messages word for word, so a file and the command line are
        // held to one set of ranges.
        QTest::newRow("threshold") << QByteArray(R"({"thresh": 999})") << "thresh takes a whole number from 0 to 255; 999 is outside";
        QTest::newRow("blur at the int limit") << QByteArray(R"({"blur": 2147483647})")
                                               << "blur takes a whole number from 0 to 15; 2147483647 is outside";
        QTest::newRow("block as text") << QByteArray(R"({"block": "1000"})") << "block takes a whole number from 5 to 100; 1000 is outside";
        QTest::newRow("colour method") << QByteArray(R"({"bw_method": 9, "path_mode": "lines"})")
                                       << "bw_method takes a whole number from 0 to 4; 9 is outside";
        QTest::newRow("brightness below") << QByteArray(R"({"brightness": -101})")
                                          << "brightness takes a whole number from -100 to 100; -101 is outside";
        // Values that used to be dropped without a word (the default ran, exit 0), and one that was
        // reported as the int limit instead of the file's own value.
        QTest::newRow("blur beyond int") << QByteArray(R"({"blur": 1e300})") << "blur takes a whole number from 0 to 15, not 1e+300";
        QTest::newRow("blur in exponent text") << QByteArray(R"({"blur": "1e6"})") << "blur takes a whole number from 0 to 15, not 1e6";
        QTest::newRow("blur as NaN text") << QByteArray(R"({"blur": "NaN"})") << "blur takes a whole number from 0 to 15, not NaN";
        // A list holding a number is not taken as that number; the list itself is quoted back.
        QTest::newRow("blur in a list") << QByteArray(R"({"blur": [1000000]})") << "blur takes a whole number from 0 to 15, not [1000000]";
        QTest::newRow("fraction") << QByteArray(R"({"smooth": 2.5})") << "smooth takes a whole number from 0 to 100, not 2.5";
        QTest::newRow("misspelt key") << QByteArray(R"({"blurr": 3})") << "no setting blurr; the settings are: blur, thresh";
        QTest::newRow("unknown path mode") << QByteArray(R"({"path_mode": "zigzag"})") << "path_mode is arcs, lines or centerline";
        // A switch takes only true or false, and the number 1 is refused.
        QTest::newRow("switch as a number") << QByteArray(R"({"invert": 1})") << "invert is true or false";
    }
    void parameter_files_are_held_to_the_ranges()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString dxf = QDir::temp().filePath(QStringLiteral("never.dxf"));
        // Removing the file first means the existence check at the end can only see a file written
        // by this run.
        QFile::remove(dxf);
        const QString params = text_file(QStringLiteral("wild-params.json"), content);
        const Result r = trace({picture(QStringLiteral("ranges.png")), QStringLiteral("-o"), dxf, QStringLiteral("--params"), params});
        QCOMPARE(r.status, int(TRACE_USAGE));
        // Messages about a parameter file start with the file's name, so the one at fault can be
        // told apart.
        QVERIFY2(r.err.contains(QStringLiteral("wild-params.json: ") + says), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dxf));
    }

    // min_area = 2000 and brightness = -100 are at the edges of their ranges (the help gives 0 …
    // 2000 for min_area). They must be accepted, so the checks are inclusive.
    void good_settings_are_taken()
    {
        const QString in = picture(QStringLiteral("good.png"));
        const QString dxf = QDir::temp().filePath(QStringLiteral("good.dxf"));
        const Result r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--set"), QStringLiteral("min_area=2000"),
                                QStringLiteral("--set"), QStringLiteral("invert=false"), QStringLiteral("--set"),
                                QStringLiteral("brightness=-100"), QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_OK));
    }

    // --help and -h print the usage on stdout, including the settings' ranges, with nothing on
    // stderr. --version prints the program name and the build's version.
    void help_and_version()
    {
        for (const char* flag : {"--help", "-h"}) {
            const Result r = trace({QString::fromLatin1(flag)});
            QCOMPARE(r.status, int(TRACE_OK));
            QVERIFY(r.out.startsWith(QStringLiteral("usage: velmora-trace")));
            QVERIFY(r.out.contains(QStringLiteral("min_area  0 … 2000")));
            QVERIFY(r.out.contains(QStringLiteral("--bridge-width: their width, 0.1 to 50 mm")));
            QVERIFY(r.err.isEmpty());
        }
        // A bad preset alongside --help is not looked at: help is printed and the status is
        // success.
        const Result h = trace({QStringLiteral("--help"), QStringLiteral("--preset"), QStringLiteral("no such")});
        QCOMPARE(h.status, int(TRACE_OK));  // help is help, whatever else is asked
        const Result r = trace({QStringLiteral("--version")});
        QCOMPARE(r.status, int(TRACE_OK));
        QCOMPARE(r.out.trimmed(), QStringLiteral("velmora-trace ") + test::my_version());
    }

    // A white picture gives no outlines. None of the three formats is written, a single "nothing
    // to write" message covers the input, and the check fields are present but null.
    void a_picture_without_outlines_writes_nothing_in_any_format()
    {
        const QString in = QDir::temp().filePath(QStringLiteral("blank.png"));
        cv::imwrite(in.toStdString(), cv::Mat(80, 120, CV_8UC3, cv::Scalar(255, 255, 255)));
        const QString dir = QDir::temp().filePath(QStringLiteral("blank-out"));
        // The folder is emptied first, so the empty entry list shows this run wrote nothing.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        const Result r = trace({in, QStringLiteral("--out-dir"), dir, QStringLiteral("--format"), QStringLiteral("dxf,svg,plt"),
                                QStringLiteral("--json"), QStringLiteral("--check")});
        QCOMPARE(r.status, int(TRACE_OK));
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList());
        QCOMPARE(r.err.count(QStringLiteral("nothing to write")), 1);
        const QJsonObject s = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
        // toInt(-1) makes a missing key fail instead of reading as the 0 expected.
        QCOMPARE(s.value("outlines").toInt(-1), 0);
        QCOMPARE(s.value("files").toArray().size(), 0);
        // Nothing written, nothing checked: neither within the tolerance nor beyond it.
        QVERIFY(s.contains("within_tolerance") && s.value("within_tolerance").isNull());
        QVERIFY(s.value("max_deviation_mm").isNull());
    }

    void presets_and_their_precedence()
    {
        // Two shapes and a 3 × 3 speck: the default settings keep the speck, "Logo / tekst"
        // (smallest contour 20 px²) drops it.
        const QString in = QDir::temp().filePath(QStringLiteral("speck.png"));
        // The base picture gets a 3 × 3 speck at (100, 100), clear of both shapes. Its 9 px² lies
        // below the preset's smallest contour of 20 px², so only the preset drops it.
        cv::Mat img = cv::imread(picture(QStringLiteral("speck-base.png")).toStdString());
        cv::rectangle(img, cv::Rect(100, 100, 3, 3), cv::Scalar(0, 0, 0), cv::FILLED);
        cv::imwrite(in.toStdString(), img);
        const QString dxf = QDir::temp().filePath(QStringLiteral("p.dxf"));
        // Returns -1 on a failed run, so an error shows up as a wrong count rather than a 0 read
        // from an empty summary.
        const auto outlines = [&](QStringList extra) {
            const Result r = trace(QStringList({in, QStringLiteral("-o"), dxf, QStringLiteral("--json")}) + extra);
            if (r.status != TRACE_OK) return -1;
            return QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object().value("outlines").toInt();
        };
        QCOMPARE(outlines({}), 3);
        QCOMPARE(outlines({"--preset", "Logo / tekst"}), 2);
        // Preset names match in either language and in any letter case.
        QCOMPARE(outlines({"--preset", "logo / TEXT"}), 2);  // English, any case
        // A parameter file and --set go over the preset, whatever their place on the line.
        const QString params = QDir::temp().filePath(QStringLiteral("small.json"));
        QFile p(params);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(R"({"min_area": 0})");
        p.close();
        // The parameter file and --set both come before --preset on the line, and both still
        // restore the speck.
        QCOMPARE(outlines({"--params", params, "--preset", "Logo / tekst"}), 3);
        QCOMPARE(outlines({"--set", "min_area=0", "--preset", "Logo / tekst"}), 3);

        // A preset saved in the window, by its name in any case; a built-in name comes first.
        VectorParams big;
        big.min_area = 20;
        // This writes the user's real presets file at presets_file_path(). It is overwritten below
        // with damaged content and removed at the end of the test.
        QVERIFY(save_user_presets({{QStringLiteral("Duże Łuki"), big}}).ok());
        // The lowercase name, with Polish letters, finds the preset saved as "Duże Łuki".
        QCOMPARE(outlines({"--preset", "duże łuki"}), 2);
        Result r = trace({QStringLiteral("--list-presets")});
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY(r.out.startsWith(QStringLiteral("Grafika AI / czarno-biała / AI graphic / black & white  (built-in)\n")));
        // User presets are listed after all the built-in ones, with no "(built-in)" mark.
        QVERIFY(r.out.endsWith(QStringLiteral("(built-in)\nDuże Łuki\n")));
        r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--preset"), QStringLiteral("Małe")});
        QCOMPARE(r.status, int(TRACE_USAGE));
        // An unknown name is a usage error, and the message lists the available presets, the
        // user's included.
        QVERIFY2(r.err.contains(QStringLiteral("no preset Małe; there are: ")) && r.err.contains(QStringLiteral("Duże Łuki")),
                 qPrintable(r.err));

        // A damaged presets.json: a warning, and the built-in presets still serve.
        QFile damaged(presets_file_path());
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{ not JSON");
        damaged.close();
        r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--preset"), QStringLiteral("Logo / tekst")});
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY2(r.err.contains(QStringLiteral("warning: ")) && r.err.contains(QStringLiteral("presets.json cannot be read")),
                 qPrintable(r.err));
        r = trace({QStringLiteral("--list-presets")});
        QCOMPARE(r.status, int(TRACE_OK));
        // With the damaged file, the listing holds three lines; the user preset is gone.
        QCOMPARE(r.out.count(u'\n'), 3);
        QFile::remove(presets_file_path());
    }

    // The ring picture gives 4 outlines (ring outside and inside, dot, square), one island (the
    // dot in the hole) and one part (the square, apart from the ring).
    void islands_and_parts_in_the_summary()
    {
        const QString in = ring_picture();
        const QString dxf = QDir::temp().filePath(QStringLiteral("ring.dxf"));
        Result r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_OK));
        QJsonObject s = summary_of(r);
        QCOMPARE(s.value("islands").toInt(), 1);
        QCOMPARE(s.value("parts").toInt(), 1);
        QCOMPARE(s.value("outlines").toInt(), 4);
        // A stencil: the white middle of the ring falls out; the black shapes are holes.
        r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--json"), QStringLiteral("--material"), QStringLiteral("white")});
        s = summary_of(r);
        QCOMPARE(s.value("islands").toInt(), 1);
        QCOMPARE(s.value("parts").toInt(), 0);
        // The plain summary words them as the window does.
        r = trace({in, QStringLiteral("-o"), dxf});
        // The plain summary warns about the island and the part with the ⚠ mark.
        QVERIFY2(r.out.contains(QStringLiteral("⚠  ")), qPrintable(r.out));
    }

    // A corrections file is applied before tracing. A bridge drawn in black material ties the dot
    // to the ring, and an eraser clears the square.
    void corrections_from_a_file()
    {
        const QString in = ring_picture();
        const QString dxf = QDir::temp().filePath(QStringLiteral("edited.dxf"));
        // 2 px per mm: a bridge of 7 mm is 14 px wide and ties the dot to the ring; the eraser
        // covers the square, which takes the white around it.
        const QString edits = text_file(QStringLiteral("edits.json"), R"([
            {"tool": "bridge", "pts": [[60.5, 60.5], [60.5, 22]], "w_mm": 7},
            {"tool": "erase", "pts": [[150, 60]], "w_mm": 35}
        ])");
        // --width 100 on the 200 px ring picture gives 2 px per mm, so the stroke widths in
        // millimetres become twice as many pixels.
        const Result r = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--json"), QStringLiteral("--width"), QStringLiteral("100"),
                                QStringLiteral("--edits"), edits});
        QCOMPARE(r.status, int(TRACE_OK));
        const QJsonObject s = summary_of(r);
        // The bridge removes the island, and the eraser removes the part, so both counts are 0.
        QCOMPARE(s.value("islands").toInt(), 0);
        QCOMPARE(s.value("parts").toInt(), 0);
        QCOMPARE(s.value("outlines").toInt(), 2);  // the ring's two boundaries, the dot now part of the inner one
        // In white material the same bridge paints white: it removes the dot and cuts the ring open.
        const Result w = trace({in, QStringLiteral("-o"), dxf, QStringLiteral("--json"), QStringLiteral("--width"), QStringLiteral("100"),
                                QStringLiteral("--edits"), edits, QStringLiteral("--material"), QStringLiteral("white")});
        // With white material the same edits paint in the opposite colour. Only one outline is
        // left.
        QCOMPARE(summary_of(w).value("outlines").toInt(), 1);
    }

    // --auto-bridges proposes bridges for islands, adds them after the strokes from the file, and
    // --save-edits writes the combined list back as an ordinary corrections file.
    void proposed_bridges_join_the_strokes()
    {
        const QString in = ring_picture();
        const QString dxf = QDir::temp().filePath(QStringLiteral("bridged.dxf"));
        const QString saved = QDir::temp().filePath(QStringLiteral("bridged-edits.json"));
        // 2 px per mm. A cut given in a file comes first; the proposals follow it.
        const QString edits = text_file(QStringLiteral("cut.json"), R"([{"tool": "cut", "pts": [[130, 40]], "w_mm": 1}])");
        const QStringList common = {in, QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--edits"), edits};
        Result r = trace(common + QStringList{QStringLiteral("-o"), dxf, QStringLiteral("--json"), QStringLiteral("--auto-bridges"),
                                              QStringLiteral("--bridge-width"), QStringLiteral("2.5"), QStringLiteral("--save-edits"), saved});
        QCOMPARE(r.status, int(TRACE_OK));
        const QJsonObject s = summary_of(r);
        // One island before bridging, one bridge added, none left after.
        QCOMPARE(s.value("islands_before_bridges").toInt(), 1);
        QCOMPARE(s.value("bridges_added").toInt(), 1);
        QCOMPARE(s.value("islands").toInt(), 0);
        QCOMPARE(s.value("parts").toInt(), 1);  // separate parts are not bridged
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray strokes = QJsonDocument::fromJson(f.readAll()).array();
        QCOMPARE(strokes.size(), 2);
        QCOMPARE(strokes[0].toObject().value("tool").toString(), QStringLiteral("cut"));
        QCOMPARE(strokes[1].toObject().value("tool").toString(), QStringLiteral("bridge"));
        QCOMPARE(strokes[1].toObject().value("w_mm").toDouble(), 2.5);
        // From the dot (radius 6) to the ring (radius 25), across the band.
        const QJsonArray pts = strokes[1].toObject().value("pts").toArray();
        QCOMPARE(pts.size(), 2);
        // Distance from the ring's centre, which lies at (60.5, 60.5) in the file's coordinates,
        // the centre of pixel (60, 60).
        const auto radius = [&](int i) {
            return std::hypot(pts[i].toArray()[0].toDouble() - 60.5, pts[i].toArray()[1].toDouble() - 60.5);
        };
        // The first point lies on the dot (radius 6) and the second at the inner edge of the ring
        // (radius 25). The bridge therefore spans the white gap by its shortest way outward.
        QVERIFY2(radius(0) < 7 && radius(1) > 24 && radius(1) < 27, qPrintable(QString::number(radius(0)) + " " + QString::number(radius(1))));
        // Saved, they are ordinary strokes: traced from the file they give the same drawing.
        const QString again = QDir::temp().filePath(QStringLiteral("bridged-again.dxf"));
        QCOMPARE(trace({in, QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--edits"), saved, QStringLiteral("-o"), again}).status,
                 int(TRACE_OK));
        const auto bytes = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(!bytes(dxf).isEmpty());
        // Tracing with the saved strokes alone, and no --auto-bridges, must give the same DXF
        // bytes. The saved file therefore holds everything the proposals changed.
        QCOMPARE(bytes(again), bytes(dxf));
        // Without --json the count is said in a line of its own.
        r = trace(common + QStringList{QStringLiteral("-o"), dxf, QStringLiteral("--auto-bridges")});
        // The expected text is built with T() from the same template, with n = 1, so the check
        // follows the wording in use.
        QVERIFY2(r.out.contains(T("Dodane mostki: {n}", {{"n", 1}})), qPrintable(r.out));
        // Without an island nothing is added.
        r = trace({picture(QStringLiteral("no-islands.png")), QStringLiteral("-o"), dxf, QStringLiteral("--json"), QStringLiteral("--auto-bridges")});
        QCOMPARE(summary_of(r).value("bridges_added").toInt(), 0);
        QCOMPARE(summary_of(r).value("islands").toInt(), 0);
    }

    // Each row gives the content of a corrections file and a substring of the message. Strokes and
    // points are counted from 1, and the message names the field at fault.
    void malformed_corrections_are_a_usage_error_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        QTest::newRow("not JSON") << QByteArray("[{\"tool\": ") << "not valid JSON";
        QTest::newRow("not a list") << QByteArray("{\"tool\": \"bridge\"}") << "not a list of strokes";
        QTest::newRow("unknown tool") << QByteArray("[{\"tool\": \"glue\", \"pts\": [[1, 2]], \"w_mm\": 1}]") << "stroke 1: tool";
        QTest::newRow("no points") << QByteArray("[{\"tool\": \"cut\", \"pts\": [], \"w_mm\": 1}]") << "stroke 1: pts";
        // The second point has one coordinate, so it is reported as point 2 of stroke 1.
        QTest::newRow("bad point") << QByteArray("[{\"tool\": \"cut\", \"pts\": [[1, 2], [3]], \"w_mm\": 1}]") << "stroke 1: point 2";
        QTest::newRow("text point") << QByteArray("[{\"tool\": \"cut\", \"pts\": [[1, \"2\"]], \"w_mm\": 1}]") << "stroke 1: point 1";
        // A width of 0 is refused, as is a missing width on the next row.
        QTest::newRow("width too small") << QByteArray("[{\"tool\": \"erase\", \"pts\": [[1, 2]], \"w_mm\": 0}]") << "stroke 1: w_mm";
        QTest::newRow("width missing") << QByteArray("[{\"tool\": \"erase\", \"pts\": [[1, 2]]}]") << "stroke 1: w_mm";
        // The first stroke is valid. The bare 7 after it is reported as stroke 2, so the checks go
        // through the whole list.
        QTest::newRow("second stroke") << QByteArray("[{\"tool\": \"erase\", \"pts\": [[1, 2]], \"w_mm\": 1}, 7]") << "stroke 2: not an object";
    }
    // A bad corrections file is a usage error: the message carries the file name, and nothing is
    // traced or written.
    void malformed_corrections_are_a_usage_error()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        const QString dxf = QDir::temp().filePath(QStringLiteral("never.dxf"));
        const QString edits = text_file(QStringLiteral("bad-edits.json"), content);
        const Result r = trace({ring_picture(), QStringLiteral("-o"), dxf, QStringLiteral("--edits"), edits});
        QCOMPARE(r.status, int(TRACE_USAGE));
        QVERIFY2(r.err.contains(QStringLiteral("bad-edits.json: ") + problem), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dxf));
        // An unknown --material value is also refused as a usage error.
        const Result m = trace({ring_picture(), QStringLiteral("-o"), dxf, QStringLiteral("--material"), QStringLiteral("grey")});
        QCOMPARE(m.status, int(TRACE_USAGE));
    }

    // A DXF drawing can be traced as an input, and --convert-splines rewrites a DXF's splines.
    // Missing input, unwritable output and two inputs each give their own status.
    void dxf_inputs_and_the_spline_converter()
    {
        // A closed square drawn in a DXF is traced like a picture.
        const QString square = text_file(QStringLiteral("square.dxf"),
                                         "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n"
                                         "10\n10\n20\n10\n10\n0\n20\n10\n0\nENDSEC\n0\nEOF\n");
        const QString svg = QDir::temp().filePath(QStringLiteral("square.svg"));
        Result r = trace({square, QStringLiteral("-o"), svg, QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_OK));
        QCOMPARE(summary_of(r).value("outlines").toInt(), 2);  // the 2-px line's outside and inside
        // The drawing is square, so at the default width of 500 mm its height is also 500 mm.
        QCOMPARE(summary_of(r).value("height_mm").toDouble(), 500.0);

        const QString splines = text_file(QStringLiteral("one-spline.dxf"),
                                          "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                          "0\nSPLINE\n5\nA2\n8\nCut\n70\n8\n71\n1\n10\n0\n20\n0\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n");
        const QString out = QDir::temp().filePath(QStringLiteral("one-spline-converted.dxf"));
        r = trace({QStringLiteral("--convert-splines"), splines, QStringLiteral("-o"), out, QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_OK));
        // The single SPLINE entity is counted as one conversion.
        QCOMPARE(summary_of(r).value("converted").toInt(), 1);
        QVERIFY(QFileInfo(out).size() > 0);
        // A missing input gives the load status.
        r = trace({QStringLiteral("--convert-splines"), QDir::temp().filePath(QStringLiteral("none.dxf")), QStringLiteral("-o"), out});
        QCOMPARE(r.status, int(TRACE_LOAD));
        // Output into folders that do not exist gives the write status, after the input was read.
        r = trace({QStringLiteral("--convert-splines"), square, QStringLiteral("-o"), QDir::temp().filePath(QStringLiteral("no/such/dir.dxf"))});
        QCOMPARE(r.status, int(TRACE_WRITE));
        // The converter takes a single input; two are a usage error.
        r = trace({QStringLiteral("--convert-splines"), square, splines, QStringLiteral("-o"), out});
        QCOMPARE(r.status, int(TRACE_USAGE));
    }

    // A params file that is cut off, and one that is a JSON array and not an object, must both be
    // usage errors that name the file, with nothing written.
    void broken_params_file_is_a_usage_error()
    {
        const QString in = picture(QStringLiteral("b.png"));
        const QString params = QDir::temp().filePath(QStringLiteral("broken.json"));
        for (const QByteArray& content : {QByteArray("{\"min_area\": "), QByteArray("[1, 2]")}) {
            QFile p(params);
            // Truncate matters here: the second content is shorter, and without it the tail of the
            // first would remain in the file.
            QVERIFY(p.open(QIODevice::WriteOnly | QIODevice::Truncate));
            p.write(content);
            p.close();
            const Result r = trace({in, QStringLiteral("-o"), QDir::temp().filePath(QStringLiteral("b.dxf")),
                                    QStringLiteral("--params"), params});
            QCOMPARE(r.status, int(TRACE_USAGE));
            QVERIFY2(r.err.contains(QStringLiteral("broken.json")), qPrintable(r.err));
            QVERIFY(!QFileInfo::exists(QDir::temp().filePath(QStringLiteral("b.dxf"))));
        }
    }

    // An input whose reader throws (no memory for a large drawing, a decoder's own exception)
    // fails alone, with a message and its exit status; the batch goes on.
    void a_reader_that_throws_fails_one_input_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("no memory") << 0 << T("za mało pamięci");
        QTest::newRow("an exception of its own") << 1 << "the decoder gave up";
        QTest::newRow("something else thrown") << 2 << "unexpected failure";
    }
    void a_reader_that_throws_fails_one_input()
    {
        QFETCH(int, kind);
        QFETCH(QString, says);
        // Replacing the readers is what lets a decoder fail on demand. run_trace_cli is called
        // directly so that they can be passed in.
        TraceReaders readers;
        readers.decode = [kind](const QString& path) {
            // Only throws.png fails. The other inputs go through the usual decode_asset, so
            // before.png and after.png trace normally around it.
            if (!path.endsWith(QLatin1String("throws.png"))) return decode_asset(path);
            if (kind == 0) throw std::bad_alloc();
            if (kind == 1) throw std::runtime_error("the decoder gave up");
            // An int is thrown, not a std::exception, to reach the handler for anything else.
            throw 7;
        };
        // The converter's reader throws for any path, so the converter run below fails whatever
        // the input is.
        readers.convert_spline_file = [kind](const QString&) -> dxf::Conversion {
            if (kind == 0) throw std::bad_alloc();
            if (kind == 1) throw std::runtime_error("the decoder gave up");
            throw 7;
        };
        const QString dir = QDir::temp().filePath(QStringLiteral("throwing"));
        // The folder is removed first. The two DXF files found afterwards must come from this run,
        // which creates the folder again.
        QDir(dir).removeRecursively();
        const QStringList inputs = {picture(QStringLiteral("before.png")), picture(QStringLiteral("throws.png")),
                                    picture(QStringLiteral("after.png"))};
        QString out, err;
        QTextStream o(&out), e(&err);
        const int status = run_trace_cli(inputs + QStringList({QStringLiteral("--out-dir"), dir, QStringLiteral("--format"),
                                                               QStringLiteral("dxf"), QStringLiteral("--json")}),
                                         o, e, readers);
        QCOMPARE(status, int(TRACE_LOAD));
        QVERIFY2(err.contains(QStringLiteral("throws.png: cannot load: ") + says), qPrintable(err));
        QVERIFY(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("before.dxf"))));
        QVERIFY(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("after.dxf"))));
        const QStringList lines = out.trimmed().split(u'\n');
        // There is one JSON line per input, in input order. The failed input's line, in the
        // middle, carries its error prefixed with "load: ", and the line before it has no error
        // key.
        QCOMPARE(lines.size(), 3);
        const QJsonObject failed = QJsonDocument::fromJson(lines[1].toUtf8()).object();
        QCOMPARE(failed.value("error").toString(), QStringLiteral("load: ") + says);
        QVERIFY(!QJsonDocument::fromJson(lines[0].toUtf8()).object().contains("error"));

        // The spline converter too.
        out.clear();
        err.clear();
        // The input is an ordinary picture, but the replaced converter throws before reading it.
        // The failure must still come out as a load status with the same text.
        const int converted = run_trace_cli({QStringLiteral("--convert-splines"), inputs[0], QStringLiteral("-o"),
                                             QDir(dir).filePath(QStringLiteral("c.dxf"))},
                                            o, e, readers);
        QCOMPARE(converted, int(TRACE_LOAD));
        QVERIFY2(err.contains(QStringLiteral("cannot load: ") + says), qPrintable(err));
    }

    // The output folder is settled before anything is traced: made as mkdir -p makes it, or, when
    // it cannot be, every input fails at once with the reason in each JSON line.
    void the_output_folder_is_settled_before_tracing()
    {
        // The number of decode calls made: staying at 0 proves a folder problem was caught before
        // any picture was read.
        int decoded = 0;
        TraceReaders readers;
        readers.decode = [&decoded](const QString& path) {
            ++decoded;
            return decode_asset(path);
        };
        // Runs the command line with the counting readers and packs the status and both streams
        // into a Result.
        const auto run = [&](const QStringList& args) {
            QString out, err;
            QTextStream o(&out), e(&err);
            const int status = run_trace_cli(args, o, e, readers);
            return Result{status, out, err};
        };
        const QStringList inputs = {picture(QStringLiteral("f1.png")), picture(QStringLiteral("f2.png"))};
        const QString root = QDir::temp().filePath(QStringLiteral("made"));
        // root is removed so that both a and b must be created by the tool itself.
        QDir(root).removeRecursively();
        const QString nested = root + QStringLiteral("/a/b");
        Result r = run(inputs + QStringList({QStringLiteral("--out-dir"), nested, QStringLiteral("--format"), QStringLiteral("svg")}));
        QCOMPARE(r.status, int(TRACE_OK));
        QVERIFY(QFileInfo::exists(nested + QStringLiteral("/f1.svg")) && QFileInfo::exists(nested + QStringLiteral("/f2.svg")));
        QCOMPARE(decoded, 2);

        // A file where the folder should be: refused before any picture is read.
        decoded = 0;
        // A plain file named in-the-way. A folder below it can never be created, whatever the
        // permissions.
        const QString in_the_way = text_file(QStringLiteral("in-the-way"), "x");
        r = run(inputs + QStringList({QStringLiteral("--out-dir"), in_the_way + QStringLiteral("/out"), QStringLiteral("--format"),
                                      QStringLiteral("svg"), QStringLiteral("--json")}));
        QCOMPARE(r.status, int(TRACE_WRITE));
        QCOMPARE(decoded, 0);
        QVERIFY2(r.err.contains(QStringLiteral("cannot create the folder ")), qPrintable(r.err));
        const QStringList lines = r.out.trimmed().split(u'\n');
        // Every input gets its JSON line with a "write: " error, even though none was read.
        // Scripts reading the lines see each input accounted for.
        QCOMPARE(lines.size(), 2);
        for (const QString& line : lines)
            QVERIFY2(QJsonDocument::fromJson(line.toUtf8()).object().value("error").toString().startsWith(QStringLiteral("write: ")),
                     qPrintable(line));
        // The folder of an -o file must exist: also refused before tracing.
        r = run({inputs[0], QStringLiteral("-o"), root + QStringLiteral("/none/x.dxf")});
        QCOMPARE(r.status, int(TRACE_WRITE));
        QCOMPARE(decoded, 0);
        QVERIFY2(r.err.contains(QStringLiteral("x.dxf: cannot write: the folder ")), qPrintable(r.err));
    }

    // A file that cannot be written is named under "error" in its JSON line.
    void a_write_failure_is_in_the_summary()
    {
        // An output path taken up by a folder makes that one file fail. The summary names it under
        // "error", and the other output is still written.
        const QString in = picture(QStringLiteral("blocked.png"));
        const QString blocked = QDir::temp().filePath(QStringLiteral("blocked.dxf"));
        // Anything left at blocked.dxf by an earlier run is removed first, so the folder can be
        // made fresh.
        QFile::remove(blocked);
        QDir(blocked).removeRecursively();
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));  // a folder where the file should go
        const QString svg = QDir::temp().filePath(QStringLiteral("blocked.svg"));
        const Result r = trace({in, QStringLiteral("-o"), blocked, QStringLiteral("-o"), svg, QStringLiteral("--json")});
        QCOMPARE(r.status, int(TRACE_WRITE));
        const QJsonObject s = summary_of(r);
        QVERIFY2(s.value("error").toString().startsWith(QStringLiteral("write: ") + blocked + QStringLiteral(": ")), qPrintable(r.out));
        // The files list holds only the SVG, so an output that failed to write is never listed as
        // written.
        QCOMPARE(s.value("files").toArray(), QJsonArray({svg}));  // the other file is written
        // The folder is removed again so that it does not block blocked.dxf for a later run.
        QDir(blocked).removeRecursively();
    }

    // Missing folders in an -o path give the write status and a "cannot write" message.
    void unwritable_output()
    {
        const QString in = picture(QStringLiteral("w.png"));
        const Result r = trace({in, QStringLiteral("-o"), QDir::temp().filePath(QStringLiteral("no/such/dir/x.dxf"))});
        QCOMPARE(r.status, int(TRACE_WRITE));
        QVERIFY(r.err.contains(QStringLiteral("cannot write")));
    }
};

VELMORA_TEST_MAIN(TestTraceCli)
#include "test_trace_cli.moc"

// velmora-trace with saved work: the strokes a run used written with --save-edits and read back
// with --edits give the same files byte for byte; a job (.velmora) runs as its cropped picture with
// its strokes and choices would, the command line's options over the job's; a job whose picture is
// missing fails clearly, a changed picture is warned of.
#include "cli/trace_cli.h"
#include "cli_run.h"
#include "common/texts.h"
#include "corrections/edit_strokes_file.h"
#include "job_fixtures.h"
#include "session/job_file.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/stat.h>

using namespace velmora;

namespace {

// Letters of a stencil: a ring with a dot in its hole, an O-like square with a square counter, a
// bar, and a speck; 300 × 200 px, black material on white.
cv::Mat stencil()
{
    // cv::Mat takes rows first, so this is 200 high and 300 wide. Later shapes paint over earlier
    // ones. The white radius-30 disc hollows the radius-50 disc into a ring 20 px thick, and the
    // radius-12 disc then puts the black dot back in the hole.
    cv::Mat img(200, 300, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(70, 100), 50, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(img, cv::Point(70, 100), 30, cv::Scalar(255, 255, 255), cv::FILLED);
    cv::circle(img, cv::Point(70, 100), 12, cv::Scalar(0, 0, 0), cv::FILLED);
    // The square covers x 150..239. Its counter covers x 175..214, which leaves side walls 25 px
    // thick; the Cut stroke in sample_strokes runs from x 149.75 to 175.5, across the left wall.
    cv::rectangle(img, cv::Rect(150, 40, 90, 110), cv::Scalar(0, 0, 0), cv::FILLED);
    cv::rectangle(img, cv::Rect(175, 65, 40, 60), cv::Scalar(255, 255, 255), cv::FILLED);
    // The bar spans x 260..274. The speck at (120, 30) has radius 3, so the Erase stroke of width
    // 4.0 at (120.125, 30.0625) lies on it.
    cv::rectangle(img, cv::Rect(260, 20, 15, 160), cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(img, cv::Point(120, 30), 3, cv::Scalar(0, 0, 0), cv::FILLED);
    return img;
}


// Returns an empty array when the file cannot be opened, so callers check for non-empty before
// comparing; otherwise two missing files would compare equal.
QByteArray bytes_of(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A bridge across the ring into the dot, a cut through the square's side, an eraser over the speck,
// with coordinates no short decimal holds.
std::vector<EditStroke> sample_strokes()
{
    // The bridge starts at y 100.1, inside the dot, and ends at y 13.33, above the ring's outer
    // edge at y 50. Values like 1/3 and 2/7 have no short decimal form, so the exact read-back
    // check below shows whether the saved file keeps every bit of each double. The last field of
    // each stroke is its width, compared as w_mm.
    return {{StrokeTool::Bridge, {QPointF(70 + 1.0 / 3, 100.1), QPointF(70 + 1.0 / 3, 40.0 / 3)}, 1.7},
            {StrokeTool::Cut, {QPointF(150 - 0.25, 95.0 + 2.0 / 7), QPointF(175.5, 95.0 + 2.0 / 7)}, 2.2},
            {StrokeTool::Erase, {QPointF(120.125, 30.0625)}, 4.0}};
}

// qFatal stops the whole test program, not just the current test. Returning the path lets the call
// sit inline in an argument list.
QString strokes_file(const QString& path, const std::vector<EditStroke>& strokes)
{
    if (!save_edit_strokes_file(path, strokes)) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The strokes moved by -corner: as they lie on a picture cut out at corner.
std::vector<EditStroke> moved(std::vector<EditStroke> strokes, QPoint corner)
{
    // The strokes are taken by value, so the caller's vector is untouched. With corner (40, 20),
    // the bridge's first point (70.333, 100.1) becomes (30.333, 80.1).
    for (EditStroke& s : strokes)
        for (QPointF& p : s.pts) p -= QPointF(corner);
    return strokes;
}

}  // namespace

// Each slot runs trace() on a command line and checks the CliResult it returns: a status, plus the
// out and err text. Every file a slot uses lives in its own QTemporaryDir.
class TestTraceJobs : public QObject {
    Q_OBJECT
private slots:
    void saved_strokes_trace_to_the_same_files_data()
    {
        // erase(begin, end - given) keeps only the last `given` strokes. For example, 2 keeps the
        // Cut and the Erase, and 0 keeps none, so no --edits is passed at all.
        QTest::addColumn<int>("given");          // how many of the sample strokes are given with --edits, from the last
        QTest::addColumn<QStringList>("extra");  // options of both runs, but for --auto-bridges
        QTest::newRow("given strokes") << 3 << QStringList();
        QTest::newRow("given strokes, white material, lines") << 3 << QStringList{"--material", "white", "--mode", "lines"};
        QTest::newRow("proposed bridges") << 0 << QStringList{"--auto-bridges"};
        // The cut and the eraser given; the dot in the ring is left for a proposal.
        QTest::newRow("given and proposed") << 2 << QStringList{"--auto-bridges", "--bridge-width", "0.7"};
    }
    // The first run traces with the given strokes, may propose bridges, and saves every stroke it
    // used. The second run reads only that saved file, proposes nothing, and must write the same
    // three files byte for byte. A third run with no strokes must differ.
    void saved_strokes_trace_to_the_same_files()
    {
        QFETCH(int, given);
        QFETCH(QStringList, extra);
        std::vector<EditStroke> strokes = sample_strokes();
        strokes.erase(strokes.begin(), strokes.end() - given);
        QTemporaryDir dir;
        const QString in = test::write_picture(dir.filePath(QStringLiteral("stencil.png")), stencil());
        QStringList first{in, "--width", "150", "--save-edits", dir.filePath(QStringLiteral("saved.json"))};
        if (given) first << "--edits" << strokes_file(dir.filePath(QStringLiteral("given.json")), strokes);
        // The same picture is written as DXF, SVG and PLT, named a.* here and b.* in the second
        // run.
        for (const char* ext : {"dxf", "svg", "plt"}) first << "-o" << dir.filePath(QStringLiteral("a.") + QLatin1String(ext));
        const CliResult a = trace(first + extra);
        QVERIFY2(a.status == TRACE_OK, qPrintable(a.err));

        // The Outcome tests true on success, gives the strokes with * and ->, and gives the
        // message with error().
        const Outcome<std::vector<EditStroke>> saved = read_edit_strokes_file(dir.filePath(QStringLiteral("saved.json")));
        QVERIFY2(saved, qPrintable(saved.error()));
        QVERIFY(!saved->empty());
        // The given strokes first, exactly as given.
        QVERIFY(saved->size() >= strokes.size());
        {
            for (std::size_t i = 0; i < strokes.size(); ++i) {
                QCOMPARE((*saved)[i].tool, strokes[i].tool);
                QCOMPARE((*saved)[i].w_mm, strokes[i].w_mm);
                for (std::size_t k = 0; k < strokes[i].pts.size(); ++k)
                    QVERIFY((*saved)[i].pts[k].x() == strokes[i].pts[k].x() && (*saved)[i].pts[k].y() == strokes[i].pts[k].y());
            }
        }
        // With --auto-bridges, at least one proposal must have been saved beyond the given
        // strokes. Otherwise the second run would not test that proposals are kept.
        if (extra.contains(QStringLiteral("--auto-bridges"))) QVERIFY(saved->size() > strokes.size());

        // Again from the saved strokes, without proposing any.
        QStringList again{in, "--width", "150", "--edits", dir.filePath(QStringLiteral("saved.json"))};
        for (const char* ext : {"dxf", "svg", "plt"}) again << "-o" << dir.filePath(QStringLiteral("b.") + QLatin1String(ext));
        // The second run keeps every option from the first except proposing. --bridge-width is
        // removed together with its value (remove(at, 2)), so "0.7" is not left behind as a stray
        // argument.
        QStringList kept = extra;
        kept.removeAll(QStringLiteral("--auto-bridges"));
        if (const qsizetype at = kept.indexOf(QStringLiteral("--bridge-width")); at >= 0) kept.remove(at, 2);
        // The saved file already holds the proposed bridges, so this run gets them as edits
        // instead of proposing them again.
        const CliResult b = trace(again + kept);
        QVERIFY2(b.status == TRACE_OK, qPrintable(b.err));
        for (const char* ext : {"dxf", "svg", "plt"}) {
            const QByteArray first_file = bytes_of(dir.filePath(QStringLiteral("a.") + QLatin1String(ext)));
            QVERIFY(!first_file.isEmpty());
            // The extension is the failure message, so a mismatch names the format that differed.
            QVERIFY2(first_file == bytes_of(dir.filePath(QStringLiteral("b.") + QLatin1String(ext))), ext);
        }
        // The strokes mattered: without them the drawing differs.
        const CliResult plain = trace(QStringList{in, "--width", "150", "-o", dir.filePath(QStringLiteral("c.dxf"))} + kept);
        QCOMPARE(plain.status, int(TRACE_OK));
        QVERIFY(bytes_of(dir.filePath(QStringLiteral("c.dxf"))) != bytes_of(dir.filePath(QStringLiteral("a.dxf"))));
    }

    // The rows use {in} and {dir} as placeholders. The test swaps in the path of a second picture
    // and the temporary folder.
    void save_edits_problems_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // {in} adds other.png as a second input. --out-dir and --format are given, so the outputs
        // themselves are valid; only --save-edits is refused.
        QTest::newRow("two inputs") << QStringList{"{in}", "--out-dir", "{dir}", "--format", "dxf", "--save-edits", "{dir}/s.json"}
                                    << int(TRACE_USAGE) << QStringLiteral("--save-edits takes one input");
        QTest::newRow("no file named") << QStringList{"-o", "{dir}/a.dxf", "--save-edits"} << int(TRACE_USAGE)
                                       << QStringLiteral("--save-edits needs a file");
        // The temporary folder itself is named as the save file. A folder cannot be written as a
        // file, so the run must fail with the write status.
        QTest::newRow("a folder in the way") << QStringList{"-o", "{dir}/a.dxf", "--save-edits", "{dir}"} << int(TRACE_WRITE)
                                             << QStringLiteral(": cannot write: ");
    }
    void save_edits_problems()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = test::write_picture(dir.filePath(QStringLiteral("stencil.png")), stencil());
        QStringList line{in};
        // a is a copy, so replace() changes only this argument and not the fetched row.
        for (QString a : extra) line << a.replace(QStringLiteral("{in}"), dir.filePath(QStringLiteral("other.png"))).replace(QStringLiteral("{dir}"), dir.path());
        // other.png is written only for rows that name it, so the one-input rows are not affected
        // by an extra file.
        if (line.contains(dir.filePath(QStringLiteral("other.png")))) test::write_picture(dir.filePath(QStringLiteral("other.png")), stencil());
        const CliResult r = trace(line);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // A job runs as its working picture (cut out of the picture, noise removed) would with its
    // strokes moved onto it and its choices given; an option given on the command line wins.
    void a_job_runs_as_its_working_picture_data()
    {
        QTest::addColumn<QStringList>("extra");  // given to both runs
        QTest::addColumn<bool>("other_strokes");  // --edits replaces the job's strokes
        QTest::newRow("the job alone") << QStringList() << false;
        QTest::newRow("width given") << QStringList{"--width", "88"} << false;
        QTest::newRow("material given") << QStringList{"--material", "black"} << false;
        QTest::newRow("profile given") << QStringList{"--profile", "standard"} << false;
        QTest::newRow("a setting given") << QStringList{"--set", "min_area=0", "--mode", "arcs"} << false;
        QTest::newRow("preset given") << QStringList{"--preset", "Logo / tekst"} << false;
        QTest::newRow("strokes given") << QStringList() << true;
        QTest::newRow("kerf given") << QStringList{"--kerf", "0.1"} << false;
    }
    // The job is saved with a crop, parameters, width, material, profile, chord tolerance, kerf
    // and strokes. A by-hand run gives the same things for the cropped picture. Both runs get the
    // row's extra options, and their DXF and SVG must match byte for byte.
    void a_job_runs_as_its_working_picture()
    {
        QFETCH(QStringList, extra);
        QFETCH(bool, other_strokes);
        QTemporaryDir dir;
        const cv::Mat full = stencil();
        Job job = test::job_of(dir.filePath(QStringLiteral("stencil.png")), full);
        // The crop's corner is (40, 20) and it spans x 40..279, y 20..189, inside the 300 × 200
        // picture. That corner is what moved() subtracts from the strokes.
        job.cut = {cv::Rect(40, 20, 240, 170), {cv::Rect(20, 10, 270, 185)}};
        job.params.min_area = 30;
        job.params.path_mode = PathMode::Lines;
        // A value with many digits, passed by hand with 'g', 17, so both runs use the same double.
        job.width_mm = 123.456789;
        job.material_white = true;
        job.profile = ExportProfile::Lines;
        job.chord_tol_mm = 0.05;
        job.kerf_mm = 0.3;
        job.strokes = sample_strokes();
        const QString job_path = dir.filePath(QStringLiteral("work.velmora"));
        QVERIFY(save_job_file(job_path, job));

        // The same by hand: the working picture as a file, the strokes moved onto it.
        const QPoint corner(job.cut.crop.x, job.cut.crop.y);
        // cut_picture gives the working picture, which is written out so the by-hand run can load
        // it as an ordinary input.
        const QString working = test::write_picture(dir.filePath(QStringLiteral("working.png")), *cut_picture(full, job.cut));
        const QString params = dir.filePath(QStringLiteral("params.json"));
        QFile p(params);
        QVERIFY(p.open(QIODevice::WriteOnly));
        // The parameters go through a JSON file, so the by-hand run gets min_area 30 and Lines
        // just as the job holds them.
        p.write(QJsonDocument(params_json(job.params)).toJson());
        p.close();
        std::vector<EditStroke> replacing{{StrokeTool::Cut, {QPointF(200.5, 30), QPointF(200.5, 170)}, 3.0}};
        const std::vector<EditStroke>& used = other_strokes ? replacing : job.strokes;
        // Each option here matches one job field set above. The strokes are moved by the crop's
        // corner to match the working picture.
        QStringList by_hand{working, "--params", params, "--width", QString::number(job.width_mm, 'g', 17), "--material", "white",
                            "--profile", "lines", "--chord-tolerance", "0.05", "--kerf", "0.3", "--edits",
                            strokes_file(dir.filePath(QStringLiteral("moved.json")), moved(used, corner)), "-o",
                            dir.filePath(QStringLiteral("by_hand.dxf")), "-o", dir.filePath(QStringLiteral("by_hand.svg"))};
        QStringList from_job{job_path, "-o", dir.filePath(QStringLiteral("job.dxf")), "-o", dir.filePath(QStringLiteral("job.svg"))};
        // The replacing strokes go to the job unmoved, while the by-hand run gets them moved by
        // the corner. So --edits given with a job is in the full picture's coordinates.
        if (other_strokes) from_job << "--edits" << strokes_file(dir.filePath(QStringLiteral("other.json")), replacing);
        const CliResult a = trace(by_hand + extra);
        QVERIFY2(a.status == TRACE_OK, qPrintable(a.err));
        // --json puts a summary object on out, read below.
        const CliResult b = trace(from_job + extra + QStringList{"--json"});
        QVERIFY2(b.status == TRACE_OK, qPrintable(b.err));
        // The picture was not touched after saving, so no warning may appear.
        QVERIFY2(!b.err.contains(QStringLiteral("warning")), qPrintable(b.err));
        for (const char* ext : {"dxf", "svg"}) {
            const QByteArray expected = bytes_of(dir.filePath(QStringLiteral("by_hand.") + QLatin1String(ext)));
            QVERIFY(!expected.isEmpty());
            QVERIFY2(expected == bytes_of(dir.filePath(QStringLiteral("job.") + QLatin1String(ext))), ext);
        }
        const QJsonObject summary = QJsonDocument::fromJson(b.out.trimmed().toUtf8()).object();
        // The default of true makes a missing key fail the check instead of passing.
        QCOMPARE(summary.value("picture_changed").toBool(true), false);
        QCOMPARE(summary.value("picture").toString(), job.picture);
        // A --kerf on the command line wins (0.1); otherwise the job's 0.3 is used.
        QCOMPARE(summary.value("kerf_mm").toDouble(), extra.contains(QStringLiteral("--kerf")) ? 0.1 : 0.3);
    }

    // The output settings a job keeps (the circles' diameter step, the centre line's widest stroke,
    // the narrowest feature) hold as saved; given on the command line, the given ones win.
    void a_jobs_output_settings_hold_unless_given_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("given");     // on the job's run
        QTest::addColumn<QStringList>("by_hand");   // the same choices for the picture alone
        QTest::addColumn<QStringList>("not_same");  // choices that must give other files
        const QStringList snap{"--snap-diameter", "2"};
        // The job saves step 2 and nothing is given, so the by-hand run must pass --snap-diameter
        // 2 to match.
        QTest::newRow("snap step") << "arcs" << "refined" << QStringList() << snap << QStringList();
        QTest::newRow("snap step given") << "arcs" << "refined" << QStringList{"--snap-diameter", "0.5"}
                                         << QStringList{"--snap-diameter", "0.5"} << snap;
        // A given 0 must match a run with no snap option at all. It must also differ from a run
        // with step 2, so the saved value is really overridden.
        QTest::newRow("snap step given as off") << "arcs" << "refined" << QStringList{"--snap-diameter", "0"} << QStringList() << snap;
        const QStringList stroke{"--max-stroke-width", "2.5"};
        QTest::newRow("stroke limit") << "centerline" << "standard" << QStringList() << stroke << QStringList{"--max-stroke-width", "20"};
        QTest::newRow("stroke limit given") << "centerline" << "standard" << QStringList{"--max-stroke-width", "20"}
                                            << QStringList{"--max-stroke-width", "20"} << stroke;
    }
    // Every row compares three DXF files made by the run lambda: one from the job with the given
    // options, one from the bare picture with the by_hand options, and one with the not_same
    // options.
    void a_jobs_output_settings_hold_unless_given()
    {
        QFETCH(QString, mode);
        QFETCH(QString, profile);
        QFETCH(QStringList, given);
        QFETCH(QStringList, by_hand);
        QFETCH(QStringList, not_same);
        QTemporaryDir dir;
        // A disc whose diameter is no whole step, a bar 3.7 mm wide and a line 1.7 mm wide at 3 px/mm.
        cv::Mat img(200, 300, CV_8UC3, cv::Scalar(255, 255, 255));
        // A radius of 41 gives a diameter of 83 px. At 100 mm across 300 px that is 27.67 mm, a
        // whole multiple of neither 2 nor 0.5, so snapping changes the result.
        cv::circle(img, cv::Point(70, 100), 41, cv::Scalar(0, 0, 0), cv::FILLED);
        cv::rectangle(img, cv::Rect(150, 40, 11, 120), cv::Scalar(0, 0, 0), cv::FILLED);
        cv::line(img, cv::Point(200, 30), cv::Point(280, 170), cv::Scalar(0, 0, 0), 5);
        Job job = test::job_of(dir.filePath(QStringLiteral("plate.png")), img);
        job.params.path_mode = *path_mode_for_key(mode);
        job.profile = *export_profile_for_key(profile);
        job.width_mm = 100;
        job.snap_diameter_mm = 2;
        job.max_stroke_mm = 2.5;
        const QString job_path = dir.filePath(QStringLiteral("plate.velmora"));
        QVERIFY(save_job_file(job_path, job));

        // The lambda logs the error text and returns an empty array on failure. An empty result
        // from the job therefore fails the check that follows, and is never compared as equal.
        const auto run = [&](const QString& name, QStringList args) {
            args << "-o" << dir.filePath(name + QStringLiteral(".dxf"));
            const CliResult r = trace(args);
            if (r.status != TRACE_OK) qWarning("%s", qPrintable(r.err));
            return r.status == TRACE_OK ? bytes_of(dir.filePath(name + QStringLiteral(".dxf"))) : QByteArray();
        };
        // The bare picture gets the job's mode, profile and width but not its snap step or stroke
        // limit. Those come only from the row, so the job's saved values are what must make the
        // difference.
        const QStringList alone{job.picture, "--mode", mode, "--profile", profile, "--width", "100"};
        const QByteArray from_job = run(QStringLiteral("job"), QStringList{job_path} + given);
        QVERIFY(!from_job.isEmpty());
        QCOMPARE(from_job, run(QStringLiteral("by_hand"), alone + by_hand));
        // The two files must differ, which shows the option being tested changes the output.
        QVERIFY(from_job != run(QStringLiteral("other"), alone + not_same));
    }

    // The narrowest feature: the job's, else the kerf's; given here, the given one.
    void a_jobs_narrowest_feature_holds_unless_given_data()
    {
        // -1 leaves min_feature_mm unset on the job, as in a job that never stored it.
        QTest::addColumn<double>("saved");  // -1: a job saved before it was kept
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<double>("used");
        QTest::newRow("saved") << 0.4 << QStringList() << 0.4;
        QTest::newRow("saved as none") << 0.0 << QStringList() << 0.0;
        // With no saved value, the job's kerf of 0.3 is used. The last row shows a given --kerf of
        // 0.1 taking that place.
        QTest::newRow("older job: the kerf") << -1.0 << QStringList() << 0.3;
        QTest::newRow("given") << 0.4 << QStringList{"--min-feature", "0.2"} << 0.2;
        QTest::newRow("kerf given, saved holds") << 0.4 << QStringList{"--kerf", "0.1"} << 0.4;
        QTest::newRow("kerf given, older job") << -1.0 << QStringList{"--kerf", "0.1"} << 0.1;
    }
    void a_jobs_narrowest_feature_holds_unless_given()
    {
        QFETCH(double, saved);
        QFETCH(QStringList, given);
        QFETCH(double, used);
        QTemporaryDir dir;
        Job job = test::job_of(dir.filePath(QStringLiteral("stencil.png")), stencil());
        job.kerf_mm = 0.3;
        // Only a value of 0 or more is stored, so 0.0 means none and differs from unset.
        if (saved >= 0) job.min_feature_mm = saved;
        const QString job_path = dir.filePath(QStringLiteral("stencil.velmora"));
        QVERIFY(save_job_file(job_path, job));
        const CliResult r = trace(QStringList{job_path, "-o", dir.filePath(QStringLiteral("out.dxf")), "--json"} + given);
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        const QJsonObject summary = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
        // The default of -1 makes a missing key fail, since no row expects -1.
        QCOMPARE(summary.value("min_feature_mm").toDouble(-1), used);
    }

    // The job and its picture moved together to another folder: the picture is found beside it.
    void a_job_moved_with_its_picture_still_runs()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("old/art")) && QDir(dir.path()).mkpath(QStringLiteral("new")));
        Job job;
        job.picture = test::write_picture(dir.filePath(QStringLiteral("old/art/stencil.png")), stencil());
        // The hash and size are saved with the job, so loading can tell whether the picture
        // changed.
        job.picture_sha256 = *file_sha256(job.picture);
        job.picture_size = cv::Size(300, 200);
        job.cut.crop = cv::Rect(0, 0, 300, 200);
        QVERIFY(save_job_file(dir.filePath(QStringLiteral("old/job.velmora")), job));
        // Renaming old to new/moved moves the job and art/stencil.png together. The absolute
        // picture path saved in the job no longer exists, so the run succeeds only if the picture
        // is looked for relative to the job's new place.
        QVERIFY(QDir(dir.path()).rename(QStringLiteral("old"), QStringLiteral("new/moved")));
        const CliResult r = trace({dir.filePath(QStringLiteral("new/moved/job.velmora")), "-o", dir.filePath(QStringLiteral("a.dxf"))});
        QVERIFY2(r.status == TRACE_OK, qPrintable(r.err));
        // The run must also write a non-empty drawing, not just report success.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a.dxf"))).size() > 0);
    }

    void a_job_whose_picture_is_missing_or_changed_data()
    {
        QTest::addColumn<QString>("change");  // what happens to the picture after the job is saved
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("removed") << "remove" << int(TRACE_LOAD) << QStringLiteral("is missing; put it back");
        QTest::newRow("touched up") << "touch" << int(TRACE_OK) << QStringLiteral("has changed since the job was saved");
        // Only the top-left 200 × 100 px is written back, so the job's crop (10, 10, 280, 180) no
        // longer fits. The message includes the new size.
        QTest::newRow("made smaller") << "shrink" << int(TRACE_LOAD) << QStringLiteral("the job's crop does not fit the picture (200 × 100 px)");
        QTest::newRow("not a picture") << "garble" << int(TRACE_LOAD) << QStringLiteral("stencil.png: ");
        // Something else in its place is named, not called missing (and a FIFO is not opened).
        QTest::newRow("a folder in its place") << "folder" << int(TRACE_LOAD)
                                               << QStringLiteral("stencil.png: ") + T("wejście jest folderem, nie zwykłym plikiem");
        QTest::newRow("a folder where a moved job's picture was") << "moved job, folder where it was" << int(TRACE_LOAD)
                                                                  << QStringLiteral("stencil.png: ") + T("wejście jest folderem, nie zwykłym plikiem");
        QTest::newRow("a FIFO in its place") << "fifo" << int(TRACE_LOAD)
                                             << QStringLiteral("stencil.png: ") + T("wejście jest kolejką FIFO, nie zwykłym plikiem");
    }
    // Each row saves a job and then changes its picture in one way. The run must return the row's
    // status, name the job file in its message, and write the DXF only when the status is OK.
    void a_job_whose_picture_is_missing_or_changed()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        Job job;
        job.picture = test::write_picture(dir.filePath(QStringLiteral("stencil.png")), stencil());
        job.picture_sha256 = *file_sha256(job.picture);
        job.picture_size = cv::Size(300, 200);
        job.cut.crop = cv::Rect(10, 10, 280, 180);
        QString job_path = dir.filePath(QStringLiteral("job.velmora"));
        QVERIFY(save_job_file(job_path, job));
        // img is a fresh copy of the stencil, used by the "touch" and "shrink" changes.
        cv::Mat img = stencil();
        if (change == QLatin1String("remove")) QVERIFY(QFile::remove(job.picture));
        if (change == QLatin1String("moved job, folder where it was")) {
            // The job moved alone: beside it no picture, where it was saved a folder.
            const QString moved = dir.filePath(QStringLiteral("moved/job.velmora"));
            // Only the job file moves, into moved/. Nothing named stencil.png is beside it there.
            QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("moved"))) && QFile::rename(job_path, moved));
            job_path = moved;
            // The saved picture path is now a folder. The error must say so instead of calling the
            // picture missing.
            QVERIFY(QFile::remove(job.picture) && QDir().mkdir(job.picture));
        }
        if (change == QLatin1String("touch")) {
            // The dot at (150, 180) lies inside the crop's rows 10..189. The hash changes but the
            // crop still fits, so the run succeeds with a warning.
            cv::circle(img, cv::Point(150, 180), 5, cv::Scalar(0, 0, 0), cv::FILLED);
            test::write_picture(job.picture, img);
        }
        if (change == QLatin1String("folder")) QVERIFY(QFile::remove(job.picture) && QDir().mkdir(job.picture));
        // A FIFO with mode 0600 in the picture's place. Opening it for reading would wait for a
        // writer, so the run returning at all shows it was not opened.
        if (change == QLatin1String("fifo")) QVERIFY(QFile::remove(job.picture) && mkfifo(QFile::encodeName(job.picture).constData(), 0600) == 0);
        // clone() makes the region a Mat of its own before it is written.
        if (change == QLatin1String("shrink")) test::write_picture(job.picture, img(cv::Rect(0, 0, 200, 100)).clone());
        if (change == QLatin1String("garble")) {
            QFile f(job.picture);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file stays named like a picture but holds plain text that cannot be decoded as
            // one.
            f.write("no picture here");
        }
        const QString dxf = dir.filePath(QStringLiteral("a.dxf"));
        const CliResult r = trace({job_path, "-o", dxf});
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Every failure names the job file, even when the picture is at fault.
        QVERIFY2(r.err.contains(job_path), qPrintable(r.err));
        // The DXF exists only when the status is OK; a failed load leaves no output behind.
        QCOMPARE(QFileInfo::exists(dxf), status == TRACE_OK);
        // The picture path is checked in native separators, the form the message is expected to
        // use.
        if (change == QLatin1String("remove")) QVERIFY2(r.err.contains(QDir::toNativeSeparators(job.picture)), qPrintable(r.err));
    }

    // A FIFO or a folder named like a job is not opened: a FIFO would block the open until a
    // writer came.
    void a_job_that_is_no_file_fails_at_once_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("folder") << false;
    }
    void a_job_that_is_no_file_fails_at_once()
    {
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        const QString job_path = dir.filePath(QStringLiteral("odd.velmora"));
        // If the loader opened this FIFO for reading, the test would hang; returning TRACE_LOAD
        // shows the type is checked before opening.
        if (fifo) QCOMPARE(::mkfifo(QFile::encodeName(job_path).constData(), 0600), 0);
        else QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("odd.velmora")));
        const CliResult r = trace({job_path, "-o", dir.filePath(QStringLiteral("a.dxf"))});
        QCOMPARE(r.status, int(TRACE_LOAD));
        QVERIFY2(r.err.contains(job_path + QStringLiteral(": cannot load: ")), qPrintable(r.err));
        // No output file may appear for a job that failed to load.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a.dxf"))));
    }

    // The JSON is well formed and declares the format and version, but holds only a picture name
    // and nothing else a job needs.
    void a_damaged_job_fails_to_load()
    {
        QTemporaryDir dir;
        const QString job_path = dir.filePath(QStringLiteral("bad.velmora"));
        QFile f(job_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "velmora-job", "version": 1, "picture": "x.png"})");
        f.close();
        const CliResult r = trace({job_path, "-o", dir.filePath(QStringLiteral("a.dxf")), "--json"});
        QCOMPARE(r.status, int(TRACE_LOAD));
        QVERIFY2(r.err.contains(job_path + QStringLiteral(": cannot load: ")), qPrintable(r.err));
        // With --json, the failure also shows on out as an object whose error starts with "load:
        // ".
        QVERIFY(QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object().value("error").toString().startsWith(QStringLiteral("load: ")));
    }
};

VELMORA_TEST_MAIN(TestTraceJobs)
#include "test_trace_jobs.moc"

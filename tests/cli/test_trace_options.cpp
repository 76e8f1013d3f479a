// velmora-trace's options as a table: each row is a command line and either the fields it sets or
// the usage error it gives. Nothing is traced; files named by --params and --edits are written to
// a temporary folder first ({dir} in a row stands for it).
#include "cli/trace_options.h"
#include "common/texts.h"
#include "test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

namespace {

// Every field of the options, by name, so that a row names only those it is about.
QVariantMap fields(const TraceOptions& o)
{
    // Each field becomes a QVariant that a row can compare with ==: an unset crop margin becomes
    // an invalid QVariant, so the defaults row expects QVariant(); the profile becomes its key
    // text, such as "standard"; and the edits become just their count. The parameter file and the
    // sets become variant maps.
    return {{"inputs", o.inputs},
            {"outputs", o.outputs},
            {"out_dir", o.out_dir},
            {"formats", o.formats},
            {"width", o.width},
            {"width_auto", o.width_auto},
            {"crop_margin_mm", o.crop_margin_mm ? QVariant(*o.crop_margin_mm) : QVariant()},
            {"file", o.file.toVariantMap()},
            {"sets", o.sets.toVariantMap()},
            {"material_white", o.material_white},
            {"edits", static_cast<int>(o.edits.size())},
            {"jobs", o.jobs},
            {"profile", export_profile_key(o.profile)},
            {"chord_tol_mm", o.chord_tol_mm},
            {"circles", o.circles},
            {"snap_diameter_mm", o.snap_diameter_mm},
            {"check", o.check},
            {"json", o.json},
            {"quiet", o.quiet},
            {"help", o.help},
            {"version", o.version},
            {"list_presets", o.list_presets},
            {"convert_splines", o.convert_splines},
            {"preset_name", o.preset_name}};
}

// Each occurrence of {dir} in every argument is replaced by the temporary folder's path. For
// example, "{dir}/params.json" becomes the real file written in initTestCase. The list is taken by
// value, so the row's own data stays unchanged.
QStringList in_dir(QStringList args, const QString& dir)
{
    for (QString& a : args) a.replace(QStringLiteral("{dir}"), dir);
    return args;
}

// The helper returns void because QVERIFY and QCOMPARE return from the enclosing function when
// they fail.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write is recorded as a failure, since the count of bytes written must equal the
    // whole buffer.
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

// One temporary folder serves every row of both table tests. It lives as long as the test object,
// and QTemporaryDir removes it along with its contents when the object is destroyed.
class TestTraceOptions : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // initTestCase runs once before any test function, so the files that the --params and --edits
    // rows name already exist when those rows parse.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Rows expect exactly these two keys to come back unchanged in the "file" map.
        write(dir.filePath("params.json"), R"({"blur": 3, "path_mode": "lines"})");
        // This file holds valid JSON but an array rather than an object, which gives the "does not
        // hold a parameter set" error.
        write(dir.filePath("list.json"), "[1, 2]");
        // Two strokes, so the "strokes" row expects an edit count of 2. Only the count is
        // compared, not the fields of each stroke.
        write(dir.filePath("edits.json"), R"([{"tool": "bridge", "pts": [[1, 2], [30, 40]], "w_mm": 1.5},
                                                {"tool": "cut", "pts": [[5, 5]], "w_mm": 0.5}])");
        // This is a folder whose name ends in .json, so --params reaches a directory instead of a
        // missing file and fails with the folder message.
        QVERIFY(QDir(dir.path()).mkdir("folder.json"));
    }

    void options_data()
    {
        // A row lists only the fields it is about; fields it does not name are not checked.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QVariantMap>("expected");
        // The smallest valid command line: one input and one output whose extension tells the
        // format.
        const QStringList one = {"in.png", "-o", "a.dxf"};
        // This row names every key that fields() produces, so it pins each default. The jobs
        // default is whatever default_jobs() returns rather than a fixed number.
        QTest::newRow("the defaults") << one
                                      << QVariantMap{{"inputs", QStringList{"in.png"}},
                                                     {"outputs", QStringList{"a.dxf"}},
                                                     {"out_dir", QString()},
                                                     {"formats", QStringList()},
                                                     {"width", 500.0},
                                                     {"width_auto", false},
                                                     {"crop_margin_mm", QVariant()},
                                                     {"file", QVariantMap()},
                                                     {"sets", QVariantMap()},
                                                     {"material_white", false},
                                                     {"edits", 0},
                                                     {"jobs", default_jobs()},
                                                     {"profile", "standard"},
                                                     {"chord_tol_mm", 0.01},
                                                     {"circles", false},
                                                     {"snap_diameter_mm", 0.0},
                                                     {"check", false},
                                                     {"json", false},
                                                     {"quiet", false},
                                                     {"help", false},
                                                     {"version", false},
                                                     {"list_presets", false},
                                                     {"convert_splines", false},
                                                     {"preset_name", QString()}};
        // The outputs keep the order and case they were given in; "a.SVG" stays as written, while
        // its format is still recognised.
        QTest::newRow("several outputs") << QStringList{"in.png", "-o", "a.dxf", "-o", "a.SVG", "-o", "a.plt"}
                                         << QVariantMap{{"outputs", QStringList{"a.dxf", "a.SVG", "a.plt"}}};
        // Format names are lowercased and empty items are dropped: "DXF,svg,,plt" gives dxf, svg
        // and plt.
        QTest::newRow("a folder and formats, in any case")
            << QStringList{"a.png", "b.png", "--out-dir", "out", "--format", "DXF,svg,,plt"}
            << QVariantMap{{"inputs", QStringList{"a.png", "b.png"}}, {"out_dir", "out"}, {"formats", QStringList{"dxf", "svg", "plt"}}};
        QTest::newRow("width") << one + QStringList{"--width", "210.5"} << QVariantMap{{"width", 210.5}};
        QTest::newRow("width auto") << one + QStringList{"--width", "auto"} << QVariantMap{{"width_auto", true}};
        // A later --width replaces an earlier auto: width_auto goes back to false and the width
        // becomes 90.
        QTest::newRow("a width after auto") << one + QStringList{"--width", "auto", "--width", "90"}
                                            << QVariantMap{{"width_auto", false}, {"width", 90.0}};
        // Given without a number, --crop-to-design takes a margin of 2 mm.
        QTest::newRow("crop to design, default margin") << one + QStringList{"--crop-to-design"} << QVariantMap{{"crop_margin_mm", 2.0}};
        QTest::newRow("crop to design, margin given") << one + QStringList{"--crop-to-design", "0.5", "--json"}
                                                      << QVariantMap{{"crop_margin_mm", 0.5}, {"json", true}};
        // A following token that is an option is not read as the margin, so the margin stays at 2
        // mm and --json still takes effect.
        QTest::newRow("crop to design, then an option") << one + QStringList{"--crop-to-design", "--json"}
                                                        << QVariantMap{{"crop_margin_mm", 2.0}, {"json", true}};
        // --mode is stored in sets under path_mode, the same key a parameter file uses.
        QTest::newRow("mode") << one + QStringList{"--mode", "lines"} << QVariantMap{{"sets", QVariantMap{{"path_mode", "lines"}}}};
        // Values are typed from their text: "5" becomes a number and "true" a boolean. A repeated
        // key keeps only its last value.
        QTest::newRow("sets, the last one of a key wins")
            << one + QStringList{"--set", "blur=3", "--set", "invert=true", "--set", "blur=5"}
            << QVariantMap{{"sets", QVariantMap{{"blur", 5}, {"invert", true}}}};
        QTest::newRow("a parameter file") << one + QStringList{"--params", "{dir}/params.json"}
                                          << QVariantMap{{"file", QVariantMap{{"blur", 3}, {"path_mode", "lines"}}}};
        QTest::newRow("white material") << one + QStringList{"--material", "white"} << QVariantMap{{"material_white", true}};
        QTest::newRow("black material") << one + QStringList{"--material", "black"} << QVariantMap{{"material_white", false}};
        QTest::newRow("strokes") << one + QStringList{"--edits", "{dir}/edits.json"} << QVariantMap{{"edits", 2}};
        QTest::newRow("jobs") << one + QStringList{"--jobs", "64"} << QVariantMap{{"jobs", 64}};
        QTest::newRow("profile and chord tolerance") << one + QStringList{"--profile", "lines", "--chord-tolerance", "0.05"}
                                                     << QVariantMap{{"profile", "lines"}, {"chord_tol_mm", 0.05}};
        QTest::newRow("check and json") << one + QStringList{"--check", "--json"} << QVariantMap{{"check", true}, {"json", true}};
        QTest::newRow("circles in r12, diameters to a tenth") << one + QStringList{"--profile", "r12", "--circles", "--snap-diameter", "0.1"}
                                                              << QVariantMap{{"profile", "r12"}, {"circles", true}, {"snap_diameter_mm", 0.1}};
        QTest::newRow("diameters as fitted") << one + QStringList{"--snap-diameter", "0"} << QVariantMap{{"snap_diameter_mm", 0.0}};
        QTest::newRow("quiet") << one + QStringList{"--quiet"} << QVariantMap{{"quiet", true}};
        QTest::newRow("-q") << one + QStringList{"-q"} << QVariantMap{{"quiet", true}};
        // The preset name is neither trimmed nor otherwise changed, so its spaces and non-ASCII
        // letters survive.
        QTest::newRow("a preset, kept as given") << one + QStringList{"--preset", " Duże Łuki "}
                                                 << QVariantMap{{"preset_name", " Duże Łuki "}};
        // --help alone is accepted with no input at all, and the inputs list stays empty.
        QTest::newRow("help needs nothing else") << QStringList{"--help"} << QVariantMap{{"help", true}, {"inputs", QStringList()}};
        QTest::newRow("-h") << QStringList{"-h"} << QVariantMap{{"help", true}};
        QTest::newRow("version") << QStringList{"--version"} << QVariantMap{{"version", true}};
        // --help takes precedence over the "no output" error that the same line without it would
        // give.
        QTest::newRow("help beside a missing output") << QStringList{"in.png", "--help"} << QVariantMap{{"help", true}};
        QTest::newRow("list presets") << QStringList{"--list-presets"} << QVariantMap{{"list_presets", true}};
        QTest::newRow("spline conversion") << QStringList{"--convert-splines", "in.dxf", "-o", "out.dxf"}
                                           << QVariantMap{{"convert_splines", true}, {"inputs", QStringList{"in.dxf"}},
                                                          {"outputs", QStringList{"out.dxf"}}};
        // A single "-" counts as an input, not as an option.
        QTest::newRow("a lone dash is an input") << QStringList{"-", "-o", "a.svg"} << QVariantMap{{"inputs", QStringList{"-"}}};
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QVariantMap, expected);
        // The arguments are parsed after {dir} is substituted, so the file rows point into the
        // temporary folder.
        const Outcome<TraceOptions> parsed = parse_trace_options(in_dir(args, dir.path()));
        QVERIFY2(parsed.ok(), qPrintable(parsed.error()));
        const QVariantMap got = fields(*parsed);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // A key missing from fields() fails here, which catches a misspelt key in a row
            // instead of letting it pass unchecked.
            QVERIFY2(got.contains(it.key()), qPrintable(it.key()));
            // QJsonDocument cannot hold a bare scalar, so the actual value is wrapped in a
            // one-item list to print it in the failure message.
            QVERIFY2(got.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + QJsonDocument::fromVariant(QVariantList{got.value(it.key())}).toJson(QJsonDocument::Compact)));
        }
    }

    void usage_errors_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row pairs a command line with the exact error text expected, compared in full.
        QTest::addColumn<QString>("error");
        const QStringList one = {"in.png", "-o", "a.dxf"};
        // An empty command line fails before any other check, with "no input".
        QTest::newRow("nothing") << QStringList() << "no input";
        QTest::newRow("no output") << QStringList{"in.png"} << "no output (-o or --out-dir)";
        QTest::newRow("unknown extension") << QStringList{"in.png", "-o", "out.pdf"}
                                           << "cannot tell the format of out.pdf (use .dxf, .svg or .plt)";
        QTest::newRow("format without folder") << QStringList{"in.png", "--format", "dxf"} << "--out-dir and --format go together";
        QTest::newRow("folder without format") << QStringList{"in.png", "--out-dir", "o"} << "--out-dir and --format go together";
        QTest::newRow("both ways out") << QStringList{"in.png", "-o", "a.dxf", "--out-dir", "o", "--format", "svg"}
                                       << "use either -o or --out-dir";
        QTest::newRow("unknown format") << QStringList{"in.png", "--out-dir", "x", "--format", "dwg"} << "unknown format dwg";
        QTest::newRow("-o with two inputs") << QStringList{"a.png", "b.png", "-o", "a.dxf"} << "-o takes one input; use --out-dir for many";
        QTest::newRow("same names into one folder") << QStringList{"a/x.png", "b/x.jpg", "--out-dir", "o", "--format", "svg"}
                                                    << "two inputs are named x: their outputs in o would overwrite each other";
        QTest::newRow("unknown option") << one + QStringList{"--fast"} << "unknown option --fast";
        QTest::newRow("-o at the end") << QStringList{"in.png", "-o"} << "-o needs a file";
        QTest::newRow("--out-dir at the end") << QStringList{"in.png", "--out-dir"} << "--out-dir needs a folder";
        QTest::newRow("--format at the end") << QStringList{"in.png", "--format"} << "--format needs a list";
        // The limits are 0.1 to 99999 mm: 0 and 0.09 fall below, 100000 falls above, and nan, inf
        // and a word are rejected too. All share one message.
        for (const char* width : {"0", "0.09", "100000", "nan", "inf", "wide"})
            QTest::addRow("width %s", width) << one + QStringList{"--width", width} << "--width needs millimetres between 0.1 and 99999, or auto";
        QTest::newRow("bad mode") << one + QStringList{"--mode", "curves"} << "--mode is arcs, lines or centerline";
        // The expected text ends with the system's error string, and {dir} in it is replaced in
        // the same way as in the arguments.
        QTest::newRow("missing params file") << one + QStringList{"--params", "{dir}/no-such.json"}
                                             << "cannot read {dir}/no-such.json: No such file or directory";
        // The folder case ends with the text from T(), so the expectation follows the same text
        // lookup that the program uses.
        QTest::newRow("params file is a folder") << one + QStringList{"--params", "{dir}/folder.json"}
                                                 << "cannot read {dir}/folder.json: " + T("wejście jest folderem, nie zwykłym plikiem");
        QTest::newRow("params file holds a list") << one + QStringList{"--params", "{dir}/list.json"}
                                                  << "{dir}/list.json does not hold a parameter set (a JSON object)";
        QTest::newRow("preset without name") << one + QStringList{"--preset"} << "--preset needs a name";
        QTest::newRow("set without value") << one + QStringList{"--set", "blur"} << "--set needs KEY=VALUE";
        QTest::newRow("bad material") << one + QStringList{"--material", "grey"} << "--material is black or white";
        QTest::newRow("--edits at the end") << one + QStringList{"--edits"} << "--edits needs a file";
        // Jobs must be a whole number from 1 to 64: 0 is below, 65 is above, and a word is not a
        // number.
        for (const char* jobs : {"0", "65", "all"})
            QTest::addRow("jobs %s", jobs) << one + QStringList{"--jobs", jobs} << "--jobs needs a whole number between 1 and 64";
        QTest::newRow("unknown profile") << one + QStringList{"--profile", "r14"} << "--profile is standard, r12, lines or refined";
        // The chord tolerance runs from 0.001 to 1 mm, so both 0 and 1.5 fail.
        for (const char* tol : {"0", "1.5", "fine"})
            QTest::addRow("chord tolerance %s", tol) << one + QStringList{"--chord-tolerance", tol}
                                                     << "--chord-tolerance needs millimetres between 0.001 and 1";
        // 0 alone turns snapping off and is valid (see "diameters as fitted"). Any other value
        // must lie between 0.001 and 100, so 0.0005, -0.1 and 101 fail, as do nan and a word.
        for (const char* step : {"0.0005", "-0.1", "101", "nan", "fine"})
            QTest::addRow("snap diameter %s", step) << one + QStringList{"--snap-diameter", step}
                                                    << "--snap-diameter needs 0 (off) or millimetres between 0.001 and 100";
        // A missing value gives the same message as a bad one.
        QTest::newRow("--snap-diameter at the end") << one + QStringList{"--snap-diameter"}
                                                    << "--snap-diameter needs 0 (off) or millimetres between 0.001 and 100";
        // Spline conversion needs exactly one input and one -o output: two inputs fail, and so
        // does a folder as the target.
        QTest::newRow("converting two files") << QStringList{"--convert-splines", "a.dxf", "b.dxf", "-o", "c.dxf"}
                                              << "--convert-splines takes one input and one -o output";
        QTest::newRow("converting into a folder") << QStringList{"--convert-splines", "a.dxf", "--out-dir", "o"}
                                                  << "--convert-splines takes one input and one -o output";
    }
    void usage_errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        // The parse must fail here. The check passes or fails on the error text alone, not on
        // which option produced it.
        const Outcome<TraceOptions> parsed = parse_trace_options(in_dir(args, dir.path()));
        QVERIFY(!parsed.ok());
        // The fetched expectation is a local copy, so replacing {dir} in it leaves the row data
        // unchanged. Any change to the wording of a message breaks its row.
        QCOMPARE(parsed.error(), error.replace(QStringLiteral("{dir}"), dir.path()));
    }
};

VELMORA_TEST_MAIN(TestTraceOptions)
#include "test_trace_options.moc"

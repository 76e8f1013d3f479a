// Job files: what is saved reads back the same, the picture is found beside the job file or where
// it was, and a damaged or hostile file gives a clear message instead of a job.
#include "session/job_file.h"

#include "common/texts.h"
#include "corrections/edit_strokes_file.h"
#include "corrections/narrow_places.h"
#include "geometry/export_geometry.h"
#include "geometry/kerf_offset.h"
#include "test_main.h"

#include <QtTest>

#include <cstring>

using namespace velmora;

namespace {

// Every Job member gets a value other than its default. The hash is 64 hex digits. The crop (20,
// 10, 200, 150) lies inside the denoised rectangle (10, 5, 300, 200), which lies inside the 400 ×
// 300 picture; the crop rows in hostile_files_give_clear_messages rely on this. The width and the
// 1/3 coordinate have no short decimal form, so they test exact round trips.
Job sample_job(const QString& picture)
{
    Job job;
    job.picture = picture;
    job.picture_sha256 = QByteArray(64, 'a');
    job.picture_size = cv::Size(400, 300);
    job.cut = {cv::Rect(20, 10, 200, 150), {cv::Rect(10, 5, 300, 200)}};
    job.params.blur = 3;
    job.params.thresh = 77;
    job.params.invert = true;
    job.params.path_mode = PathMode::Lines;
    job.width_mm = 123.456789;
    job.material_white = true;
    job.profile = ExportProfile::Lines;
    job.chord_tol_mm = 0.025;
    job.kerf_mm = 0.15;
    job.min_feature_mm = 0.35;
    job.snap_diameter_mm = 0.05;
    job.max_stroke_mm = 2.5;
    job.strokes = {{StrokeTool::Bridge, {QPointF(1.0 / 3, 2.5), QPointF(40, 50)}, 1.5},
                   {StrokeTool::Erase, {QPointF(7, 8)}, 0.1}};
    return job;
}

// A QVERIFY or QCOMPARE that fails here returns from this helper only. The test is marked failed,
// but the calling slot carries on.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A sound job document with one member replaced (or removed when value is undefined).
QByteArray with_member(const char* key, const QJsonValue& value)
{
    // The document is built from the sample job's own text with fixed paths, then parsed so one
    // member can be edited.
    QJsonObject o = QJsonDocument::fromJson(job_text(sample_job(QStringLiteral("/tmp/p.png")), QStringLiteral("/tmp/j.velmora"))).object();
    if (value.isUndefined()) o.remove(QLatin1String(key));
    else o.insert(QLatin1String(key), value);
    // Keys in a QJsonObject come out sorted, so the member order differs from job_text's. The
    // sound variants in export_choices_have_defaults show that the parser accepts this.
    return QJsonDocument(o).toJson();
}

QString field(const char* key, const QString& why)
{
    // This builds the same "pole „key”: why" text that the parser reports for a bad member.
    return T("pole „{key}”: {why}", {{"key", key}, {"why", why}});
}

}  // namespace

class TestJobFile : public QObject {
    Q_OBJECT
private slots:
    void a_saved_job_reads_back_the_same()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("art/logo.png"));
        const QString job_path = dir.filePath(QStringLiteral("jobs/logo.velmora"));
        // Only the jobs folder is created. The picture never exists, so saving and reading a job
        // do not need it.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("jobs")));
        const Job job = sample_job(picture);
        QVERIFY(save_job_file(job_path, job));
        const Outcome<Job> read = read_job_file(job_path);
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(read->picture, picture);
        // Reading fills picture_elsewhere with the absolute path that was saved.
        QCOMPARE(read->picture_elsewhere, picture);
        QCOMPARE(read->picture_sha256, job.picture_sha256);
        QCOMPARE(read->picture_size, job.picture_size);
        QCOMPARE(read->cut, job.cut);
        // Parameters are compared through their JSON text.
        QCOMPARE(params_json(read->params), params_json(job.params));
        // QCOMPARE on doubles is fuzzy, so QVERIFY with == demands the same value exactly.
        QVERIFY(read->width_mm == job.width_mm);
        QCOMPARE(read->material_white, true);
        QCOMPARE(read->profile, ExportProfile::Lines);
        QVERIFY(read->chord_tol_mm == job.chord_tol_mm);
        QVERIFY(read->kerf_mm == job.kerf_mm);
        QCOMPARE(read->min_feature_mm, job.min_feature_mm);
        QVERIFY(read->snap_diameter_mm == job.snap_diameter_mm);
        QVERIFY(read->max_stroke_mm == job.max_stroke_mm);
        QCOMPARE(read->strokes.size(), job.strokes.size());
        for (std::size_t i = 0; i < job.strokes.size(); ++i) {
            QCOMPARE(read->strokes[i].tool, job.strokes[i].tool);
            QCOMPARE(read->strokes[i].pts, job.strokes[i].pts);
            // QPointF comparison is fuzzy, so the first x, 1/3, is checked exactly as well.
            QVERIFY(read->strokes[i].pts.front().x() == job.strokes[i].pts.front().x());
            QCOMPARE(read->strokes[i].w_mm, job.strokes[i].w_mm);
        }
        // Written again, the same bytes.
        QCOMPARE(job_text(*read, job_path), job_text(job, job_path));
        // The picture is named relative to the job's folder.
        QVERIFY(job_text(job, job_path).contains("\"picture\": \"../art/logo.png\""));
    }

    // A relative picture path is taken from the job file's folder: a folder of work moved whole
    // still finds its picture; a job file moved alone finds it where it was saved.
    void the_picture_is_found_beside_the_job_or_where_it_was()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        // "work" is where the job is saved, "moved" stands for the whole folder copied elsewhere,
        // and "alone" for the job file by itself.
        QVERIFY(root.mkpath(QStringLiteral("work/art")) && root.mkpath(QStringLiteral("moved/art")) && root.mkpath(QStringLiteral("alone")));
        write(root.filePath(QStringLiteral("work/art/p.png")), "picture");
        // The text is made as if saved at work/j.velmora, so it holds the relative art/p.png and
        // the absolute path under work.
        const QByteArray text = job_text(sample_job(root.filePath(QStringLiteral("work/art/p.png"))), root.filePath(QStringLiteral("work/j.velmora")));
        // The folder moved whole: the relative path wins over the old absolute one.
        write(root.filePath(QStringLiteral("moved/art/p.png")), "picture");
        const Outcome<Job> moved = parse_job(text, root.filePath(QStringLiteral("moved/j.velmora")));
        QVERIFY2(moved, qPrintable(moved.error()));
        QCOMPARE(located_picture(*moved), std::optional<QString>(root.filePath(QStringLiteral("moved/art/p.png"))));
        // The job file alone elsewhere: the picture where it was saved.
        const Outcome<Job> alone = parse_job(text, root.filePath(QStringLiteral("alone/j.velmora")));
        QVERIFY(alone);
        QCOMPARE(located_picture(*alone), std::optional<QString>(root.filePath(QStringLiteral("work/art/p.png"))));
        // Neither there: nothing.
        QVERIFY(QFile::remove(root.filePath(QStringLiteral("work/art/p.png"))));
        // With the original removed, neither candidate exists.
        QCOMPARE(located_picture(*alone), std::nullopt);
    }

    void hostile_files_give_clear_messages_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // The lambda returns its argument unchanged.
        const auto no_job = [](const QString& why) { return why; };
        // An empty error column means a JSON syntax error, which is checked by its opening words
        // only.
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("not JSON") << QByteArray("velmora job, honest") << QString();
        QTest::newRow("a list") << QByteArray("[1, 2]") << no_job(T("to nie jest plik zadania: oczekiwano obiektu JSON"));
        QTest::newRow("another format") << with_member("format", QStringLiteral("presets"))
                                        << T("to nie jest plik zadania: pole „format” nie jest „{name}”", {{"name", "velmora-job"}});
        QTest::newRow("a newer version") << with_member("version", 2)
                                         << T("zadanie zapisano w nowszym formacie ({v}); ta wersja programu czyta format {max}",
                                              {{"v", 2}, {"max", 1}});
        QTest::newRow("version as text") << with_member("version", QStringLiteral("1")) << field("version", T("oczekiwano liczby całkowitej od 1"));
        // 1e300 is a number but not an integer from 1 in range, so it gets the same message as the
        // text.
        QTest::newRow("version huge") << with_member("version", 1e300) << field("version", T("oczekiwano liczby całkowitej od 1"));
        QTest::newRow("no picture") << with_member("picture", QJsonValue::Undefined) << T("brak pola „{key}”", {{"key", "picture"}});
        QTest::newRow("picture a number") << with_member("picture", 5) << field("picture", T("oczekiwano niepustego tekstu"));
        QTest::newRow("hash too short") << with_member("picture_sha256", QStringLiteral("abc")) << field("picture_sha256", T("oczekiwano 64 cyfr szesnastkowych"));
        QTest::newRow("hash not hex") << with_member("picture_sha256", QString(64, u'g')) << field("picture_sha256", T("oczekiwano 64 cyfr szesnastkowych"));
        const QString size_why = field("picture_size", T("oczekiwano [szerokość, wysokość] w pikselach, od 1 do {max}", {{"max", JOB_MAX_PICTURE_SIDE}}));
        QTest::newRow("size huge") << with_member("picture_size", QJsonArray{1e300, 300}) << size_why;
        QTest::newRow("size fraction") << with_member("picture_size", QJsonArray{400.5, 300}) << size_why;
        QTest::newRow("size a text") << with_member("picture_size", QStringLiteral("400x300")) << size_why;
        QTest::newRow("no crop") << with_member("crop", QJsonValue::Undefined) << T("brak pola „{key}”", {{"key", "crop"}});
        const QString rect_why = field("crop", T("oczekiwano [x, y, szerokość, wysokość] w pikselach obrazu"));
        // Three numbers, a negative one, a huge one and texts all give the same message.
        QTest::newRow("crop of three") << with_member("crop", QJsonArray{0, 0, 10}) << rect_why;
        QTest::newRow("crop negative") << with_member("crop", QJsonArray{-5, 0, 10, 10}) << rect_why;
        QTest::newRow("crop huge") << with_member("crop", QJsonArray{0, 0, 1e300, 10}) << rect_why;
        QTest::newRow("crop of texts") << with_member("crop", QJsonArray{"0", "0", "10", "10"}) << rect_why;
        // The message names the sample picture's 400 × 300.
        const QString outside = field("crop", T("kadr wychodzi poza obraz {w} × {h} px", {{"w", 400}, {"h", 300}}));
        // 390 + 20 = 410, past the 400 px width.
        QTest::newRow("crop outside the picture") << with_member("crop", QJsonArray{390, 0, 20, 10}) << outside;
        // (0, 0, 20, 10) lies inside the picture but starts left of the denoised x of 10. The
        // denoised rectangle bounds the crop as well, with the same message.
        QTest::newRow("crop outside the noise crop") << with_member("crop", QJsonArray{0, 0, 20, 10}) << outside;
        QTest::newRow("noise crops a number") << with_member("denoised", 3) << field("denoised", T("oczekiwano [x, y, szerokość, wysokość] w pikselach obrazu"));
        QTest::newRow("no params") << with_member("params", QJsonValue::Undefined) << T("brak pola „{key}”", {{"key", "params"}});
        QTest::newRow("params a list") << with_member("params", QJsonArray{}) << field("params", T("oczekiwano obiektu z ustawieniami"));
        // A job file rejects an out-of-range setting with a message naming the nested key
        // "params.blur". The presets file clamps the same kind of value instead.
        QTest::newRow("blur huge") << with_member("params", QJsonObject{{"blur", 1e6}})
                                   << T("pole „{key}”: {why}", {{"key", "params.blur"}, {"why", range_text(setting_ranges::blur)}});
        QTest::newRow("thresh a text") << with_member("params", QJsonObject{{"thresh", "77"}})
                                       << T("pole „{key}”: {why}", {{"key", "params.thresh"}, {"why", range_text(setting_ranges::thresh)}});
        QTest::newRow("invert a number") << with_member("params", QJsonObject{{"invert", 1}})
                                         << T("pole „{key}”: {why}", {{"key", "params.invert"}, {"why", T("oczekiwano true albo false")}});
        QTest::newRow("path mode unknown") << with_member("params", QJsonObject{{"path_mode", "curves"}})
                                           << T("pole „{key}”: {why}", {{"key", "params.path_mode"}, {"why", T("oczekiwano „arcs” albo „lines”")}});
        const QString width_why = field("width_mm", T("oczekiwano liczby od {min} do {max}", {{"min", MIN_MM_WIDTH}, {"max", MAX_MM_WIDTH}}));
        // Huge, text and zero widths share one message.
        QTest::newRow("width huge") << with_member("width_mm", 1e308) << width_why;
        QTest::newRow("width a text") << with_member("width_mm", QStringLiteral("500")) << width_why;
        QTest::newRow("width zero") << with_member("width_mm", 0) << width_why;
        QTest::newRow("no width") << with_member("width_mm", QJsonValue::Undefined) << T("brak pola „{key}”", {{"key", "width_mm"}});
        QTest::newRow("material grey") << with_member("material", QStringLiteral("grey")) << field("material", T("oczekiwano „black” albo „white”"));
        QTest::newRow("profile unknown") << with_member("profile", QStringLiteral("fast"))
                                         << field("profile", T("oczekiwano „standard”, „r12”, „lines” albo „refined”"));
        QTest::newRow("chord tolerance huge") << with_member("chord_tolerance_mm", 5)
                                              << field("chord_tolerance_mm", T("oczekiwano liczby od {min} do {max}",
                                                                               {{"min", MIN_CHORD_TOL_MM}, {"max", MAX_CHORD_TOL_MM}}));
        QTest::newRow("kerf negative") << with_member("kerf_mm", -0.1)
                                       << field("kerf_mm", T("oczekiwano liczby od {min} do {max}", {{"min", 0.0}, {"max", MAX_KERF_MM}}));
        QTest::newRow("min feature a text") << with_member("min_feature_mm", QStringLiteral("0.2"))
                                            << field("min_feature_mm", T("oczekiwano liczby od {min} do {max}", {{"min", 0.0}, {"max", MAX_MIN_FEATURE_MM}}));
        // A value between 0 and the minimum gets the "0 or from min to max" message. The huge
        // value gets "from 0 to max", so the two messages differ.
        QTest::newRow("snap step too fine") << with_member("snap_diameter_mm", 1e-9)
                                            << field("snap_diameter_mm", T("oczekiwano 0 albo liczby od {min} do {max}",
                                                                           {{"min", MIN_SNAP_DIAMETER_MM}, {"max", MAX_SNAP_DIAMETER_MM}}));
        QTest::newRow("snap step huge") << with_member("snap_diameter_mm", 1e6)
                                        << field("snap_diameter_mm", T("oczekiwano liczby od {min} do {max}", {{"min", 0.0}, {"max", MAX_SNAP_DIAMETER_MM}}));
        QTest::newRow("stroke limit negative") << with_member("max_stroke_width_mm", -1)
                                               << field("max_stroke_width_mm", T("oczekiwano liczby od {min} do {max}", {{"min", 0.0}, {"max", MAX_MM_WIDTH}}));
        QTest::newRow("no strokes") << with_member("strokes", QJsonValue::Undefined) << T("brak pola „{key}”", {{"key", "strokes"}});
        // Stroke errors come in English from the strokes reader, wrapped by field, and strokes are
        // counted from 1.
        QTest::newRow("stroke too wide") << with_member("strokes", QJsonArray{QJsonObject{{"tool", "cut"}, {"pts", QJsonArray{QJsonArray{1, 2}}}, {"w_mm", 500}}})
                                         << field("strokes", QStringLiteral("stroke 1: w_mm must be a number from 0.1 to 50"));
        QTest::newRow("strokes an object") << with_member("strokes", QJsonObject{}) << field("strokes", QStringLiteral("not a list of strokes"));
        // Deeply nested lists: Qt's parser gives up with its own message, and nothing crashes.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') << QString();
    }
    void hostile_files_give_clear_messages()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const Outcome<Job> job = parse_job(text, QStringLiteral("/tmp/j.velmora"));
        QVERIFY(!job);
        if (error.isEmpty()) {
            // A JSON error: said as such, with where it is.
            const QString start = T("to nie jest plik zadania: błąd JSON w bajcie {at}: {err}", {{"at", "@"}, {"err", "@"}}).section(u'@', 0, 0);
            QVERIFY2(job.error().startsWith(start), qPrintable(job.error()));
        } else {
            QCOMPARE(job.error(), error);
        }
    }

    // Members the window would fill with its defaults may be missing; the rest must be there.
    void export_choices_have_defaults()
    {
        // This starts from the document without material, and the removals below leave only the
        // members that must be present.
        QJsonObject o = QJsonDocument::fromJson(with_member("material", QJsonValue::Undefined)).object();
        o.remove(QStringLiteral("profile"));
        o.remove(QStringLiteral("chord_tolerance_mm"));
        o.remove(QStringLiteral("kerf_mm"));
        o.remove(QStringLiteral("min_feature_mm"));
        o.remove(QStringLiteral("snap_diameter_mm"));
        o.remove(QStringLiteral("max_stroke_width_mm"));
        o.remove(QStringLiteral("denoised"));
        o.remove(QStringLiteral("picture_absolute"));
        // A crop covering the whole 400 × 300 picture is accepted once the denoised list is gone.
        o.insert(QStringLiteral("crop"), QJsonArray{0, 0, 400, 300});
        const Outcome<Job> job = parse_job(QJsonDocument(o).toJson(), QStringLiteral("/tmp/j.velmora"));
        QVERIFY2(job, qPrintable(job.error()));
        QCOMPARE(job->material_white, false);
        QCOMPARE(job->profile, ExportProfile::Standard);
        QCOMPARE(job->chord_tol_mm, DEFAULT_CHORD_TOL_MM);
        QCOMPARE(job->kerf_mm, 0.0);
        // Saved before these were kept: traced as then.
        QVERIFY(!job->min_feature_mm);
        QCOMPARE(job->snap_diameter_mm, 0.0);
        QCOMPARE(job->max_stroke_mm, DEFAULT_MAX_STROKE_MM);
        QVERIFY(job->cut.denoised.empty());
        // picture_elsewhere stays empty because picture_absolute was removed.
        QVERIFY(job->picture_elsewhere.isEmpty());
    }

    void files_past_the_limit_are_not_read()
    {
        QTemporaryDir dir;
        QFile big(dir.filePath(QStringLiteral("big.velmora")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The file holds only zero bytes, not JSON, yet the message is about size, so size is
        // checked before content.
        QVERIFY(big.resize(JOB_FILE_MAX_BYTES + 1));
        big.close();
        const Outcome<Job> job = read_job_file(big.fileName());
        QVERIFY(!job);
        // The limit is shown in whole MB: the byte count shifted right by 20, which divides by 1
        // 048 576.
        QCOMPARE(job.error(), T("plik ma ponad {max} MB, więcej niż się tu czyta", {{"max", JOB_FILE_MAX_BYTES >> 20}}));
        // A folder in the job's place is named as such.
        const Outcome<Job> folder = read_job_file(dir.path());
        QVERIFY(!folder);
        QCOMPARE(folder.error(), T("wejście jest folderem, nie zwykłym plikiem"));
    }

    void the_hash_is_sha256_of_the_bytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("abc.txt"));
        write(path, "abc");
        // The hash comes back as lowercase hex text.
        const Outcome<QByteArray> hash = file_sha256(path);
        QVERIFY2(hash, qPrintable(hash.error()));
        // FIPS 180-2, appendix B.1.
        QCOMPARE(*hash, QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // A missing file gives a failure, not a hash.
        QVERIFY(!file_sha256(dir.filePath(QStringLiteral("missing.png"))));
    }

    // Python's JSON reader takes both files as we mean them: every number the same double to the
    // bit, and a picture path with quotes, a backslash and letters beyond ASCII as written.
    void another_reader_reads_the_same_numbers_and_path()
    {
        QTemporaryDir dir;
        // The folder name holds Polish letters, double quotes, a backslash and an emoji, so
        // escaping and UTF-8 are both exercised.
        const QString folder = dir.filePath(QStringLiteral("łódź \"cięcie\" \\ 🙂"));
        QVERIFY(QDir().mkpath(folder));
        Job job = sample_job(QDir(folder).filePath(QStringLiteral("żółw.png")));
        // 100/3 has no exact decimal form.
        job.width_mm = 1.0 / 3 * 100;
        // The values include 1e21, a negative fraction, a large number with decimals, 2/7 and 0.1
        // + 0.2. A writer that rounds or shortens digits would give a different double for at
        // least one of them.
        job.strokes.push_back({StrokeTool::Cut, {QPointF(1e21, -0.1), QPointF(123456789.123456, 2.0 / 7)}, 0.30000000000000004});
        const QString job_path = QDir(folder).filePath(QStringLiteral("j.velmora"));
        const QString strokes_path = dir.filePath(QStringLiteral("s.json"));
        QVERIFY(save_job_file(job_path, job));
        // The same strokes also go to a standalone strokes file, and both files must give the same
        // bits.
        QVERIFY(save_edit_strokes_file(strokes_path, job.strokes));
        // The script reads both files as UTF-8 and turns each number into the hex of its 8
        // little-endian bytes. It lists stroke widths first, then every point coordinate in order.
        // It prints the absolute and relative picture paths next to the numbers.
        const char* script = R"(
import json, struct, sys
job = json.load(open(sys.argv[1], encoding="utf-8"))
strokes = json.load(open(sys.argv[2], encoding="utf-8"))
bits = lambda v: struct.pack("<d", float(v)).hex()
def numbers(list_):
    return [bits(s["w_mm"]) for s in list_] + [bits(c) for s in list_ for p in s["pts"] for c in p]
print(json.dumps({"picture": job["picture_absolute"], "relative": job["picture"], "width": bits(job["width_mm"]),
                  "job": numbers(job["strokes"]), "file": numbers(strokes)}))
)";
        QProcess python;
        // Python is run from a fixed path and given up to 60 seconds.
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), job_path, strokes_path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        // This copies the double's bytes in memory order, which matches Python's "<d" on a
        // little-endian host.
        const auto bits = [](double v) {
            QByteArray b(sizeof v, '\0');
            std::memcpy(b.data(), &v, sizeof v);
            return QString::fromLatin1(b.toHex());
        };
        // The expected list is built in the same order as the script's numbers().
        QStringList expected;
        for (const EditStroke& st : job.strokes) expected << bits(st.w_mm);
        for (const EditStroke& st : job.strokes)
            for (const QPointF& pt : st.pts) expected << bits(pt.x()) << bits(pt.y());
        QCOMPARE(read.value("picture").toString(), job.picture);
        // The picture lies beside the job file, so the relative path is just its file name.
        QCOMPARE(read.value("relative").toString(), QStringLiteral("żółw.png"));
        QCOMPARE(read.value("width").toString(), bits(job.width_mm));
        QCOMPARE(read.value("job").toVariant().toStringList(), expected);
        QCOMPARE(read.value("file").toVariant().toStringList(), expected);
    }

    void job_files_are_named_by_their_ending_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("job");
        // Only the ending counts, and the match ignores case. "velmora" elsewhere in the name does
        // not make a job file.
        QTest::newRow("job") << QStringLiteral("a/b.velmora") << true;
        QTest::newRow("capitals") << QStringLiteral("B.VELMORA") << true;
        QTest::newRow("picture") << QStringLiteral("b.png") << false;
        QTest::newRow("in the name only") << QStringLiteral("velmora.png") << false;
    }
    void job_files_are_named_by_their_ending()
    {
        QFETCH(QString, name);
        QFETCH(bool, job);
        QCOMPARE(is_job_file_name(name), job);
    }
};

VELMORA_TEST_MAIN(TestJobFile)
#include "test_job_file.moc"

// presets.json and the session record: forgiving reading, the exact layout written, atomic
// replacement even when the program dies in the middle, names, and the one-line session JSON.
#include "build_identity.h"
#include "child_process.h"
#include "common/safe_save.h"
#include "presets/presets_file.h"
#include "presets/session_record.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

using namespace velmora;

namespace {
// Creates or overwrites a file of this name in the system temporary folder and returns its path.
// Several tests reuse one name, so each call replaces what the previous one wrote. A file that
// cannot be opened stops the whole run through qFatal instead of failing one case. The QFile
// closes when the function returns, so the bytes are on disk before the caller uses the path.
QString write_file(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir::temp().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// A file that cannot be opened gives an empty array, so a missing file and an empty file compare
// alike.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only blur, adaptive, smooth and path mode differ from a default VectorParams. The expected
// layouts below show every other field at its default, for example thresh 128 and block 17.
VectorParams scan_like()
{
    VectorParams p;
    p.blur = 2;
    p.adaptive = true;
    p.smooth = 10;
    p.path_mode = PathMode::Lines;
    return p;
}

// The child writes a new presets file and dies between the complete temporary file and the
// replacement, as a program killed at that moment would.
int child_main(int, char**, const QByteArray& mode)
{
    // The parent passes the target path through the environment, which it fills in
    // dying_while_saving_leaves_the_old_file_whole.
    const QString path = QString::fromLocal8Bit(qgetenv("PRESETS_PATH"));
    // std::_Exit ends the process with status 9 without running destructors or atexit handlers, so
    // nothing gets a chance to finish the replacement. The parent checks for that status. In any
    // other mode no hook is set and the save runs to the end.
    if (mode == "die-before-replace") set_before_replace_hook([] { std::_Exit(9); });
    // The exit status reports whether the save succeeded, and the parent compares it with 0.
    return save_user_presets({{QStringLiteral("Nowy"), scan_like()}}, path).ok() ? 0 : 1;
}
}  // namespace

class TestPresetsFile : public QObject {
    Q_OBJECT
private slots:
    void the_file_lives_in_the_user_data_folder()
    {
        // The expected path is built from the sandbox root, an appdata folder, the
        // vendor-and-product folder and the file name.
        QCOMPARE(presets_file_path(), test::sandbox_root() + QStringLiteral("/appdata/") + test::vendor_and_product() + QStringLiteral("/presets.json"));
    }

    // Seven entries go in and three come out. The spaces around "Moje" are trimmed. "moje" repeats
    // that name in another case and is dropped. "Logo / tekst" is a reserved built-in name under a
    // case-blind match. The empty name is dropped. The long name is cut to 40 characters and its
    // bad value is repaired. "ŁÓDŹ" repeats "Łódź" in capitals and is dropped.
    void reading_keeps_the_good_entries()
    {
        // 55 characters, so the cut to 40 shows.
        const QString long_name = QString(55, u'x');
        // The placeholder becomes the current product tag, so the app member matches this program.
        const QString path = write_file(QStringLiteral("p.json"), QByteArray(R"({"app": "@TAG@", "presets": [
            {"name": "  Moje  ", "params": {"blur": 3}},
            {"name": "moje", "params": {}},
            {"name": "Logo / tekst", "params": {}},
            {"name": "", "params": {}},
            {"name": ")" + long_name.toUtf8() + R"(", "params": {"thresh": "abc", "canny": true}},
            {"name": "Łódź", "params": {"path_mode": "lines"}},
            {"name": "ŁÓDŹ"}]})").replace("@TAG@", test::product_tag().toUtf8()));
        const Outcome<LoadedPresets> r = load_user_presets(path);
        QVERIFY2(r, qPrintable(r.error()));
        QCOMPARE(r->presets.size(), std::size_t(3));
        QCOMPARE(r->presets[0].name, QStringLiteral("Moje"));
        QCOMPARE(r->presets[0].params.blur, 3);
        QCOMPARE(r->presets[1].name, long_name.left(40));
        // The text "abc" is not a number, so thresh falls back to 128, its default value in the
        // written layout. The canny value on the same entry still gets through.
        QCOMPARE(r->presets[1].params.thresh, 128);  // repaired
        QVERIFY(r->presets[1].params.canny);
        QCOMPARE(r->presets[2].name, QStringLiteral("Łódź"));  // and not its capitals again
        QCOMPARE(r->presets[2].params.path_mode, PathMode::Lines);
    }

    // Each row breaks the structure of the file rather than a single value, and every row must
    // fail the whole load.
    void a_damaged_file_gives_nothing_and_says_why_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"presets\": [");
        QTest::newRow("a list") << QByteArray("[1, 2]");
        // One entry that is not an object fails the file even though the entry before it is good.
        QTest::newRow("an entry that is no object") << QByteArray(R"({"presets": [{"name": "A"}, 3]})");
        QTest::newRow("presets not a list") << QByteArray(R"({"presets": {"name": "A"}})");
    }
    void a_damaged_file_gives_nothing_and_says_why()
    {
        QFETCH(QByteArray, content);
        const Outcome<LoadedPresets> r = load_user_presets(write_file(QStringLiteral("bad.json"), content));
        QVERIFY(!r);  // nothing of it is used
        // A failure always carries a reason to show.
        QVERIFY(!r.error().isEmpty());
    }

    // An empty non-list and a missing presets member read as zero presets with no error. A
    // non-empty object in the same place is damage, as the row "presets not a list" above shows.
    void an_empty_non_list_is_no_presets()
    {
        for (const QByteArray& doc : {QByteArray(R"({"presets": {}})"), QByteArray(R"({"presets": ""})"),
                                      "{\"app\": \"" + test::product_tag().toUtf8() + "\"}"}) {
            const Outcome<LoadedPresets> r = load_user_presets(write_file(QStringLiteral("odd.json"), doc));
            // The document text is the failure message, so a failing check names its row.
            QVERIFY2(r, doc.constData());
            QVERIFY(r->presets.empty());
        }
    }

    void no_file_is_no_presets_and_no_error()
    {
        // A missing file is the first-run case: success with an empty list.
        const Outcome<LoadedPresets> r = load_user_presets(QDir::temp().filePath(QStringLiteral("none.json")));
        QVERIFY(r->presets.empty());
        QVERIFY2(r, qPrintable(r.error()));
    }

    // The written bytes are fixed: two-space indent, the members app, version 1 and presets in
    // that order, every parameter written even when it holds its default, and no newline after the
    // closing brace.
    void the_written_layout()
    {
        const QByteArray app = "  \"app\": \"" + test::product_tag().toUtf8() + "\",\n";
        // An empty list is written as "[]" on one line.
        QCOMPARE(presets_document({}), "{\n" + app + "  \"version\": 1,\n  \"presets\": []\n}");
        const QByteArray expected = "{\n" + app + R"(  "version": 1,
  "presets": [
    {
      "name": "Skan wąski",
      "params": {
        "blur": 2,
        "thresh": 128,
        "adaptive": true,
        "block": 17,
        "canny": false,
        "canny_lo": 50,
        "canny_hi": 150,
        "smooth": 10,
        "epsilon": 0,
        "min_area": 0,
        "bw_method": 0,
        "bw_thresh": 128,
        "brightness": 0,
        "contrast": 0,
        "invert": false,
        "path_mode": "lines"
      }
    }
  ]
})";
        // The expected text spells out the parameter order that the log lines further down also
        // follow.
        QCOMPARE(presets_document({{QStringLiteral("Skan wąski"), scan_like()}}), expected);
    }

    void saved_presets_read_back()
    {
        // The file sits two folders below the temporary folder.
        const QString path = QDir::temp().filePath(QStringLiteral("deep/er/presets.json"));
        const std::vector<UserPreset> list{{QStringLiteral("Łuki"), scan_like()}, {QStringLiteral("B"), VectorParams{}}};
        QVERIFY(save_user_presets(list, path).ok());
        const Outcome<LoadedPresets> r = load_user_presets(path);
        QVERIFY2(r, qPrintable(r.error()));
        // The list read back must equal the saved one under UserPreset's equality, and the
        // default-parameter preset "B" is included.
        QCOMPARE(r->presets, list);
    }

    void dying_while_saving_leaves_the_old_file_whole()
    {
        const QString path = QDir::temp().filePath(QStringLiteral("kept/presets.json"));
        // The "Stary" document written here is the one that must survive the crash.
        QVERIFY(save_user_presets({{QStringLiteral("Stary"), VectorParams{}}}, path).ok());
        const QByteArray old = read_file(path);
        // The child inherits the whole system environment, plus the path that child_main reads.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PRESETS_PATH"), path);
        // The first child dies through the hook and must leave the old bytes in place.
        const auto died = test::run_child("die-before-replace", env);
        QCOMPARE(died.exit_code, 9);
        QCOMPARE(read_file(path), old);  // the old document, whole
        // The second child runs a normal save. The file must then hold exactly what
        // presets_document produces, so a save writes those bytes and nothing else.
        const auto lived = test::run_child("save", env);
        QCOMPARE(lived.exit_code, 0);
        QCOMPARE(read_file(path), presets_document({{QStringLiteral("Nowy"), scan_like()}}));  // the new one, whole
    }

    // Setting a damaged file aside replaces an older copy in one step; a move that fails keeps it.
    void setting_a_damaged_file_aside_data()
    {
        // The column says what stands at presets.json before the call: "file", "none" or "folder".
        QTest::addColumn<QString>("in_place");  // what presets.json is: "file", "none" or "folder"
        QTest::addColumn<bool>("moved");
        QTest::newRow("the damaged file replaces the older copy") << "file" << true;
        QTest::newRow("no file to move") << "none" << false;
        QTest::newRow("a folder in its place") << "folder" << false;
    }
    void setting_a_damaged_file_aside()
    {
        QFETCH(QString, in_place);
        QFETCH(bool, moved);
        QTemporaryDir dir;
        // The set-aside copy lives beside the file, under the same name with ".uszkodzony"
        // appended.
        const QString path = dir.filePath(QStringLiteral("presets.json")), aside = path + QStringLiteral(".uszkodzony");
        // An older copy is written first, so each row shows whether it was overwritten or kept.
        write_file(aside, "older damaged copy");
        if (in_place == QLatin1String("file")) write_file(path, "{ damaged");
        // A folder at the file's path must not be moved aside.
        if (in_place == QLatin1String("folder")) QVERIFY(QDir().mkdir(path));
        const Outcome<void> set_aside = set_aside_damaged_presets(path);
        QCOMPARE(set_aside.ok(), moved);
        QCOMPARE(set_aside.error().isEmpty(), moved);  // a failure says why
        // After a move the aside copy holds the damaged text and presets.json is gone. Otherwise
        // the older copy is untouched.
        QCOMPARE(read_file(aside), moved ? QByteArray("{ damaged") : QByteArray("older damaged copy"));
        if (moved) QVERIFY(!QFileInfo::exists(path));
    }

    // The rows cover spaces and tabs folded to single spaces with the ends trimmed, a cut to 40
    // characters, and a case-blind match against built-in names in both languages, including
    // Polish capitals. A name that only starts like a built-in one is free. Blanks alone give an
    // empty name, which is not reserved.
    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("spaces folded") << "  Mój   laser \t 2 " << "Mój laser 2" << false;
        QTest::newRow("cut to 40") << QString(55, u'a') << QString(40, u'a') << false;
        QTest::newRow("Polish built-in, other case") << "  logo /   TEKST " << "logo / TEKST" << true;
        QTest::newRow("English built-in") << "scan / PHOTO" << "scan / PHOTO" << true;
        QTest::newRow("Polish capitals") << "GRAFIKA AI / CZARNO-BIAŁA" << "GRAFIKA AI / CZARNO-BIAŁA" << true;
        QTest::newRow("close but free") << "Logo / tekst 2" << "Logo / tekst 2" << false;
        QTest::newRow("only blanks") << "   " << "" << false;
        // 39 letters and an emoji: 40 characters, though 41 UTF-16 units; never split in two.
        QTest::newRow("emoji at the end") << QString(39, u'e') + QStringLiteral("🔥x") << QString(39, u'e') + QStringLiteral("🔥")
                                          << false;
    }
    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, reserved);
        QCOMPARE(normalise_preset_name(typed), name);
        // The reserved check runs on the normalised name, not on the typed one.
        QCOMPARE(is_reserved_preset_name(name), reserved);
    }

    void the_session_record_layout()
    {
        // One line with ", " and ": " separators. The parameters come in the presets file's order,
        // then mm_width. A whole width is written with ".0", while 123.45 keeps its own digits.
        QCOMPARE(session_state_text(scan_like(), 500.0),
                 QStringLiteral("{\"blur\": 2, \"thresh\": 128, \"adaptive\": true, \"block\": 17, \"canny\": false, "
                                "\"canny_lo\": 50, \"canny_hi\": 150, \"smooth\": 10, \"epsilon\": 0, \"min_area\": 0, "
                                "\"bw_method\": 0, \"bw_thresh\": 128, \"brightness\": 0, \"contrast\": 0, "
                                "\"invert\": false, \"path_mode\": \"lines\", \"mm_width\": 500.0}"));
        QVERIFY(session_state_text(VectorParams{}, 123.45).endsWith(QStringLiteral("\"mm_width\": 123.45}")));
    }

    // An absent or non-numeric mm_width reads as 500, but numeric text such as "250.5" is taken. A
    // missing or null canny_hi reads as 150, and an absent blur as 0. The huge blur clamps to 15
    // and canny_hi −7 clamps to 0. Non-JSON, a list and an empty string give no record at all.
    void session_records_read_back_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<double>("mm");
        QTest::addColumn<int>("canny_hi");
        QTest::addColumn<int>("blur");
        QTest::newRow("as written") << session_state_text(scan_like(), 321.5) << true << 321.5 << 150 << 2;
        QTest::newRow("width a text") << R"({"blur": 4, "mm_width": "abc"})" << true << 500.0 << 150 << 4;
        QTest::newRow("width a number in text") << R"({"mm_width": "250.5"})" << true << 250.5 << 150 << 0;
        QTest::newRow("no width") << R"({"blur": 1})" << true << 500.0 << 150 << 1;
        QTest::newRow("blur far beyond its range") << R"({"blur": 1000000, "canny_hi": -7})" << true << 500.0 << 0 << 15;
        QTest::newRow("canny_hi missing") << R"({"canny_hi": null, "canny_lo": 10, "blur": 5})" << true << 500.0 << 150 << 5;
        QTest::newRow("not JSON") << "blur=3" << false << 0.0 << 0 << 0;
        QTest::newRow("a list") << "[1, 2]" << false << 0.0 << 0 << 0;
        QTest::newRow("empty") << "" << false << 0.0 << 0 << 0;
    }
    void session_records_read_back()
    {
        QFETCH(QString, raw);
        QFETCH(bool, restored);
        QFETCH(double, mm);
        QFETCH(int, canny_hi);
        QFETCH(int, blur);
        const std::optional<SessionRecord> r = parse_session_state(raw);
        QCOMPARE(r.has_value(), restored);
        // The remaining columns are not checked for rows without a record.
        if (!r) return;
        QCOMPARE(r->mm_width, mm);
        QCOMPARE(r->params.canny_hi, canny_hi);
        QCOMPARE(r->params.blur, blur);
        // Each value brought into its range is a line of the error log.
        const QStringList log = session_log_lines(*r);
        // There is one log line for each clamped value, so rows with nothing clamped have an empty
        // log.
        QCOMPARE(log.size(), qsizetype(r->clamped.size()));
        // Only the out-of-range row expects blur 15. Its lines come in parameter order: blur, then
        // canny_hi.
        if (blur == 15) {
            QCOMPARE(log, QStringList({QStringLiteral("Sesja: blur 1000000 poza zakresem 0 … 15, przyjęto 15"),
                                       QStringLiteral("Sesja: canny_hi -7 poza zakresem 0 … 255, przyjęto 0")}));
        }
    }

    void values_beyond_their_ranges_are_brought_into_them()
    {
        // blur 10^6 ran for minutes at 3.2 GB, smooth 400 000 took 11.4 GB, block 10^9 threw.
        const QString path = write_file(QStringLiteral("wild.json"), R"({"presets": [
            {"name": "Dzika", "params": {"blur": 1000000, "smooth": 400000, "block": 1000000000}},
            {"name": "Zwykła", "params": {"blur": 3}}]})");
        const Outcome<LoadedPresets> r = load_user_presets(path);
        QVERIFY2(r, qPrintable(r.error()));
        QCOMPARE(r->presets.size(), std::size_t(2));
        // The ranges are 0 … 15 for blur and 0 … 100 for smooth and block, as the log lines state.
        QCOMPARE(r->presets[0].params.blur, 15);
        QCOMPARE(r->presets[0].params.smooth, 100);
        QCOMPARE(r->presets[0].params.block, 100);
        QCOMPARE(r->presets[1].params.blur, 3);
        // The lines follow the layout's parameter order (blur, block, smooth), not the order of
        // the members in the file. "Zwykła" needs no repair and adds no line.
        QCOMPARE(presets_log_lines(*r),
                 QStringList({QStringLiteral("presets.json: preset „Dzika”: blur 1000000 poza zakresem 0 … 15, przyjęto 15"),
                              QStringLiteral("presets.json: preset „Dzika”: block 1000000000 poza zakresem 5 … 100, przyjęto 100"),
                              QStringLiteral("presets.json: preset „Dzika”: smooth 400000 poza zakresem 0 … 100, przyjęto 100")}));
    }

    void many_repairs_give_a_few_log_lines()
    {
        // The window reads the file at every start: 300 damaged presets must not flood the log.
        QByteArray doc = R"({"presets": [)";
        // Each entry is followed by ", ", and the final "Ostatni" entry closes the list as valid
        // JSON. "Ostatni" has no params, so it needs no repairs.
        for (int i = 0; i < 300; ++i) doc += QStringLiteral(R"({"name": "P%1", "params": {"blur": 99, "smooth": -5}}, )").arg(i).toUtf8();
        doc += R"({"name": "Ostatni"}]})";
        const Outcome<LoadedPresets> r = load_user_presets(write_file(QStringLiteral("damaged.json"), doc));
        QVERIFY2(r, qPrintable(r.error()));
        // 300 presets with two bad values each make 600 repairs.
        QCOMPARE(r->repaired.size(), std::size_t(600));
        const QStringList lines = presets_log_lines(*r);
        // The logged repairs plus one summary line. The summary's 590 is 600 less the logged
        // lines, which holds when PRESET_REPAIRS_LOGGED is 10.
        QCOMPARE(lines.size(), qsizetype(PRESET_REPAIRS_LOGGED) + 1);
        // The first line is the first repair of the first preset: blur comes before smooth.
        QCOMPARE(lines.first(), QStringLiteral("presets.json: preset „P0”: blur 99 poza zakresem 0 … 15, przyjęto 15"));
        QCOMPARE(lines.last(), QStringLiteral("presets.json: … i jeszcze 590 wartości poza zakresem"));
    }

    void only_so_many_presets_are_read()
    {
        // Names differing only in case count once, also past the cap; an entry that is not an
        // object fails the file wherever it stands.
        QByteArray doc = R"({"presets": [)";
        // Each round adds "P<i>" and its case twin "p<i>", and the twin is dropped. That leaves
        // PRESETS_MAX + 300 distinct names, plus "Ostatni", which is 301 past the cap. The twins
        // are not counted as beyond the cap.
        for (int i = 0; i < PRESETS_MAX + 300; ++i) doc += QStringLiteral(R"({"name": "P%1"}, {"name": "p%1"}, )").arg(i).toUtf8();
        doc += R"({"name": "Ostatni"}]})";
        Outcome<LoadedPresets> r = load_user_presets(write_file(QStringLiteral("many.json"), doc));
        QVERIFY2(r, qPrintable(r.error()));
        QCOMPARE(r->presets.size(), std::size_t(PRESETS_MAX));
        // The kept presets are the first ones in file order.
        QCOMPARE(r->presets.back().name, QStringLiteral("P%1").arg(PRESETS_MAX - 1));
        QCOMPARE(r->beyond_cap, 301);
        QCOMPARE(presets_log_lines(*r),
                 QStringList({QStringLiteral("presets.json: więcej niż 1000 presetów, pominięto ostatnie 301")}));
        // chop(2) removes the closing "]}". The number 7 then goes in as an entry after "Ostatni",
        // far past the cap, and the file is closed again.
        doc.chop(2);
        doc += ", 7]}";
        r = load_user_presets(write_file(QStringLiteral("many.json"), doc));
        QVERIFY(!r);  // nothing of it is used
        QVERIFY(!r.error().isEmpty());
    }
};

VELMORA_TEST_MAIN_WITH_CHILD(TestPresetsFile, child_main)
#include "test_presets_file.moc"

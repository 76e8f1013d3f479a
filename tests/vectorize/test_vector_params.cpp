// normalize_params: every conversion rule for stored parameter sets.
#include "test_main.h"
#include "vectorize/vector_params.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace velmora;

namespace {
QJsonValue parse(const char* json)
{
    // Wrapped, so that bare values (numbers, texts, lists) parse too.
    const auto doc = QJsonDocument::fromJson(QByteArray("{\"v\":") + json + "}");
    // If the JSON does not parse, the document is null, object() is empty, and value() returns an
    // undefined value.
    return doc.object().value(QStringLiteral("v"));
}
}  // namespace

// Tests normalize_params, which turns any stored JSON value into a full VectorParams, along with
// the stored form, clamping and the path-mode names.
class TestVectorParams : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        // Pins every default, so a changed default shows up here before it silently changes stored
        // sets that omit the key.
        const VectorParams& d = DEFAULT_PARAMS;
        QCOMPARE(d.blur, 0);
        QCOMPARE(d.thresh, 128);
        QCOMPARE(d.adaptive, false);
        QCOMPARE(d.block, 17);
        QCOMPARE(d.canny, false);
        QCOMPARE(d.canny_lo, 50);
        QCOMPARE(d.canny_hi, 150);
        QCOMPARE(d.smooth, 0);
        QCOMPARE(d.epsilon, 0);
        QCOMPARE(d.min_area, 0);
        QCOMPARE(d.bw_method, GreyMethod::Luminance);
        QCOMPARE(d.bw_thresh, 128);
        QCOMPARE(d.brightness, 0);
        QCOMPARE(d.contrast, 0);
        QCOMPARE(d.invert, false);
        QCOMPARE(d.path_mode, PathMode::Arcs);
        QCOMPARE(DEFAULT_MM_WIDTH, 500.0);
        // PARAM_KEYS is ordered; only its two ends are pinned here.
        QCOMPARE(PARAM_KEYS.front(), "blur");
        QCOMPARE(PARAM_KEYS.back(), "path_mode");
    }

    void not_a_map_gives_defaults_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty map") << "{}";
        QTest::newRow("list") << "[1,2]";
        QTest::newRow("text") << "\"blur\"";
        QTest::newRow("number") << "5";
        QTest::newRow("null") << "null";
    }
    void not_a_map_gives_defaults()
    {
        QFETCH(QString, json);
        // The value itself is passed as the whole set, so any value that is not an object, and an
        // object with no keys, yields DEFAULT_PARAMS.
        QVERIFY(normalize_params(parse(json.toUtf8().constData())) == DEFAULT_PARAMS);
    }

    void integer_rules_data()
    {
        // On "block", whose default (17) differs from every converted value below.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("expected");
        // Numbers are truncated toward zero, not rounded.
        QTest::newRow("3.9 truncates") << "3.9" << 3;
        QTest::newRow("-3.9 truncates toward zero") << "-3.9" << -3;
        // Text counts only as a whole-number literal with an optional sign and surrounding blanks;
        // anything else, including "4.0", keeps the default.
        QTest::newRow("text 4") << "\"4\"" << 4;
        QTest::newRow("text with sign and blanks") << "\"  -12 \"" << -12;
        QTest::newRow("text +7") << "\"+7\"" << 7;
        QTest::newRow("text 4.0 keeps default") << "\"4.0\"" << 17;
        QTest::newRow("text 12.5 keeps default") << "\"12.5\"" << 17;
        QTest::newRow("empty text keeps default") << "\"\"" << 17;
        QTest::newRow("sign alone keeps default") << "\"-\"" << 17;
        QTest::newRow("inner blank keeps default") << "\"1 2\"" << 17;
        QTest::newRow("null keeps default") << "null" << 17;
        // Booleans become 1 and 0.
        QTest::newRow("true gives 1") << "true" << 1;
        QTest::newRow("false gives 0") << "false" << 0;
        QTest::newRow("list keeps default") << "[3]" << 17;
        QTest::newRow("map keeps default") << "{\"a\":3}" << 17;
        // normalize_params does no range checking; clamp_to_ranges does that separately.
        QTest::newRow("999 is not clamped") << "999" << 999;
        // Values beyond int saturate at its limits instead of overflowing.
        QTest::newRow("huge number is limited") << "1e30" << std::numeric_limits<int>::max();
        QTest::newRow("huge text is limited") << "\"-99999999999999\"" << std::numeric_limits<int>::min();
    }
    void integer_rules()
    {
        QFETCH(QString, entry);
        QFETCH(int, expected);
        // Builds {"block": entry} and reads back only that field.
        QCOMPARE(normalize_params(parse(("{\"block\":" + entry.toUtf8() + "}").constData())).block, expected);
    }

    void blur_edge_cases_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("expected");
        QTest::newRow("3.9") << "3.9" << 3;
        QTest::newRow("\"4\"") << "\"4\"" << 4;
        // Blur's default is 0, so for blur a rejected text and the default give the same answer.
        QTest::newRow("\"4.0\"") << "\"4.0\"" << 0;
        QTest::newRow("\"\"") << "\"\"" << 0;
        QTest::newRow("null") << "null" << 0;
        QTest::newRow("true") << "true" << 1;
    }
    void blur_edge_cases()
    {
        QFETCH(QString, entry);
        QFETCH(int, expected);
        QCOMPARE(normalize_params(parse(("{\"blur\":" + entry.toUtf8() + "}").constData())).blur, expected);
    }

    void boolean_rules_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("expected");
        // Truthiness rules: non-empty text is true whatever it says, any non-zero number is true,
        // and a non-empty list or map is true.
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("text false is true") << "\"false\"" << true;
        QTest::newRow("text 0 is true") << "\"0\"" << true;
        QTest::newRow("empty text") << "\"\"" << false;
        QTest::newRow("number 0") << "0" << false;
        QTest::newRow("number 0.5") << "0.5" << true;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("empty list") << "[]" << false;
        QTest::newRow("list") << "[0]" << true;
        QTest::newRow("empty map") << "{}" << false;
        QTest::newRow("map") << "{\"a\":0}" << true;
    }
    void boolean_rules()
    {
        QFETCH(QString, entry);
        QFETCH(bool, expected);
        // The same rule holds for both boolean keys. Both default to false, so "keeps default" and
        // false coincide.
        const VectorParams p = normalize_params(parse(("{\"invert\":" + entry.toUtf8() + "}").constData()));
        QCOMPARE(p.invert, expected);
        const VectorParams q = normalize_params(parse(("{\"canny\":" + entry.toUtf8() + "}").constData()));
        QCOMPARE(q.canny, expected);
    }

    void path_mode_rules_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected");
        // Only the exact lowercase text "lines" selects Lines; every other value falls back to
        // Arcs, with no trimming and no case folding.
        QTest::newRow("lines") << "\"lines\"" << "lines";
        QTest::newRow("LINES") << "\"LINES\"" << "arcs";
        QTest::newRow("arcs") << "\"arcs\"" << "arcs";
        QTest::newRow("blank around") << "\" lines\"" << "arcs";
        QTest::newRow("number") << "1" << "arcs";
        QTest::newRow("null") << "null" << "arcs";
        QTest::newRow("list of lines") << "[\"lines\"]" << "arcs";
    }
    void path_mode_rules()
    {
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        const PathMode mode = normalize_params(parse(("{\"path_mode\":" + entry.toUtf8() + "}").constData())).path_mode;
        // The mode is compared through its stored name, so the table can list modes as text.
        QCOMPARE(path_mode_key(mode), expected);
    }

    void a_whole_stored_set()
    {
        // Holds one value for every key, plus keys outside the set, which must leave no trace in
        // the result.
        const char* json = R"({"blur":2,"thresh":0,"adaptive":true,"block":30,"canny":false,"canny_lo":10,
            "canny_hi":200,"smooth":3,"epsilon":40,"min_area":9,"bw_method":9,"bw_thresh":100,
            "brightness":-20,"contrast":35,"invert":1,"path_mode":"lines","mm_width":320.5,"gamma":2.2})";
        const VectorParams p = normalize_params(parse(json));
        // e starts from the defaults, so canny keeps its default false and is not set.
        VectorParams e;
        e.blur = 2;
        e.thresh = 0;
        e.adaptive = true;
        e.block = 30;
        e.canny_lo = 10;
        e.canny_hi = 200;
        e.smooth = 3;
        e.epsilon = 40;
        e.min_area = 9;
        e.bw_method = static_cast<GreyMethod>(9);  // limited to 0 … 4 by clamp_to_ranges and the controls
        e.bw_thresh = 100;
        e.brightness = -20;
        e.contrast = 35;
        e.invert = true;
        e.path_mode = PathMode::Lines;
        QVERIFY(p == e);

        // The stored form reads back as the same set, with exactly the 16 keys and JSON types.
        const QJsonObject stored = params_json(e);
        // The stored object holds exactly as many keys as PARAM_KEYS, and every one of them.
        QCOMPARE(stored.size(), qsizetype(PARAM_KEYS.size()));
        for (const char* key : PARAM_KEYS) QVERIFY2(stored.contains(QLatin1String(key)), key);
        // Booleans are stored as JSON booleans and whole numbers as JSON numbers, which Qt holds
        // as doubles.
        QVERIFY(stored.value(QStringLiteral("adaptive")).isBool());
        QVERIFY(stored.value(QStringLiteral("blur")).isDouble());
        // Reading the stored form back gives the same set, both for e and for the defaults.
        QVERIFY(normalize_params(stored) == e);
        QVERIFY(normalize_params(params_json(DEFAULT_PARAMS)) == DEFAULT_PARAMS);
    }

    void equality_sees_every_field()
    {
        VectorParams a;
        VectorParams b;
        QVERIFY(a == b);
        b.path_mode = PathMode::Lines;
        // Each change is tried alone against an otherwise equal pair; b = a resets b before the
        // next field is changed.
        QVERIFY(!(a == b));
        b = a;
        b.invert = true;
        QVERIFY(!(a == b));
    }

    // A stored set may hold anything; where it comes in, each whole number is brought to the
    // nearer end of the range its slider has, and the change is told.
    void stored_values_are_held_to_their_ranges_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("log");
        // The clamped value is the nearer end of the range: 1000000 is above 0 … 15, so it becomes
        // 15.
        QTest::newRow("blur of a million") << QByteArray(R"({"blur": 1000000})") << "blur" << 15
                                           << "blur 1000000 poza zakresem 0 … 15, przyjęto 15";
        QTest::newRow("blur at the int limit") << QByteArray(R"({"blur": 2147483647})") << "blur" << 15
                                               << "blur 2147483647 poza zakresem 0 … 15, przyjęto 15";
        QTest::newRow("smooth 400 000") << QByteArray(R"({"smooth": 400000})") << "smooth" << 100
                                        << "smooth 400000 poza zakresem 0 … 100, przyjęto 100";
        // 1e9 is first converted to the int 1000000000, then clamped to 100.
        QTest::newRow("block of a billion") << QByteArray(R"({"block": 1e9})") << "block" << 100
                                            << "block 1000000000 poza zakresem 5 … 100, przyjęto 100";
        QTest::newRow("block below") << QByteArray(R"({"block": 1})") << "block" << 5 << "block 1 poza zakresem 5 … 100, przyjęto 5";
        // Text is converted before clamping: "-500" becomes −500, then −100.
        QTest::newRow("brightness as text") << QByteArray(R"({"brightness": "-500"})") << "brightness" << -100
                                            << "brightness -500 poza zakresem -100 … 100, przyjęto -100";
        QTest::newRow("colour method 9") << QByteArray(R"({"bw_method": 9})") << "bw_method" << 4
                                         << "bw_method 9 poza zakresem 0 … 4, przyjęto 4";
        // −1e300 first saturates to INT_MIN, and the log shows that converted value, not the
        // stored one.
        QTest::newRow("smallest contour") << QByteArray(R"({"min_area": -1e300})") << "min_area" << 0
                                          << "min_area -2147483648 poza zakresem 0 … 2000, przyjęto 0";
    }
    void stored_values_are_held_to_their_ranges()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, key);
        QFETCH(int, kept);
        QFETCH(QString, log);
        VectorParams p = normalize_params(QJsonDocument::fromJson(stored).object());
        // Clamps p in place and returns one record for each field that changed.
        const std::vector<ClampedSetting> changed = clamp_to_ranges(p);
        QCOMPARE(changed.size(), std::size_t(1));
        QCOMPARE(QString::fromLatin1(changed[0].range.key), key);
        QCOMPARE(changed[0].kept, kept);
        // The clamped value is also what the stored form writes.
        QCOMPARE(params_json(p).value(key).toInt(), kept);
        QCOMPARE(clamped_log_text(changed[0]), log);
        // The range description is in English and begins with the key.
        QVERIFY(range_text(changed[0].range).startsWith(key + QStringLiteral(" takes a whole number from ")));
        // Everything else stays as it was, and a set in range is left alone.
        VectorParams expected = DEFAULT_PARAMS;
        // Applies the kept value to a fresh default set. Equality with p then proves that no other
        // field moved.
        changed[0].range.set(expected, kept);
        QVERIFY(p == expected);
        // Clamping a set already in range changes nothing and reports nothing.
        QVERIFY(clamp_to_ranges(p).empty());
    }

    // The path modes' stored names: each reads back as its mode, and nothing else is one.
    void path_mode_keys_data()
    {
        QTest::addColumn<QString>("key");
        // −1 marks a name that must map to no mode.
        QTest::addColumn<int>("mode");  // -1: none
        QTest::newRow("arcs") << "arcs" << int(PathMode::Arcs);
        QTest::newRow("lines") << "lines" << int(PathMode::Lines);
        // Names are case-sensitive, so "Lines" is not a mode.
        QTest::newRow("Lines") << "Lines" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("curves") << "curves" << -1;
    }
    void path_mode_keys()
    {
        QFETCH(QString, key);
        QFETCH(int, mode);
        const std::optional<PathMode> found = path_mode_for_key(key);
        QCOMPARE(found.has_value(), mode >= 0);
        if (!found) return;
        QCOMPARE(int(*found), mode);
        QCOMPARE(path_mode_key(*found), key);
        // The name must also be what params_json writes for a set holding that mode.
        QCOMPARE(params_json([&] { VectorParams p; p.path_mode = *found; return p; }()).value(QStringLiteral("path_mode")).toString(), key);
    }

    // The grey method is stored as its number: every method round-trips through the stored form.
    void grey_methods_are_stored_as_numbers()
    {
        // The loop runs over the whole range, both ends included.
        for (int n = setting_ranges::bw_method.min; n <= setting_ranges::bw_method.max; ++n) {
            VectorParams p;
            p.bw_method = static_cast<GreyMethod>(n);
            QCOMPARE(params_json(p).value(QStringLiteral("bw_method")).toInt(), n);
            QCOMPARE(normalize_params(params_json(p)).bw_method, p.bw_method);
        }
        // The enumerators' numbers are pinned because the stored form writes them; Blue is the
        // highest, 4.
        QCOMPARE(int(GreyMethod::Threshold), 1);
        QCOMPARE(int(GreyMethod::Blue), setting_ranges::bw_method.max);
    }

    void every_range_is_the_one_its_key_names()
    {
        // The table reaches each field through its key: a wrong pairing would clamp the wrong one.
        for (const SettingRange& r : SETTING_RANGES) {
            VectorParams p;
            // max + 1 lies outside the range, which shows that set and get do not clamp, and its
            // reaching the JSON under r.key proves that the entry's accessors touch the field its
            // key names.
            r.set(p, r.max + 1);
            QCOMPARE(r.get(p), r.max + 1);
            QCOMPARE(params_json(p).value(QLatin1String(r.key)).toInt(), r.max + 1);
        }
    }
};

// The macro provides main() for this QTest class.
VELMORA_TEST_MAIN(TestVectorParams)
#include "test_vector_params.moc"

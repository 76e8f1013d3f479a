/*
 * Writes a cut job as JSON with a fixed member order and reads it back with every field checked.
 * job_text builds the text by hand, so the layout stays the same from one save to the next.
 * parse_job checks the format name and the version first, then each field in turn, and returns a
 * Failure naming the first bad one. Optional export fields keep Job's defaults when they are
 * missing. read_job_file and save_job_file wrap parse_job and job_text around size-capped reading
 * and atomic saving, and located_picture and file_sha256 find the picture on disk and hash it.
 */
#include "session/job_file.h"

#include "common/input_file.h"
#include "common/safe_save.h"
#include "common/texts.h"
#include "corrections/edit_strokes_file.h"
#include "corrections/narrow_places.h"
#include "geometry/export_geometry.h"
#include "geometry/kerf_offset.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

const char* const FORMAT_NAME = "velmora-job";

// Gives the shortest text that reads back as the same double, for example 0.1 as "0.1" and 500 as
// "500".
QByteArray number_text(double v)
{
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

// A value alone in compact JSON (a quoted and escaped text, an object on one line).
QByteArray compact(const QJsonValue& v)
{
    // QJsonDocument only writes arrays and objects, so the value is wrapped in a one-element
    // array. chopped(1) then drops the "]" and mid(1) drops the "[": for instance a"b becomes
    // ["a\"b"], then "a\"b".
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
}

// Writes "[x, y, w, h]", the form rect_of reads back.
QByteArray rect_text(const cv::Rect& r)
{
    return '[' + QByteArray::number(r.x) + ", " + QByteArray::number(r.y) + ", " + QByteArray::number(r.width) + ", " +
           QByteArray::number(r.height) + ']';
}

QString field_error(const char* key, const QString& why)
{
    return T("pole „{key}”: {why}", {{"key", key}, {"why", why}});
}

// A member that must be there.
Outcome<QJsonValue> required(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Only a missing member fails here; a null is present and is left to the caller's check of its
    // kind.
    if (v.isUndefined()) return Failure{T("brak pola „{key}”", {{"key", key}})};
    return v;
}

Outcome<QString> text_field(const QJsonObject& o, const char* key)
{
    const Outcome<QJsonValue> v = required(o, key);
    if (!v) return Failure{v.error()};
    // An empty text counts as wrong, not as missing.
    if (!v->isString() || v->toString().isEmpty()) return Failure{field_error(key, T("oczekiwano niepustego tekstu"))};
    return v->toString();
}

Outcome<double> number_field(const QJsonValue& v, const char* key, double min, double max)
{
    const double d = v.toDouble(std::nan(""));
    // The negated range test also fails a NaN, so a non-number can never slip through as in range.
    if (!v.isDouble() || !(d >= min && d <= max))
        return Failure{field_error(key, T("oczekiwano liczby od {min} do {max}", {{"min", min}, {"max", max}}))};
    return d;
}

// A whole number within [min, max]; a JSON number that is whole, as Qt reads every number as a double.
std::optional<int> whole(const QJsonValue& v, int min, int max)
{
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // The range is checked before the cast so the int conversion cannot overflow; 2.5 fails the
    // trunc test and 3.0 passes.
    if (!(d >= min && d <= max) || std::trunc(d) != d) return std::nullopt;
    return static_cast<int>(d);
}

// [x, y, w, h] in picture pixels; whether it lies within the picture is the cut's check.
std::optional<cv::Rect> rect_of(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    // Widths and heights must be at least 1, while x and y may be 0.
    if (!v.isArray() || a.size() != 4) return std::nullopt;
    const std::optional<int> x = whole(a[0], 0, JOB_MAX_PICTURE_SIDE), y = whole(a[1], 0, JOB_MAX_PICTURE_SIDE),
                             w = whole(a[2], 1, JOB_MAX_PICTURE_SIDE), h = whole(a[3], 1, JOB_MAX_PICTURE_SIDE);
    if (!x || !y || !w || !h) return std::nullopt;
    return cv::Rect(*x, *y, *w, *h);
}

QString rect_expected()
{
    return T("oczekiwano [x, y, szerokość, wysokość] w pikselach obrazu");
}

// The settings: each one present of the right kind and within its range; one missing keeps its
// default, as a stored set does.
Outcome<VectorParams> params_field(const QJsonObject& o)
{
    const Outcome<QJsonValue> v = required(o, "params");
    if (!v) return Failure{v.error()};
    if (!v->isObject()) return Failure{field_error("params", T("oczekiwano obiektu z ustawieniami"))};
    const QJsonObject given = v->toObject();
    const QJsonObject defaults = params_json(DEFAULT_PARAMS);
    // Only the defaults' keys are walked, so unknown members of the given object are ignored. Each
    // member that is present must have the same kind as its default.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        const QJsonValue value = given.value(it.key());
        if (value.isUndefined()) continue;
        const QString where = QStringLiteral("params.") + it.key();
        const auto wrong = [&](const QString& why) {
            return Failure{T("pole „{key}”: {why}", {{"key", where}, {"why", why}})};
        };
        if (it.value().isBool() && !value.isBool()) return wrong(T("oczekiwano true albo false"));
        if (it.value().isString() && !(value.isString() && path_mode_for_key(value.toString())))
            return wrong(T("oczekiwano „arcs” albo „lines”"));
        if (it.value().isDouble()) {
            for (const SettingRange& r : SETTING_RANGES) {
                if (QLatin1String(r.key) != it.key()) continue;
                // A number setting must be whole and within the SETTING_RANGES entry that has its
                // key.
                if (!whole(value, r.min, r.max)) return wrong(range_text(r));
            }
        }
    }
    return normalize_params(given);
}

}  // namespace

bool is_job_file_name(const QString& path)
{
    // Compared without regard to case, so the suffix written in capitals matches too.
    return QFileInfo(path).suffix().compare(QLatin1String(JOB_FILE_SUFFIX), Qt::CaseInsensitive) == 0;
}

QByteArray job_text(const Job& job, const QString& job_path)
{
    const QString folder = QFileInfo(job_path).absolutePath();
    // The picture is stored both relative to the job's folder and as an absolute path. parse_job
    // resolves the relative one, and located_picture falls back to the absolute one.
    const QString absolute = QDir::cleanPath(QFileInfo(job.picture).absoluteFilePath());
    QByteArray denoised("[");
    // Gives "[]" when there are none, else the rectangles joined by ", ".
    for (std::size_t i = 0; i < job.cut.denoised.size(); ++i) denoised += (i ? ", " : "") + rect_text(job.cut.denoised[i]);
    denoised += ']';
    // The strokes as the --edits file lays them out, one a line, indented one step further.
    QByteArray strokes = edit_strokes_text(job.strokes).trimmed();
    // Trimmed first so that no trailing line break gets indented. Every later line is indented two
    // spaces, so the strokes sit under the member's indentation.
    strokes.replace('\n', "\n  ");

    QByteArray t("{\n");
    // Every member but the last ends with a comma. "strokes" is passed last so that the object
    // stays valid JSON.
    const auto member = [&t](const char* key, const QByteArray& value, bool last = false) {
        t += "  \"" + QByteArray(key) + "\": " + value + (last ? "\n" : ",\n");
    };
    member("format", compact(QString::fromLatin1(FORMAT_NAME)));
    member("version", QByteArray::number(JOB_FORMAT_VERSION));
    member("picture", compact(QDir(folder).relativeFilePath(absolute)));
    member("picture_absolute", compact(absolute));
    member("picture_sha256", compact(QString::fromLatin1(job.picture_sha256)));
    member("picture_size", '[' + QByteArray::number(job.picture_size.width) + ", " + QByteArray::number(job.picture_size.height) + ']');
    member("crop", rect_text(job.cut.crop));
    member("denoised", denoised);
    member("params", compact(params_json(job.params)));
    member("width_mm", number_text(job.width_mm));
    member("material", job.material_white ? "\"white\"" : "\"black\"");
    member("profile", compact(export_profile_key(job.profile)));
    member("chord_tolerance_mm", number_text(job.chord_tol_mm));
    member("kerf_mm", number_text(job.kerf_mm));
    // Written only when set; when it is absent, reading leaves it unset.
    if (job.min_feature_mm) member("min_feature_mm", number_text(*job.min_feature_mm));
    member("snap_diameter_mm", number_text(job.snap_diameter_mm));
    member("max_stroke_width_mm", number_text(job.max_stroke_mm));
    member("strokes", strokes, true);
    t += "}\n";
    return t;
}

Outcome<Job> parse_job(const QByteArray& text, const QString& job_path)
{
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse_error);
    if (parse_error.error != QJsonParseError::NoError)
        return Failure{T("to nie jest plik zadania: błąd JSON w bajcie {at}: {err}",
                         {{"at", parse_error.offset}, {"err", parse_error.errorString()}})};
    if (!doc.isObject()) return Failure{T("to nie jest plik zadania: oczekiwano obiektu JSON")};
    const QJsonObject o = doc.object();
    // A missing or non-text member reads as an empty text here, so it fails the same check.
    if (o.value(QLatin1String("format")).toString() != QLatin1String(FORMAT_NAME))
        return Failure{T("to nie jest plik zadania: pole „format” nie jest „{name}”", {{"name", FORMAT_NAME}})};
    const Outcome<QJsonValue> version = required(o, "version");
    if (!version) return Failure{version.error()};
    // Any whole version from 1 is accepted up to JOB_FORMAT_VERSION; older versions read, with
    // defaults for the members they lack.
    const std::optional<int> v = whole(*version, 1, 1 << 30);
    if (!v) return Failure{field_error("version", T("oczekiwano liczby całkowitej od 1"))};
    if (*v > JOB_FORMAT_VERSION)
        return Failure{T("zadanie zapisano w nowszym formacie ({v}); ta wersja programu czyta format {max}",
                         {{"v", *v}, {"max", JOB_FORMAT_VERSION}})};

    Job job;
    const Outcome<QString> picture = text_field(o, "picture");
    if (!picture) return Failure{picture.error()};
    // Relative to the job file's folder; "/" and the system's separator both read.
    job.picture = QDir::cleanPath(QDir(QFileInfo(job_path).absolutePath()).absoluteFilePath(QDir::fromNativeSeparators(*picture)));
    // Optional, and unlike "picture" an empty text is accepted here; located_picture skips empty
    // candidates.
    if (const QJsonValue elsewhere = o.value(QLatin1String("picture_absolute")); !elsewhere.isUndefined()) {
        if (!elsewhere.isString()) return Failure{field_error("picture_absolute", T("oczekiwano niepustego tekstu"))};
        job.picture_elsewhere = elsewhere.toString();
    }
    const Outcome<QString> hash = text_field(o, "picture_sha256");
    if (!hash) return Failure{hash.error()};
    job.picture_sha256 = hash->toLatin1().toLower();
    // fromHex skips characters that are not hex digits, so any such character changes the round
    // trip or the length, and the check fails. Lower-casing first lets upper-case digits pass.
    if (job.picture_sha256.size() != 64 || QByteArray::fromHex(job.picture_sha256).toHex() != job.picture_sha256)
        return Failure{field_error("picture_sha256", T("oczekiwano 64 cyfr szesnastkowych"))};

    const Outcome<QJsonValue> size = required(o, "picture_size");
    if (!size) return Failure{size.error()};
    const QJsonArray wh = size->toArray();
    // A list with other than two entries gives nothing for both sides.
    const std::optional<int> w = wh.size() == 2 ? whole(wh[0], 1, JOB_MAX_PICTURE_SIDE) : std::nullopt;
    const std::optional<int> h = wh.size() == 2 ? whole(wh[1], 1, JOB_MAX_PICTURE_SIDE) : std::nullopt;
    if (!w || !h)
        return Failure{field_error("picture_size", T("oczekiwano [szerokość, wysokość] w pikselach, od 1 do {max}",
                                                     {{"max", JOB_MAX_PICTURE_SIDE}}))};
    job.picture_size = cv::Size(*w, *h);

    const Outcome<QJsonValue> crop = required(o, "crop");
    if (!crop) return Failure{crop.error()};
    const std::optional<cv::Rect> crop_rect = rect_of(*crop);
    if (!crop_rect) return Failure{field_error("crop", rect_expected())};
    job.cut.crop = *crop_rect;
    const QJsonValue denoised = o.value(QLatin1String("denoised"));
    // Optional: a missing member reads as an empty list through toArray.
    if (!denoised.isUndefined() && !denoised.isArray()) return Failure{field_error("denoised", rect_expected())};
    for (const QJsonValue& r : denoised.toArray()) {
        const std::optional<cv::Rect> rect = rect_of(r);
        if (!rect) return Failure{field_error("denoised", rect_expected())};
        job.cut.denoised.push_back(*rect);
    }
    // The crop and the denoised rectangles are checked together against the picture size read
    // above.
    if (!cut_fits(job.picture_size, job.cut))
        return Failure{field_error("crop", T("kadr wychodzi poza obraz {w} × {h} px", {{"w", job.picture_size.width}, {"h", job.picture_size.height}}))};

    Outcome<VectorParams> params = params_field(o);
    if (!params) return Failure{params.error()};
    job.params = *params;

    const Outcome<QJsonValue> width = required(o, "width_mm");
    if (!width) return Failure{width.error()};
    const Outcome<double> width_mm = number_field(*width, "width_mm", MIN_MM_WIDTH, MAX_MM_WIDTH);
    if (!width_mm) return Failure{width_mm.error()};
    job.width_mm = *width_mm;

    // The export choices have the window's defaults when missing.
    if (const QJsonValue m = o.value(QLatin1String("material")); !m.isUndefined()) {
        // Comparing against JSON values also rejects non-text values such as a number.
        if (m != QJsonValue(QLatin1String("black")) && m != QJsonValue(QLatin1String("white")))
            return Failure{field_error("material", T("oczekiwano „black” albo „white”"))};
        job.material_white = m.toString() == QLatin1String("white");
    }
    if (const QJsonValue p = o.value(QLatin1String("profile")); !p.isUndefined()) {
        // Must be text that export_profile_for_key knows; a non-text value gives nothing and
        // fails.
        const std::optional<ExportProfile> profile = p.isString() ? export_profile_for_key(p.toString()) : std::nullopt;
        if (!profile) return Failure{field_error("profile", T("oczekiwano „standard”, „r12”, „lines” albo „refined”"))};
        job.profile = *profile;
    }
    if (const QJsonValue c = o.value(QLatin1String("chord_tolerance_mm")); !c.isUndefined()) {
        const Outcome<double> tol = number_field(c, "chord_tolerance_mm", MIN_CHORD_TOL_MM, MAX_CHORD_TOL_MM);
        if (!tol) return Failure{tol.error()};
        job.chord_tol_mm = *tol;
    }
    // Jobs saved before the kerf was kept have none: 0, as they were cut.
    if (const QJsonValue k = o.value(QLatin1String("kerf_mm")); !k.isUndefined()) {
        const Outcome<double> kerf = number_field(k, "kerf_mm", 0, MAX_KERF_MM);
        if (!kerf) return Failure{kerf.error()};
        job.kerf_mm = *kerf;
    }
    // Older jobs lack the rest: the narrowest feature follows the kerf, circles keep their fitted
    // diameters and centre lines have the default limit, as those jobs were traced.
    if (const QJsonValue m = o.value(QLatin1String("min_feature_mm")); !m.isUndefined()) {
        const Outcome<double> mm = number_field(m, "min_feature_mm", 0, MAX_MIN_FEATURE_MM);
        if (!mm) return Failure{mm.error()};
        job.min_feature_mm = *mm;
    }
    if (const QJsonValue s = o.value(QLatin1String("snap_diameter_mm")); !s.isUndefined()) {
        const Outcome<double> mm = number_field(s, "snap_diameter_mm", 0, MAX_SNAP_DIAMETER_MM);
        if (!mm) return Failure{mm.error()};
        // The value is either 0 or within [MIN_SNAP_DIAMETER_MM, MAX_SNAP_DIAMETER_MM]; a value
        // between 0 and the minimum fails.
        if (*mm > 0 && *mm < MIN_SNAP_DIAMETER_MM)
            return Failure{field_error("snap_diameter_mm", T("oczekiwano 0 albo liczby od {min} do {max}",
                                                              {{"min", MIN_SNAP_DIAMETER_MM}, {"max", MAX_SNAP_DIAMETER_MM}}))};
        job.snap_diameter_mm = *mm;
    }
    if (const QJsonValue w = o.value(QLatin1String("max_stroke_width_mm")); !w.isUndefined()) {
        const Outcome<double> mm = number_field(w, "max_stroke_width_mm", 0, MAX_MM_WIDTH);
        if (!mm) return Failure{mm.error()};
        job.max_stroke_mm = *mm;
    }

    const Outcome<QJsonValue> strokes = required(o, "strokes");
    if (!strokes) return Failure{strokes.error()};
    Outcome<std::vector<EditStroke>> read = edit_strokes_from_json(*strokes);
    if (!read) return Failure{field_error("strokes", read.error())};
    job.strokes = std::move(read).value();
    return job;
}

Outcome<Job> read_job_file(const QString& path)
{
    // The path is also passed to parse_job, so a relative picture resolves against the job file's
    // own folder.
    const Outcome<QByteArray> bytes = read_regular_file(path, JOB_FILE_MAX_BYTES);
    if (!bytes) return Failure{bytes.error()};
    return parse_job(*bytes, path);
}

Outcome<void> save_job_file(const QString& path, const Job& job)
{
    // The target path is also passed to job_text, so the relative picture path is worked out from
    // the folder the file will be saved in.
    return save_file_atomically(path, job_text(job, path));
}

std::optional<QString> located_picture(const Job& job)
{
    // The path resolved against the job's folder is tried first, then the stored absolute path.
    // The first one that is an existing regular file is used.
    for (const QString& candidate : {job.picture, job.picture_elsewhere})
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) return candidate;
    return std::nullopt;
}

Outcome<QByteArray> file_sha256(const QString& path)
{
    // Checked before opening, because opening a FIFO waits for a writer and a device never ends.
    if (const Outcome<void> regular = check_regular_input(path); !regular) return Failure{regular.error()};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Failure{f.errorString()};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the device to its end and returns false when a read fails.
    if (!hash.addData(&f)) return Failure{f.errorString()};
    // Gives 64 lower-case hex digits, the same form parse_job keeps in picture_sha256.
    return hash.result().toHex();
}

}  // namespace velmora

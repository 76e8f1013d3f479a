/*
 * Reads, writes, checks and words the vectorization settings. normalize_params turns any stored
 * JSON into a full VectorParams, converting only the keys present with lenient rules (json_truth
 * for switches, convert_int for whole numbers) and keeping defaults otherwise, while params_json
 * writes the form it reads back. clamp_to_ranges and parse_setting both go by SETTING_RANGES: the
 * first brings a loaded set into range after the fact, the second refuses out-of-range
 * command-line text outright. run_params_text and clamped_log_text format settings for reports and
 * the error log.
 */
#include "vectorize/vector_params.h"

#include "common/number_text.h"

#include <QStringList>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velmora {

namespace {

// Truth value of a stored entry: null, 0, "", [] and {} are false; everything else is true,
// any non-empty text included ("false" too).
bool json_truth(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool: return v.toBool();
    case QJsonValue::Double: return v.toDouble() != 0.0;
    case QJsonValue::String: return !v.toString().isEmpty();
    case QJsonValue::Array: return !v.toArray().isEmpty();
    case QJsonValue::Object: return !v.toObject().isEmpty();
    // Null and undefined entries land here, so a key stored as null reads as false.
    default: return false;
    }
}

int clamp_to_int(double truncated)
{
    // Stored sets hold at most slider ranges; a huge number is limited here so that the sliders
    // show their end instead of the conversion overflowing.
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    // Both int limits are exact in a double, so these comparisons are exact; callers pass only
    // finite values, since convert_int checks isfinite and parse_whole passes digits only.
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(truncated);
}

// A whole decimal number with optional sign and surrounding blanks ("4", " -12 ", "+7").
std::optional<int> parse_whole(const QString& text)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    // Empty text or a lone sign, such as "-" or "  ", is refused here.
    if (i == s.size()) return std::nullopt;
    for (qsizetype k = i; k < s.size(); ++k) {
        if (s[k] < u'0' || s[k] > u'9') return std::nullopt;
    }
    bool ok = false;
    // Converted through double rather than int so that "99999999999" is clamped to the int maximum
    // instead of failing.
    const double d = s.toDouble(&ok);  // digits only, so exact enough for clamping
    if (!ok) return std::nullopt;
    return clamp_to_int(d);
}

void convert_int(const QJsonValue& v, int& field)
{
    switch (v.type()) {
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Reals are truncated toward zero (2.9 gives 2, -2.9 gives -2); infinity and NaN leave the
        // field as it was.
        if (std::isfinite(d)) field = clamp_to_int(std::trunc(d));
        break;
    }
    case QJsonValue::Bool: field = v.toBool() ? 1 : 0; break;
    case QJsonValue::String:
        // Text that is not a whole number leaves the field unchanged, so "abc" keeps the default.
        if (const auto n = parse_whole(v.toString())) field = *n;
        break;
    default: break;  // null, list, map: the default stays
    }
}

}  // namespace

QString path_mode_key(PathMode mode)
{
    return key_of(PATH_MODES, mode);
}

std::optional<PathMode> path_mode_for_key(const QString& key)
{
    return value_of_key(PATH_MODES, key);
}

VectorParams normalize_params(const QJsonValue& value)
{
    // Starts from the defaults, so a non-object value or any missing key yields the default for
    // it.
    VectorParams p = DEFAULT_PARAMS;
    if (!value.isObject()) return p;
    const QJsonObject o = value.toObject();

    const auto integer = [&o](const char* key, int& field) {
        const auto it = o.constFind(QLatin1String(key));
        if (it != o.constEnd()) convert_int(*it, field);
    };
    const auto boolean = [&o](const char* key, bool& field) {
        const auto it = o.constFind(QLatin1String(key));
        if (it != o.constEnd()) field = json_truth(*it);
    };

    integer("blur", p.blur);
    integer("thresh", p.thresh);
    boolean("adaptive", p.adaptive);
    integer("block", p.block);
    boolean("canny", p.canny);
    integer("canny_lo", p.canny_lo);
    integer("canny_hi", p.canny_hi);
    integer("smooth", p.smooth);
    integer("epsilon", p.epsilon);
    integer("min_area", p.min_area);
    // The grey method goes through an int, so any stored number, even 9, is kept as is until
    // clamp_to_ranges brings it to 0 … 4.
    int method = static_cast<int>(p.bw_method);
    integer("bw_method", method);
    p.bw_method = static_cast<GreyMethod>(method);
    integer("bw_thresh", p.bw_thresh);
    integer("brightness", p.brightness);
    integer("contrast", p.contrast);
    boolean("invert", p.invert);
    const auto mode = o.constFind(QLatin1String("path_mode"));
    // A present path_mode that names no mode becomes Arcs rather than failing.
    if (mode != o.constEnd()) p.path_mode = path_mode_for_key(mode->toString()).value_or(PathMode::Arcs);
    return p;
}

QJsonObject params_json(const VectorParams& p)
{
    // Written in PARAM_KEYS order: the grey method as its number and the path mode as its key
    // text, the two forms normalize_params converts back.
    return {{QStringLiteral("blur"), p.blur},
            {QStringLiteral("thresh"), p.thresh},
            {QStringLiteral("adaptive"), p.adaptive},
            {QStringLiteral("block"), p.block},
            {QStringLiteral("canny"), p.canny},
            {QStringLiteral("canny_lo"), p.canny_lo},
            {QStringLiteral("canny_hi"), p.canny_hi},
            {QStringLiteral("smooth"), p.smooth},
            {QStringLiteral("epsilon"), p.epsilon},
            {QStringLiteral("min_area"), p.min_area},
            {QStringLiteral("bw_method"), static_cast<int>(p.bw_method)},
            {QStringLiteral("bw_thresh"), p.bw_thresh},
            {QStringLiteral("brightness"), p.brightness},
            {QStringLiteral("contrast"), p.contrast},
            {QStringLiteral("invert"), p.invert},
            {QStringLiteral("path_mode"), path_mode_key(p.path_mode)}};
}

QString run_params_text(const RunParams& p, double zoom_pct)
{
    QStringList e;
    const auto i = [&](const char* k, int v) { e << QString::fromLatin1(k) + u'=' + QString::number(v); };
    const auto b = [&](const char* k, bool v) { e << QString::fromLatin1(k) + u'=' + true_false(v); };
    i("blur", p.blur);
    i("thresh", p.thresh);
    b("adaptive", p.adaptive);
    i("block", p.block);
    b("canny", p.canny);
    i("canny_lo", p.canny_lo);
    i("canny_hi", p.canny_hi);
    i("smooth", p.smooth);
    i("epsilon", p.epsilon);
    i("min_area", p.min_area);
    i("bw_method", static_cast<int>(p.bw_method));
    i("bw_thresh", p.bw_thresh);
    i("brightness", p.brightness);
    i("contrast", p.contrast);
    b("invert", p.invert);
    e << QStringLiteral("mm_width=") + shortest_real(p.mm_width);
    b("hide_bg", p.hide_bg);
    e << QStringLiteral("zoom_pct=") + shortest_real(zoom_pct);
    b("material_white", p.material_white);
    b("find_islands", p.find_islands);
    // Edits, min_feature_mm and centerline appear only when set, so an ordinary run's line stays
    // short; edits are given as their count, not their content.
    if (!p.edits.empty()) e << QStringLiteral("edits=%1").arg(p.edits.size());
    if (p.min_feature_mm > 0) e << QStringLiteral("min_feature_mm=") + shortest_real(p.min_feature_mm);
    if (p.centerline) e << QStringLiteral("centerline=True, max_stroke_mm=") + shortest_real(p.max_stroke_mm);
    return e.join(QStringLiteral(", "));
}

QString range_text(const SettingRange& r)
{
    return QStringLiteral("%1 takes a whole number from %2 to %3").arg(QLatin1String(r.key)).arg(r.min).arg(r.max);
}

std::vector<ClampedSetting> clamp_to_ranges(RasterParams& p)
{
    std::vector<ClampedSetting> changed;
    // Walks the ranges in table order and records only changed values: brightness -300 is set to
    // -100 and recorded as {brightness, -300, -100}, while an in-range value is skipped.
    for (const SettingRange& r : SETTING_RANGES) {
        const int value = r.get(p);
        const int kept = std::clamp(value, r.min, r.max);
        if (kept == value) continue;
        changed.push_back({r, value, kept});
        r.set(p, kept);
    }
    return changed;
}

QString clamped_log_text(const ClampedSetting& c)
{
    return QStringLiteral("%1 %2 poza zakresem %3 … %4, przyjęto %5")
        .arg(QLatin1String(c.range.key))
        .arg(c.stored)
        .arg(c.range.min)
        .arg(c.range.max)
        .arg(c.kept);
}

Outcome<QJsonValue> parse_setting(const QString& key, const QString& text)
{
    if (key == QLatin1String("path_mode")) {
        // Only the exact keys of PATH_MODES pass; the text is returned as given, for
        // normalize_params to look up again.
        if (!path_mode_for_key(text)) return Failure{QStringLiteral("path_mode is arcs, lines or centerline")};
        return QJsonValue(text);
    }
    if (key == QLatin1String("adaptive") || key == QLatin1String("canny") || key == QLatin1String("invert")) {
        // Only lowercase "true" and "false" are accepted here, unlike json_truth, which takes any
        // non-empty text as true.
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            return Failure{key + QStringLiteral(" is true or false")};
        return QJsonValue(text == QLatin1String("true"));
    }
    for (const SettingRange& r : SETTING_RANGES) {
        if (key != QLatin1String(r.key)) continue;
        const QString range = range_text(r);
        bool ok = false;
        const int v = text.toInt(&ok);
        // Text that toInt cannot read gives the range with the text, e.g. "blur takes a whole
        // number from 0 to 15, not abc".
        if (!ok) return Failure{range + QStringLiteral(", not ") + text};
        // A readable number out of range is refused: blur 20 gives "blur takes a whole number from
        // 0 to 15; 20 is outside".
        if (v < r.min || v > r.max) return Failure{range + QStringLiteral("; %1 is outside").arg(v)};
        return QJsonValue(v);
    }
    QStringList keys;
    // The message lists all 16 stored keys, the switches and path_mode included, not only those
    // with ranges.
    for (const char* k : PARAM_KEYS) keys << QString::fromLatin1(k);
    return Failure{QStringLiteral("no setting ") + key + QStringLiteral("; the settings are: ") + keys.join(QStringLiteral(", "))};
}

}  // namespace velmora

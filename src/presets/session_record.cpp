/*
 * Turns the last session's parameters and export width into one line of JSON and reads such a line
 * back. session_state_text writes the keys of PARAM_KEYS in their order from params_json, then
 * mm_width. parse_session_state repairs and clamps what it reads, and keeps what clamp_to_ranges
 * changed so that session_log_lines can report it.
 */
#include "presets/session_record.h"

#include "common/number_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <cmath>

namespace velmora {

QString session_state_text(const VectorParams& params, double mm_width)
{
    const QJsonObject stored = params_json(params);
    QStringList members;
    for (const char* key : PARAM_KEYS) {
        const QJsonValue v = stored.value(QLatin1String(key));
        QString value;
        if (v.isBool()) value = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.isString()) value = u'"' + v.toString() + u'"';  // "arcs" or "lines"
        else value = QString::number(v.toInteger());
        members << u'"' + QLatin1String(key) + QStringLiteral("\": ") + value;
    }
    members << QStringLiteral("\"mm_width\": ") + shortest_real(mm_width);
    return u'{' + members.join(QStringLiteral(", ")) + u'}';
}

std::optional<SessionRecord> parse_session_state(const QString& raw)
{
    if (raw.isEmpty()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    SessionRecord r;
    r.params = normalize_params(o);
    r.clamped = clamp_to_ranges(r.params);
    const QJsonValue width = o.value(QLatin1String("mm_width"));
    // A JSON number is taken as it is, and text such as " 320 " is trimmed and parsed. Anything
    // else leaves ok false, as do "abc", null or a missing member, and NaN or an infinity fails
    // isfinite; each of these gives DEFAULT_MM_WIDTH.
    bool ok = width.isDouble();
    double mm = width.toDouble();
    if (width.isString()) mm = width.toString().trimmed().toDouble(&ok);
    r.mm_width = ok && std::isfinite(mm) ? mm : DEFAULT_MM_WIDTH;
    return r;
}

QStringList session_log_lines(const SessionRecord& record)
{
    QStringList lines;
    for (const ClampedSetting& c : record.clamped) lines << QStringLiteral("Sesja: ") + clamped_log_text(c);
    return lines;
}

}  // namespace velmora

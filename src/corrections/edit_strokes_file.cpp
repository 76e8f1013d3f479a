#include "corrections/edit_strokes_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace velmora {

namespace {
QString stroke_error(qsizetype i, const QString& what)
{
    return QStringLiteral("stroke %1: %2").arg(i + 1).arg(what);
}
}  // namespace

Outcome<std::vector<EditStroke>> parse_edit_strokes(const QByteArray& json)
{
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse_error);
    if (parse_error.error != QJsonParseError::NoError)
        return Failure{QStringLiteral("not valid JSON: ") + parse_error.errorString() + QStringLiteral(" at offset %1").arg(parse_error.offset)};
    if (!doc.isArray()) return Failure{QStringLiteral("not a list of strokes")};
    const QJsonArray list = doc.array();
    std::vector<EditStroke> strokes;
    strokes.reserve(static_cast<std::size_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list[i].isObject()) return Failure{stroke_error(i, QStringLiteral("not an object"))};
        const QJsonObject s = list[i].toObject();
        EditStroke stroke;
        const std::optional<StrokeTool> tool = stroke_tool_for_key(s.value(QStringLiteral("tool")).toString());
        if (!tool) return Failure{stroke_error(i, QStringLiteral("tool must be \"bridge\", \"cut\" or \"erase\""))};
        stroke.tool = *tool;
        const QJsonValue w = s.value(QStringLiteral("w_mm"));
        stroke.w_mm = w.toDouble(-1.0);
        if (!w.isDouble() || !(stroke.w_mm >= BRIDGE_MIN_MM && stroke.w_mm <= BRIDGE_MAX_MM))
            return Failure{stroke_error(i, QStringLiteral("w_mm must be a number from 0.1 to 50"))};
        const QJsonValue pts = s.value(QStringLiteral("pts"));
        if (!pts.isArray() || pts.toArray().isEmpty())
            return Failure{stroke_error(i, QStringLiteral("pts must be a list of at least one [x, y] point"))};
        const QJsonArray points = pts.toArray();
        stroke.pts.reserve(static_cast<std::size_t>(points.size()));
        for (qsizetype k = 0; k < points.size(); ++k) {
            const QJsonArray p = points[k].toArray();
            // Whole numbers are read as doubles too; a point must be two finite numbers.
            if (!points[k].isArray() || p.size() != 2 || !p[0].isDouble() || !p[1].isDouble() || !std::isfinite(p[0].toDouble()) ||
                !std::isfinite(p[1].toDouble()))
                return Failure{stroke_error(i, QStringLiteral("point %1 is not [x, y]").arg(k + 1))};
            stroke.pts.emplace_back(p[0].toDouble(), p[1].toDouble());
        }
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

}  // namespace velmora

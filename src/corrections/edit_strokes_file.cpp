/*
 * Reads and writes correction strokes as JSON text. parse_edit_strokes checks only the JSON
 * syntax, then hands the value to edit_strokes_from_json. That function checks each stroke in turn
 * and stops at the first fault, with a message naming the stroke and point counted from 1.
 * edit_strokes_text builds the text by hand, so the key order and the number format are fixed. The
 * file functions wrap these with a size-limited read and an atomic save.
 */
#include "corrections/edit_strokes_file.h"

#include "common/input_file.h"
#include "common/safe_save.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace velmora {

namespace {
QString stroke_error(qsizetype i, const QString& what)
{
    // Index 0 reads as "stroke 1: …".
    return QStringLiteral("stroke %1: %2").arg(i + 1).arg(what);
}

// The shortest text that reads back as the same double ("0.1", "1e+21", "20").
QByteArray number_text(double v)
{
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}
}  // namespace

Outcome<std::vector<EditStroke>> parse_edit_strokes(const QByteArray& json)
{
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse_error);
    if (parse_error.error != QJsonParseError::NoError)
        return Failure{QStringLiteral("not valid JSON: ") + parse_error.errorString() + QStringLiteral(" at offset %1").arg(parse_error.offset)};
    // A top-level object is passed on too, so it fails with "not a list of strokes".
    return edit_strokes_from_json(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
}

Outcome<std::vector<EditStroke>> edit_strokes_from_json(const QJsonValue& value)
{
    if (!value.isArray()) return Failure{QStringLiteral("not a list of strokes")};
    const QJsonArray list = value.toArray();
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
        // The negated range test keeps both ends, so 0.1 and 50 pass, while 0.09, 50.5 or a string
        // such as "1.5" fail.
        stroke.w_mm = w.toDouble(-1.0);
        if (!w.isDouble() || !(stroke.w_mm >= BRIDGE_MIN_MM && stroke.w_mm <= BRIDGE_MAX_MM))
            return Failure{stroke_error(i, QStringLiteral("w_mm must be a number from 0.1 to 50"))};
        const QJsonValue pts = s.value(QStringLiteral("pts"));
        if (!pts.isArray() || pts.toArray().isEmpty())
            return Failure{stroke_error(i, QStringLiteral("pts must be a list of at least one [x, y] point"))};
        const QJsonArray points = pts.toArray();
        stroke.pts.reserve(static_cast<std::size_t>(points.size()));
        for (qsizetype k = 0; k < points.size(); ++k) {
            // toArray on a non-array gives an empty array, so p.size() is 0 there and the check
            // below rejects it either way.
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

QByteArray edit_strokes_text(const std::vector<EditStroke>& strokes)
{
    QByteArray text("[");
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const EditStroke& s = strokes[i];
        // Each stroke goes on its own line, indented two spaces; an empty list is written as "[]"
        // and a newline.
        text += i == 0 ? "\n  " : ",\n  ";
        // The tool keys in STROKE_TOOLS are plain lowercase words, so toLatin1 keeps them as they
        // are and they need no escaping.
        text += "{\"tool\": \"" + stroke_tool_key(s.tool).toLatin1() + "\", \"pts\": [";
        for (std::size_t k = 0; k < s.pts.size(); ++k) {
            if (k > 0) text += ", ";
            text += '[' + number_text(s.pts[k].x()) + ", " + number_text(s.pts[k].y()) + ']';
        }
        text += "], \"w_mm\": " + number_text(s.w_mm) + '}';
    }
    text += strokes.empty() ? "]\n" : "\n]\n";
    return text;
}

Outcome<std::vector<EditStroke>> read_edit_strokes_file(const QString& path)
{
    // A file past EDIT_STROKES_FILE_MAX_BYTES fails here and never reaches the parser.
    const Outcome<QByteArray> bytes = read_regular_file(path, EDIT_STROKES_FILE_MAX_BYTES);
    if (!bytes) return Failure{bytes.error()};
    return parse_edit_strokes(*bytes);
}

Outcome<void> save_edit_strokes_file(const QString& path, const std::vector<EditStroke>& strokes)
{
    return save_file_atomically(path, edit_strokes_text(strokes));
}

}  // namespace velmora

/*
 * Turns one input's results into words: warning and confirmation lines on err and out, and keys of
 * the per-input JSON summary. FilesReport gathers the outcome of each file as it is written and
 * checked, and fill_json_summary copies its totals into the summary. report_width,
 * report_centerline and report_skipped add further keys to the same object. The islands,
 * narrow-places and stroke-width read-outs go to out only without --json, where the object is the
 * output instead.
 */
#include "cli/trace_summary.h"

#include "cli/trace_options.h"
#include "common/number_text.h"
#include "common/texts.h"
#include "corrections/islands.h"
#include "dxf/spline_converter.h"
#include "export/export_confirmation.h"
#include "geometry/open_paths.h"
#include "import/dxf_picture.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace velmora {

void FilesReport::add_failure(const QString& target, const QString& why, QTextStream& err)
{
    // Each failure is said on err at once and also kept in write_errors as "target: why" for the
    // summary.
    err << "velmora-trace: " << target << ": cannot write: " << why << Qt::endl;
    write_errors << target + QStringLiteral(": ") + why;
}

void FilesReport::add_check(const QString& target, ExportProfile profile, const ExportCheck& check, double ms, QTextStream& err)
{
    // The check time is summed so that fill_json_summary can take it out of the write time.
    check_ms += ms;
    ++checked_files;
    // max_deviation_mm is null when the file could not be read back; only then is the check's
    // error text added.
    QJsonObject file_check{{QStringLiteral("file"), target},
                           {QStringLiteral("profile"), export_profile_key(profile)},
                           {QStringLiteral("max_deviation_mm"), check.max_deviation_mm ? QJsonValue(*check.max_deviation_mm) : QJsonValue()},
                           {QStringLiteral("tolerance_mm"), check.allowed_mm},
                           {QStringLiteral("within_tolerance"), check.within()}};
    if (!check.max_deviation_mm) file_check.insert(QStringLiteral("error"), check.error);
    checks.append(file_check);
    // Files that could not be read back leave the maximum as it was; otherwise the largest value
    // wins, so checks of 0.02 and then 0.05 give 0.05.
    if (check.max_deviation_mm) max_deviation = std::max(max_deviation.value_or(0.0), *check.max_deviation_mm);
    // One failed check sets all_within to false for the rest of the input; nothing sets it back to
    // true.
    if (!check.within()) {
        all_within = false;
        err << "velmora-trace: " << target << ": warning: "
            << (check.max_deviation_mm ? QStringLiteral("largest deviation %1 mm exceeds the tolerance %2 mm")
                                             .arg(fixed_qtext(*check.max_deviation_mm, 4), fixed_qtext(check.allowed_mm, 4))
                                       : QStringLiteral("cannot be read back: ") + check.error)
            << Qt::endl;
    }
}

void report_skipped(const QString& input, const std::vector<std::pair<QString, long long>>& skipped, QJsonObject& summary,
                    QTextStream& err)
{
    err << "velmora-trace: " << input << ": " << skipped_notice(skipped) << Qt::endl;
    QJsonObject kinds;
    // insert replaces an existing key, so if a kind appears twice, only its last count is kept.
    for (const auto& [kind, n] : skipped) kinds.insert(kind, n);
    summary.insert(QStringLiteral("skipped"), kinds);
}

void report_islands(const TraceOptions& options, const IslandReport& islands, QTextStream& out)
{
    // An empty summary line from islands_summary means there is nothing to say, and nothing is
    // printed.
    if (options.json) return;
    if (const QString line = islands_summary(islands.count, islands.n_parts); !line.isEmpty()) out << line << Qt::endl;
}

void report_narrow_places(const TraceOptions& options, const std::vector<NarrowPlace>& places, QTextStream& out)
{
    if (options.json) return;
    if (const QString line = narrow_places_summary(static_cast<int>(places.size())); !line.isEmpty()) out << line << Qt::endl;
}

QJsonArray narrow_places_json(const std::vector<NarrowPlace>& places, int img_w, int img_h, double mm_width)
{
    // x is shifted by the origin and scaled; y is negated so that picture rows, which grow
    // downwards, become millimetres upwards. With a scale of 0.1, a point 10 px below off_y gives
    // y_mm −1.0.
    const ExportOrigin o = export_origin(img_w, img_h, mm_width);
    QJsonArray out;
    for (const NarrowPlace& p : places)
        out.append(QJsonObject{{QStringLiteral("x_mm"), (p.x - o.off_x) * o.scale},
                               {QStringLiteral("y_mm"), -(p.y - o.off_y) * o.scale},
                               {QStringLiteral("width_mm"), p.width * o.scale},
                               {QStringLiteral("kind"), narrow_kind_key(p.kind)}});
    return out;
}

void fill_json_summary(QJsonObject& summary, const TraceOptions& o, const ExportGeometry& g,
                       const IslandReport& islands, const FilesReport& files, const RunTimings& t, const InputTimes& times)
{
    summary.insert(QStringLiteral("outlines"), static_cast<qint64>(g.polylines.size()));
    // Arcs as the file holds them: a circle is one circle, not two half-circle arcs.
    summary.insert(QStringLiteral("arcs"), count_arcs(g));
    summary.insert(QStringLiteral("circles"), count_circles(g));
    summary.insert(QStringLiteral("mode"), path_mode_key(g.mode));
    summary.insert(QStringLiteral("islands"), islands.count);
    summary.insert(QStringLiteral("parts"), islands.n_parts);
    summary.insert(QStringLiteral("files"), files.written);
    summary.insert(QStringLiteral("profile"), export_profile_key(o.profile));
    if (o.check) {
        // null when no file was measured, for instance when every read-back failed.
        summary.insert(QStringLiteral("max_deviation_mm"), files.max_deviation ? QJsonValue(*files.max_deviation) : QJsonValue());
        // Nothing written, nothing checked: neither within nor beyond.
        summary.insert(QStringLiteral("within_tolerance"), files.checked_files > 0 ? QJsonValue(files.all_within) : QJsonValue());
        summary.insert(QStringLiteral("checks"), files.checks);
    }
    // The potrace figure adds the time to write its input, the child process's time and the time
    // to read its output. Checking runs inside the write stage, so it is subtracted there:
    // write_ms 120 with check_ms 45 reports write 75 and check 45.
    summary.insert(QStringLiteral("stages_ms"),
                   QJsonObject{{QStringLiteral("load"), times.load_ms},
                               {QStringLiteral("preprocess"), t.preprocess_ms},
                               {QStringLiteral("potrace"), t.potrace.write_ms + t.potrace.child_ms + t.potrace.read_ms},
                               {QStringLiteral("sampling"), t.sampling_ms},
                               {QStringLiteral("geometry"), times.geometry_ms},
                               {QStringLiteral("write"), times.write_ms - files.check_ms},
                               {QStringLiteral("check"), files.check_ms}});
}

void report_width(QJsonObject& summary, double width_mm, int w, int h, const QString& source)
{
    // A report, read by people and scripts: to 1e-9 mm, so that a PDF page of 360 pt says 127
    // and not 126.99999999999997, while a width the file's units set (a DXF's 2048/1968 of its
    // extents) keeps nine decimals (the files keep their own numbers).
    const auto reported = [](double mm) { return std::round(mm * 1e9) / 1e9; };
    summary.insert(QStringLiteral("width_mm"), reported(width_mm));
    // Height keeps the picture's aspect: 800 × 600 px exported 200 mm wide gives 150 mm. A
    // zero-width picture reports 0 instead of dividing by zero.
    summary.insert(QStringLiteral("height_mm"), reported(w == 0 ? 0.0 : static_cast<double>(h) / w * width_mm));
    summary.insert(QStringLiteral("width_source"), source);
}

void report_folder_failure(const TraceOptions& o, const QString& why, QTextStream& out, QTextStream& err)
{
    // The reason is said once on err; under --json each input still gets its own line, with the
    // error prefixed "write: ".
    err << "velmora-trace: " << why << Qt::endl;
    if (o.json)
        for (const QString& input : o.inputs)
            out << QJsonDocument(QJsonObject{{QStringLiteral("input"), input}, {QStringLiteral("error"), QStringLiteral("write: ") + why}})
                       .toJson(QJsonDocument::Compact)
                << Qt::endl;
}

void report_conversion(const QString& in, const QString& target, int converted, bool json, QTextStream& out)
{
    // Compact JSON keeps the whole confirmation on one line, as each --json result is one line.
    if (json)
        out << QJsonDocument(QJsonObject{{QStringLiteral("input"), in}, {QStringLiteral("output"), target}, {QStringLiteral("converted"), converted}})
                   .toJson(QJsonDocument::Compact)
            << Qt::endl;
    else
        out << dxf::conversion_message(QFileInfo(target).fileName(), converted) << Qt::endl;
}

void report_centerline(const TraceOptions& o, const QString& input, const ExportGeometry& g, const RunResult& traced,
                       int img_w, int img_h, const RunParams& p, QJsonObject& summary, QTextStream& out, QTextStream& err)
{
    // Requires traced.centerline to hold a report, since it is dereferenced without a check.
    const CenterlineReport& c = *traced.centerline;
    // Stroke widths are in picture pixels: 1000 px exported at 250 mm gives 0.25 mm/px, so a
    // median of 4 px reads 1.00 mm. A zero-width picture gives 0 for every width.
    const double mm_per_px = img_w > 0 ? p.mm_width / img_w : 0.0;
    // This warning goes to err whether or not --json is given.
    if (c.wide_areas > 0)
        err << "velmora-trace: " << input << ": "
            << T("⚠  Obszary szersze niż {mm} mm bez linii środkowej: {n}", {{"mm", p.max_stroke_mm}, {"n", c.wide_areas}})
            << Qt::endl;
    if (!o.json) {
        // Without contours there are no widths worth stating, so the line is left out.
        if (!o.quiet && !traced.contours.empty())
            out << T("Szerokość kreski: mediana {median} mm, od {min} do {max} mm",
                     {{"median", fixed_qtext(c.widths.median * mm_per_px, 2)},
                      {"min", fixed_qtext(c.widths.min * mm_per_px, 2)},
                      {"max", fixed_qtext(c.widths.max * mm_per_px, 2)}})
                << Qt::endl;
        // The JSON keys below are written only under --json.
        return;
    }
    // Sets mode to centerline, replacing any mode key already in the summary.
    summary.insert(QStringLiteral("mode"), path_mode_key(PathMode::Centerline));
    summary.insert(QStringLiteral("paths"), static_cast<qint64>(g.polylines.size()));
    summary.insert(QStringLiteral("cut_length_mm"), cut_length(g));
    // Travel before is measured on the traced contours converted to millimetres, in their traced
    // order. Travel after is measured on the exported geometry, in the cut order.
    summary.insert(QStringLiteral("travel_mm_before"), travel_length(path_ends(img_w, img_h, p.mm_width, traced.contours)));
    summary.insert(QStringLiteral("travel_mm_after"), travel_length(path_ends(g)));
    summary.insert(QStringLiteral("stroke_width_mm"), QJsonObject{{QStringLiteral("median"), c.widths.median * mm_per_px},
                                                                  {QStringLiteral("min"), c.widths.min * mm_per_px},
                                                                  {QStringLiteral("max"), c.widths.max * mm_per_px}});
    summary.insert(QStringLiteral("wide_areas"), c.wide_areas);
    summary.insert(QStringLiteral("max_stroke_mm"), p.max_stroke_mm);
}

}  // namespace velmora

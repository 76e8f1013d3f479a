// velmora-trace's summaries: the plain lines (confirmations, warnings, the islands read-out) and
// the JSON object of each input under --json. Only wording; the loop decides what happened.
#pragma once

#include "export/export_check.h"
#include "geometry/export_geometry.h"
#include "vectorize/pipeline.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

struct TraceOptions;

// What the files of one input came to.
struct FilesReport {
    QJsonArray written;
    QJsonArray checks;  // one entry per file checked: a figure for several files would mislead
    QStringList write_errors;
    std::optional<double> max_deviation;
    bool all_within = true;
    int checked_files = 0;
    double check_ms = 0;

    // A file that could not be written: said on err, and kept for the summary's "error".
    void add_failure(const QString& target, const QString& why, QTextStream& err);
    // A file that was checked: its entry in "checks", and a warning on err beyond the tolerance.
    void add_check(const QString& target, ExportProfile profile, const ExportCheck& check, double ms, QTextStream& err);
};

// How long the stages of one input took outside the run itself, in milliseconds.
struct InputTimes {
    double load_ms = 0;
    double geometry_ms = 0;
    double write_ms = 0;  // writing and checking the files
};

// The entities of a DXF drawing that were not drawn: named on err, counted by kind in the summary.
void report_skipped(const QString& input, const std::vector<std::pair<QString, long long>>& skipped, QJsonObject& summary,
                    QTextStream& err);

// The islands and parts read-out after an input's files, unless the summary is JSON.
void report_islands(const TraceOptions& options, const IslandReport& islands, QTextStream& out);

// The narrow places' read-out after the islands' ("⚠ 2 wąskie miejsca"), unless the summary is JSON.
void report_narrow_places(const TraceOptions& options, const std::vector<NarrowPlace>& places, QTextStream& out);

// The narrow places in the export frame: [{x_mm, y_mm, width_mm, kind}], millimetres with y upwards
// from the picture's bottom-right corner, as the exported outlines (img_w × img_h exported mm_width wide).
QJsonArray narrow_places_json(const std::vector<NarrowPlace>& places, int img_w, int img_h, double mm_width);

// The JSON summary of a traced input: outlines, arcs, mode, islands, files, profile, the
// check and the stage times (the size: report_width).
void fill_json_summary(QJsonObject& summary, const TraceOptions& options, const ExportGeometry& geometry,
                       const IslandReport& islands, const FilesReport& files, const RunTimings& run, const InputTimes& times);

// The export size of an input: width_mm, height_mm (of a picture img_w × img_h) and width_source
// ("given", or the kind of file whose stated size set it).
void report_width(QJsonObject& summary, double width_mm, int img_w, int img_h, const QString& source);

// Every input fails at once when the output folder cannot be had: under --json one line each.
void report_folder_failure(const TraceOptions& options, const QString& why, QTextStream& out, QTextStream& err);

// A centre-line run's figures: under --json paths, cut_length_mm, travel_mm_before and
// travel_mm_after (pen-up travel in the traced order and in the cut order), stroke_width_mm
// {median, min, max}, wide_areas and max_stroke_mm; a warning on err for areas too wide to trace.
// Without --json (nor --quiet), the stroke width on out.
void report_centerline(const TraceOptions& options, const QString& input, const ExportGeometry& geometry,
                       const RunResult& traced, int img_w, int img_h, const RunParams& params, QJsonObject& summary,
                       QTextStream& out, QTextStream& err);

// The spline converter's confirmation: a JSON line or the window's sentence.
void report_conversion(const QString& in, const QString& target, int converted, bool json, QTextStream& out);

}  // namespace velmora

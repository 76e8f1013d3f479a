// velmora-trace's options: the command line read into a value, or the usage error that says what
// is wrong with it. Files the options name (--params, --edits) are read and checked here; nothing
// is traced.
#pragma once

#include "common/outcome.h"
#include "corrections/mask_edit.h"
#include "geometry/export_profile.h"
#include "vectorize/potrace_runner.h"
#include "vectorize/vector_params.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <vector>

namespace velmora {

// More tracers than this only cost memory: bands get too thin to pay for a process.
constexpr int MAX_JOBS = 64;

struct TraceOptions {
    QStringList inputs;
    QStringList outputs;
    QString out_dir;
    QStringList formats;
    double width = DEFAULT_MM_WIDTH;
    bool width_auto = false;  // --width auto: the width the file states for its picture (1:1)
    // --crop-to-design [MARGIN_MM]: the picture is cut to its material's box plus this margin.
    std::optional<double> crop_margin_mm;
    // The settings in order of precedence: the preset (named by preset_name), the file, --mode and --set.
    QJsonObject file;
    QJsonObject sets;
    bool material_white = false;
    std::vector<EditStroke> edits;  // picture pixels, width in mm
    QString save_edits;             // --save-edits: where the strokes used are written
    bool auto_bridges = false;      // --auto-bridges: proposed bridges join the strokes before tracing
    double bridge_width_mm = BRIDGE_DEFAULT_MM;  // --bridge-width: their width
    int jobs = default_jobs();
    ExportProfile profile = ExportProfile::Standard;
    double chord_tol_mm = DEFAULT_CHORD_TOL_MM;
    // --max-stroke-width: centre lines only along drawn lines up to this wide; 0 = any.
    double max_stroke_mm = DEFAULT_MAX_STROKE_MM;
    // --min-feature: material or a gap narrower than this is reported; not given, min_feature_width_mm
    // decides (the kerf).
    std::optional<double> min_feature_mm;
    // --kerf: every closed outline moves half of this off the material; 0 (the default) leaves them.
    double kerf_mm = 0;
    bool kerf_given = false;  // a job's kerf holds unless --kerf is given
    bool circles = false;           // --circles: CIRCLE entities in the R12 profile too
    double snap_diameter_mm = 0;    // --snap-diameter: recognised circles' diameters rounded to this step
    bool check = false;
    bool json = false;
    bool quiet = false;  // no progress and no confirmations: only problems (and --json lines)
    bool help = false;
    bool version = false;
    bool list_presets = false;
    bool convert_splines = false;
    QString preset_name;  // as given; resolved once the user presets are read
    // Which of the choices a job (.velmora) also holds were given here: those override the job's.
    bool width_given = false;
    bool material_given = false;
    bool profile_given = false;
    bool chord_tol_given = false;
    bool edits_given = false;
    bool max_stroke_given = false;
    bool snap_given = false;
};

// args without the program name: the options, or the usage error's text (without the program's
// name in front).
Outcome<TraceOptions> parse_trace_options(const QStringList& args);

// --help: the usage, then each setting --set takes with its range.
void write_trace_help(QTextStream& out);

}  // namespace velmora

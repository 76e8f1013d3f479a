#include "cli/trace_cli.h"

#include "cli/trace_options.h"
#include "cli/trace_presets.h"
#include "cli/trace_summary.h"
#include "common/input_file.h"
#include "common/language.h"
#include "common/product.h"
#include "common/texts.h"
#include "corrections/bridge_proposals.h"
#include "corrections/edit_strokes_file.h"
#include "export/export_confirmation.h"
#include "export/export_formats.h"
#include "session/design_crop.h"
#include "session/job_file.h"
#include "session/working_session.h"
#include "vectorize/pipeline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>

namespace velmora {

namespace {

// After a usage error: the message, and where to look; the 20-line help buried the message.
const char* const SEE_HELP = "velmora-trace --help lists the options and the ranges of the settings\n";

// A usage error: the message, then where to look.
int usage_error(const QString& why, QTextStream& err)
{
    err << "velmora-trace: " << why << "\n" << SEE_HELP;
    err.flush();
    return TRACE_USAGE;
}

// Makes --out-dir with its parents, or checks that the folder of each -o file exists: sound when
// the files can go where they are asked to, else why not.
Outcome<void> prepare_output_folders(const TraceOptions& o)
{
    if (!o.out_dir.isEmpty()) {
        std::error_code failure;
        std::filesystem::create_directories(std::filesystem::path(o.out_dir.toStdU16String()), failure);
        if (failure || !QFileInfo(o.out_dir).isDir())
            return Failure{QStringLiteral("cannot create the folder ") + o.out_dir + QStringLiteral(": ") +
                           (failure ? QString::fromLocal8Bit(failure.message()) : QStringLiteral("a file of that name is in the way"))};
    }
    for (const QString& target : o.outputs) {
        const QFileInfo folder(QFileInfo(target).absolutePath());
        if (!folder.isDir())
            return Failure{target + QStringLiteral(": cannot write: the folder ") + QDir::toNativeSeparators(folder.filePath()) +
                           QStringLiteral(" does not exist")};
    }
    return {};
}

// What every input of a run shares.
struct Run {
    const TraceOptions& options;
    VectorParams params;
    RunChoices choices;
    QString saved;  // the window's "saved" word for confirmations
    PotraceSettings tracer;
    const TraceReaders& readers;
};

struct StageWords {
    const char* key;   // before the message in the JSON "error"
    const char* says;  // on the error stream
};
const StageWords& stage_words(int stage)
{
    static const StageWords load{"load", "cannot load"}, vectorize{"vectorize", "vectorization failed"},
        write{"write", "cannot write"};
    return stage == TRACE_LOAD ? load : stage == TRACE_VECTORIZE ? vectorize : write;
}

// The message of the exception being handled (called from a catch block): what a reader or the
// engine threw ends one input, said in these words.
QString thrown_text()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return T("za mało pamięci");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unexpected failure");
    }
}

double elapsed_ms(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The files an input is written to: the -o files, or one a format in the --out-dir folder.
QStringList targets_of(const TraceOptions& o, const QString& input)
{
    QStringList targets = o.outputs;
    for (const QString& f : o.formats) targets << QDir(o.out_dir).filePath(QFileInfo(input).completeBaseName() + u'.' + f);
    return targets;
}

// The export width of one input and where it came from ("given", or the file's kind).
struct ExportWidth {
    double mm = DEFAULT_MM_WIDTH;
    QString source;
};

// --width as given, or with auto the width of a picture `picture_px` wide at the scale its file
// states; a failure, saying why, when the file states none or it falls outside the widths allowed.
Outcome<ExportWidth> export_width(const TraceOptions& o, const std::optional<PictureScale>& scale, int picture_px)
{
    if (!o.width_auto) return ExportWidth{o.width, QStringLiteral("given")};
    if (!scale || !(scale->px_per_mm > 0))
        return Failure{QStringLiteral("--width auto: the file states no size (no resolution, page size or drawing units); give --width in millimetres")};
    const double mm = picture_px / scale->px_per_mm;
    if (!(mm >= MIN_MM_WIDTH && mm <= MAX_MM_WIDTH))
        return Failure{QStringLiteral("--width auto: the file's size gives %1 mm, outside %2 … %3 mm")
                           .arg(mm)
                           .arg(MIN_MM_WIDTH)
                           .arg(MAX_MM_WIDTH)};
    return ExportWidth{mm, size_source_key(scale->source)};
}

// A job (.velmora) as one input: the options with the job's choices where the command line gave
// none, its settings under --params, --mode and --set (a --preset replaces them), and where its
// picture is and how the working picture was cut from it.
struct JobInput {
    TraceOptions options;
    VectorParams params;
    RunChoices choices;
    QString picture;
    QByteArray picture_sha256;
    PictureCut cut;
};

Outcome<JobInput> job_input(const QString& path, const Run& run)
{
    Outcome<Job> read = read_job_file(path);
    if (!read) return Failure{read.error()};
    Job& job = *read;
    const std::optional<QString> picture = located_picture(job);
    if (!picture) {
        // Something else in its place (a folder, a FIFO) is said as such, not as missing.
        for (const QString& place : {job.picture, job.picture_elsewhere})
            if (!place.isEmpty() && QFileInfo::exists(place))
                if (const Outcome<void> regular = check_regular_input(place); !regular)
                    return Failure{QStringLiteral("the job's picture ") + QDir::toNativeSeparators(place) + QStringLiteral(": ") +
                                   regular.error()};
        QString why = QStringLiteral("the job's picture ") + QDir::toNativeSeparators(job.picture) + QStringLiteral(" is missing");
        if (!job.picture_elsewhere.isEmpty() && QDir::cleanPath(job.picture_elsewhere) != job.picture)
            why += QStringLiteral(" (nor is it at ") + QDir::toNativeSeparators(job.picture_elsewhere) + u')';
        return Failure{why + QStringLiteral("; put it back, or open the job in the window and show where it is")};
    }
    const TraceOptions& o = run.options;
    JobInput in{o, run.params, run.choices, *picture, job.picture_sha256, job.cut};
    if (!o.width_given) {
        in.options.width = job.width_mm;
        in.options.width_auto = false;
    }
    if (!o.material_given) in.options.material_white = job.material_white;
    if (!o.profile_given) in.options.profile = job.profile;
    if (!o.chord_tol_given) in.options.chord_tol_mm = job.chord_tol_mm;
    if (!o.kerf_given) in.options.kerf_mm = job.kerf_mm;
    // Given here, the narrowest feature holds; else the job's, else the kerf in use.
    in.choices.min_feature_mm = min_feature_width_mm(o.min_feature_mm ? o.min_feature_mm : job.min_feature_mm, in.options.kerf_mm);
    if (!o.snap_given) in.options.snap_diameter_mm = job.snap_diameter_mm;
    if (!o.max_stroke_given) {
        in.options.max_stroke_mm = job.max_stroke_mm;
        in.choices.max_stroke_mm = job.max_stroke_mm;
    }
    if (!o.edits_given) in.options.edits = std::move(job.strokes);
    if (o.preset_name.isEmpty()) {
        QJsonObject merged = params_json(job.params);
        for (const QJsonObject* layer : {&o.file, &o.sets})
            for (auto it = layer->begin(); it != layer->end(); ++it) merged.insert(it.key(), it.value());
        in.params = normalize_params(merged);
    }
    in.choices.mm_width = in.options.width;
    in.choices.material_white = in.options.material_white;
    in.choices.preview_contours = in.params.path_mode == PathMode::Lines;
    in.choices.centerline = in.params.path_mode == PathMode::Centerline;
    return in;
}

// Traces one input and writes its files. Its exit status; a failure is said on err and under
// "error" in the summary. Exceptions (no memory, a reader's own) leave it with `stage` telling
// where it stood, for the caller to report.
int trace_input(const QString& input, const Run& given, QJsonObject& summary, int& stage, QTextStream& out, QTextStream& err)
{
    stage = TRACE_LOAD;
    const auto load_failure = [&](const QString& why) {
        err << "velmora-trace: " << input << ": cannot load: " << why << Qt::endl;
        summary.insert(QStringLiteral("error"), QStringLiteral("load: ") + why);
        return TRACE_LOAD;
    };
    std::optional<JobInput> job;
    if (is_job_file_name(input)) {
        Outcome<JobInput> read = job_input(input, given);
        if (!read) return load_failure(read.error());
        job.emplace(std::move(read).value());
    }
    const Run run = job ? Run{job->options, job->params, job->choices, given.saved, given.tracer, given.readers} : given;
    const TraceOptions& o = run.options;
    InputTimes times;
    QElapsedTimer clock;
    clock.start();
    Outcome<Decoded> decoded = run.readers.decode(job ? job->picture : input);
    times.load_ms = elapsed_ms(clock);
    if (!decoded) {
        if (job) return load_failure(QDir::toNativeSeparators(job->picture) + QStringLiteral(": ") + decoded.error());
        return load_failure(decoded.error());
    }
    if (!decoded->skipped.empty()) report_skipped(input, decoded->skipped, summary, err);
    // The whole picture is the working one, or the part a job cut, or its design's part: the strokes
    // are in its pixels.
    QPoint corner(0, 0);
    if (job) {
        // A changed picture is traced all the same (the user may have touched it up on purpose),
        // with a warning; one whose size no longer holds the crop cannot be.
        const Outcome<QByteArray> hash = file_sha256(job->picture);
        const bool changed = !hash || *hash != job->picture_sha256;
        if (changed)
            err << "velmora-trace: warning: " << input << ": the picture " << QDir::toNativeSeparators(job->picture)
                << " has changed since the job was saved" << Qt::endl;
        summary.insert(QStringLiteral("picture"), job->picture);
        summary.insert(QStringLiteral("picture_changed"), changed);
        std::optional<cv::Mat> cut = cut_picture(decoded->bgr, job->cut);
        if (!cut)
            return load_failure(QStringLiteral("the job's crop does not fit the picture (%1 × %2 px); it has changed since the job was saved")
                                    .arg(decoded->bgr.cols)
                                    .arg(decoded->bgr.rows));
        decoded->bgr = std::move(*cut);
        corner = QPoint(job->cut.crop.x, job->cut.crop.y);
    }
    // At a given width, the export width of the design's part (less than given where an edge of
    // the picture cut a margin short); 0: as given.
    double cropped_mm = 0;
    if (o.crop_margin_mm) {
        const double px_per_mm = o.width_auto && decoded->scale ? decoded->scale->px_per_mm : 0.0;
        // The design is what will be cut: what the strokes erase is not in it.
        const Outcome<DesignCrop> crop = design_crop(decoded->bgr, run.params, o.material_white, *o.crop_margin_mm, px_per_mm,
                                                     o.width, {o.edits, corner});
        if (crop) {
            decoded->bgr = decoded->bgr(crop->part).clone();
            corner += QPoint(crop->part.x, crop->part.y);
            if (!o.width_auto) cropped_mm = crop->mm_width;
            if (cropped_mm > 0 && cropped_mm != o.width)
                err << "velmora-trace: warning: " << input << ": the picture's edge leaves less than " << *o.crop_margin_mm
                    << " mm around the design; the design keeps its " << o.width - 2 * *o.crop_margin_mm << " mm, the whole is "
                    << cropped_mm << " mm wide" << Qt::endl;
        } else {
            err << "velmora-trace: " << input << ": not cropped to the design: " << crop.error() << Qt::endl;
        }
    }
    const int w = decoded->bgr.cols, h = decoded->bgr.rows;
    Outcome<ExportWidth> width = export_width(o, decoded->scale, w);
    if (!width) {
        err << "velmora-trace: " << input << ": " << width.error() << Qt::endl;
        summary.insert(QStringLiteral("error"), QStringLiteral("size: ") + width.error());
        return TRACE_LOAD;
    }
    if (cropped_mm > 0) width->mm = cropped_mm;
    if (const std::optional<int> dpi = o.width_auto && decoded->scale ? placeholder_dpi(*decoded->scale) : std::nullopt)
        err << "velmora-trace: warning: " << input << ": the picture states " << *dpi
            << " dpi, often a default of cameras and programs rather than its real resolution; check the size (" << width->mm
            << " mm wide) or give --width in millimetres" << Qt::endl;
    RunChoices choices = run.choices;
    choices.mm_width = width->mm;
    // Every stroke this run uses, in full-picture pixels: --save-edits writes them.
    std::vector<EditStroke> strokes = o.edits;
    stage = TRACE_VECTORIZE;
    if (o.auto_bridges) {
        // Proposed on the mask the given strokes make, then traced with them like painted ones.
        const RunParams given_strokes = run_params(run.params, choices, strokes, corner, w);
        const double bridge_px = std::max(1.0, o.bridge_width_mm * px_per_mm(w, width->mm));
        const BridgeProposals proposed = propose_bridges(corrected_mask(decoded->bgr, given_strokes), given_strokes.material_white,
                                                         bridge_px, {ISLANDS_MAX_DRAWN, given_strokes.min_area});
        if (proposed.considered < proposed.islands)
            err << "velmora-trace: warning: " << input << ": bridges proposed for the largest " << proposed.considered << " of "
                << proposed.islands << " islands" << Qt::endl;
        if (proposed.untied > 0)
            err << "velmora-trace: warning: " << input << ": no bridge of " << o.bridge_width_mm << " mm found for " << proposed.untied
                << " islands (each way out would touch another piece)" << Qt::endl;
        const std::vector<EditStroke> added = bridge_strokes(proposed.bridges, corner, o.bridge_width_mm);
        strokes.insert(strokes.end(), added.begin(), added.end());
        summary.insert(QStringLiteral("bridges_added"), static_cast<int>(added.size()));
        summary.insert(QStringLiteral("islands_before_bridges"), proposed.islands);
        if (!o.json && !o.quiet) out << T("Dodane mostki: {n}", {{"n", static_cast<int>(added.size())}}) << Qt::endl;
    }
    const RunParams rp = run_params(run.params, choices, strokes, corner, w);
    const RunResult traced = *vectorize_picture(std::move(decoded->bgr), rp, run.tracer);
    stage = TRACE_WRITE;
    clock.restart();
    const ExportGeometry g = build_export_geometry(w, h, width->mm, run.params.path_mode, traced.contours, traced.geometry,
                                                   {o.profile, o.chord_tol_mm, o.jobs, o.circles || o.profile == ExportProfile::Refined,
                                                    o.snap_diameter_mm, o.kerf_mm, rp.material_white});
    times.geometry_ms = elapsed_ms(clock);
    if (g.kerf_dropped > 0)
        err << "velmora-trace: warning: " << input << ": " << g.kerf_dropped << " outlines narrower than the kerf ("
            << g.kerf_mm << " mm) vanished and were left out" << Qt::endl;
    if (g.snapped_far > 0)
        err << "velmora-trace: warning: " << input << ": rounding diameters to " << o.snap_diameter_mm << " mm moved " << g.snapped_far
            << (g.snapped_far == 1 ? " circle" : " circles") << " by more than " << std::round(g.snap_allowance_mm * 1000) / 1000
            << " mm off the picture's edge (a finer --snap-diameter keeps them)" << Qt::endl;

    // Edge mode's mask holds edges, not material: there is nothing to measure, and an empty list
    // would read as nothing found.
    if (rp.canny && rp.min_feature_mm > 0)
        err << "velmora-trace: warning: " << input << ": narrow places are not searched in edge mode (canny)" << Qt::endl;

    const TracedPicture picture{w, h, width->mm, run.params.path_mode, traced.contours, traced.geometry};
    FilesReport files;
    clock.restart();
    // A picture without an outline gives no file in any format, and says so once.
    const QStringList targets = g.polylines.empty() ? QStringList() : targets_of(o, input);
    if (g.polylines.empty()) err << "velmora-trace: " << input << ": nothing to write (no outline)" << Qt::endl;
    for (const QString& target : targets) {
        const ExportFormat& format = *export_format_for(QFileInfo(target).suffix());
        const Outcome<WrittenFile> file = save_export(format, target, g, picture, o.jobs, o.check);
        if (!file) {
            files.add_failure(target, file.error(), err);
            continue;
        }
        if (!file->written) continue;
        files.written << target;
        if (file->check) files.add_check(target, profile_for_format(o.profile, format), *file->check, file->check_ms, err);
        if (!o.json && !o.quiet)
            out << export_confirmation(QString::fromLatin1(format.tag), run.saved, target, g, file->check,
                                       traced.centerline.has_value())
                << Qt::endl;
    }
    const IslandReport islands = traced.islands.value_or(IslandReport{});
    if (!o.quiet && !traced.centerline) report_islands(o, islands, out);  // parts of centre lines mean nothing
    if (!o.quiet) report_narrow_places(o, traced.narrow, out);
    if (!o.save_edits.isEmpty()) {
        if (const Outcome<void> saved = save_edit_strokes_file(o.save_edits, strokes); !saved)
            files.add_failure(o.save_edits, saved.error(), err);
        else
            summary.insert(QStringLiteral("edits_saved"), o.save_edits);
    }
    times.write_ms = elapsed_ms(clock);
    if (!files.write_errors.isEmpty())
        summary.insert(QStringLiteral("error"), QStringLiteral("write: ") + files.write_errors.join(QStringLiteral("; ")));
    if (o.json) {
        fill_json_summary(summary, o, g, islands, files, traced.timings, times);
        summary.insert(QStringLiteral("min_feature_mm"), rp.min_feature_mm);
        summary.insert(QStringLiteral("kerf_mm"), o.kerf_mm);
        summary.insert(QStringLiteral("kerf_dropped"), g.kerf_dropped);
        if (o.snap_diameter_mm > 0) summary.insert(QStringLiteral("circles_snapped_far"), g.snapped_far);
        if (!rp.canny) summary.insert(QStringLiteral("narrow"), narrow_places_json(traced.narrow, w, h, rp.mm_width));
        report_width(summary, width->mm, w, h, width->source);
    }
    if (traced.centerline) report_centerline(o, input, g, traced, w, h, rp, summary, out, err);
    return files.write_errors.isEmpty() ? TRACE_OK : TRACE_WRITE;
}

// The spline converter of the Output tab, for a file: the count on success.
int convert_splines_cli(const QString& in, const QString& target, bool json, bool quiet, const TraceReaders& readers,
                        QTextStream& out, QTextStream& err)
{
    const SplineFileOutcome done = [&]() -> SplineFileOutcome {
        try {
            return convert_spline_file_to(in, target, readers.convert_spline_file);
        } catch (...) {
            return {Failure{thrown_text()}, JobStep::Read};
        }
    }();
    if (!done.converted) {
        // A result beyond the budget is read, yet cannot be written: that names the output.
        const bool reading = done.failed_step == JobStep::Read;
        err << "velmora-trace: " << (reading ? in : target) << (reading ? ": cannot load: " : ": cannot write: ")
            << done.converted.error() << Qt::endl;
        return reading ? TRACE_LOAD : TRACE_WRITE;
    }
    if (json || !quiet) report_conversion(in, target, *done.converted, json, out);
    return TRACE_OK;
}

// The inputs one after another, with progress; whatever happens to one input is its own failure.
int trace_inputs(const Run& run, QTextStream& out, QTextStream& err)
{
    const TraceOptions& o = run.options;
    int status = TRACE_OK;
    const auto fail = [&](int code) {
        if (status == TRACE_OK) status = code;
    };
    for (qsizetype k = 0; k < o.inputs.size(); ++k) {
        const QString& input = o.inputs[k];
        QElapsedTimer clock;
        clock.start();
        QJsonObject summary{{QStringLiteral("input"), input}};
        int stage = TRACE_LOAD;
        QString thrown;
        // A reader or the engine that throws (no memory for a large drawing, a decoder's own
        // exception) ends this input only; it used to abort the whole batch.
        try {
            fail(trace_input(input, run, summary, stage, out, err));
        } catch (...) {
            thrown = thrown_text();
        }
        if (!thrown.isNull()) {
            const StageWords& words = stage_words(stage);
            err << "velmora-trace: " << input << ": " << words.says << ": " << thrown << Qt::endl;
            summary.insert(QStringLiteral("error"), QLatin1String(words.key) + QStringLiteral(": ") + thrown);
            fail(stage);
        }
        if (o.json) out << QJsonDocument(summary).toJson(QJsonDocument::Compact) << Qt::endl;
        // Progress once an input is done, with its time, on the error stream: the output stream
        // stays for the results (the JSON lines), and a job runner's log shows which file was slow.
        // One input says nothing: a runner that starts one process per file shows its own progress.
        if (o.inputs.size() > 1 && !o.quiet)
            err << "[" << (k + 1) << "/" << o.inputs.size() << "] " << input << " "
                << QString::number(static_cast<double>(clock.elapsed()) / 1000.0, 'f', 1) << " s" << Qt::endl;
    }
    return status;
}

}  // namespace

int run_trace_cli(const QStringList& args, QTextStream& out, QTextStream& err, const TraceReaders& readers)
{
    const Outcome<TraceOptions> parsed = parse_trace_options(args);
    if (!parsed) return usage_error(parsed.error(), err);
    const TraceOptions& o = *parsed;
    if (o.version) {
        out << "velmora-trace " << APP_VERSION << Qt::endl;
        return TRACE_OK;
    }
    if (o.help) {
        write_trace_help(out);
        return TRACE_OK;
    }
    if (o.list_presets) {
        list_presets(out, err);
        return TRACE_OK;
    }
    if (o.convert_splines) return convert_splines_cli(o.inputs.front(), o.outputs.front(), o.json, o.quiet, readers, out, err);
    const Outcome<VectorParams> params = trace_params(o, err);
    if (!params) return usage_error(params.error(), err);
    Run run{o, *params, {}, get_strings().value(QStringLiteral("ok_saved")), default_potrace_settings(), readers};
    run.choices.mm_width = o.width;
    run.choices.hide_bg = true;
    run.choices.material_white = o.material_white;
    run.choices.find_islands = true;
    run.choices.min_feature_mm = min_feature_width_mm(o.min_feature_mm, o.kerf_mm);
    run.choices.preview_contours = run.params.path_mode == PathMode::Lines;  // arcs are fitted to potrace's curves, not to the sampled outlines
    run.choices.centerline = run.params.path_mode == PathMode::Centerline;
    run.choices.max_stroke_mm = o.max_stroke_mm;
    run.tracer.jobs = o.jobs;
    // Where the files go is settled before anything is traced: a missing folder used to let every
    // picture be traced and then fail to be written. --out-dir is made as mkdir -p makes it; the
    // folder of an -o file must exist.
    if (const Outcome<void> folders = prepare_output_folders(o); !folders) {
        report_folder_failure(o, folders.error(), out, err);
        out.flush();
        err.flush();
        return TRACE_WRITE;
    }
    const int status = trace_inputs(run, out, err);
    out.flush();
    err.flush();
    return status;
}

}  // namespace velmora

#include "cli/trace_cli.h"

#include "common/input_file.h"
#include "common/language.h"
#include "common/product.h"
#include "common/texts.h"
#include "common/number_text.h"
#include "export/export_check.h"
#include "export/export_confirmation.h"
#include "export/export_formats.h"
#include "geometry/export_geometry.h"
#include "common/safe_save.h"
#include "corrections/edit_strokes_file.h"
#include "corrections/islands.h"
#include "dxf/spline_converter.h"
#include "import/dxf_picture.h"
#include "import/picture_decoder.h"
#include "presets/builtin_presets.h"
#include "presets/presets_file.h"
#include "vectorize/vector_params.h"
#include "vectorize/pipeline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

namespace velmora {

namespace {

const char* const USAGE =
    "usage: velmora-trace INPUT -o OUT [-o OUT...] [--width MM] [--mode arcs|lines] [--preset NAME]\n"
    "                     [--params FILE.json] [--set KEY=VALUE...] [--material black|white]\n"
    "                     [--edits FILE.json] [--jobs N] [--profile standard|r12|lines|refined]\n"
    "                     [--chord-tolerance MM] [--check] [--json]\n"
    "       velmora-trace INPUT... --out-dir DIR --format dxf[,svg,plt] [same options]\n"
    "       velmora-trace --convert-splines IN.dxf -o OUT.dxf   (model-space splines become polylines)\n"
    "       velmora-trace --list-presets | --help | --version\n"
    "The format of each output comes from its extension (.dxf, .svg, .plt).\n"
    "Settings: a preset (built-in, by its Polish or English name, or one saved in the window), then the\n"
    "file's entries, then each --set.\n"
    "--material: which colour stays as material after cutting (islands and separate parts are\n"
    "counted for it; bridges paint it, cuts the other colour). --edits: correction strokes, a JSON list\n"
    "of {\"tool\": \"bridge\"|\"cut\"|\"erase\", \"pts\": [[x, y], ...] in picture pixels, \"w_mm\": width}.\n"
    "--profile: standard (the path mode's arcs or segments, DXF R2000), r12 (the same in a DXF R12 file),\n"
    "lines (straight edges only, within --chord-tolerance, default 0.01 mm), refined (the fewest arcs and\n"
    "lines within the arc tolerance). --check: each file is read back and its largest deviation from the\n"
    "traced curves reported (max_deviation_mm in --json, and each file's in checks); beyond the tolerance\n"
    "it is a warning. r12 applies to DXF files; SVG and PLT are written as with standard.\n"
    "--jobs: how many potrace processes may trace one picture at once (default: one per core); the\n"
    "files are the same for any number.\n"
    "Exit status: 0 done, 1 bad usage, 2 an input could not be loaded, 3 vectorization failed, 4 writing failed.\n";

// After a usage error: the message, and where to look; the 20-line help buried the message.
const char* const SEE_HELP = "velmora-trace --help lists the options and the ranges of the settings\n";

// Preset names listed on the error stream before "… and N more" (repaired values: as many as
// the log takes, PRESET_REPAIRS_LOGGED).
constexpr qsizetype MAX_NAMES_LISTED = 20;

// More tracers than this only cost memory: bands get too thin to pay for a process.
constexpr int MAX_JOBS = 64;

struct Options {
    QStringList inputs;
    QStringList outputs;
    QString out_dir;
    QStringList formats;
    double width = DEFAULT_MM_WIDTH;
    QJsonObject preset;  // the settings in order of precedence: preset, file, --mode and --set
    QJsonObject file;
    QJsonObject sets;
    bool material_white = false;
    std::vector<EditStroke> edits;  // picture pixels, width in mm
    int jobs = default_jobs();
    ExportProfile profile = ExportProfile::Standard;
    double chord_tol_mm = DEFAULT_CHORD_TOL_MM;
    bool check = false;
    bool json = false;
    bool help = false;
    bool version = false;
    bool list_presets = false;
    bool convert_splines = false;
    QString preset_name;  // as given; resolved once the user presets are read
};

// The user presets, or none with a warning when presets.json cannot be read.
std::vector<UserPreset> user_presets(QTextStream& err)
{
    LoadedPresets loaded = load_user_presets();
    if (loaded.error)
        err << "velmora-trace: warning: " << presets_file_path() << " cannot be read (" << *loaded.error
            << "); only the built-in presets are offered" << Qt::endl;
    if (loaded.ignored)
        err << "velmora-trace: warning: " << presets_file_path() << " is not read (" << *loaded.ignored
            << "); only the built-in presets are offered" << Qt::endl;
    // The first few repairs, then their number: 1000 damaged presets gave 3000 lines a run.
    const std::size_t shown = std::min(loaded.repaired.size(), PRESET_REPAIRS_LOGGED);
    for (std::size_t k = 0; k < shown; ++k) {
        const PresetRepair& r = loaded.repaired[k];
        err << "velmora-trace: warning: " << presets_file_path() << ": preset " << r.name << ": " << r.setting.range.key << " "
            << r.setting.stored << " is outside " << r.setting.range.min << " … " << r.setting.range.max << "; "
            << r.setting.kept << " is used" << Qt::endl;
    }
    if (loaded.repaired.size() > shown)
        err << "velmora-trace: warning: " << presets_file_path() << ": … and " << (loaded.repaired.size() - shown)
            << " more values outside their ranges" << Qt::endl;
    if (loaded.beyond_cap > 0)
        err << "velmora-trace: warning: " << presets_file_path() << " holds more than " << PRESETS_MAX << " presets; the last "
            << loaded.beyond_cap << " are not read" << Qt::endl;
    return std::move(loaded.presets);
}

// A built-in preset by either of its names, then a user preset by its name, ignoring case.
std::optional<VectorParams> find_preset(const QString& wanted, const std::vector<UserPreset>& users)
{
    if (const std::optional<QString> polish = find_builtin_preset(wanted)) return builtin_preset_params(*polish);
    const QString lower = wanted.trimmed().toLower();
    for (const UserPreset& p : users)
        if (p.name.toLower() == lower) return p.params;
    return std::nullopt;
}

QStringList preset_names(const std::vector<UserPreset>& users)
{
    QStringList names;
    for (const BuiltinPreset& p : builtin_presets())
        names << QString::fromUtf8(p.name) + QStringLiteral(" / ") + EN_TEXTS.value(QString::fromUtf8(p.name));
    for (const UserPreset& p : users) names << p.name;
    return names;
}

// What is wrong with one entry of a parameter file, as --set would say it of the same value; empty
// when it is sound. Values that normalize_params would quietly drop ("1e6", [1000000], a key
// misspelt) or cut to the int range (1e300 read as 2147483647) are named here as written.
QString file_setting_error(const QString& key, const QJsonValue& value)
{
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isBool()) {
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        // A whole number as digits, so that 2147483647 reads as such; anything else as written.
        text = std::trunc(d) == d && std::abs(d) < 1e15 ? QString::number(static_cast<qint64>(d)) : QString::number(d);
    } else {
        text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
    }
    // A whole number given as text ("15") is taken, as the window's stored sets take it.
    QJsonValue parsed;
    return parse_setting(key, text, &parsed);
}

// Fills o from args; an error text on bad usage.
QString parse(const QStringList& args, Options& o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&](QString& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("-o")) {
            if (!next(v)) return QStringLiteral("-o needs a file");
            o.outputs << v;
        } else if (a == QLatin1String("--out-dir")) {
            if (!next(o.out_dir)) return QStringLiteral("--out-dir needs a folder");
        } else if (a == QLatin1String("--format")) {
            if (!next(v)) return QStringLiteral("--format needs a list");
            o.formats = v.toLower().split(u',', Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--width")) {
            bool ok = false;
            if (!next(v) || (o.width = v.toDouble(&ok), !ok) || !std::isfinite(o.width) || o.width < 0.1 || o.width > 99999.0)
                return QStringLiteral("--width needs millimetres between 0.1 and 99999");
        } else if (a == QLatin1String("--mode")) {
            if (!next(v) || (v != QLatin1String("arcs") && v != QLatin1String("lines")))
                return QStringLiteral("--mode is arcs or lines");
            o.sets.insert(QStringLiteral("path_mode"), v);
        } else if (a == QLatin1String("--params")) {
            if (!next(v)) return QStringLiteral("--params needs a file");
            if (const QString why = not_a_regular_input(v); !why.isEmpty()) return QStringLiteral("cannot read ") + v + QStringLiteral(": ") + why;
            QFile f(v);
            if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read ") + v + QStringLiteral(": ") + f.errorString();
            QJsonParseError parse_error;
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse_error);
            if (parse_error.error != QJsonParseError::NoError)
                return v + QStringLiteral(" is not valid JSON: ") + parse_error.errorString();
            if (!doc.isObject()) return v + QStringLiteral(" does not hold a parameter set (a JSON object)");
            o.file = doc.object();
            for (auto it = o.file.begin(); it != o.file.end(); ++it)
                if (const QString why = file_setting_error(it.key(), it.value()); !why.isEmpty()) return v + QStringLiteral(": ") + why;
            // A file's values are held to the ranges --set allows: a blur of 10^6 ran for minutes
            // at 3.2 GB, a block of 10^9 threw, and 2·blur+1 overflowed.
            VectorParams from_file = normalize_params(o.file);
            if (const std::vector<ClampedSetting> outside = clamp_to_ranges(from_file); !outside.empty())
                return v + QStringLiteral(": ") + range_text(outside.front().range) +
                       QStringLiteral("; %1 is outside").arg(outside.front().stored);
        } else if (a == QLatin1String("--preset")) {
            if (!next(o.preset_name)) return QStringLiteral("--preset needs a name");
        } else if (a == QLatin1String("--set")) {
            if (!next(v) || !v.contains(u'=')) return QStringLiteral("--set needs KEY=VALUE");
            const QString key = v.section(u'=', 0, 0);
            QJsonValue value;
            if (const QString why = parse_setting(key, v.section(u'=', 1), &value); !why.isEmpty())
                return QStringLiteral("--set ") + v + QStringLiteral(": ") + why;
            o.sets.insert(key, value);
        } else if (a == QLatin1String("--material")) {
            if (!next(v) || (v != QLatin1String("black") && v != QLatin1String("white")))
                return QStringLiteral("--material is black or white");
            o.material_white = v == QLatin1String("white");
        } else if (a == QLatin1String("--edits")) {
            if (!next(v)) return QStringLiteral("--edits needs a file");
            if (const QString why = not_a_regular_input(v); !why.isEmpty()) return QStringLiteral("cannot read ") + v + QStringLiteral(": ") + why;
            QFile f(v);
            if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read ") + v + QStringLiteral(": ") + f.errorString();
            EditStrokesFile read = parse_edit_strokes(f.readAll());
            if (!read.error.isEmpty()) return v + QStringLiteral(": ") + read.error;
            o.edits = std::move(read.strokes);
        } else if (a == QLatin1String("--jobs")) {
            bool ok = false;
            if (!next(v) || (o.jobs = v.toInt(&ok), !ok) || o.jobs < 1 || o.jobs > MAX_JOBS)
                return QStringLiteral("--jobs needs a whole number between 1 and ") + QString::number(MAX_JOBS);
        } else if (a == QLatin1String("--profile")) {
            const std::optional<ExportProfile> p = next(v) ? export_profile_for_key(v) : std::nullopt;
            if (!p) return QStringLiteral("--profile is standard, r12, lines or refined");
            o.profile = *p;
        } else if (a == QLatin1String("--chord-tolerance")) {
            bool ok = false;
            if (!next(v) || (o.chord_tol_mm = v.toDouble(&ok), !ok) || !std::isfinite(o.chord_tol_mm) ||
                o.chord_tol_mm < MIN_CHORD_TOL_MM || o.chord_tol_mm > MAX_CHORD_TOL_MM)
                return QStringLiteral("--chord-tolerance needs millimetres between ") + QString::number(MIN_CHORD_TOL_MM) +
                       QStringLiteral(" and ") + QString::number(MAX_CHORD_TOL_MM);
        } else if (a == QLatin1String("--check")) {
            o.check = true;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--convert-splines")) {
            o.convert_splines = true;
        } else if (a == QLatin1String("--list-presets")) {
            o.list_presets = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            return QStringLiteral("unknown option ") + a;
        } else {
            o.inputs << a;
        }
    }
    if (o.help || o.version || o.list_presets) return {};  // nothing else matters
    if (o.inputs.isEmpty()) return QStringLiteral("no input");
    if (o.convert_splines) {
        if (o.inputs.size() != 1 || o.outputs.size() != 1 || !o.out_dir.isEmpty())
            return QStringLiteral("--convert-splines takes one input and one -o output");
        return {};
    }
    if (o.out_dir.isEmpty() != o.formats.isEmpty()) return QStringLiteral("--out-dir and --format go together");
    if (!o.out_dir.isEmpty() && !o.outputs.isEmpty()) return QStringLiteral("use either -o or --out-dir");
    if (o.out_dir.isEmpty() && o.outputs.isEmpty()) return QStringLiteral("no output (-o or --out-dir)");
    if (!o.outputs.isEmpty() && o.inputs.size() != 1) return QStringLiteral("-o takes one input; use --out-dir for many");
    for (const QString& f : o.formats) {
        if (!export_format_for(f)) return QStringLiteral("unknown format ") + f;
    }
    // Two inputs of the same name would write the same files in the output folder.
    QStringList stems;
    for (const QString& in : o.inputs) {
        const QString stem = QFileInfo(in).completeBaseName();
        if (!o.out_dir.isEmpty() && stems.contains(stem))
            return QStringLiteral("two inputs are named ") + stem + QStringLiteral(": their outputs in ") + o.out_dir +
                   QStringLiteral(" would overwrite each other");
        stems << stem;
    }
    for (const QString& out : o.outputs) {
        if (!export_format_for(QFileInfo(out).suffix()))
            return QStringLiteral("cannot tell the format of ") + out + QStringLiteral(" (use .dxf, .svg or .plt)");
    }
    return {};
}

// The spline converter of the Output tab, for a file: the count on success.
int convert_splines_cli(const QString& in, const QString& target, bool json, const TraceReaders& readers, QTextStream& out,
                        QTextStream& err)
{
    dxf::Conversion c;
    try {
        c = readers.convert_spline_file(in);
    } catch (const std::bad_alloc&) {
        c = {{}, 0, T("za mało pamięci")};
    } catch (const std::exception& e) {
        c = {{}, 0, QString::fromUtf8(e.what())};
    } catch (...) {
        c = {{}, 0, QStringLiteral("unexpected failure")};
    }
    if (c.too_large) {  // read, but its result is beyond the budget: nothing is written
        err << "velmora-trace: " << target << ": cannot write: " << c.error << Qt::endl;
        return TRACE_WRITE;
    }
    if (!c.error.isEmpty()) {
        err << "velmora-trace: " << in << ": cannot load: " << c.error << Qt::endl;
        return TRACE_LOAD;
    }
    if (const QString why = save_file_atomically(target, c.text); !why.isEmpty()) {
        err << "velmora-trace: " << target << ": cannot write: " << why << Qt::endl;
        return TRACE_WRITE;
    }
    if (json)
        out << QJsonDocument(QJsonObject{{QStringLiteral("input"), in}, {QStringLiteral("output"), target}, {QStringLiteral("converted"), c.converted}})
                   .toJson(QJsonDocument::Compact)
            << Qt::endl;
    else
        out << dxf::conversion_message(QFileInfo(target).fileName(), c.converted) << Qt::endl;
    return TRACE_OK;
}

// Makes --out-dir with its parents, or checks that the folder of each -o file exists; empty when
// the files can go where they are asked to, else why not.
QString prepare_output_folders(const Options& o)
{
    if (!o.out_dir.isEmpty()) {
        std::error_code failure;
        std::filesystem::create_directories(std::filesystem::path(o.out_dir.toStdU16String()), failure);
        if (failure || !QFileInfo(o.out_dir).isDir())
            return QStringLiteral("cannot create the folder ") + o.out_dir + QStringLiteral(": ") +
                   (failure ? QString::fromLocal8Bit(failure.message()) : QStringLiteral("a file of that name is in the way"));
    }
    for (const QString& target : o.outputs) {
        const QFileInfo folder(QFileInfo(target).absolutePath());
        if (!folder.isDir())
            return target + QStringLiteral(": cannot write: the folder ") + QDir::toNativeSeparators(folder.filePath()) +
                   QStringLiteral(" does not exist");
    }
    return {};
}

// What every input of a run shares.
struct Run {
    const Options& options;
    VectorParams params;
    bool arcs;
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

// Traces one input and writes its files. Its exit status; a failure is said on err and under
// "error" in the summary. Exceptions (no memory, a reader's own) leave it with `stage` telling
// where it stood, for the caller to report.
int trace_input(const QString& input, const Run& run, QJsonObject& summary, int& stage, QTextStream& out, QTextStream& err)
{
    const Options& o = run.options;
    stage = TRACE_LOAD;
    QElapsedTimer clock;
    clock.start();
    Decoded decoded = run.readers.decode(input);
    const double load_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!decoded.ok()) {
        err << "velmora-trace: " << input << ": cannot load: " << decoded.error << Qt::endl;
        summary.insert(QStringLiteral("error"), QStringLiteral("load: ") + decoded.error);
        return TRACE_LOAD;
    }
    // A DXF drawing's entities that were not drawn: named, and counted by kind in the summary.
    if (!decoded.skipped.empty()) {
        err << "velmora-trace: " << input << ": " << skipped_notice(decoded.skipped) << Qt::endl;
        QJsonObject skipped;
        for (const auto& [kind, n] : decoded.skipped) skipped.insert(kind, n);
        summary.insert(QStringLiteral("skipped"), skipped);
    }
    RunParams rp;
    static_cast<RasterParams&>(rp) = run.params;
    rp.mm_width = o.width;
    rp.hide_bg = true;
    const int w = decoded.bgr.cols, h = decoded.bgr.rows;
    rp.material_white = o.material_white;
    rp.find_islands = true;
    rp.preview_contours = !run.arcs;  // arcs are fitted to potrace's curves, not to the sampled outlines
    // The strokes keep their millimetres: their widths in pixels follow this picture and width.
    rp.edits = mask_edits(view_strokes(o.edits, QPoint(0, 0), px_per_mm(w, o.width)), o.material_white);
    stage = TRACE_VECTORIZE;
    const RunResult traced = *vectorize_picture(std::move(decoded.bgr), rp, run.tracer);
    stage = TRACE_WRITE;
    clock.restart();
    const ExportGeometry g = build_export_geometry(w, h, o.width, run.arcs, traced.contours, traced.geometry, {o.profile, o.chord_tol_mm, o.jobs});
    const double geometry_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    QStringList targets = o.outputs;
    for (const QString& f : o.formats)
        targets << QDir(o.out_dir).filePath(QFileInfo(input).completeBaseName() + u'.' + f);
    QJsonArray written;
    QJsonArray checks;  // one entry per file checked: a figure for several files would mislead
    QStringList write_errors;
    std::optional<double> max_deviation;
    bool all_within = true;
    int checked_files = 0;
    double check_ms = 0;
    clock.restart();
    // A picture without an outline gives no file in any format, and says so once.
    if (g.polylines.empty()) {
        err << "velmora-trace: " << input << ": nothing to write (no outline)" << Qt::endl;
        targets.clear();
    }
    for (const QString& target : targets) {
        const ExportFormat& format = *export_format_for(QFileInfo(target).suffix());
        const std::optional<QByteArray> bytes = format.document(g, o.jobs);
        if (!bytes) continue;  // the writers agree: no outline, no document
        const QString why = save_file_atomically(target, *bytes);
        if (!why.isEmpty()) {
            err << "velmora-trace: " << target << ": cannot write: " << why << Qt::endl;
            write_errors << target + QStringLiteral(": ") + why;
            continue;
        }
        written << target;
        std::optional<ExportCheck> checked;
        if (o.check) {
            QElapsedTimer check_clock;
            check_clock.start();
            checked = check_written_file(format, target, g, traced.geometry, w, h, o.width, o.jobs);
            check_ms += static_cast<double>(check_clock.nsecsElapsed()) / 1e6;
            ++checked_files;
            QJsonObject file_check{{QStringLiteral("file"), target},
                                   {QStringLiteral("profile"), export_profile_key(profile_for_format(o.profile, format))},
                                   {QStringLiteral("max_deviation_mm"), checked->max_deviation_mm ? QJsonValue(*checked->max_deviation_mm) : QJsonValue()},
                                   {QStringLiteral("tolerance_mm"), checked->allowed_mm},
                                   {QStringLiteral("within_tolerance"), checked->within()}};
            if (!checked->max_deviation_mm) file_check.insert(QStringLiteral("error"), checked->error);
            checks.append(file_check);
            if (checked->max_deviation_mm) max_deviation = std::max(max_deviation.value_or(0.0), *checked->max_deviation_mm);
            if (!checked->within()) {
                all_within = false;
                err << "velmora-trace: " << target << ": warning: "
                    << (checked->max_deviation_mm ? QStringLiteral("largest deviation %1 mm exceeds the tolerance %2 mm")
                                                        .arg(fixed_qtext(*checked->max_deviation_mm, 4), fixed_qtext(checked->allowed_mm, 4))
                                                  : QStringLiteral("cannot be read back: ") + checked->error)
                    << Qt::endl;
            }
        }
        if (!o.json)
            out << export_confirmation(QString::fromLatin1(format.tag), run.saved, target, g.mode, g.polylines, o.profile, checked)
                << Qt::endl;
    }
    const IslandReport islands = traced.islands.value_or(IslandReport{});
    if (!o.json && (islands.count > 0 || islands.n_parts > 0)) {
        QStringList pieces;
        if (islands.count > 0) pieces << islands_text(islands.count);
        if (islands.n_parts > 0) pieces << parts_text(islands.n_parts);
        out << "⚠  " << pieces.join(QStringLiteral("  ·  ")) << Qt::endl;
    }
    const double write_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!write_errors.isEmpty()) summary.insert(QStringLiteral("error"), QStringLiteral("write: ") + write_errors.join(QStringLiteral("; ")));
    if (o.json) {
        const RunTimings& t = traced.timings;
        summary.insert(QStringLiteral("outlines"), static_cast<qint64>(g.polylines.size()));
        summary.insert(QStringLiteral("arcs"), count_arcs(g.polylines));
        summary.insert(QStringLiteral("mode"), g.mode);
        summary.insert(QStringLiteral("width_mm"), o.width);
        summary.insert(QStringLiteral("height_mm"), w == 0 ? 0.0 : static_cast<double>(h) / w * o.width);
        summary.insert(QStringLiteral("islands"), islands.count);
        summary.insert(QStringLiteral("parts"), islands.n_parts);
        summary.insert(QStringLiteral("files"), written);
        summary.insert(QStringLiteral("profile"), export_profile_key(o.profile));
        if (o.check) {
            summary.insert(QStringLiteral("max_deviation_mm"), max_deviation ? QJsonValue(*max_deviation) : QJsonValue());
            // Nothing written, nothing checked: neither within nor beyond.
            summary.insert(QStringLiteral("within_tolerance"), checked_files > 0 ? QJsonValue(all_within) : QJsonValue());
            summary.insert(QStringLiteral("checks"), checks);
        }
        summary.insert(QStringLiteral("stages_ms"),
                       QJsonObject{{QStringLiteral("load"), load_ms},
                                   {QStringLiteral("preprocess"), t.preprocess_ms},
                                   {QStringLiteral("potrace"), t.potrace.write_ms + t.potrace.child_ms + t.potrace.read_ms},
                                   {QStringLiteral("sampling"), t.sampling_ms},
                                   {QStringLiteral("geometry"), geometry_ms},
                                   {QStringLiteral("write"), write_ms - check_ms},
                                   {QStringLiteral("check"), check_ms}});
    }
    return write_errors.isEmpty() ? TRACE_OK : TRACE_WRITE;
}

}  // namespace

int run_trace_cli(const QStringList& args, QTextStream& out, QTextStream& err, const TraceReaders& readers)
{
    Options o;
    QString why;
    try {
        why = parse(args, o);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory to read the files the options name");
    }
    if (!why.isEmpty()) {
        err << "velmora-trace: " << why << "\n" << SEE_HELP;
        err.flush();
        return TRACE_USAGE;
    }
    if (o.version) {
        out << "velmora-trace " << APP_VERSION << Qt::endl;
        return TRACE_OK;
    }
    if (o.help) {
        out << USAGE << "Settings for --set KEY=VALUE:\n";
        for (const SettingRange& r : SETTING_RANGES) out << "  " << r.key << "  " << r.min << " … " << r.max << "\n";
        out << "  adaptive, canny, invert  true or false\n  path_mode  arcs or lines" << Qt::endl;
        return TRACE_OK;
    }
    if (o.list_presets) {
        const std::vector<UserPreset> users = user_presets(err);
        for (const BuiltinPreset& p : builtin_presets())
            out << QString::fromUtf8(p.name) << " / " << EN_TEXTS.value(QString::fromUtf8(p.name)) << "  (built-in)\n";
        for (const UserPreset& p : users) out << p.name << "\n";
        out.flush();
        return TRACE_OK;
    }
    if (o.convert_splines) return convert_splines_cli(o.inputs.front(), o.outputs.front(), o.json, readers, out, err);
    if (!o.preset_name.isEmpty()) {
        const std::vector<UserPreset> users = user_presets(err);
        const std::optional<VectorParams> preset = find_preset(o.preset_name, users);
        if (!preset) {
            const QStringList names = preset_names(users);
            err << "velmora-trace: no preset " << o.preset_name << "; there are: " << names.first(std::min(names.size(), MAX_NAMES_LISTED)).join(QStringLiteral("; "));
            if (names.size() > MAX_NAMES_LISTED) err << "; … and " << (names.size() - MAX_NAMES_LISTED) << " more (--list-presets lists them all)";
            err << "\n" << SEE_HELP;
            err.flush();
            return TRACE_USAGE;
        }
        o.preset = params_json(*preset);
    }
    QJsonObject merged = o.preset;
    for (const QJsonObject* layer : {&o.file, &o.sets})
        for (auto it = layer->begin(); it != layer->end(); ++it) merged.insert(it.key(), it.value());
    Run run{o, normalize_params(merged), false, get_strings().value(QStringLiteral("ok_saved")), default_potrace_settings(), readers};
    run.arcs = run.params.path_mode == QLatin1String("arcs");
    run.tracer.jobs = o.jobs;
    int status = TRACE_OK;
    const auto fail = [&](int code) {
        if (status == TRACE_OK) status = code;
    };
    // Where the files go is settled before anything is traced: a missing folder used to let every
    // picture be traced and then fail to be written. --out-dir is made as mkdir -p makes it; the
    // folder of an -o file must exist.
    if (const QString why = prepare_output_folders(o); !why.isEmpty()) {
        err << "velmora-trace: " << why << Qt::endl;
        if (o.json)
            for (const QString& input : o.inputs)
                out << QJsonDocument(QJsonObject{{QStringLiteral("input"), input}, {QStringLiteral("error"), QStringLiteral("write: ") + why}})
                           .toJson(QJsonDocument::Compact)
                    << Qt::endl;
        out.flush();
        err.flush();
        return TRACE_WRITE;
    }

    for (qsizetype k = 0; k < o.inputs.size(); ++k) {
        const QString& input = o.inputs[k];
        // Progress on the output stream, unless that carries the JSON summaries.
        if (o.inputs.size() > 1) (o.json ? err : out) << "[" << (k + 1) << "/" << o.inputs.size() << "] " << input << Qt::endl;
        QJsonObject summary{{QStringLiteral("input"), input}};
        int stage = TRACE_LOAD;
        QString thrown;
        // A reader or the engine that throws (no memory for a large drawing, a decoder's own
        // exception) ends this input only; it used to abort the whole batch.
        try {
            fail(trace_input(input, run, summary, stage, out, err));
        } catch (const std::bad_alloc&) {
            thrown = T("za mało pamięci");
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
        } catch (...) {
            thrown = QStringLiteral("unexpected failure");
        }
        if (!thrown.isNull()) {
            const StageWords& words = stage_words(stage);
            err << "velmora-trace: " << input << ": " << words.says << ": " << thrown << Qt::endl;
            summary.insert(QStringLiteral("error"), QLatin1String(words.key) + QStringLiteral(": ") + thrown);
            fail(stage);
        }
        if (o.json) out << QJsonDocument(summary).toJson(QJsonDocument::Compact) << Qt::endl;
    }
    out.flush();
    err.flush();
    return status;
}

}  // namespace velmora

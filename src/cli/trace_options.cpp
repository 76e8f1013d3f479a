/*
 * Turns the trace command's argument list into a TraceOptions, or into one message naming the
 * first thing found wrong. parse_args walks the arguments once, in order. It fills the options and
 * reads any --params and --edits file as soon as it meets one. After the loop it checks how the
 * options combine: outputs against an output folder, the number of inputs, the formats, and inputs
 * that share a name. parse_trace_options wraps parse_args, so running out of memory while reading
 * those files becomes a failure rather than an exception. write_trace_help prints this usage text
 * and then the range of each numeric setting.
 */
#include "cli/trace_options.h"

#include "common/input_file.h"
#include "corrections/edit_strokes_file.h"
#include "corrections/narrow_places.h"
#include "export/export_formats.h"
#include "geometry/kerf_offset.h"
#include "session/design_crop.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <new>
#include <optional>

namespace velmora {

namespace {

// Printed first by write_trace_help, ahead of the list of setting ranges; the exit codes at its
// end are the TraceExit values of the trace command.
const char* const USAGE =
    "usage: velmora-trace INPUT -o OUT [-o OUT...] [--width MM|auto] [--mode arcs|lines|centerline] [--preset NAME]\n"
    "                     [--params FILE.json] [--set KEY=VALUE...] [--material black|white]\n"
    "                     [--edits FILE.json] [--jobs N] [--profile standard|r12|lines|refined]\n"
    "                     [--chord-tolerance MM] [--save-edits FILE.json] [--check] [--json]\n"
    "                     [--crop-to-design [MARGIN_MM]] [--quiet] [--circles] [--snap-diameter MM]\n"
    "                     [--auto-bridges [--bridge-width MM]]\n"
    "                     [--min-feature MM] [--kerf MM]\n"
    "       velmora-trace INPUT... --out-dir DIR --format dxf[,svg,plt] [same options]\n"
    "       velmora-trace JOB.velmora -o OUT [same options]   (a job saved in the window)\n"
    "       velmora-trace --convert-splines IN.dxf -o OUT.dxf   (model-space splines become polylines)\n"
    "       velmora-trace --list-presets | --help | --version\n"
    "The format of each output comes from its extension (.dxf, .svg, .plt).\n"
    "Settings: a preset (built-in, by its Polish or English name, or one saved in the window), then the\n"
    "file's entries, then each --set.\n"
    "--material: which colour stays as material after cutting (islands and separate parts are\n"
    "counted for it; bridges paint it, cuts the other colour). --edits: correction strokes, a JSON list\n"
    "of {\"tool\": \"bridge\"|\"cut\"|\"erase\", \"pts\": [[x, y], ...] in picture pixels, \"w_mm\": width}.\n"
    "--auto-bridges: bridges proposed for every island (the largest 400) join the strokes, after\n"
    "those of --edits, before tracing; --bridge-width: their width, 0.1 to 50 mm (default 1.5 mm).\n"
    "--save-edits: writes the strokes the run used in the --edits format (one input only).\n"
    "A job (.velmora) brings its picture, crop, strokes, settings, width, material, profile, kerf,\n"
    "narrowest feature, circles' diameter step and widest centre-line stroke; options given as well\n"
    "override the job's (--preset, --params, --mode and --set go over its settings,\n"
    "--edits replaces its strokes). A job whose picture is missing fails; a changed picture is warned of.\n"
    "--profile: standard (the path mode's arcs or segments, DXF R2000), r12 (the same in a DXF R12 file),\n"
    "lines (straight edges only, within --chord-tolerance, default 0.01 mm), refined (the fewest arcs and\n"
    "lines within the arc tolerance). --check: each file is read back and its largest deviation from the\n"
    "traced curves reported (max_deviation_mm in --json, and each file's in checks); beyond the tolerance\n"
    "it is a warning. r12 applies to DXF files; SVG and PLT are written as with standard.\n"
    "Circles: the refined profile writes a closed outline that is a circle as one circle (DXF CIRCLE,\n"
    "SVG <circle>, PLT two half-circle arcs); --circles does the same in r12 (standard and lines never).\n"
    "--snap-diameter MM: the diameters of those circles are rounded to this step (0.1 for scanned paper;\n"
    "0: as fitted);\n"
    "a step that moves circles off the picture's edge by more than the fit allows is warned of.\n"
    "--width: the width of the whole picture in the export; auto takes the size the file states (a\n"
    "picture's resolution, a PDF page's size, a DXF drawing's units; unitless counts as mm) and fails\n"
    "for a file that states none. --crop-to-design [MARGIN_MM]: the picture is cut to the box of its\n"
    "material plus the margin (default 2 mm), so that the width measures the design, not the paper.\n"
    "--min-feature MM: material or a gap between outlines narrower than this is reported as a narrow\n"
    "place (a count, or each place under narrow in --json); 0 looks for none; the default is the kerf.\n"
    "--kerf MM: the width the beam or bit removes (0 to 10, default 0): every closed outline is written\n"
    "half of it off the material (parts grow, holes shrink; arcs stay concentric arcs, opening corners\n"
    "are rounded), in every format and profile; centre lines stay. Outlines the kerf closes (a hole or\n"
    "slit narrower than it) are left out with a warning; --json adds kerf_mm and kerf_dropped.\n"
    "--mode centerline: one path along the middle of every drawn line (engraving, pen plotters, marking),\n"
    "open where a line ends, closed for a ring, ordered and turned for short pen-up travel; areas wider\n"
    "than --max-stroke-width MM (default 5; 0: any) get none and a warning. --json adds paths,\n"
    "cut_length_mm, travel_mm_before, travel_mm_after and stroke_width_mm. The profiles' arcs, lines and\n"
    "R12 apply; refined and circles do not.\n"
    "--jobs: how many potrace processes may trace one picture at once (default: one per core); the\n"
    "files are the same for any number.\n"
    "Several inputs: a progress line each on the error stream ([12/1000] name.png 0.4 s). --quiet: no\n"
    "progress and no confirmations, only problems (and the --json lines).\n"
    "Exit status: 0 done, 1 bad usage, 2 an input could not be loaded (or sized by --width auto), 3 vectorization failed, 4 writing failed.\n";

// One entry of a parameter file checked as --set would check the same value. Values that normalize_params would quietly drop ("1e6", [1000000], a key
// misspelt) or cut to the int range (1e300 read as 2147483647) are named here as written.
Outcome<QJsonValue> checked_file_setting(const QString& key, const QJsonValue& value)
{
    // The JSON value is turned into the text that --set would have received, so parse_setting
    // judges both sources by one rule.
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isBool()) {
        // A boolean becomes the words parse_setting accepts for the true/false settings.
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        // A whole number as digits, so that 2147483647 reads as such; anything else as written.
        text = std::trunc(d) == d && std::abs(d) < 1e15 ? QString::number(static_cast<qint64>(d)) : QString::number(d);
    } else {
        // For arrays, objects and null, the value is wrapped in a one-element array, written
        // compactly, and the outer brackets are cut off, leaving the value's own JSON text. For
        // example, [1000000] gives "[[1000000]]" and then "[1000000]", and null gives "null".
        // parse_setting can then quote it in its error.
        text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
    }
    // A whole number given as text ("15") is taken, as the window's stored sets take it.
    return parse_setting(key, text);
}

// The options of args, or what is wrong with them.
Outcome<TraceOptions> parse_args(const QStringList& args)
{
    TraceOptions o;
    // Kept apart from the options because --bridge-width is only checked against --auto-bridges
    // after the loop, so the two may come in either order.
    bool bridge_width_given = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the following argument as this option's value and advances i past it. It returns
        // false at the end of the list, so each option can report its own missing value.
        const auto next = [&](QString& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("-o")) {
            if (!next(v)) return Failure{QStringLiteral("-o needs a file")};
            // -o may repeat; each file is appended, and the check after the loop allows it only
            // with one input.
            o.outputs << v;
        } else if (a == QLatin1String("--out-dir")) {
            if (!next(o.out_dir)) return Failure{QStringLiteral("--out-dir needs a folder")};
        } else if (a == QLatin1String("--format")) {
            if (!next(v)) return Failure{QStringLiteral("--format needs a list")};
            // Lower-cased and split on commas with empty pieces dropped, so "DXF,,svg" gives dxf
            // and svg; each name is validated after the loop.
            o.formats = v.toLower().split(u',', Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--width")) {
            bool ok = false;
            // The next argument is peeked at rather than taken. If it is "auto", it is consumed
            // and width holds DEFAULT_MM_WIDTH meanwhile; otherwise the value must parse as a
            // finite number within MIN_MM_WIDTH to MAX_MM_WIDTH, so "inf" and "nan" fail as well.
            o.width_auto = i + 1 < args.size() && args[i + 1] == QLatin1String("auto");
            if (o.width_auto) {
                ++i;
                o.width = DEFAULT_MM_WIDTH;
            } else if (!next(v) || (o.width = v.toDouble(&ok), !ok) || !std::isfinite(o.width) || o.width < MIN_MM_WIDTH ||
                       o.width > MAX_MM_WIDTH) {
                return Failure{QStringLiteral("--width needs millimetres between %1 and %2, or auto").arg(MIN_MM_WIDTH).arg(MAX_MM_WIDTH)};
            }
            // Set for both the numeric and the auto form.
            o.width_given = true;
        } else if (a == QLatin1String("--mode")) {
            if (!next(v) || !path_mode_for_key(v))
                return Failure{QStringLiteral("--mode is arcs, lines or centerline")};
            // The mode joins the --set entries under path_mode, once path_mode_for_key has
            // accepted it.
            o.sets.insert(QStringLiteral("path_mode"), v);
        } else if (a == QLatin1String("--max-stroke-width")) {
            bool ok = false;
            // 0 is allowed here and means no limit, per the message; the top of the range reuses
            // MAX_MM_WIDTH.
            if (!next(v) || (o.max_stroke_mm = v.toDouble(&ok), !ok) || !std::isfinite(o.max_stroke_mm) || o.max_stroke_mm < 0 ||
                o.max_stroke_mm > MAX_MM_WIDTH)
                return Failure{QStringLiteral("--max-stroke-width needs millimetres from 0 (no limit) to %1").arg(MAX_MM_WIDTH)};
            o.max_stroke_given = true;
        } else if (a == QLatin1String("--params")) {
            if (!next(v)) return Failure{QStringLiteral("--params needs a file")};
            // The path is vetted by check_regular_input before it is opened.
            if (const Outcome<void> regular = check_regular_input(v); !regular)
                return Failure{QStringLiteral("cannot read ") + v + QStringLiteral(": ") + regular.error()};
            QFile f(v);
            if (!f.open(QIODevice::ReadOnly)) return Failure{QStringLiteral("cannot read ") + v + QStringLiteral(": ") + f.errorString()};
            QJsonParseError parse_error;
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse_error);
            if (parse_error.error != QJsonParseError::NoError)
                return Failure{v + QStringLiteral(" is not valid JSON: ") + parse_error.errorString()};
            if (!doc.isObject()) return Failure{v + QStringLiteral(" does not hold a parameter set (a JSON object)")};
            o.file = doc.object();
            // Every entry is checked; the first one that parse_setting refuses fails the whole
            // option, prefixed with the file's name.
            for (auto it = o.file.begin(); it != o.file.end(); ++it)
                if (const Outcome<QJsonValue> checked = checked_file_setting(it.key(), it.value()); !checked)
                    return Failure{v + QStringLiteral(": ") + checked.error()};
            // A file's values are held to the ranges --set allows: a blur of 10^6 ran for minutes
            // at 3.2 GB, a block of 10^9 threw, and 2·blur+1 overflowed.
            VectorParams from_file = normalize_params(o.file);
            // Only the first setting outside its range is named, with the value as stored.
            if (const std::vector<ClampedSetting> outside = clamp_to_ranges(from_file); !outside.empty())
                return Failure{v + QStringLiteral(": ") + range_text(outside.front().range) +
                               QStringLiteral("; %1 is outside").arg(outside.front().stored)};
        } else if (a == QLatin1String("--preset")) {
            // The name is only stored here; it is not checked against the presets in this file.
            if (!next(o.preset_name)) return Failure{QStringLiteral("--preset needs a name")};
        } else if (a == QLatin1String("--set")) {
            // The key ends at the first '=' and the value is everything after it, so "a=b=c" gives
            // key a and value "b=c".
            if (!next(v) || !v.contains(u'=')) return Failure{QStringLiteral("--set needs KEY=VALUE")};
            const QString key = v.section(u'=', 0, 0);
            const Outcome<QJsonValue> value = parse_setting(key, v.section(u'=', 1));
            if (!value) return Failure{QStringLiteral("--set ") + v + QStringLiteral(": ") + value.error()};
            o.sets.insert(key, *value);
        } else if (a == QLatin1String("--material")) {
            // Only the exact lower-case words are accepted.
            if (!next(v) || (v != QLatin1String("black") && v != QLatin1String("white")))
                return Failure{QStringLiteral("--material is black or white")};
            o.material_white = v == QLatin1String("white");
            o.material_given = true;
        } else if (a == QLatin1String("--edits")) {
            if (!next(v)) return Failure{QStringLiteral("--edits needs a file")};
            // The file is read with a byte cap of EDIT_STROKES_FILE_MAX_BYTES before parsing. A
            // later --edits replaces the strokes of an earlier one rather than adding to them.
            const Outcome<QByteArray> bytes = read_regular_file(v, EDIT_STROKES_FILE_MAX_BYTES);
            if (!bytes) return Failure{QStringLiteral("cannot read ") + v + QStringLiteral(": ") + bytes.error()};
            Outcome<std::vector<EditStroke>> read = parse_edit_strokes(*bytes);
            if (!read) return Failure{v + QStringLiteral(": ") + read.error()};
            o.edits = std::move(read).value();
            o.edits_given = true;
        } else if (a == QLatin1String("--save-edits")) {
            if (!next(o.save_edits)) return Failure{QStringLiteral("--save-edits needs a file")};
        } else if (a == QLatin1String("--auto-bridges")) {
            o.auto_bridges = true;
        } else if (a == QLatin1String("--bridge-width")) {
            bool ok = false;
            if (!next(v) || (o.bridge_width_mm = v.toDouble(&ok), !ok) || !std::isfinite(o.bridge_width_mm) ||
                o.bridge_width_mm < BRIDGE_MIN_MM || o.bridge_width_mm > BRIDGE_MAX_MM)
                return Failure{QStringLiteral("--bridge-width needs millimetres between %1 and %2").arg(BRIDGE_MIN_MM).arg(BRIDGE_MAX_MM)};
            bridge_width_given = true;
        } else if (a == QLatin1String("--jobs")) {
            bool ok = false;
            // toInt rejects "2.5", so a fractional count fails like a missing one.
            if (!next(v) || (o.jobs = v.toInt(&ok), !ok) || o.jobs < 1 || o.jobs > MAX_JOBS)
                return Failure{QStringLiteral("--jobs needs a whole number between 1 and ") + QString::number(MAX_JOBS)};
        } else if (a == QLatin1String("--profile")) {
            // A missing value and an unknown profile both give an empty optional and the same
            // message.
            const std::optional<ExportProfile> p = next(v) ? export_profile_for_key(v) : std::nullopt;
            if (!p) return Failure{QStringLiteral("--profile is standard, r12, lines or refined")};
            o.profile = *p;
            o.profile_given = true;
        } else if (a == QLatin1String("--chord-tolerance")) {
            bool ok = false;
            if (!next(v) || (o.chord_tol_mm = v.toDouble(&ok), !ok) || !std::isfinite(o.chord_tol_mm) ||
                o.chord_tol_mm < MIN_CHORD_TOL_MM || o.chord_tol_mm > MAX_CHORD_TOL_MM)
                return Failure{QStringLiteral("--chord-tolerance needs millimetres between ") + QString::number(MIN_CHORD_TOL_MM) +
                               QStringLiteral(" and ") + QString::number(MAX_CHORD_TOL_MM)};
            o.chord_tol_given = true;
        } else if (a == QLatin1String("--circles")) {
            o.circles = true;
        } else if (a == QLatin1String("--snap-diameter")) {
            bool ok = false;
            // 0 is off, as in the window: it lets a job's step be left out.
            if (!next(v) || (o.snap_diameter_mm = v.toDouble(&ok), !ok) || !std::isfinite(o.snap_diameter_mm) ||
                (o.snap_diameter_mm != 0 && o.snap_diameter_mm < MIN_SNAP_DIAMETER_MM) || o.snap_diameter_mm > MAX_SNAP_DIAMETER_MM)
                return Failure{QStringLiteral("--snap-diameter needs 0 (off) or millimetres between ") + QString::number(MIN_SNAP_DIAMETER_MM) +
                               QStringLiteral(" and ") + QString::number(MAX_SNAP_DIAMETER_MM)};
            o.snap_given = true;
        } else if (a == QLatin1String("--crop-to-design")) {
            // The margin is optional: a number next is taken as it, anything else is the next argument.
            bool ok = false;
            // "--crop-to-design 3" takes 3 as the margin. "--crop-to-design in.png" does not
            // parse, so the default margin applies and in.png is read as an input on the next
            // turn. "-1" parses and is refused.
            const double margin = i + 1 < args.size() ? args[i + 1].toDouble(&ok) : 0.0;
            if (ok && (!std::isfinite(margin) || margin < 0 || margin > MAX_DESIGN_MARGIN_MM))
                return Failure{QStringLiteral("--crop-to-design takes a margin in millimetres between 0 and %1").arg(MAX_DESIGN_MARGIN_MM)};
            if (ok) ++i;
            // The optional margin is set in both cases, and later code tests it to know that
            // cropping was asked for.
            o.crop_margin_mm = ok ? margin : DEFAULT_DESIGN_MARGIN_MM;
        } else if (a == QLatin1String("--min-feature")) {
            bool ok = false;
            double mm = 0;
            // Parsed into a local and assigned only once it passes, so a bad value never reaches
            // the options.
            if (!next(v) || (mm = v.toDouble(&ok), !ok) || !std::isfinite(mm) || mm < 0 || mm > MAX_MIN_FEATURE_MM)
                return Failure{QStringLiteral("--min-feature needs millimetres between 0 and %1").arg(MAX_MIN_FEATURE_MM)};
            o.min_feature_mm = mm;
        } else if (a == QLatin1String("--kerf")) {
            bool ok = false;
            if (!next(v) || (o.kerf_mm = v.toDouble(&ok), !ok) || !std::isfinite(o.kerf_mm) || o.kerf_mm < 0 ||
                o.kerf_mm > MAX_KERF_MM)
                return Failure{QStringLiteral("--kerf needs millimetres between 0 and %1").arg(MAX_KERF_MM)};
            o.kerf_given = true;
        } else if (a == QLatin1String("--check")) {
            o.check = true;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--quiet") || a == QLatin1String("-q")) {
            o.quiet = true;
        } else if (a == QLatin1String("--convert-splines")) {
            o.convert_splines = true;
        } else if (a == QLatin1String("--list-presets")) {
            o.list_presets = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            return Failure{QStringLiteral("unknown option ") + a};
        } else {
            o.inputs << a;
        }
    }
    // Returned before the combination checks, so these work with no input or output; errors met in
    // the loop still fail first.
    if (o.help || o.version || o.list_presets) return o;  // nothing else matters
    if (bridge_width_given && !o.auto_bridges) return Failure{QStringLiteral("--bridge-width goes with --auto-bridges")};
    if (o.inputs.isEmpty()) return Failure{QStringLiteral("no input")};
    // The spline conversion returns before the format checks, so its -o extension is not judged
    // here.
    if (o.convert_splines) {
        if (o.inputs.size() != 1 || o.outputs.size() != 1 || !o.out_dir.isEmpty())
            return Failure{QStringLiteral("--convert-splines takes one input and one -o output")};
        return o;
    }
    // This applies only with a numeric width, since with auto the width is not known yet. For
    // example, --width 4 with the default 2 mm margin fails, because 4 <= 2·2.
    if (o.crop_margin_mm && !o.width_auto && o.width <= 2 * *o.crop_margin_mm)
        return Failure{QStringLiteral("--width %1 leaves no room for the design between two margins of %2 mm")
                           .arg(o.width)
                           .arg(*o.crop_margin_mm)};
    // Either both are given or neither is.
    if (o.out_dir.isEmpty() != o.formats.isEmpty()) return Failure{QStringLiteral("--out-dir and --format go together")};
    if (!o.out_dir.isEmpty() && !o.outputs.isEmpty()) return Failure{QStringLiteral("use either -o or --out-dir")};
    if (o.out_dir.isEmpty() && o.outputs.isEmpty()) return Failure{QStringLiteral("no output (-o or --out-dir)")};
    // This follows the previous check, so at least one of -o or --out-dir is present by here.
    if (!o.outputs.isEmpty() && o.inputs.size() != 1) return Failure{QStringLiteral("-o takes one input; use --out-dir for many")};
    // The strokes are in one picture's pixels: a file for several pictures would fit none of them.
    if (!o.save_edits.isEmpty() && o.inputs.size() != 1) return Failure{QStringLiteral("--save-edits takes one input")};
    for (const QString& f : o.formats) {
        if (!export_format_for(f)) return Failure{QStringLiteral("unknown format ") + f};
    }
    // Two inputs of the same name would write the same files in the output folder.
    QStringList stems;
    // completeBaseName drops only the last suffix, so dir1/x.png and dir2/x.jpg both give x and
    // are refused when writing to a folder.
    for (const QString& in : o.inputs) {
        const QString stem = QFileInfo(in).completeBaseName();
        if (!o.out_dir.isEmpty() && stems.contains(stem))
            return Failure{QStringLiteral("two inputs are named ") + stem + QStringLiteral(": their outputs in ") + o.out_dir +
                           QStringLiteral(" would overwrite each other")};
        stems << stem;
    }
    for (const QString& out : o.outputs) {
        // Each -o output's format comes from its last suffix alone, checked with the same function
        // as --format.
        if (!export_format_for(QFileInfo(out).suffix()))
            return Failure{QStringLiteral("cannot tell the format of ") + out + QStringLiteral(" (use .dxf, .svg or .plt)")};
    }
    return o;
}

}  // namespace

Outcome<TraceOptions> parse_trace_options(const QStringList& args)
{
    // std::bad_alloc thrown while reading the --params or --edits files becomes an ordinary
    // failure; other exceptions pass through.
    try {
        return parse_args(args);
    } catch (const std::bad_alloc&) {
        return Failure{QStringLiteral("not enough memory to read the files the options name")};
    }
}

void write_trace_help(QTextStream& out)
{
    out << USAGE << "Settings for --set KEY=VALUE:\n";
    // One line per numeric setting, with its key and bounds taken from SETTING_RANGES.
    for (const SettingRange& r : SETTING_RANGES) out << "  " << r.key << "  " << r.min << " … " << r.max << "\n";
    // The boolean and path_mode keys, which have no numeric range, are listed by hand; Qt::endl
    // also flushes the stream.
    out << "  adaptive, canny, invert  true or false\n  path_mode  arcs, lines or centerline" << Qt::endl;
}

}  // namespace velmora

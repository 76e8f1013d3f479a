/*
 * Turns a traced picture into an export file, and a DXF file of splines into a converted file,
 * reporting every failure as a value. export_file builds the export geometry from the picture and
 * the options and passes it to save_export. save_export asks the format for its document, writes
 * it with save_file_atomically and, when asked, reads the file back for a check, timing that
 * check. convert_spline_file_to runs the given reader, then saves its text, and tags each failure
 * with the step where it happened.
 */
#include "export/export_job.h"

#include "common/safe_save.h"

#include <QElapsedTimer>

namespace velmora {

Outcome<WrittenFile> save_export(const ExportFormat& format, const QString& path, const ExportGeometry& geometry,
                                 const TracedPicture& traced, int jobs, bool check)
{
    WrittenFile file;
    const std::optional<QByteArray> bytes = format.document(geometry, jobs);
    if (!bytes) return file;  // the writers agree: no outline, no document
    // A failed save returns here, before written is set, so no check runs on a file that was not
    // written.
    if (const Outcome<void> saved = save_file_atomically(path, *bytes); !saved) return Failure{saved.error()};
    file.written = true;
    if (check) {
        QElapsedTimer clock;
        clock.start();
        file.check = check_written_file(format, path, geometry, traced.geometry, traced.img_w, traced.img_h, traced.mm_width, jobs);
        // Nanoseconds to milliseconds: 2,500,000 ns gives 2.5.
        file.check_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    return file;
}

Outcome<ExportedFile> export_file(const ExportFormat& format, const ExportOptions& options, const QString& path,
                                  const TracedPicture& traced, bool check)
{
    ExportedFile out;
    out.geometry = build_export_geometry(traced.img_w, traced.img_h, traced.mm_width, traced.path_mode, traced.contours,
                                         traced.geometry, options);
    Outcome<WrittenFile> file = save_export(format, path, out.geometry, traced, options.jobs, check);
    if (!file) return Failure{file.error()};
    out.file = std::move(*file);
    return out;
}

SplineFileOutcome convert_spline_file_to(const QString& in, const QString& out, const SplineFileReader& read)
{
    const Outcome<dxf::Conversion> c = read(in);
    // A reader failure, even one thrown up by conversion, is reported against the input.
    if (!c) return {Failure{c.error()}, JobStep::Read};
    // Read, but its result is beyond the budget: nothing is made, and it is the output that fails.
    if (c->too_large) return {Failure{dxf::too_large_message()}, JobStep::Write};
    if (const Outcome<void> saved = save_file_atomically(out, c->text); !saved) return {Failure{saved.error()}, JobStep::Write};
    // On success failed_step keeps Read, its default, and converted carries the spline count.
    return {c->converted, JobStep::Read};
}

}  // namespace velmora

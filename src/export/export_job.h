// The export job: what the window's export buttons and velmora-trace both do with a traced picture
// (build the cut-path geometry, write a format's file safely, read it back when asked) and with a
// DXF file of splines (read, convert, write). Values and messages out; the callers word them.
#pragma once

#include "common/outcome.h"
#include "dxf/spline_converter.h"
#include "export/export_check.h"
#include "export/export_formats.h"
#include "geometry/export_geometry.h"
#include "vectorize/contour.h"
#include "vectorize/trace_geometry.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora {

// What a run traced, placed as the export places it: the working picture's size in pixels, its
// width in millimetres and the path mode. Only refers to the run's outlines.
struct TracedPicture {
    int img_w = 0;
    int img_h = 0;
    double mm_width = 0.0;
    PathMode path_mode = PathMode::Arcs;
    const ContourList& contours;
    const std::optional<TraceGeometry>& geometry;
};

// One file of a built geometry.
struct WrittenFile {
    bool written = false;              // false: the format makes no document without an outline (SVG); no failure
    std::optional<ExportCheck> check;  // when a check was asked for and the file written
    double check_ms = 0.0;             // what the check took (velmora-trace's stage times)
};

// One export from a traced picture: the geometry it was written from (the confirmation's mode,
// outlines, arcs and profile) and the file.
struct ExportedFile {
    ExportGeometry geometry;
    WrittenFile file;
};

// Writes `format`'s document of `geometry` to `path` with save_file_atomically, on up to `jobs`
// threads, and checks the file against the traced curves when `check`. The reason when the file
// cannot be written; an existing file then stays as it was.
Outcome<WrittenFile> save_export(const ExportFormat& format, const QString& path, const ExportGeometry& geometry,
                                 const TracedPicture& traced, int jobs, bool check);

// Builds the geometry of `traced` under `options`, then save_export.
Outcome<ExportedFile> export_file(const ExportFormat& format, const ExportOptions& options, const QString& path,
                                  const TracedPicture& traced, bool check);

// The step of a file job that failed: reading (and converting) its input, or making and writing
// its output. velmora-trace names the input or the output, and exits 2 or 4, after it.
enum class JobStep { Read, Write };

// The number of splines converted, or why the file was not written and at which step.
struct SplineFileOutcome {
    Outcome<int> converted;
    JobStep failed_step = JobStep::Read;
};

// The reader of a DXF file of splines: dxf::convert_spline_file, or a test's.
using SplineFileReader = std::function<Outcome<dxf::Conversion>(const QString& path)>;

// The spline converter for a file: `in` read and converted by `read`, the result saved at `out`
// with save_file_atomically. What the reader throws is left to the caller.
SplineFileOutcome convert_spline_file_to(const QString& in, const QString& out,
                                         const SplineFileReader& read = dxf::convert_spline_file);

}  // namespace velmora

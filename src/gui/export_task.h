// One export as the window runs it off its own thread: the inputs are copies taken on the window's
// thread, the result is a value handed back; nothing is shared while it runs.
#pragma once

#include "export/export_check.h"
#include "geometry/export_geometry.h"
#include "vectorize/contour.h"
#include "vectorize/trace_geometry.h"

#include <QString>

#include <exception>
#include <optional>

namespace velmora {

struct ExportFormat;

struct ExportTask {
    const ExportFormat* format = nullptr;  // a row of export_formats(): lives as long as the program
    QString path;
    int img_w = 0;  // the working picture, in pixels
    int img_h = 0;
    double mm_width = 0.0;
    bool arcs = true;
    ContourList contours;
    std::optional<TraceGeometry> geometry;
    ExportOptions options;
    bool check = false;  // read the written file back and measure it
};

struct ExportTaskResult {
    ExportGeometry geometry;
    bool written = false;                // false with no error: there was nothing to write
    std::optional<ExportCheck> check;
    QString error;                       // empty unless building or writing failed
    std::exception_ptr failure;          // a failure that was thrown, for the error report
};

// Builds the geometry, writes the file safely and, when asked, checks it. Never throws.
ExportTaskResult run_export_task(const ExportTask& task);

}  // namespace velmora

#include "gui/export_task.h"

#include "export/export_job.h"

#include <exception>

namespace velmora {

ExportTaskResult run_export_task(const ExportTask& task)
{
    ExportTaskResult out;
    // Only what nobody expects is thrown (no memory for the geometry); it goes to the error log.
    try {
        const TracedPicture traced{task.img_w, task.img_h, task.mm_width, task.arcs, task.contours, task.geometry};
        Outcome<ExportedFile> done = export_file(*task.format, task.options, task.path, traced, task.check);
        if (!done) {
            out.error = done.error();
            return out;
        }
        out.geometry = std::move(done->geometry);
        out.written = done->file.written;
        out.check = std::move(done->file.check);
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
        out.failure = std::current_exception();
    }
    return out;
}

}  // namespace velmora

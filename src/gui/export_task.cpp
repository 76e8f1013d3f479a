#include "gui/export_task.h"

#include "common/safe_save.h"
#include "diagnostics/failure.h"
#include "export/export_formats.h"

#include <new>

namespace velmora {

ExportTaskResult run_export_task(const ExportTask& task)
{
    ExportTaskResult out;
    try {
        out.geometry = build_export_geometry(task.img_w, task.img_h, task.mm_width, task.arcs, task.contours, task.geometry,
                                             task.options);
        const std::optional<QByteArray> bytes = task.format->document(out.geometry, task.options.jobs);
        if (!bytes) return out;
        const QString why = save_file_atomically(task.path, *bytes);
        if (!why.isEmpty()) throw Error(why);
        out.written = true;
        if (task.check)
            out.check = check_written_file(*task.format, task.path, out.geometry, task.geometry, task.img_w, task.img_h,
                                           task.mm_width, task.options.jobs);
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
        out.failure = std::current_exception();
    }
    return out;
}

}  // namespace velmora

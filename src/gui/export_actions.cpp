// The window's export actions: one frame (deferral, dialog, busy overlay, error report,
// confirmation) around the writer of each format in the formats table. The file is built,
// written and checked on a thread of its own.
#include "gui/corrections_controller.h"
#include "gui/export_task.h"
#include "gui/file_dialogs.h"
#include "common/settings_keys.h"
#include "common/texts.h"
#include "gui/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "diagnostics/failure.h"
#include "export/export_check.h"
#include "export/export_confirmation.h"
#include "export/export_formats.h"
#include "vectorize/potrace_runner.h"
#include "gui/picture_controller.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/spinner_overlay.h"
#include "gui/top_bar.h"
#include "common/language.h"

#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>
#include <QThread>

#include <memory>

namespace velmora {

QString Velmora::_ask_export_path(const QString& title, const QString& default_name, const QString& filter)
{
    QString dir = read_setting(*settings, SettingKey::LastExportDir).toString();
    // The first export goes next to the imported file: the file system's root, proposed
    // otherwise, is not writable for most users.
    if (dir.isEmpty()) dir = _pictures->import_folder();
    return ask_save_file_name(this, title, dir + QStringLiteral("/") + default_name, filter);
}

void Velmora::_export_finished(const QString& path, const QString& tag, const ExportGeometry& g,
                               const std::optional<ExportCheck>& check)
{
    write_setting(*settings, SettingKey::LastExportDir, QFileInfo(path).absolutePath());
    statusBar()->showMessage(export_confirmation(tag, get_strings().value(QStringLiteral("ok_saved")), path, g.mode,
                                                 g.polylines, g.profile, check),
                             7000);
}

void Velmora::export_dxf()
{
    _export(export_formats()[0]);
}

void Velmora::export_svg()
{
    _export(export_formats()[1]);
}

void Velmora::export_plt()
{
    _export(export_formats()[2]);
}

void Velmora::_export(const ExportFormat& f)
{
    crumb(QStringLiteral("Eksport ") + QString::fromLatin1(f.tag));
    if (exporting()) return;  // one file at a time; the buttons are locked meanwhile
    if (_corrections->_bridge_flush([this, format = &f] { _export(*format); })) return;
    if (_session.empty()) {
        statusBar()->showMessage(T("Eksport {format}: najpierw wczytaj grafikę (📂 Importuj).", {{"format", f.tag}}), 6000);
        return;
    }
    if (processed_contours.empty()) {
        statusBar()->showMessage(T("Eksport {format}: brak konturów do zapisania.", {{"format", f.tag}}), 6000);
        return;
    }
    const QString path =
        _ask_export_path(f.dialog_title(), QString::fromLatin1(f.default_name), QString::fromLatin1(f.filter));
    if (path.isEmpty()) return;

    // A checked export of the halftone page took about 2 s on this thread with the window frozen:
    // the file is built, written and checked on a thread of its own, from copies of the result,
    // behind the busy overlay.
    auto task = std::make_shared<ExportTask>();
    task->format = &f;
    task->path = path;
    task->img_w = _session.working().cols;
    task->img_h = _session.working().rows;
    task->mm_width = top_bar->mm_width();
    task->arcs = settings_panel->arcs_mode();
    task->contours = processed_contours;
    task->geometry = processed_geom;
    task->options = {settings_panel->export_profile(), settings_panel->chord_tolerance_mm(), default_jobs()};
    task->check = settings_panel->check_exports();
    auto result = std::make_shared<ExportTaskResult>();
    spinner->start(T("Trwa eksport..."));
    _set_controls_enabled(false);
    QThread* thread = QThread::create([task, result] {
        run_guarded(QStringLiteral("ZEVO-export"), [&] { *result = run_export_task(*task); });
    });
    thread->setObjectName(QStringLiteral("ZEVO-export"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    _export_thread = thread;
    // Queued to the window, and dropped if the window is gone by then.
    connect(thread, &QThread::finished, this,
            [this, task, result, strokes = _session.result_version()] { _export_done(*task, *result, strokes); });
    thread->start();
}

void Velmora::_export_done(const ExportTask& task, const ExportTaskResult& result, unsigned strokes_version)
{
    if (_closing) return;
    _export_thread = nullptr;
    spinner->stop();
    _set_controls_enabled(true);
    if (!result.error.isEmpty()) {
        // A file that cannot be written is reported as a thrown failure is.
        log_exception(QStringLiteral("Eksport"), result.failure ? result.failure : std::make_exception_ptr(Error(result.error)));
        statusBar()->showMessage(task.format->failure_text(result.error), 7000);
    } else if (result.written) {
        if (result.check)
            crumb(QStringLiteral("Sprawdzenie eksportu: ") +
                  (result.check->max_deviation_mm ? QString::number(*result.check->max_deviation_mm, 'f', 4) + QStringLiteral(" mm")
                                                  : result.check->error));
        _session.exported(strokes_version);
        _export_finished(task.path, QString::fromLatin1(task.format->tag), result.geometry, result.check);
    }
    // A run asked for while the file was written starts now.
    if (std::exchange(_run_after_export, false)) _cycle->request(_cycle->fit_pending());
}

}  // namespace velmora

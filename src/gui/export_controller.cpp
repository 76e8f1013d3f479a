#include "gui/export_controller.h"

#include "common/language.h"
#include "common/settings_keys.h"
#include "common/texts.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "diagnostics/failure.h"
#include "diagnostics/log.h"
#include "dxf/spline_converter.h"
#include "export/export_confirmation.h"
#include "export/export_formats.h"
#include "export/export_job.h"
#include "geometry/kerf_offset.h"
#include "gui/file_dialogs.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/spinner_overlay.h"
#include "gui/top_bar.h"
#include "session/working_session.h"
#include "vectorize/potrace_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace velmora {

// One export as it runs off the window's thread: copies taken on the window's thread in, a value
// out; nothing is shared while it runs.
struct ExportTask {
    const ExportFormat* format = nullptr;  // a row of export_formats(): lives as long as the program
    QString path;
    int img_w = 0;  // the working picture, in pixels
    int img_h = 0;
    double mm_width = 0.0;
    PathMode path_mode = PathMode::Arcs;
    ContourList contours;
    std::optional<TraceGeometry> geometry;
    ExportOptions options;
    bool check = false;  // read the written file back and measure it
};

struct ExportTaskResult {
    Outcome<ExportedFile> done = Failure{};  // the file, or why it was not written
    std::exception_ptr failure;              // a failure that was thrown, for the error report
};

namespace {

ExportTaskResult run_task(const ExportTask& task)
{
    ExportTaskResult out;
    // Only what nobody expects is thrown (no memory for the geometry); it goes to the error log.
    try {
        const TracedPicture traced{task.img_w, task.img_h, task.mm_width, task.path_mode, task.contours, task.geometry};
        out.done = export_file(*task.format, task.options, task.path, traced, task.check);
    } catch (const std::exception& e) {
        out.done = Failure{QString::fromUtf8(e.what())};
        out.failure = std::current_exception();
    }
    return out;
}

// C:/cut/part.dxf → C:/cut/part_converted.dxf
QString converted_name(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    return info.dir().filePath(stem + QStringLiteral("_converted") + (suffix.isEmpty() ? QString() : u'.' + suffix));
}

}  // namespace

ExportController::ExportController(WorkingSession& session, const ContourList& contours,
                                   const std::optional<TraceGeometry>& geometry, Parts parts, QObject* parent)
    : QObject(parent), _session(session), _contours(contours), _geometry(geometry), _parts(std::move(parts))
{
}

void ExportController::export_dxf()
{
    export_format(*export_format_for(QStringLiteral("dxf")));
}

void ExportController::export_svg()
{
    export_format(*export_format_for(QStringLiteral("svg")));
}

void ExportController::export_plt()
{
    export_format(*export_format_for(QStringLiteral("plt")));
}

QString ExportController::ask_path(const ExportFormat& f) const
{
    QString dir = read_setting(*_parts.settings, SettingKey::LastExportDir).toString();
    // The first export goes next to the imported file: the file system's root, proposed
    // otherwise, is not writable for most users.
    if (dir.isEmpty()) dir = _parts.import_folder();
    return ask_save_file_name(_parts.window, f.dialog_title(), dir + QStringLiteral("/") + QString::fromLatin1(f.default_name),
                              QString::fromLatin1(f.filter));
}

void ExportController::export_format(const ExportFormat& f)
{
    crumb(QStringLiteral("Eksport ") + QString::fromLatin1(f.tag));
    if (exporting()) return;  // one file at a time; the buttons are locked meanwhile
    if (_parts.corrections_first([this, format = &f] { export_format(*format); })) return;
    if (_session.empty()) {
        emit message(T("Eksport {format}: najpierw wczytaj grafikę (📂 Importuj).", {{"format", f.tag}}), 6000);
        return;
    }
    if (_contours.empty()) {
        emit message(T("Eksport {format}: brak konturów do zapisania.", {{"format", f.tag}}), 6000);
        return;
    }
    const QString path = ask_path(f);
    if (path.isEmpty()) return;

    // A checked export of the halftone page took about 2 s on this thread with the window frozen:
    // the file is built, written and checked on a thread of its own, from copies of the result,
    // behind the busy overlay.
    auto task = std::make_shared<ExportTask>();
    task->format = &f;
    task->path = path;
    task->img_w = _session.working().cols;
    task->img_h = _session.working().rows;
    task->mm_width = _parts.top_bar->mm_width();
    task->path_mode = _parts.settings_panel->path_mode();
    task->contours = _contours;
    task->geometry = _geometry;
    // The refined profile writes round outlines as circles; the window offers no circles in R12.
    const ExportProfile profile = _parts.settings_panel->export_profile();
    task->options = {profile, _parts.settings_panel->chord_tolerance_mm(), default_jobs(), profile == ExportProfile::Refined,
                     _parts.settings_panel->snap_diameter_mm(), _parts.settings_panel->kerf_mm(), _parts.material_white()};
    task->check = _parts.settings_panel->check_exports();
    auto result = std::make_shared<ExportTaskResult>();
    _parts.spinner->start(T("Trwa eksport..."));
    emit controls_enabled(false);
    QThread* thread = QThread::create([task, result] {
        run_guarded(QStringLiteral("ZEVO-export"), [&] { *result = run_task(*task); });
    });
    thread->setObjectName(QStringLiteral("ZEVO-export"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    _thread = thread;
    // Queued to this object, and dropped if it is gone by then.
    connect(thread, &QThread::finished, this,
            [this, task, result, strokes = _session.result_version()] { finished(*task, *result, strokes); });
    thread->start();
}

void ExportController::finished(const ExportTask& task, const ExportTaskResult& result, unsigned strokes_version)
{
    if (_closing) return;
    _thread = nullptr;
    _parts.spinner->stop();
    emit controls_enabled(true);
    if (!result.done) {
        // A file that cannot be written is reported as a thrown failure is.
        log_exception(QStringLiteral("Eksport"), result.failure ? result.failure : std::make_exception_ptr(Error(result.done.error())));
        emit message(task.format->failure_text(result.done.error()), 7000);
    } else if (result.done->file.written) {
        const ExportedFile& done = *result.done;
        if (done.file.check)
            crumb(QStringLiteral("Sprawdzenie eksportu: ") +
                  (done.file.check->max_deviation_mm ? QString::number(*done.file.check->max_deviation_mm, 'f', 4) + QStringLiteral(" mm")
                                                     : done.file.check->error));
        _session.exported(strokes_version);
        write_setting(*_parts.settings, SettingKey::LastExportDir, QFileInfo(task.path).absolutePath());
        const ExportGeometry& g = done.geometry;
        QString text = export_confirmation(QString::fromLatin1(task.format->tag), get_strings().value(QStringLiteral("ok_saved")),
                                           task.path, g, done.file.check, task.path_mode == PathMode::Centerline);
        if (g.kerf_dropped > 0) {
            log_line(QStringLiteral("Eksport: szerokość cięcia %1 mm zamknęła %2 konturów, pominięte")
                         .arg(QString::number(g.kerf_mm), QString::number(g.kerf_dropped)));
            text += QStringLiteral("  ") + kerf_dropped_summary(g.kerf_dropped);
        }
        if (g.snapped_far > 0) text += QStringLiteral("  ") + snapped_far_summary(g.snapped_far, g.snap_allowance_mm);
        emit message(text, g.kerf_dropped > 0 || g.snapped_far > 0 ? 12000 : 7000);
    }
    // A run asked for while the file was written starts now.
    if (std::exchange(_run_after_export, false)) _parts.cycle->request(_parts.cycle->fit_pending());
}

void ExportController::shut(int wait_ms)
{
    _closing = true;
    if (_thread && !_thread->wait(wait_ms)) log_line(QStringLiteral("Eksport: niedokończony przy zamykaniu"));
}

void ExportController::convert_dxf_splines()
{
    crumb(QStringLiteral("Konwersja spline→polilinia"));
    const QString filter = QStringLiteral("DXF (*.dxf);;") + T("Wszystkie pliki") + QStringLiteral(" (*.*)");
    const QString in = ask_open_file_name(_parts.window, T("Wybierz plik DXF do konwersji"),
                                          read_setting(*_parts.settings, SettingKey::LastImportDir).toString(), filter);
    if (in.isEmpty()) return;
    const QString out = ask_save_file_name(_parts.window, T("Zapisz skonwertowany DXF"), converted_name(in), filter);
    if (out.isEmpty()) return;
    const auto failed = [this](const QString& why, std::exception_ptr failure) {
        log_exception(QStringLiteral("Konwersja DXF spline→polilinia"), failure);
        emit message(T("Błąd konwersji DXF: {e}", {{"e", why}}), 8000);
    };
    // Only what nobody expects is thrown (no memory for the drawing); it goes to the error log.
    try {
        const SplineFileOutcome done = convert_spline_file_to(in, out);
        if (!done.converted) {
            // The error log keeps an expected failure as it keeps an unexpected one.
            failed(done.converted.error(), std::make_exception_ptr(std::runtime_error(done.converted.error().toStdString())));
            return;
        }
        emit message(dxf::conversion_message(QFileInfo(out).fileName(), *done.converted), 8000);
        write_setting(*_parts.settings, SettingKey::LastImportDir, QFileInfo(out).absolutePath());
    } catch (const std::exception& e) {
        failed(QString::fromUtf8(e.what()), std::current_exception());
    }
}

}  // namespace velmora

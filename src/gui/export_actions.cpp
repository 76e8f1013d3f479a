// The window's export actions: one frame (deferral, dialog, wait cursor, error report,
// confirmation) around the writer of each format in the formats table.
#include "gui/file_dialogs.h"
#include "common/texts.h"
#include "gui/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "diagnostics/failure.h"
#include "export/export_check.h"
#include "export/export_confirmation.h"
#include "export/export_formats.h"
#include "vectorize/potrace_runner.h"
#include "gui/settings_panel.h"
#include "gui/top_bar.h"
#include "common/language.h"
#include "common/safe_save.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>

namespace velmora {

namespace {

// Restores the cursor however the export ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The save dialog's title and the status-bar text of a failed write, per format.
QString dialog_title(const ExportFormat& f)
{
    const QString tag = QString::fromLatin1(f.tag);
    if (tag == QLatin1String("DXF")) return T("Zapisz DXF");
    if (tag == QLatin1String("SVG")) return T("Zapisz SVG");
    return T("Zapisz PLT (HPGL)");
}

QString failure_text(const ExportFormat& f, const QString& why)
{
    const QString tag = QString::fromLatin1(f.tag);
    if (tag == QLatin1String("DXF")) return get_strings().value(QStringLiteral("err_export")) + QStringLiteral(": ") + why;
    if (tag == QLatin1String("SVG")) return T("Błąd eksportu SVG: {e}", {{"e", why}});
    return T("Błąd eksportu PLT: {e}", {{"e", why}});
}

}  // namespace

ExportGeometry Velmora::_build_export_geometry() const
{
    return build_export_geometry(current_view_img.cols, current_view_img.rows, top_bar->mm_width(),
                                 settings_panel->arcs_mode(), processed_contours, processed_geom,
                                 {settings_panel->export_profile(), settings_panel->chord_tolerance_mm(), default_jobs()});
}

QString Velmora::_ask_export_path(const QString& title, const QString& default_name, const QString& filter)
{
    const QString dir = settings->value(QStringLiteral("last_export_dir")).toString();
    return ask_save_file_name(this, title, dir + QStringLiteral("/") + default_name, filter);
}

void Velmora::_export_finished(const QString& path, const QString& tag, const ExportGeometry& g,
                               const std::optional<ExportCheck>& check)
{
    settings->setValue(QStringLiteral("last_export_dir"), QFileInfo(path).absolutePath());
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
    if (_bridge_flush([this, format = &f] { _export(*format); })) return;
    if (processed_contours.empty() || current_view_img.empty()) return;
    const QString path =
        _ask_export_path(dialog_title(f), QString::fromLatin1(f.default_name), QString::fromLatin1(f.filter));
    if (path.isEmpty()) return;
    WaitCursor busy;
    try {
        const ExportGeometry g = _build_export_geometry();
        const std::optional<QByteArray> bytes = f.document(g, default_jobs());
        if (!bytes) return;  // nothing to write, nothing to say
        const QString why = save_file_atomically(path, *bytes);
        if (!why.isEmpty()) throw Error(why);
        std::optional<ExportCheck> check;
        if (settings_panel->check_exports()) {
            check = check_written_file(f, path, g, processed_geom, current_view_img.cols, current_view_img.rows, top_bar->mm_width(),
                                       default_jobs());
            crumb(QStringLiteral("Sprawdzenie eksportu: ") +
                  (check->max_deviation_mm ? QString::number(*check->max_deviation_mm, 'f', 4) + QStringLiteral(" mm")
                                           : check->error));
        }
        _export_finished(path, QString::fromLatin1(f.tag), g, check);
    } catch (const std::exception& e) {
        log_exception(QStringLiteral("Eksport"));
        statusBar()->showMessage(failure_text(f, QString::fromUtf8(e.what())), 7000);
    }
}

}  // namespace velmora

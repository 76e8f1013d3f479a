// The three export actions of the window: the common frame (deferral, dialog, wait cursor, error
// report, confirmation) around the DXF, SVG and PLT writers.
#include "app/file_dialogs.h"
#include "app/texts.h"
#include "app/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "diagnostics/failure.h"
#include "export/dxf/dxf_document.h"
#include "export/export_confirmation.h"
#include "export/plt_writer.h"
#include "export/safe_save.h"
#include "export/svg_writer.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>

namespace velmora {

namespace {

// What differs between the three formats.
struct Format {
    // Passed to the confirmation as its tag.
    const char* tag;
    QString title;
    const char* default_name;
    const char* filter;
    // The file's bytes, or nullopt when nothing is to be written.
    std::function<std::optional<QByteArray>(const ExportGeometry&)> document;
    // Wraps an exception's message into the status-bar text.
    std::function<QString(const QString& why)> error_text;
};

// Restores the cursor however the export ends.
struct WaitCursor {
    // The destructor restores the cursor on every exit from run_export after the dialog: an early
    // return, a completed export, or a caught exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

ExportGeometry Velmora::_build_export_geometry() const
{
    // Rebuilt from the widgets on each export, so the width spin box and the arcs radio button
    // apply as they stand when the export runs.
    return build_export_geometry(current_view_img.cols, current_view_img.rows, spin_val->value(), rb_arcs->isChecked(),
                                 processed_contours, processed_geom);
}

QString Velmora::_ask_export_path(const QString& title, const QString& default_name, const QString& filter)
{
    // The folder is the one stored by _export_finished after the last successful export.
    const QString dir = settings->value(QStringLiteral("last_export_dir")).toString();
    return ask_save_file_name(this, title, dir + QStringLiteral("/") + default_name, filter);
}

void Velmora::_export_finished(const QString& path, const QString& tag, const QString& mode,
                               const std::vector<BulgePolyline>& polylines)
{
    // Stored only after the file was written, so a cancelled or failed export keeps the previous
    // folder.
    settings->setValue(QStringLiteral("last_export_dir"), QFileInfo(path).absolutePath());
    statusBar()->showMessage(export_confirmation(tag, txt.value(QStringLiteral("ok_saved")), path, mode, polylines), 7000);
}

namespace {

void run_export(Velmora& w, const Format& f, const std::function<void()>& again)
{
    // When _bridge_flush returns true this call ends at once; it receives `again`, the action that
    // starts this same export over.
    if (w._bridge_flush(again)) return;
    // Nothing to export without contours or a picture; the call returns without a message.
    if (w.processed_contours.empty() || w.current_view_img.empty()) return;
    const QString path = w._ask_export_path(f.title, QString::fromLatin1(f.default_name), QString::fromLatin1(f.filter));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // Set only after the dialog, so the busy cursor covers building and writing but not the user's
    // choice.
    WaitCursor busy;
    try {
        const ExportGeometry g = w._build_export_geometry();
        const std::optional<QByteArray> bytes = f.document(g);
        if (!bytes) return;  // nothing to write, nothing to say
        // An empty string means success; a message is thrown as an Error so it reaches the same
        // catch and status text as writer failures.
        const QString why = save_file_atomically(path, *bytes);
        if (!why.isEmpty()) throw Error(why);
        w._export_finished(path, QString::fromLatin1(f.tag), g.mode, g.polylines);
    } catch (const std::exception& e) {
        // The failure is logged first, then shown in the status bar for 7 seconds.
        log_exception(QStringLiteral("Eksport"));
        w.statusBar()->showMessage(f.error_text(QString::fromUtf8(e.what())), 7000);
    }
}

}  // namespace

void Velmora::export_dxf()
{
    crumb(QStringLiteral("Eksport DXF"));
    // The error text reads the label table through the captured window, unlike the SVG and PLT
    // texts.
    run_export(*this,
               {"DXF", T("Zapisz DXF"), "laser_export.dxf", "DXF (*.dxf)",
                [](const ExportGeometry& g) { return std::optional<QByteArray>(dxf_document(g)); },
                [this](const QString& why) { return txt.value(QStringLiteral("err_export")) + QStringLiteral(": ") + why; }},
               [this] { export_dxf(); });
}

void Velmora::export_svg()
{
    crumb(QStringLiteral("Eksport SVG"));
    run_export(*this,
               {"SVG", T("Zapisz SVG"), "laser_export.svg", "SVG (*.svg)", svg_document,
                [](const QString& why) { return T("Błąd eksportu SVG: {e}", {{"e", why}}); }},
               [this] { export_svg(); });
}

void Velmora::export_plt()
{
    crumb(QStringLiteral("Eksport PLT"));
    run_export(*this,
               {"PLT", T("Zapisz PLT (HPGL)"), "laser_export.plt", "PLT HPGL (*.plt)",
                [](const ExportGeometry& g) { return std::optional<QByteArray>(plt_document(g)); },
                [](const QString& why) { return T("Błąd eksportu PLT: {e}", {{"e", why}}); }},
               [this] { export_plt(); });
}

}  // namespace velmora

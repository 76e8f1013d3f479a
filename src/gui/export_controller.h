// The window's exports: the export buttons of each format (the deferral for pending corrections,
// the format's save dialog, the file built, written and checked by the core's export job on a
// thread of its own behind the busy overlay, the confirmation or the failure), and the DXF spline
// converter of the Output tab. It shows messages and locks the controls through the window.
#pragma once

#include "vectorize/contour.h"
#include "vectorize/trace_geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QSettings;
class QThread;
class QWidget;

namespace velmora {

struct ExportFormat;
struct ExportTask;
struct ExportTaskResult;
class ProcessingCycle;
class SettingsPanel;
class SpinnerOverlay;
class TopBar;
class WorkingSession;

class ExportController : public QObject {
    Q_OBJECT
public:
    // The parts it reads and shows in; all outlive it (children of the window).
    struct Parts {
        QSettings* settings;
        TopBar* top_bar;
        SettingsPanel* settings_panel;
        SpinnerOverlay* spinner;
        ProcessingCycle* cycle;
        QWidget* window;  // parent of its dialogs
        // Pending corrections start a run first and bring the action back after it: true then.
        std::function<bool(const std::function<void()>& again)> corrections_first;
        std::function<QString()> import_folder;  // of the file the picture came from
        std::function<bool()> material_white;    // which colour the kerf keeps whole
    };
    // contours and geometry: the last run's result as the window holds it; they outlive it.
    ExportController(WorkingSession& session, const ContourList& contours, const std::optional<TraceGeometry>& geometry,
                     Parts parts, QObject* parent = nullptr);

    void export_dxf();
    void export_svg();
    void export_plt();
    // One file of a row of the formats table, asked for with its dialog.
    void export_format(const ExportFormat& format);
    // The spline converter: a DXF file chosen, converted and saved under a new name.
    void convert_dxf_splines();

    bool exporting() const { return !_thread.isNull(); }  // a file is being written
    // A run asked for while a file is written starts when it is done.
    void run_after_export() { _run_after_export = true; }
    // Closing: a file being written is given wait_ms to be finished whole; its end is not shown.
    void shut(int wait_ms);

signals:
    void controls_enabled(bool enabled);  // locked while a file is written
    void message(const QString& text, int ms);

private:
    QString ask_path(const ExportFormat& format) const;
    void finished(const ExportTask& task, const ExportTaskResult& result, unsigned strokes_version);

    WorkingSession& _session;
    const ContourList& _contours;
    const std::optional<TraceGeometry>& _geometry;
    Parts _parts;
    QPointer<QThread> _thread;
    bool _run_after_export = false;
    bool _closing = false;
};

}  // namespace velmora

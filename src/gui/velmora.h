// The main window. It wires its parts together (top bar, settings panel, preview, processing
// cycle, picture and corrections controllers), holds the working session and the last result and
// shows them, and owns the status bar and closing. GUI thread only.
// The names beginning with an underscore follow the product's documented names.
#pragma once

#include "geometry/kerf_offset.h"
#include "session/working_session.h"
#include "vectorize/contour.h"
#include "vectorize/pipeline.h"
#include "vectorize/trace_geometry.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QPushButton;
class QSettings;

namespace velmora {

class BridgeBar;
class CorrectionsController;
class CutPathMaker;
class ExportController;
class JobController;
class PictureController;
class PresetControls;
class PreviewWidget;
class ProcessingCycle;
class SettingsPanel;
class SpinnerOverlay;
class TopBar;
class UpdateControls;

class Velmora : public QMainWindow {
    Q_OBJECT
public:
    explicit Velmora(QWidget* parent = nullptr);
    ~Velmora() override;

    // ---- what the controls do ----
    // The debounced request of a run (draw_overlay has no effect); fit: the result is fitted.
    void process_image(bool draw_overlay = false, bool fit = false);

    // ---- the session: pictures and strokes; the last result ----
    // The strokes are changed through the corrections controller.
    const WorkingSession& session() const { return _session; }
    const ContourList& contours() const { return processed_contours; }
    const std::optional<TraceGeometry>& geometry() const { return processed_geom; }

    // ---- parts ----
    PictureController& pictures() const { return *_pictures; }
    CorrectionsController& corrections() const { return *_corrections; }
    ExportController& exports() const { return *_exports; }  // the export buttons and the spline converter
    JobController& jobs() const { return *_jobs; }            // job files and corrections files
    ProcessingCycle& cycle() const { return *_cycle; }
    UpdateControls& updates() const { return *_updates; }  // the update check

    // ---- diagnostics ----
    // The state snapshot of error reports (GUI thread only), and unlocking the window after a
    // failure that nothing handled.
    QStringList crash_context() const;
    void recover_after_failure();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void init_ui();
    void _connect_parts();
    bool _confirm_close();
    void _do_process();
    RunParams _collect_params() const;
    void _on_vectorization_done(const RunResult& result, bool fit);
    // The kerf's cut path of the last result on the preview (none while the kerf is 0), made on
    // a thread of its own; after_run: asked for by a result, whose count the warning of outlines
    // the kerf closed joins.
    void _show_cut_path(bool after_run);
    void _on_cut_path_made(const CutPath& cut, bool after_run);
    void _on_vectorization_error(const QString& message);
    void _update_dims_label();
    void _on_path_mode_changed(PathMode mode);
    void _set_controls_enabled(bool enabled);

    void _restore_session();
    void _save_session();

    // ---- session state ----
    WorkingSession _session;                      // pictures and strokes
    ContourList processed_contours;               // contours of the last successful run
    std::optional<TraceGeometry> processed_geom;  // potrace curves of that run; empty after the fallback
    bool processed_centerline = false;            // that run traced centre lines
    QString _result_status;                       // the status bar's text for that run
    bool _result_current = false;                 // that run is of the picture shown
    bool _closing = false;
    std::unique_ptr<QSettings> settings;

    // ---- parts ----
    ProcessingCycle* _cycle = nullptr;
    CutPathMaker* _cut_paths = nullptr;
    PictureController* _pictures = nullptr;
    CorrectionsController* _corrections = nullptr;
    ExportController* _exports = nullptr;
    JobController* _jobs = nullptr;
    TopBar* top_bar = nullptr;
    PresetControls* presets = nullptr;
    UpdateControls* _updates = nullptr;
    SettingsPanel* settings_panel = nullptr;
    BridgeBar* bridge_bar = nullptr;
    PreviewWidget* preview = nullptr;
    SpinnerOverlay* spinner = nullptr;
    QLabel* site_link_label = nullptr;
    QLabel* lbl_islands = nullptr;
    QLabel* lbl_narrow = nullptr;  // the narrow places' count
    QPushButton* btn_update = nullptr;
    QLabel* lbl_dims = nullptr;
    QLabel* lbl_mode = nullptr;
};

// Window title: "Velmora v" + version + " | " + the vendor's site name.
QString window_title();

}  // namespace velmora

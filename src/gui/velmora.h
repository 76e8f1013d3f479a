// The main window. It wires its parts together (top bar, settings panel, preview, processing
// cycle), keeps the session's pictures and results, and owns the status bar and closing.
// GUI thread only.
#pragma once

#include "corrections/mask_edit.h"
#include "export/export_check.h"
#include "geometry/export_geometry.h"
#include "import/picture_decoder.h"
#include "vectorize/contour.h"
#include "vectorize/pipeline.h"
#include "vectorize/trace_geometry.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <opencv2/core.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QPushButton;
class QSettings;
class QThread;

namespace velmora {

struct ExportFormat;
struct ExportTask;
struct ExportTaskResult;
class BridgeBar;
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
    void load_asset();                       // asks for a file and imports it
    void import_file(const QString& path);   // imports a chosen or dropped file
    void load_picture(cv::Mat picture);      // a decoded picture becomes the full picture
    void process_image(bool draw_overlay = false, bool fit = false);
    void _restore_full_image();
    void _on_crop(int x1, int y1, int w, int h);  // a band in the preview's picture pixels
    void apply_denoise();
    void clear_preview();                    // hides or shows the picture under the contours
    void export_dxf();
    void export_svg();
    void export_plt();

    // ---- the session ----
    const cv::Mat& full_picture() const { return full_res_img; }
    const cv::Mat& working_picture() const { return current_view_img; }
    QPoint view_offset() const { return _view_off; }
    const ContourList& contours() const { return processed_contours; }
    const std::optional<TraceGeometry>& geometry() const { return processed_geom; }
    bool background_hidden() const { return _hide_bg; }
    // Correction strokes in full-picture pixels, and whether a run has still to take them in.
    const std::vector<EditStroke>& strokes() const { return _edits; }
    void set_strokes(std::vector<EditStroke> strokes)
    {
        _edits = std::move(strokes);
        ++_edits_version;
    }
    bool bridge_pending() const { return _bridge_pending; }
    // Islands and separate parts found by the last run.
    int islands_count() const { return _islands_count; }
    int parts_count() const { return _parts_count; }
    ProcessingCycle& cycle() const { return *_cycle; }
    bool importing() const { return _importing; }  // a file is being decoded
    bool exporting() const { return !_export_thread.isNull(); }  // a file is being written
    // Strokes that are in no exported file yet: all of them once they changed after the last
    // export, none when that export took them in (or there are none).
    int unexported_strokes() const;

    // ---- diagnostics ----
    // The state snapshot of error reports (GUI thread only), and unlocking the window after a
    // failure that nothing handled.
    QStringList _crash_context() const;
    void _recover_after_failure();
    void _set_controls_enabled(bool enabled);

    // The update check (its part: button, dialog, state).
    UpdateControls& updates() const { return *_updates; }

public slots:
    void _check_updates(bool manual);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void init_ui();
    void _connect_parts();
    void reset_to_full();
    void _import_finished(Decoded decoded, const QString& folder);
    bool _confirm_close();
    void _process_with_cursor(bool fit = false);
    void _do_process();
    RunParams _collect_params() const;
    void _on_vectorization_done(const RunResult& result, bool fit);
    void _on_vectorization_error(const QString& message);
    void _update_dims_label();
    void _on_canny_toggled(bool on);
    void _on_path_mode_changed(bool arcs);

    // Export: the deferral for pending corrections, then the format's dialog, and the file built,
    // written and checked by run_export_task on a thread of its own.
    void _export(const ExportFormat& format);
    QString _ask_export_path(const QString& title, const QString& default_name, const QString& filter);
    void _export_finished(const QString& path, const QString& tag, const ExportGeometry& geometry,
                          const std::optional<ExportCheck>& check);
    void _export_done(const ExportTask& task, const ExportTaskResult& result, unsigned strokes_version);

    // Corrections: bridge mode, the strokes and what they do to runs and exports (bridge_actions.cpp).
    double _px_per_mm() const;
    std::vector<ViewStroke> _bridge_view_strokes() const;
    QString _bridge_tool() const;
    void _bridge_sync();
    void _bridge_toggle(bool on);
    void _bridge_escape();
    void _bridge_add_stroke(const std::vector<QPointF>& pts);
    void _bridge_changed();
    void _bridge_apply();
    // True when corrections are pending: a run has started and the action follows it.
    bool _bridge_flush(const std::function<void()>& action);
    void _bridge_islands_label();
    void _bridge_undo();
    void _bridge_clear();
    void _bridge_draw_mode_changed(bool freehand);
    void _bridge_width_changed(double mm);
    void _bridge_material_changed(int index);
    void _bridge_islands_toggled(bool on);
    void _bridge_scale_changed();
    void _bridge_params(RunParams& p) const;
    void _bridge_show_islands(const std::optional<IslandReport>& islands);

    // The DXF spline converter (dxf_tool.cpp).
    void _convert_dxf_splines();
    void _restore_session();
    void _save_session();
    void _open_site();

    // ---- session state ----
    cv::Mat full_res_img;                         // the whole picture as imported
    cv::Mat current_view_img;                     // working picture: input of every run
    ContourList processed_contours;               // contours of the last successful run
    std::optional<TraceGeometry> processed_geom;  // potrace curves of that run; empty after the fallback
    bool _hide_bg = false;
    std::vector<EditStroke> _edits;               // correction strokes, full-picture pixels
    QPoint _view_off{0, 0};                       // working picture's corner inside the full picture
    bool _bridge_pending = false;
    int _islands_count = 0;
    int _parts_count = 0;
    bool _importing = false;
    bool _closing = false;
    QPointer<QThread> _import_thread;
    QString _import_folder;                       // folder of the file the picture came from
    QString _import_notice;  // what a DXF import left out, shown beside the first result
    QPointer<QThread> _export_thread;
    bool _run_after_export = false;               // a run was due while a file was being written
    // Versions of the strokes: bumped by every change, taken by each run and each export, so that
    // closing knows whether corrections would be lost.
    unsigned _edits_version = 0;
    unsigned _run_edits_version = 0;
    unsigned _result_edits_version = 0;
    unsigned _exported_edits_version = 0;
    std::unique_ptr<QSettings> settings;

    // ---- parts ----
    ProcessingCycle* _cycle = nullptr;
    TopBar* top_bar = nullptr;
    PresetControls* presets = nullptr;
    UpdateControls* _updates = nullptr;
    SettingsPanel* settings_panel = nullptr;
    BridgeBar* bridge_bar = nullptr;
    PreviewWidget* preview = nullptr;
    SpinnerOverlay* spinner = nullptr;
    QLabel* site_link_label = nullptr;
    QLabel* lbl_islands = nullptr;
    QPushButton* btn_update = nullptr;
    QLabel* lbl_dims = nullptr;
    QLabel* lbl_mode = nullptr;
};

// Window title: "Velmora v" + version + " | " + the vendor's site name.
QString window_title();

}  // namespace velmora

// The main window: owns every piece of session state and runs on the GUI thread only.
// Its methods are implemented in the folder of the subsystem they belong to.
#pragma once

#include "corrections/islands.h"
#include "export/export_geometry.h"
#include "corrections/mask_edit.h"
#include "vectorize/contour.h"
#include "vectorize/trace_geometry.h"
#include "vectorize/vector_params.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <opencv2/core.hpp>

#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QImage;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class QVBoxLayout;
class QSettings;
class QTimer;

namespace velmora {

class PreviewWidget;
class SpinnerOverlay;
class UpdateBridge;
class VectorizerWorker;

class Velmora : public QMainWindow {
    Q_OBJECT
public:
    explicit Velmora(QWidget* parent = nullptr);
    ~Velmora() override;

    // Reads a boolean from the settings store (see setting_bool).
    bool _setting_bool(const QString& key, bool fallback = false) const;

    // Diagnostics: the state snapshot of error reports (GUI thread only), and unlocking the
    // window after a failure that nothing handled.
    QStringList _crash_context() const;
    void _recover_after_failure();
    void _set_controls_enabled(bool enabled);

    // ---- session state, in the order the constructor sets it ----
    QHash<QString, QString> txt;                  // labels of the interface language
    cv::Mat full_res_img;                         // the whole picture as imported
    cv::Mat current_view_img;                     // working picture: input of every run
    ContourList processed_contours;               // contours of the last successful run
    std::optional<TraceGeometry> processed_geom;  // potrace curves of that run; empty after the fallback
    bool _hide_bg = false;
    QPointer<VectorizerWorker> _worker;           // the run in progress
    bool _pending_fit = false;
    std::vector<EditStroke> _edits;               // correction strokes, full-picture pixels
    QPoint _view_off{0, 0};                       // working picture's corner inside the full picture
    bool _bridge_pending = false;
    std::function<void()> _bridge_after;          // run once after the next successful run
    int _islands_count = 0;
    int _parts_count = 0;
    UpdateBridge* _update_bridge = nullptr;
    bool _update_busy = false;
    bool _update_manual = false;
    QVariant _update_info;                        // newer version found by the last check, or invalid
    QTimer* _debounce_timer = nullptr;
    std::unique_ptr<QSettings> settings;
    SpinnerOverlay* spinner = nullptr;

    bool _applying_params = false;  // a parameter set is being shown on the controls

    // ---- controls: top bar, left panel, status bar ----
    QLabel* site_link_label = nullptr;
    QLabel* lbl_version = nullptr;
    QPushButton* btn_load = nullptr;
    QPushButton* btn_clear = nullptr;
    QPushButton* btn_bridge = nullptr;
    QComboBox* combo_preset = nullptr;
    QPushButton* btn_preset_save = nullptr;
    QPushButton* btn_preset_del = nullptr;
    QDoubleSpinBox* spin_val = nullptr;
    QPushButton* btn_export = nullptr;
    QPushButton* btn_export_svg = nullptr;
    QPushButton* btn_export_plt = nullptr;
    QTabWidget* tabs = nullptr;
    QPushButton* btn_reset_defaults = nullptr;
    QWidget* bridge_bar = nullptr;
    PreviewWidget* preview = nullptr;
    QLabel* lbl_islands = nullptr;
    QPushButton* btn_update = nullptr;
    QLabel* lbl_dims = nullptr;
    QLabel* lbl_mode = nullptr;

    // ---- controls: settings tabs ----
    QComboBox* combo_bw_method = nullptr;
    QLabel* _bw_thresh_label = nullptr;
    QSlider* sld_bw_thresh = nullptr;
    QSlider* sld_brightness = nullptr;
    QSlider* sld_contrast = nullptr;
    QSlider* sld_blur = nullptr;
    QCheckBox* chk_invert = nullptr;
    QPushButton* btn_denoise = nullptr;
    QPushButton* btn_full_img = nullptr;
    QSlider* sld_thresh = nullptr;
    QCheckBox* chk_adaptive = nullptr;
    QSlider* sld_block = nullptr;
    QLabel* _block_label = nullptr;
    QCheckBox* chk_canny = nullptr;
    QSlider* sld_canny_lo = nullptr;
    QLabel* _canny_lo_label = nullptr;
    QSlider* sld_canny_hi = nullptr;
    QLabel* _canny_hi_label = nullptr;
    QSlider* sld_smooth = nullptr;
    QSlider* sld_epsilon = nullptr;
    QLabel* _epsilon_label = nullptr;
    QSlider* sld_min_area = nullptr;
    QRadioButton* rb_arcs = nullptr;
    QRadioButton* rb_lines = nullptr;
    QLabel* lbl_path_hint = nullptr;
    QPushButton* btn_convert_dxf = nullptr;
    QPushButton* btn_logs = nullptr;
    QPushButton* btn_check_update = nullptr;
    QCheckBox* chk_update_auto = nullptr;
    QComboBox* combo_lang = nullptr;

    // Run requests made since the window was built (each restarts the debounce timer).
    int _run_requests = 0;

    // ---- builders ----
    QFrame* _vsep();
    QPushButton* _top_btn(const QString& text, bool primary = false);
    QPushButton* _seg_btn(const QString& text, const QString& tip);
    std::pair<QScrollArea*, QVBoxLayout*> _make_tab();
    QLabel* create_side_label(const QString& text);
    QFrame* create_divider();
    QPushButton* create_btn(const QString& text, const QString& color);
    QSlider* create_slider(QVBoxLayout* layout, const QString& name, int min, int max, int value);
    // A run on release after a drag, at once for any other change of the value.
    void _request_runs_from(QSlider* slider);
    void _update_dims_label();

    // ---- settings tabs ----
    void _on_bw_method_changed(int index);
    void _on_adaptive_toggle(int state);
    void _on_canny_toggle(int state);
    void _on_path_mode_changed();
    void _epsilon_label_refresh();

    // ---- processing cycle ----
    void process_image(bool draw_overlay = false, bool fit = false);
    void _process_with_cursor(bool fit = false);
    RunParams _collect_params() const;
    void _on_vectorization_done(const ContourList& contours, const QImage& background, const QString& dims_text,
                                const QString& count_text, bool fit, const std::optional<TraceGeometry>& geometry,
                                const std::optional<IslandReport>& islands);
    void _on_vectorization_error(const QString& message);
    void _cleanup_worker();
    static constexpr int DEBOUNCE_MS = 300;
    static constexpr int SUPERSEDE_WAIT_MS = 2000;

    // ---- import ----
    void load_asset();
    void reset_to_full();
    void _restore_full_image();
    void _on_crop(int x1, int y1, int w, int h);
    void apply_denoise();
    void clear_preview();

public slots:
    void _on_lang_changed(int index);
    void _do_process();
    void _check_updates(bool manual);
    void _on_update_result(const QVariant& info, const QString& err);

public:

    // ---- actions of other subsystems, reached from the controls (filled in by their issues) ----
    void _bridge_toggle(bool on);
    void _bridge_sync();
    void _bridge_undo();
    void _bridge_escape();
    void _bridge_scale_changed();
    void _on_preset_activated(int index);
    void _save_preset_as();
    void _delete_preset();
    void _reset_defaults();
    void _reload_preset_combo(const QString& key);
    void _on_param_edited();
    void _show_update_dialog();
    // ---- export ----
    void export_dxf();
    void export_svg();
    void export_plt();
    ExportGeometry _build_export_geometry() const;
    QString _ask_export_path(const QString& title, const QString& default_name, const QString& filter);
    void _export_finished(const QString& path, const QString& tag, const QString& mode,
                          const std::vector<BulgePolyline>& polylines);
    // True when corrections are pending: a run has started and the action follows it.
    bool _bridge_flush(const std::function<void()>& action);
    void _convert_dxf_splines();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void init_ui();
    QWidget* _build_top_bar();
    QWidget* _build_image_tab();
    QWidget* _build_contour_tab();
    QWidget* _build_output_tab();
    void _build_lang_section(QVBoxLayout* layout);
    QPushButton* _build_log_button();
    void _restore_session();
    void _save_session();
    void _open_site();
};

// Window title: "Velmora v" + version + " | " + the vendor's site name.
QString window_title();

}  // namespace velmora

// The main window: owns every piece of session state and runs on the GUI thread only.
// Its methods are implemented in the folder of the subsystem they belong to.
#pragma once

#include "corrections/islands.h"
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
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QImage;
class QLabel;
class QPushButton;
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

    // ---- controls ----
    QLabel* site_link_label = nullptr;
    QLabel* lbl_dims = nullptr;
    QComboBox* combo_lang = nullptr;
    QPushButton* btn_logs = nullptr;
    QPushButton* btn_load = nullptr;
    QPushButton* btn_clear = nullptr;
    QPushButton* btn_denoise = nullptr;
    QPushButton* btn_full_img = nullptr;
    QPushButton* btn_export = nullptr;
    QPushButton* btn_export_svg = nullptr;
    QPushButton* btn_export_plt = nullptr;
    QPushButton* btn_convert_dxf = nullptr;
    PreviewWidget* preview = nullptr;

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void init_ui();
    QWidget* _build_lang_section();
    QPushButton* _build_log_button();
    void _restore_session();
    void _save_session();
    void _open_site();
};

// Window title: "Velmora v" + version + " | " + the vendor's site name.
QString window_title();

}  // namespace velmora

// The left panel: the Image, Contour and Output tabs and the reset button. It reads and shows a
// parameter set, and says when the user changed one; what a change means is the window's business.
#pragma once

#include "geometry/export_profile.h"
#include "vectorize/vector_params.h"

#include <QFrame>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSettings;
class QSlider;
class QTabWidget;
class QVBoxLayout;

namespace velmora {

class SettingsPanel : public QFrame {
    Q_OBJECT
public:
    SettingsPanel(QSettings& settings, QWidget* parent = nullptr);

    // The parameter set the controls show.
    VectorParams params() const;
    // Shows a set; neither edited() nor run_requested() follow.
    void show_params(const VectorParams& p);
    PathMode path_mode() const;  // the Output tab's choice
    double max_stroke_mm() const;  // the widest line a centre line follows; 0: any
    void set_max_stroke_mm(double mm);  // a reopened job's
    ExportProfile export_profile() const;
    double chord_tolerance_mm() const;
    // The narrowest material or gap the cutter makes, in mm (stored); 0: no narrow places are looked for.
    double min_feature_mm() const;
    // The one the user set; nothing while it follows the kerf.
    std::optional<double> chosen_min_feature_mm() const;
    // A reopened job's: stored as the user's own, or, when it has none, following the kerf again.
    void set_min_feature_mm(std::optional<double> mm);
    // The width the beam or bit removes, in mm (stored); the export moves the outlines half of it
    // off the material. 0: exported as traced.
    double kerf_mm() const;
    void set_kerf_mm(double mm);  // a reopened job's kerf
    // Shows a profile and its chord tolerance (a reopened job); both are stored as the user's own.
    void set_export_profile(ExportProfile profile, double chord_tol_mm);
    // The step recognised circles' diameters are rounded to, in mm; 0 leaves them as fitted.
    double snap_diameter_mm() const;
    void set_snap_diameter_mm(double mm);  // a reopened job's
    // Whether each export is read back and its deviation shown.
    bool check_exports() const;
    // The margin kept around the design when the picture is cropped to it, in mm (stored).
    double design_margin_mm() const;
    int current_tab() const;
    // Noise removal, restore, cropping to the design and the DXF tool are locked while a run is in
    // progress.
    void set_actions_enabled(bool enabled);

signals:
    void edited();                 // the user changed a parameter
    void run_requested();          // a change the picture must be traced again for
    void canny_toggled(bool on);   // before the run it requests
    void path_mode_changed(PathMode mode);
    void kerf_changed(double mm);  // the cut path on the preview follows
    void denoise_clicked();
    void restore_clicked();
    void crop_design_clicked();
    void convert_dxf_clicked();
    void check_updates_clicked();
    void reset_defaults_clicked();
    void message(const QString& text, int ms);  // for the status bar

private:
    QWidget* _build_image_tab();
    QWidget* _build_contour_tab();
    QWidget* _build_output_tab();
    void _build_profile_section(QVBoxLayout* layout);
    void _build_cutting_section(QVBoxLayout* layout);
    void _build_lang_section(QVBoxLayout* layout);
    QPushButton* _build_log_button();
    // A labelled slider over a row of SETTING_RANGES, at the setting's value in DEFAULT_PARAMS.
    QSlider* _slider(QVBoxLayout* layout, const QString& name, const SettingRange& range);
    void _request_run();
    void _on_bw_method_changed(int index);
    void _on_adaptive_toggle(int state);
    void _on_canny_toggle(int state);
    void _on_path_mode_changed();
    void _epsilon_label_refresh();
    void _on_lang_changed(int index);

    QSettings& settings;
    QHash<QString, QString> txt;   // labels of the interface language
    bool _applying_params = false; // a parameter set is being shown on the controls

    QTabWidget* tabs = nullptr;
    QPushButton* btn_reset_defaults = nullptr;
    QComboBox* combo_bw_method = nullptr;
    QLabel* _bw_thresh_label = nullptr;
    QSlider* sld_bw_thresh = nullptr;
    QSlider* sld_brightness = nullptr;
    QSlider* sld_contrast = nullptr;
    QSlider* sld_blur = nullptr;
    QCheckBox* chk_invert = nullptr;
    QPushButton* btn_denoise = nullptr;
    QPushButton* btn_full_img = nullptr;
    QPushButton* btn_crop_design = nullptr;
    QDoubleSpinBox* spin_design_margin = nullptr;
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
    QRadioButton* rb_centerline = nullptr;
    QDoubleSpinBox* spin_max_stroke = nullptr;
    QLabel* lbl_path_hint = nullptr;
    QComboBox* combo_profile = nullptr;
    QLabel* lbl_chord = nullptr;
    QDoubleSpinBox* spin_chord = nullptr;
    QDoubleSpinBox* spin_min_feature = nullptr;
    QDoubleSpinBox* spin_kerf = nullptr;
    QLabel* lbl_snap = nullptr;
    QDoubleSpinBox* spin_snap_diameter = nullptr;
    QCheckBox* chk_check_export = nullptr;
    QPushButton* btn_convert_dxf = nullptr;
    QPushButton* btn_logs = nullptr;
    QPushButton* btn_check_update = nullptr;
    QCheckBox* chk_update_auto = nullptr;
    QComboBox* combo_lang = nullptr;
};

}  // namespace velmora

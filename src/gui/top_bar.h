// The bar across the top of the window: word mark and version, import, hide picture, bridges,
// presets, the export width, and the three export buttons.
#pragma once

#include <QFrame>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace velmora {

struct ExportFormat;

class TopBar : public QFrame {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent = nullptr);

    double mm_width() const;
    void set_mm_width(double mm);
    bool bridge_mode() const;
    void set_bridge_mode(bool on);  // without a bridge_toggled signal
    // The hide-picture button names what it would do next.
    void show_background_hidden(bool hidden);
    // Import, hide picture and the exports are locked while a run is in progress.
    void set_actions_enabled(bool enabled);
    QComboBox* preset_combo() const { return combo_preset; }
    void set_preset_delete_enabled(bool enabled);
    QPushButton* job_button() const { return btn_job; }  // its menu: open and save a job, load and save corrections

signals:
    void import_clicked();
    void hide_clicked();
    void job_open_clicked();
    void job_save_clicked();
    void corrections_load_clicked();
    void corrections_save_clicked();
    void bridge_toggled(bool on);
    void preset_activated(int index);
    void preset_save_clicked();
    void preset_delete_clicked();
    void width_changed(double mm);
    void export_clicked(const velmora::ExportFormat& format);

private:
    QLabel* lbl_version = nullptr;
    QPushButton* btn_load = nullptr;
    QPushButton* btn_job = nullptr;
    QPushButton* btn_clear = nullptr;
    QPushButton* btn_bridge = nullptr;
    QComboBox* combo_preset = nullptr;
    QPushButton* btn_preset_save = nullptr;
    QPushButton* btn_preset_del = nullptr;
    QDoubleSpinBox* spin_val = nullptr;
    QPushButton* btn_export = nullptr;
    QPushButton* btn_export_svg = nullptr;
    QPushButton* btn_export_plt = nullptr;
};

}  // namespace velmora

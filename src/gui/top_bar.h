// The bar across the top of the window: word mark and version, import, hide picture, bridges,
// presets, the export width, and the three export buttons.
#pragma once

#include <QFrame>

#include <optional>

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
    // A width set from outside (a preset, a stored session): 1:1 is given up, as by typing one.
    void set_mm_width(double mm);
    // The width the working picture has at its file's own size, and where that size comes from
    // (shown in the tooltip, with `note` below when there is one); nothing when the file states
    // none. 1:1 is offered only with one; while it is chosen the width follows it (a crop, a new
    // picture), with width_changed.
    void set_real_width(std::optional<double> mm, const QString& from = {}, const QString& note = {});
    bool real_size() const;  // 1:1 is chosen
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
    QPushButton* btn_real_size = nullptr;
    std::optional<double> _real_width;
    bool _following = false;  // the width is being set from _real_width
    void _follow_real_width();
    QPushButton* btn_export = nullptr;
    QPushButton* btn_export_svg = nullptr;
    QPushButton* btn_export_plt = nullptr;
};

}  // namespace velmora

// The strip above the preview in bridge mode: the tool (bridge, cut, eraser), line or freehand
// input, the stroke width in millimetres with its size in pixels, the material, the islands switch,
// proposed bridges (propose, accept), and Recalculate, Undo and Clear. It keeps its own settings; what the strokes do is the window's.
#pragma once

#include "corrections/mask_edit.h"

#include <QFrame>

class QButtonGroup;
class QHBoxLayout;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSettings;

namespace velmora {

class BridgeBar : public QFrame {
    Q_OBJECT
public:
    BridgeBar(QSettings& store, QWidget* parent = nullptr);

    StrokeTool tool() const;
    bool freehand() const;
    double width_mm() const;
    bool material_white() const;
    // Shows a material (a reopened job); material_changed follows when it is another.
    void set_material_white(bool white);
    bool show_islands() const;

    // What depends on the strokes: the pixel read-out ("≈ 7,5 px", empty without a scale), the
    // number of strokes (Undo, Clear and its count) and whether a run has still to take them in.
    void show_state(const QString& px_text, int strokes, bool pending);
    // Proposed bridges waiting for an answer: Accept is shown while there are some.
    void show_proposals(int proposals);

    // The read-out for a brush of brush_px pixels; empty when there is no scale.
    static QString px_text(double brush_px, bool have_scale);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    void tool_changed();
    void input_changed(bool freehand);
    void width_changed(double mm);
    void material_changed(int index);
    void islands_toggled(bool on);
    void apply_clicked();
    void undo_clicked();
    void clear_clicked();
    void propose_clicked();
    void accept_clicked();

private:
    int main_row_width() const;
    void fit_rows();

    QSettings& settings;
    QHBoxLayout* main_row = nullptr;
    QHBoxLayout* second_row = nullptr;
    QWidget* proposal_box = nullptr;  // Propose and Accept, in the main row or the second
    QButtonGroup* grp_bridge_tool = nullptr;
    QButtonGroup* grp_bridge_draw = nullptr;
    QPushButton* btn_tool_bridge = nullptr;
    QPushButton* btn_tool_cut = nullptr;
    QPushButton* btn_tool_erase = nullptr;
    QPushButton* btn_draw_line = nullptr;
    QPushButton* btn_draw_free = nullptr;
    QDoubleSpinBox* spin_bridge_w = nullptr;
    QLabel* lbl_bridge_px = nullptr;
    QComboBox* combo_material = nullptr;
    QCheckBox* chk_islands = nullptr;
    QPushButton* btn_bridge_apply = nullptr;
    QPushButton* btn_bridge_undo = nullptr;
    QPushButton* btn_bridge_clear = nullptr;
    QPushButton* btn_bridge_propose = nullptr;
    QPushButton* btn_bridge_accept = nullptr;
};

// The stored stroke width: a value that is not a number gives the default, others are clamped.
double stored_bridge_width(const QVariant& stored);

}  // namespace velmora

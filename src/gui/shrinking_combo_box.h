// A wheel-blind combo box that keeps its natural width where there is room and gives some of it up
// where there is not, so that the bars still fit a 1280-pixel-wide window. A text that no longer
// fits is elided on the side that matters less; the list shows every item whole.
#pragma once

#include "gui/no_wheel_widgets.h"

namespace velmora {

class ShrinkingComboBox : public NoWheelComboBox {
public:
    // Never narrower than min_width nor, with room, narrower than preferred_width (0: the items'
    // own width).
    ShrinkingComboBox(int min_width, int preferred_width, Qt::TextElideMode elide, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int _min_width;
    int _preferred_width;
    Qt::TextElideMode _elide;
};

}  // namespace velmora

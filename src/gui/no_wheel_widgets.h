// A combo box, millimetre box and slider that leave the mouse wheel to their parent, so that
// scrolling a tab page never changes a value under the pointer.
#pragma once

#include "gui/decimal_spin_box.h"

#include <QComboBox>
#include <QSlider>
#include <QWheelEvent>

namespace velmora {

class NoWheelComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

// Millimetres with either decimal separator (see DecimalSpinBox).
class NoWheelDecimalSpinBox : public DecimalSpinBox {
public:
    using DecimalSpinBox::DecimalSpinBox;

protected:
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

class NoWheelSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

}  // namespace velmora

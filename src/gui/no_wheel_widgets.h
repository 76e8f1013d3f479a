// A combo box, decimal spin box and slider that leave the mouse wheel to their parent, so that
// scrolling a tab page never changes a value under the pointer.
#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QWheelEvent>

namespace velmora {

class NoWheelComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

class NoWheelDoubleSpinBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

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

/*
 * Implements a combo box that layouts may squeeze below its natural width, and paints its current
 * text elided to whatever room is left. sizeHint asks for at least the preferred width;
 * minimumSizeHint offers the smaller of the minimum and that hint, so a layout shrinks it only
 * down to there.
 */
#include "gui/shrinking_combo_box.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace velmora {

ShrinkingComboBox::ShrinkingComboBox(int min_width, int preferred_width, Qt::TextElideMode elide, QWidget* parent)
    : NoWheelComboBox(parent), _min_width(min_width), _preferred_width(preferred_width), _elide(elide)
{
}

QSize ShrinkingComboBox::sizeHint() const
{
    // A height of 0 leaves the base height; with a natural width of 150 and a preferred width of
    // 200 the hint is 200, and a preferred width of 0 keeps 150.
    return NoWheelComboBox::sizeHint().expandedTo(QSize(_preferred_width, 0));
}

QSize ShrinkingComboBox::minimumSizeHint() const
{
    QSize s = NoWheelComboBox::minimumSizeHint();
    // Capped at the size hint, so the minimum never exceeds it: minimum 120 with hint 200 gives
    // 120, minimum 250 with hint 200 gives 200.
    s.setWidth(std::min(_min_width, sizeHint().width()));
    return s;
}

void ShrinkingComboBox::paintEvent(QPaintEvent*)
{
    // As QComboBox paints itself, with the current text elided to the room the style leaves it.
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // The edit-field rectangle excludes the arrow, so the text is cut to the width it actually
    // gets.
    opt.currentText = fontMetrics().elidedText(opt.currentText, _elide, text.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

}  // namespace velmora

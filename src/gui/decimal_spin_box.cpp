#include "gui/decimal_spin_box.h"

namespace velmora {

QString DecimalSpinBox::normalised(QString text) const
{
    const QString point = locale().decimalPoint();
    for (QChar& c : text) {
        if (c == u',' || c == u'.') c = point.at(0);
    }
    return text;
}

QValidator::State DecimalSpinBox::validate(QString& text, int& pos) const
{
    // The text shown is changed too, so that what the box holds is what it reads.
    text = normalised(text);
    return QDoubleSpinBox::validate(text, pos);
}

double DecimalSpinBox::valueFromText(const QString& text) const
{
    return QDoubleSpinBox::valueFromText(normalised(text));
}

void DecimalSpinBox::fixup(QString& text) const
{
    text = normalised(text);
    QDoubleSpinBox::fixup(text);
}

}  // namespace velmora

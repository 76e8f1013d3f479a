// A number box for millimetres that takes either decimal separator in any language: with an
// English locale "250,5" would otherwise be read as 2505 (the comma taken for a thousands
// separator), with a Polish one "250.5" the same. A wrong width ruins material.
#pragma once

#include <QDoubleSpinBox>

namespace velmora {

class DecimalSpinBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Both "," and "." become the locale's decimal point; nothing else is touched.
    QString normalised(QString text) const;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    void fixup(QString& text) const override;
};

}  // namespace velmora

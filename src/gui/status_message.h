// The status bar's temporary messages, shown by a label of their own instead of painted by the
// status bar: the bar painted a long message under its permanent labels (the island badge), so
// that the check's verdict at the end of an export confirmation could not be read.
#pragma once

#include <QLabel>

class QStatusBar;

namespace velmora {

class StatusMessage : public QLabel {
    Q_OBJECT
public:
    // Takes over showing the messages of `bar`; the label sits left of the permanent widgets
    // added after it and takes the room they leave.
    explicit StatusMessage(QStatusBar* bar);

    // The text as drawn: the whole message where it fits, otherwise elided in the middle (a path
    // gives way, the start and the verdict at the end stay); the tooltip always holds it whole.
    QString shown_text() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace velmora

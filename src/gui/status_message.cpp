/*
 * Moves the display of a status bar's temporary messages into a label. The constructor places the
 * label among the bar's permanent widgets and copies every message into its text and tooltip. The
 * size hints report zero width, so a long message never widens the bar, and painting draws the
 * text elided to the room the label gets.
 */
#include "gui/status_message.h"

#include <QPainter>
#include <QStatusBar>

namespace velmora {

StatusMessage::StatusMessage(QStatusBar* bar) : QLabel(bar)
{
    setObjectName(QStringLiteral("lbl_message"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addPermanentWidget(this, 1);
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& text) {
        setText(text);
        setToolTip(text);
    });
}

QString StatusMessage::shown_text() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize StatusMessage::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize StatusMessage::sizeHint() const
{
    return QSize(0, QLabel::sizeHint().height());
}

void StatusMessage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown_text());
}

}  // namespace velmora

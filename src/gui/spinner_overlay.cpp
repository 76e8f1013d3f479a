/*
 * Paints and animates the busy veil. start sizes it to its parent, shows it, forces one paint and
 * then lets the timer turn the arc every TICK_MS; stop halts the timer and hides it. The mouse and
 * wheel handlers accept every event, so none reach the widget below, and resizeEvent keeps it
 * covering the parent.
 */
#include "gui/spinner_overlay.h"

#include "gui/palette.h"

#include "common/texts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>

namespace velmora {

SpinnerOverlay::SpinnerOverlay(QWidget* parent) : QWidget(parent), _text(T("Proszę czekać..."))
{
    // Mouse events must reach the overlay so that its handlers can swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_TranslucentBackground);
    _timer.setInterval(TICK_MS);
    connect(&_timer, &QTimer::timeout, this, &SpinnerOverlay::_rotate);
    // Hidden until start is called.
    hide();
}

void SpinnerOverlay::start(const std::optional<QString>& text)
{
    // Each start resets the caption, with no text falling back to the default, and the angle.
    _text = text.value_or(T("Proszę czekać..."));
    _angle = 0;
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
    repaint();
    // Lets the veil appear before the caller begins blocking work; the timer starts only
    // afterwards.
    QApplication::processEvents();  // on screen before the caller goes on
    _timer.start();
}

void SpinnerOverlay::stop()
{
    _timer.stop();
    hide();
}

void SpinnerOverlay::_rotate()
{
    // 10 degrees every 25 ms makes one turn in 36 ticks, 900 ms; the modulo keeps the angle within
    // 0 to 350.
    _angle = (_angle + STEP_DEGREES) % 360;
    update();
}

void SpinnerOverlay::resizeEvent(QResizeEvent* e)
{
    // Only resets the geometry when the size differs, so the resize it causes does not repeat.
    if (parentWidget() && size() != parentWidget()->size()) setGeometry(parentWidget()->rect());
    QWidget::resizeEvent(e);
}

void SpinnerOverlay::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

void SpinnerOverlay::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
}

void SpinnerOverlay::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
}

void SpinnerOverlay::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
}

void SpinnerOverlay::wheelEvent(QWheelEvent* e)
{
    e->accept();
}

void SpinnerOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Alpha 170 of 255 darkens the preview but leaves it visible.
    p.fillRect(rect(), QColor(0, 0, 0, 170));
    const int cx = width() / 2, cy = height() / 2;
    // Centred horizontally and raised 20 px, so the square ends at cy + 20 and the caption fits
    // below from cy + 40.
    const QRect square(cx - 40, cy - 60, 80, 80);
    QPen track(QColor(60, 60, 60, 220), 7);
    track.setCapStyle(Qt::RoundCap);
    p.setPen(track);
    p.drawEllipse(square);
    QPen arc(QColor(QLatin1String(PAL_ACCENT_BRIGHT)), 7);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts arc angles in sixteenths of a degree; the 270-degree span leaves a 90-degree gap
    // whose start moves clockwise as the angle grows.
    p.drawArc(square, -_angle * 16, 270 * 16);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Segoe UI"), 14, QFont::Bold));
    p.drawText(QRect(cx - 200, cy + 40, 400, 40), Qt::AlignCenter, _text);
}

}  // namespace velmora

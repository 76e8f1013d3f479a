#include "gui/preview_widget.h"

#include "common/texts.h"
#include "gui/palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

namespace {
const QColor CANVAS(QLatin1String(PAL_PAPER));
const QColor WELCOME(QLatin1String(PAL_BORDER));
const QColor CONTOUR(59, 130, 246);
const QColor CROP_BAND(251, 191, 36);
constexpr int REDRAW_PAUSE_MS = 120;  // contours are drawn anew once the view has been still this long
constexpr std::size_t LINE_BATCH = 8192;
}  // namespace

PreviewWidget::PreviewWidget(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background-color: " PAL_PAPER ";"));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    _redraw_timer.setSingleShot(true);
    _redraw_timer.setInterval(REDRAW_PAUSE_MS);
    connect(&_redraw_timer, &QTimer::timeout, this, [this] {
        render_contour_cache();
        update();
    });
}

void PreviewWidget::set_source_pixmap(const QPixmap& pixmap, bool fit)
{
    _source_pixmap = pixmap;
    if (fit || !_fitted) {
        _fit_to_view();
        _fitted = true;
    }
    update();
}

void PreviewWidget::set_contours(ContourList contours)
{
    _contours = std::move(contours);
    _cache.valid = false;
    update();
}

void PreviewWidget::set_image_size(int w, int h)
{
    _img_size = QSize(w, h);
}

void PreviewWidget::set_processing(bool state)
{
    _processing = state;
    update();
}

void PreviewWidget::reset_view()
{
    _fit_to_view();
    update();
}

QPointF PreviewWidget::_screen_to_src(QPointF p) const
{
    if (_zoom == 0.0) return {0, 0};
    return (p - _offset) / _zoom;
}

void PreviewWidget::_fit_to_view()
{
    if (!_source_pixmap) return;
    const double vw = width() > 0 ? width() : 800;
    const double vh = height() > 0 ? height() : 600;
    double pw = _source_pixmap->width(), ph = _source_pixmap->height();
    if (pw <= 0 || ph <= 0) {
        pw = _img_size.width();
        ph = _img_size.height();
        if (pw <= 0 || ph <= 0) return;
    }
    _zoom = std::min(vw / pw, vh / ph) * 0.95;
    _offset = QPointF((vw - pw * _zoom) / 2.0, (vh - ph * _zoom) / 2.0);
    _view_changed();
}

void PreviewWidget::_view_changed()
{
    // The cached contours are still shown, moved with the view, until the view rests.
    _redraw_timer.start();
}

void PreviewWidget::wheelEvent(QWheelEvent* e)
{
    if (!_source_pixmap) return;
    const double factor = e->angleDelta().y() > 0 ? WHEEL_STEP : 1.0 / WHEEL_STEP;
    const double new_zoom = std::clamp(_zoom * factor, ZOOM_MIN, ZOOM_MAX);
    const QPointF c = e->position();
    _offset = c - (c - _offset) * (new_zoom / _zoom);
    _zoom = new_zoom;
    _view_changed();
    update();
    e->accept();
}

void PreviewWidget::_start_pan(Qt::MouseButton button, QPointF p)
{
    _pan_active = true;
    _pan_button = button;
    _pan_start = p;
    setCursor(Qt::ClosedHandCursor);
}

void PreviewWidget::mousePressEvent(QMouseEvent* e)
{
    if (!_source_pixmap) return;
    const QPointF p = e->position();
    // Draw-mode branches (pan with middle or Space+left, drawing with left) come with the
    // correction tools.
    if ((e->button() == Qt::MiddleButton || e->button() == Qt::LeftButton) && !_pan_active) {
        _start_pan(e->button(), p);
    } else if (e->button() == Qt::RightButton) {
        _crop_active = true;
        _crop_begin = _crop_end = p;
    }
}

void PreviewWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    if (_pan_active) {
        _offset += p - _pan_start;
        _pan_start = p;
        _view_changed();
        update();
    } else if (_crop_active) {
        _crop_end = p;
        update();
    }
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (_pan_active && e->button() == _pan_button) {
        _pan_active = false;
        setCursor(Qt::ArrowCursor);
    } else if (e->button() == Qt::RightButton && _crop_active) {
        _crop_active = false;
        _crop_end = e->position();
        _emit_crop();
        update();
    }
}

void PreviewWidget::_emit_crop()
{
    if (_on_crop_done && _source_pixmap) {
        const QPointF a = _screen_to_src(_crop_begin);
        const QPointF b = _screen_to_src(_crop_end);
        const int x1 = static_cast<int>(std::max(0.0, std::min(a.x(), b.x())));
        const int y1 = static_cast<int>(std::max(0.0, std::min(a.y(), b.y())));
        const int x2 = static_cast<int>(std::min<double>(_source_pixmap->width(), std::max(a.x(), b.x())));
        const int y2 = static_cast<int>(std::min<double>(_source_pixmap->height(), std::max(a.y(), b.y())));
        const int w = x2 - x1, h = y2 - y1;
        if (w > 5 && h > 5) _on_crop_done(x1, y1, w, h);
    }
    _crop_begin = _crop_end = QPointF(0, 0);
}

void PreviewWidget::render_contour_cache()
{
    const qreal dpr = devicePixelRatioF();
    QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(CONTOUR, 1.0);
        pen.setCosmetic(true);
        p.setPen(pen);
        // Points are mapped here rather than by the painter, so that segments off screen and
        // points closer than half a screen pixel to the last one drawn cost nothing.
        const double w = width(), h = height();
        const double z = _zoom, ox = _offset.x(), oy = _offset.y();
        std::vector<QLineF> lines;
        lines.reserve(LINE_BATCH);
        const auto flush = [&] {
            p.drawLines(lines.data(), static_cast<int>(lines.size()));
            lines.clear();
        };
        for (const Contour& c : _contours) {
            const qsizetype n = c.size();
            if (n < 2) continue;
            const QRectF box = c.boundingRect();
            if (ox + box.right() * z < -1 || ox + box.left() * z > w + 1 || oy + box.bottom() * z < -1 ||
                oy + box.top() * z > h + 1)
                continue;
            QPointF last(ox + c[0].x() * z, oy + c[0].y() * z);
            const QPointF first = last;
            for (qsizetype i = 1; i <= n; ++i) {
                const QPointF& q = c[i % n];
                const QPointF s(ox + q.x() * z, oy + q.y() * z);
                const bool closing = i == n;
                if (!closing && std::abs(s.x() - last.x()) < 0.5 && std::abs(s.y() - last.y()) < 0.5) continue;
                lines.emplace_back(last, closing ? first : s);
                last = s;
                if (lines.size() == LINE_BATCH) flush();
            }
        }
        if (!lines.empty()) flush();
    }
    _cache = {std::move(image), _zoom, _offset, true};
}

void PreviewWidget::_paint_contours(QPainter& painter)
{
    if (_contours.empty()) return;
    const bool same_size = _cache.image.size() == size() * devicePixelRatioF();
    if (!_cache.valid || !same_size) render_contour_cache();
    if (_cache.zoom == _zoom && _cache.offset == _offset) {
        painter.drawImage(QPointF(0, 0), _cache.image);
        return;
    }
    // The view moved since the contours were drawn: show them moved along until they are redrawn.
    const double s = _zoom / _cache.zoom;
    painter.save();
    painter.translate(_offset - _cache.offset * s);
    painter.scale(s, s);
    painter.drawImage(QPointF(0, 0), _cache.image);
    painter.restore();
}

void PreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), CANVAS);
    if (!_source_pixmap) {
        painter.setPen(WELCOME);
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    if (!_source_pixmap->isNull()) {
        const QRect target(static_cast<int>(_offset.x()), static_cast<int>(_offset.y()),
                           static_cast<int>(_source_pixmap->width() * _zoom),
                           static_cast<int>(_source_pixmap->height() * _zoom));
        painter.drawPixmap(target, *_source_pixmap);
    }
    _paint_contours(painter);
    if (_crop_active) {
        QPen pen(CROP_BAND, 1.5, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(_crop_begin.toPoint(), _crop_end.toPoint()).normalized());
    }
    if (_processing) {
        painter.fillRect(rect(), QColor(0, 0, 0, 140));
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Segoe UI"), 18, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, T("🔄  Trwa wektoryzacja...\n\nProszę czekać"));
    }
}

void PreviewWidget::resizeEvent(QResizeEvent* e)
{
    if (_source_pixmap && !_pan_active && !_fitted) _fit_to_view();
    _cache.valid = false;
    QLabel::resizeEvent(e);
}

}  // namespace velmora

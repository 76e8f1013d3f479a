/*
 * A zoomable, pannable preview canvas built on QLabel. It shows the source pixmap and lays over it
 * the contours, island and part fills, stored edit strokes, the cut path, narrow-place rings and
 * bridge proposals. Screen and source coordinates are linked by screen = offset + source × zoom.
 * The costly layers are drawn into a cached image for one zoom and offset; while the view moves,
 * that image is drawn scaled and shifted, and a single-shot timer redraws it once the view has
 * been still. Mouse and keys drive panning, wheel zoom around the cursor and right-drag crops. In
 * draw mode they also build line or freehand strokes, which are emitted in source coordinates.
 */
#include "gui/preview_widget.h"

#include "common/texts.h"
#include "gui/palette.h"
#include "gui/styles.h"

#include <QFontMetrics>
#include <QKeyEvent>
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
const QColor ISLAND_RGB(220, 38, 38);
const QColor PART_RGB(234, 179, 8);
const QColor NARROW_RGB(219, 39, 119);  // apart from the islands' red, the parts' yellow and the tools
// Gaps apart from material: another hue and a dashed ring, which tells them apart without colour too.
const QColor NARROW_GAP_RGB(124, 58, 237);
const QColor CUT_PATH_RGB(16, 185, 129);  // beside the contours' blue: where the beam's centre runs
// Limits how many narrow places set_narrow_places keeps for drawing.
constexpr std::size_t NARROW_MAX_DRAWN = 1000;
const QColor HELP_BOX(26, 24, 20, 215);
constexpr int REDRAW_PAUSE_MS = 120;  // contours are drawn anew once the view has been still this long
// Segments are gathered into batches of up to this many before each drawLines call, which bounds
// the vector's size however long the contours are.
constexpr std::size_t LINE_BATCH = 8192;
// The cut path's dashes and gaps, in screen pixels.
constexpr double CUT_DASH_ON = 6.0;
constexpr double CUT_DASH_OFF = 4.0;

// The tools' colours and names; a value that is no StrokeTool is shown as a bridge.
QColor edit_rgb(StrokeTool tool)
{
    switch (tool) {
    case StrokeTool::Cut: return {168, 85, 247};
    case StrokeTool::Erase: return {20, 184, 166};
    case StrokeTool::Bridge: break;
    }
    return {232, 92, 28};
}

QString edit_name(StrokeTool tool)
{
    switch (tool) {
    case StrokeTool::Cut: return T("WYCIĘCIE");
    case StrokeTool::Erase: return T("GUMKA");
    case StrokeTool::Bridge: break;
    }
    return T("MOSTEK");
}

// Shared by help_lines, help_box and the overlay, so the text is measured and drawn with the same
// font.
QFont help_font()
{
    return QFont(QStringLiteral("Segoe UI"), 9, QFont::Bold);
}
}  // namespace

// Mouse tracking lets the brush circle and rubber line follow the cursor with no button held. The
// widget takes no focus until draw mode asks for it.
PreviewWidget::PreviewWidget(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setStyleSheet(style::preview_canvas());
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Each view change restarts this single-shot timer. The layer cache is therefore redrawn only
    // after the view has stayed unchanged for REDRAW_PAUSE_MS, not on every wheel step or pan
    // move.
    _redraw_timer.setSingleShot(true);
    _redraw_timer.setInterval(REDRAW_PAUSE_MS);
    connect(&_redraw_timer, &QTimer::timeout, this, [this] {
        render_layer_cache();
        update();
    });
}

// A later pixmap keeps the current zoom and offset unless fit is asked for. _fitted becomes true
// even when _fit_to_view returned early on a zero-sized image.
void PreviewWidget::set_source_pixmap(const QPixmap& pixmap, bool fit)
{
    _source_pixmap = pixmap;
    if (fit || !_fitted) {
        _fit_to_view();
        _fitted = true;
    }
    update();
}

// open decides whether render_layer_cache adds the segment from each contour's last point back to
// its first.
void PreviewWidget::set_contours(ContourList contours, bool open)
{
    _contours = std::move(contours);
    _open_contours = open;
    _cache.valid = false;
    update();
}

// Only stored, with no repaint. _fit_to_view falls back to this size when the pixmap has no size
// of its own.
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

// Inverts screen = offset + source × zoom. A zero zoom gives the origin instead of dividing by
// zero.
QPointF PreviewWidget::_screen_to_src(QPointF p) const
{
    if (_zoom == 0.0) return {0, 0};
    return (p - _offset) / _zoom;
}

// Fits the image into 95% of the view and centres it. For a 1000×600 widget and a 2000×1000
// pixmap: zoom = min(0.5, 0.6) × 0.95 = 0.475, the image is 950×475 on screen, and the offset is
// (25, 62.5). The 800×600 fallback covers a widget that has not been laid out yet.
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

// Zooms about the cursor. Scaling the cursor-to-offset vector by new/old zoom keeps the source
// point under the cursor fixed. Example: zoom 1, offset (0,0), cursor (100,100) and a new zoom of
// 2 give offset (−100,−100), and source (100,100) still lands at screen 100. Once the clamp holds
// the zoom at a limit, the ratio is 1 and the offset does not move.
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

// Order of cases: in draw mode the middle button, or Space with the left button, pans and a plain
// left click draws. Outside draw mode the middle or left button pans. In either mode the right
// button starts a crop.
void PreviewWidget::mousePressEvent(QMouseEvent* e)
{
    if (!_source_pixmap) return;
    const QPointF p = e->position();
    const Qt::MouseButton b = e->button();
    if (_draw_mode && !_pan_active && (b == Qt::MiddleButton || (b == Qt::LeftButton && _space_down))) {
        _start_pan(b, p);
    } else if (_draw_mode && b == Qt::LeftButton) {
        // A left click during a pan started by another button is ignored, not drawn.
        if (_pan_active) return;
        const QPointF s = _screen_to_src(p);
        // Proposals are hit-tested only when no line has been started, so a line's second click is
        // never taken as a click on a proposal.
        if (const int hit = _line_start ? -1 : proposal_at(s); hit >= 0) {
            emit proposal_clicked(hit);
            return;
        }
        if (_draw_freehand) {
            _free_pts = std::vector<QPointF>{s};
            // drawn = 0 and zoom = 0 no longer match the live view, so _paint_freehand builds a
            // fresh layer for the new stroke.
            _free_layer.drawn = 0;
            _free_layer.zoom = 0;  // a new stroke starts on a clear picture
        } else if (!_line_start) {
            // Line mode needs two clicks: the first stores the start and the second emits the
            // two-point stroke.
            _line_start = s;
        } else {
            const QPointF start = *_line_start;
            _line_start.reset();
            _emit_stroke({start, s});
        }
        update();
    } else if ((b == Qt::MiddleButton || b == Qt::LeftButton) && !_pan_active) {
        _start_pan(b, p);
    } else if (b == Qt::RightButton) {
        _crop_active = true;
        _crop_begin = _crop_end = p;
    }
}

void PreviewWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    if (_draw_mode) _hover = p;
    if (_pan_active) {
        // The offset moves by the mouse's change since the last event, so the grabbed source point
        // stays under the cursor.
        _offset += p - _pan_start;
        _pan_start = p;
        _view_changed();
        update();
    } else if (_crop_active) {
        _crop_end = p;
        update();
    } else if (_free_pts) {
        // Points closer than one and a half screen pixels add nothing but weight.
        const double step = _zoom > 0 ? std::max(0.75, 1.5 / _zoom) : 0.75;
        const QPointF s = _screen_to_src(p);
        const QPointF d = s - _free_pts->back();
        if (std::hypot(d.x(), d.y()) >= step) _free_pts->push_back(s);
        update();
    } else if (_draw_mode) {
        update();  // the brush circle and the rubber line follow the mouse
    }
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // Only the button that started the pan ends it, so releasing another button during a pan does
    // nothing.
    if (_pan_active && e->button() == _pan_button) {
        _pan_active = false;
        _set_idle_cursor();
    } else if (e->button() == Qt::LeftButton && _free_pts) {
        // The points are moved out and the state cleared before emitting, so a slot that reacts to
        // the stroke sees no freehand stroke still in progress.
        std::vector<QPointF> pts = std::move(*_free_pts);
        _free_pts.reset();
        _emit_stroke(std::move(pts));
        update();
    } else if (e->button() == Qt::RightButton && _crop_active) {
        _crop_active = false;
        _crop_end = e->position();
        _emit_crop();
        update();
    }
}

void PreviewWidget::enterEvent(QEnterEvent* e)
{
    if (_draw_mode) setFocus(Qt::MouseFocusReason);  // Space and Enter work without a click
    QLabel::enterEvent(e);
}

void PreviewWidget::leaveEvent(QEvent* e)
{
    _hover.reset();
    update();
    QLabel::leaveEvent(e);
}

void PreviewWidget::focusOutEvent(QFocusEvent* e)
{
    // A Space released elsewhere must not leave the pan gesture stuck.
    if (_space_down) {
        _space_down = false;
        if (!_pan_active) _set_idle_cursor();
    }
    QLabel::focusOutEvent(e);
}

void PreviewWidget::keyPressEvent(QKeyEvent* e)
{
    if (_draw_mode && e->key() == Qt::Key_Space) {
        // Auto-repeat events are ignored so a held Space does not keep resetting the cursor and
        // repainting. The event is still accepted so it does not reach the parent.
        if (!e->isAutoRepeat()) {
            _space_down = true;
            if (!_pan_active) setCursor(Qt::OpenHandCursor);
            update();
        }
        e->accept();
        return;
    }
    if (_draw_mode && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // One apply_requested per press of Enter, however long the key is held.
        if (!e->isAutoRepeat()) emit apply_requested();
        e->accept();
        return;
    }
    QLabel::keyPressEvent(e);
}

void PreviewWidget::keyReleaseEvent(QKeyEvent* e)
{
    if (_draw_mode && e->key() == Qt::Key_Space) {
        if (!e->isAutoRepeat()) {
            _space_down = false;
            if (!_pan_active) _set_idle_cursor();
            update();
        }
        e->accept();
        return;
    }
    QLabel::keyReleaseEvent(e);
}

void PreviewWidget::_set_idle_cursor()
{
    // Outside draw mode the arrow is shown. In draw mode a hand is shown while Space is held and a
    // cross otherwise.
    if (!_draw_mode) setCursor(Qt::ArrowCursor);
    else setCursor(_space_down ? Qt::OpenHandCursor : Qt::CrossCursor);
}

void PreviewWidget::_emit_stroke(std::vector<QPointF> pts)
{
    // Empty lists are dropped. A freehand click without movement still emits its single point.
    if (!pts.empty()) emit stroke_finished(pts);
}

// Entering or leaving draw mode drops any unfinished line or freehand stroke and the Space state.
// StrongFocus lets Space and Enter reach keyPressEvent. The cursor is left alone during a pan and
// set on release.
void PreviewWidget::set_draw_mode(bool on)
{
    _draw_mode = on;
    _line_start.reset();
    _free_pts.reset();
    _space_down = false;
    if (on) {
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::OtherFocusReason);
    } else {
        _hover.reset();
        setFocusPolicy(Qt::NoFocus);
    }
    if (!_pan_active) _set_idle_cursor();
    update();
}

void PreviewWidget::set_draw_options(StrokeTool tool, bool freehand, double brush_px)
{
    // Switching between line and freehand drops the unfinished stroke. Changing only the tool or
    // brush keeps it.
    if (freehand != _draw_freehand) {
        _line_start.reset();
        _free_pts.reset();
    }
    _draw_tool = tool;
    _draw_freehand = freehand;
    // The brush is at least one source pixel wide.
    _brush_px = std::max(1.0, brush_px);
    update();
}

void PreviewWidget::set_strokes(std::vector<ViewStroke> strokes)
{
    _strokes = std::move(strokes);
    // Stored strokes are painted into the layer cache, so the cache must be redrawn.
    _cache.valid = false;
    update();
}

void PreviewWidget::set_proposals(std::vector<ViewStroke> proposals)
{
    // Proposals are painted on every repaint, not into the cache, so the cache stays valid.
    _proposals = std::move(proposals);
    update();
}

// Each proposal is treated as the segment from its first to its last point, and its middle points
// are ignored. The click is projected onto that segment, with t clamped to [0,1]. The reach is
// half the proposal's width or 6 screen pixels, whichever is larger. Example: segment
// (0,0)–(10,0), width 4, zoom 1, click (5,3): t = 0.5, distance 3, reach max(2, 6) = 6, so it is a
// hit. When several are in reach, the nearest wins. −1 means none.
int PreviewWidget::proposal_at(QPointF src) const
{
    int best = -1;
    double best_d = HUGE_VAL;
    for (std::size_t i = 0; i < _proposals.size(); ++i) {
        const ViewStroke& v = _proposals[i];
        if (v.pts.empty()) continue;
        const QPointF a = v.pts.front(), b = v.pts.back(), d = b - a, q = src - a;
        const double len2 = QPointF::dotProduct(d, d);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(q, d) / len2, 0.0, 1.0) : 0.0;
        const QPointF e = q - d * t;
        const double dist = std::hypot(e.x(), e.y());
        const double reach = std::max(v.w_px / 2.0, _zoom > 0 ? 6.0 / _zoom : 6.0);
        if (dist <= reach && dist < best_d) {
            best = static_cast<int>(i);
            best_d = dist;
        }
    }
    return best;
}

void PreviewWidget::set_islands(const std::vector<RegionPolygon>& polys, const std::vector<RegionPolygon>& parts)
{
    // Odd-even filling leaves the holes clear; a ring of fewer than 3 points is left out.
    const auto paths_of = [](const std::vector<RegionPolygon>& regions) {
        std::vector<QPainterPath> out;
        out.reserve(regions.size());
        for (const RegionPolygon& r : regions) {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            const auto add = [&path](const QPolygonF& ring) {
                if (ring.size() >= 3) path.addPolygon(ring), path.closeSubpath();
            };
            add(r.outer);
            for (const QPolygonF& h : r.holes) add(h);
            out.push_back(std::move(path));
        }
        return out;
    };
    _island_paths = paths_of(polys);
    _part_paths = paths_of(parts);
    _cache.valid = false;
    update();
}

bool PreviewWidget::cancel_drawing()
{
    // Returns false, changing nothing, when drawing() reports no stroke in progress.
    if (!drawing()) return false;
    _line_start.reset();
    _free_pts.reset();
    update();
    return true;
}

// Both corners are mapped to source pixels, ordered, clamped to the pixmap and truncated. Example:
// source corners (−10,20) and (50,80) on a 40×100 pixmap give x 0–40 and y 20–80, so
// crop_chosen(0, 20, 40, 60) is emitted. A width or height of 5 or less is dropped as an
// accidental click.
void PreviewWidget::_emit_crop()
{
    if (_source_pixmap) {
        const QPointF a = _screen_to_src(_crop_begin);
        const QPointF b = _screen_to_src(_crop_end);
        const int x1 = static_cast<int>(std::max(0.0, std::min(a.x(), b.x())));
        const int y1 = static_cast<int>(std::max(0.0, std::min(a.y(), b.y())));
        const int x2 = static_cast<int>(std::min<double>(_source_pixmap->width(), std::max(a.x(), b.x())));
        const int y2 = static_cast<int>(std::min<double>(_source_pixmap->height(), std::max(a.y(), b.y())));
        const int w = x2 - x1, h = y2 - y1;
        if (w > 5 && h > 5) emit crop_chosen(x1, y1, w, h);
    }
    _crop_begin = _crop_end = QPointF(0, 0);
}

// Draws the islands and parts, then the stored strokes, then the contours, then the cut path, into
// a transparent image the size of the widget in device pixels. The image is tagged with the zoom
// and offset it was drawn for.
void PreviewWidget::render_layer_cache()
{
    const qreal dpr = devicePixelRatioF();
    QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The layers under the contours change only with the run or the strokes: they are drawn
        // here once per view, not on every repaint (a page's 131 filled letters cost 13 ms).
        if (!_island_paths.empty() || !_part_paths.empty()) _paint_islands(p);
        if (!_strokes.empty()) _paint_strokes(p);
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
            // A contour whose bounding box lies wholly outside the widget, with a one-pixel
            // margin, is skipped.
            if (ox + box.right() * z < -1 || ox + box.left() * z > w + 1 || oy + box.bottom() * z < -1 ||
                oy + box.top() * z > h + 1)
                continue;
            QPointF last(ox + c[0].x() * z, oy + c[0].y() * z);
            const QPointF first = last;
            // A closed contour runs i up to n, and c[n % n] wraps to the first point. A four-point
            // contour thus gives 0–1, 1–2, 2–3 and 3–0. An open contour stops at n − 1 and has no
            // closing segment.
            for (qsizetype i = 1; i <= (_open_contours ? n - 1 : n); ++i) {
                const QPointF& q = c[i % n];
                const QPointF s(ox + q.x() * z, oy + q.y() * z);
                const bool closing = i == n;
                // The closing segment is never skipped as too short, so a closed contour never
                // shows a gap at its start.
                if (!closing && std::abs(s.x() - last.x()) < 0.5 && std::abs(s.y() - last.y()) < 0.5) continue;
                lines.emplace_back(last, closing ? first : s);
                last = s;
                if (lines.size() == LINE_BATCH) flush();
            }
        }
        if (!lines.empty()) flush();
        if (!_cut_path.isEmpty()) _paint_cut_path(p);
    }
    _cache = {std::move(image), _zoom, _offset, true};
}

void PreviewWidget::_paint_layers(QPainter& painter)
{
    // With nothing to draw, the cache is neither used nor rebuilt.
    if (_contours.empty() && _strokes.empty() && _island_paths.empty() && _part_paths.empty() && _cut_path.isEmpty()) return;
    const bool same_size = _cache.image.size() == size() * devicePixelRatioF();
    // A cache drawn for another widget size is redrawn at once, not scaled.
    if (!_cache.valid || !same_size) render_layer_cache();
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
    // Without a pixmap, only the label's own text is shown, centred on the canvas.
    if (!_source_pixmap) {
        painter.setPen(WELCOME);
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // A null pixmap is not drawn, but the layers above it still are.
    if (!_source_pixmap->isNull()) {
        const QRect target(static_cast<int>(_offset.x()), static_cast<int>(_offset.y()),
                           static_cast<int>(_source_pixmap->width() * _zoom),
                           static_cast<int>(_source_pixmap->height() * _zoom));
        painter.drawPixmap(target, *_source_pixmap);
    }
    // Layers that change with the view alone are painted after the cache on each repaint. The busy
    // veil is painted last so it covers all of them.
    _paint_layers(painter);  // islands, stored strokes, contours, the cut path
    if (!_narrow.empty()) _paint_narrow(painter);
    if (!_proposals.empty()) _paint_proposals(painter);
    if (_draw_mode) _paint_draw_overlay(painter);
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

// Callers scale the painter by the zoom, so widths are in source pixels, and 1 / zoom is one
// screen pixel. Example: zoom 4 and width 0.1 give max(0.1, 0.25) = 0.25, which is one screen
// pixel.
QPen PreviewWidget::_edit_pen(StrokeTool tool, double w_px, int alpha) const
{
    QColor c = edit_rgb(tool);
    c.setAlpha(alpha);
    // Real width, but never thinner than one screen pixel.
    QPen pen(c, _zoom > 0 ? std::max(w_px, 1.0 / _zoom) : std::max(w_px, 1.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void PreviewWidget::_paint_proposals(QPainter& painter)
{
    // Dashed at their real width: what a bridge will be, marked as not yet taken.
    painter.save();
    painter.translate(_offset);
    painter.scale(_zoom, _zoom);
    painter.setBrush(Qt::NoBrush);
    for (const ViewStroke& v : _proposals) {
        if (v.pts.empty()) continue;
        QPen pen = _edit_pen(StrokeTool::Bridge, v.w_px, 220);
        pen.setCapStyle(Qt::FlatCap);
        // Stripes across the bridge, in pen widths, never shorter than a few screen pixels.
        const double unit = std::max(pen.widthF() * _zoom, 1e-6);
        pen.setDashPattern({std::max(0.6, 4.0 / unit), std::max(0.4, 3.0 / unit)});
        painter.setPen(pen);
        painter.drawPolyline(v.pts.data(), static_cast<int>(v.pts.size()));
    }
    painter.restore();
}

void PreviewWidget::set_narrow_places(std::vector<NarrowPlace> places)
{
    // The narrowest ones, when there are more than a repaint should draw (a halftone page at
    // 0.2 mm has 43 000); the status bar still counts them all.
    if (places.size() > NARROW_MAX_DRAWN) {
        const auto narrower = [](const NarrowPlace& a, const NarrowPlace& b) { return a.width < b.width; };
        // nth_element keeps the NARROW_MAX_DRAWN narrowest in linear time, leaving them unsorted,
        // which is enough for drawing.
        std::nth_element(places.begin(), places.begin() + NARROW_MAX_DRAWN, places.end(), narrower);
        places.resize(NARROW_MAX_DRAWN);
    }
    _narrow = std::move(places);
    update();
}

void PreviewWidget::set_cut_path(QPainterPath path)
{
    _cut_path = std::move(path);
    // The cut path is drawn into the layer cache, so the cache must be redrawn.
    _cache.valid = false;
    update();
}

void PreviewWidget::_paint_cut_path(QPainter& p)
{
    // Dashed, so the traced contour under it stays readable. Drawn into the layer cache with the
    // contours' economy (points mapped here, what is off screen or within half a screen pixel of
    // the last point skipped) and dashes cut here: QPainter's own dashing of the halftone page's
    // 4.7 million path elements took 44 s a repaint (bench_preview).
    QPen pen(CUT_PATH_RGB, 1.5);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const double w = width(), h = height();
    const double z = _zoom, ox = _offset.x(), oy = _offset.y();
    std::vector<QLineF> lines;
    lines.reserve(LINE_BATCH);
    // The phase carries over from segment to segment, so the dash pattern runs on along the path
    // and does not restart at every vertex.
    double phase = 0;  // along the dash pattern, screen pixels
    const auto dashed = [&](QPointF a, QPointF b) {
        // A segment with both ends beyond the same side of the widget, with a two-pixel margin, is
        // skipped without advancing the phase.
        if ((a.x() < -2 && b.x() < -2) || (a.x() > w + 2 && b.x() > w + 2) || (a.y() < -2 && b.y() < -2) ||
            (a.y() > h + 2 && b.y() > h + 2))
            return;
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        // Each step runs to the end of the current dash or gap, or to the end of the segment.
        // Example: phase 0 on a 10-pixel segment draws 6 pixels, reaching phase 6, then skips 4,
        // reaching phase 10, which wraps to 0. A zero-length segment never enters the loop, so
        // nothing is divided by zero.
        for (double t = 0; t < len;) {
            const bool on = phase < CUT_DASH_ON;
            const double step = std::min((on ? CUT_DASH_ON : CUT_DASH_ON + CUT_DASH_OFF) - phase, len - t);
            if (on) lines.emplace_back(a + d * (t / len), a + d * ((t + step) / len));
            t += step;
            phase += step;
            if (phase >= CUT_DASH_ON + CUT_DASH_OFF) phase = 0;
            if (lines.size() == LINE_BATCH) {
                p.drawLines(lines.data(), static_cast<int>(lines.size()));
                lines.clear();
            }
        }
    };
    QPointF last;
    for (int i = 0, n = _cut_path.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = _cut_path.elementAt(i);
        const QPointF s(ox + e.x * z, oy + e.y * z);
        // A move starts a new subpath without drawing and without resetting the dash phase.
        if (e.isMoveTo()) {
            last = s;
            continue;
        }
        // The last point of a subpath is always drawn to: it may close it.
        const bool ends = i + 1 == n || _cut_path.elementAt(i + 1).isMoveTo();
        if (!ends && std::abs(s.x() - last.x()) < 0.5 && std::abs(s.y() - last.y()) < 0.5) continue;
        dashed(last, s);
        last = s;
    }
    if (!lines.empty()) p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void PreviewWidget::_paint_narrow(QPainter& painter)
{
    // A ring around each place in screen pixels, as wide as the place when zoomed in and never
    // smaller than can be seen; a white halo keeps it visible on dark and light alike. Material
    // rings are solid, gap rings dashed in another colour.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QPen halo(QColor(255, 255, 255, 230), 4.0);
    const QPen material_ring(NARROW_RGB, 2.0);
    QPen gap_ring(NARROW_GAP_RGB, 2.0);
    gap_ring.setDashPattern({3.0, 2.0});
    const QRectF view = QRectF(rect()).adjusted(-40, -40, 40, 40);
    // The first pass draws every halo and the second every ring, so one place's halo never covers
    // a neighbouring place's ring.
    for (const bool halos : {true, false}) {
        for (const NarrowPlace& n : _narrow) {
            painter.setPen(halos ? halo : n.kind == NarrowKind::Gap ? gap_ring : material_ring);
            const QPointF c(_offset.x() + n.x * _zoom, _offset.y() + n.y * _zoom);
            // Places whose centre lies more than 40 pixels outside the widget are skipped.
            if (!view.contains(c)) continue;
            // Example: a place 2 source pixels wide at zoom 10 gets r = max(7, 10 + 4) = 14 screen
            // pixels.
            const double r = std::max(7.0, n.width * _zoom / 2.0 + 4.0);
            painter.drawEllipse(c, r, r);
        }
    }
    painter.restore();
}

void PreviewWidget::_paint_islands(QPainter& painter)
{
    painter.save();
    painter.translate(_offset);
    painter.scale(_zoom, _zoom);
    // colour is a copy, so setting its alpha to 235 for the cosmetic outline and 120 for the fill
    // leaves the constants untouched.
    const auto layer = [&](const std::vector<QPainterPath>& paths, QColor colour) {
        if (paths.empty()) return;
        colour.setAlpha(235);
        QPen pen(colour, 2.0);
        pen.setCosmetic(true);
        colour.setAlpha(120);
        painter.setPen(pen);
        painter.setBrush(colour);
        for (const QPainterPath& path : paths) painter.drawPath(path);
    };
    layer(_part_paths, PART_RGB);  // parts first, islands over them
    layer(_island_paths, ISLAND_RGB);
    painter.restore();
}

void PreviewWidget::_paint_strokes(QPainter& painter)
{
    painter.save();
    painter.translate(_offset);
    painter.scale(_zoom, _zoom);
    painter.setBrush(Qt::NoBrush);
    for (const ViewStroke& s : _strokes) {
        if (s.pts.empty()) continue;
        painter.setPen(_edit_pen(s.tool, s.w_px, 120));
        // A single-point stroke is drawn as a point, which the round cap turns into a dot of the
        // stroke's width.
        if (s.pts.size() == 1) painter.drawPoint(s.pts.front());
        else painter.drawPolyline(s.pts.data(), static_cast<int>(s.pts.size()));
    }
    painter.restore();
}

// Freehand points are drawn into a layer of their own, and each repaint adds only the points that
// arrived since the last one. The layer is rebuilt and fully redrawn when the widget size, zoom or
// offset changes, or when it has drawn more points than the stroke now has.
void PreviewWidget::_paint_freehand(QPainter& painter)
{
    const std::vector<QPointF>& pts = *_free_pts;
    const qreal dpr = devicePixelRatioF();
    FreehandLayer& layer = _free_layer;
    if (layer.image.size() != size() * dpr || layer.zoom != _zoom || layer.offset != _offset || layer.drawn > pts.size()) {
        layer.image = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        layer.image.setDevicePixelRatio(dpr);
        layer.image.fill(Qt::transparent);
        layer.drawn = 0;
        layer.zoom = _zoom;
        layer.offset = _offset;
    }
    if (layer.drawn < pts.size()) {
        QPainter p(&layer.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(_offset);
        p.scale(_zoom, _zoom);
        p.setPen(_edit_pen(_draw_tool, _brush_px, 255));
        if (pts.size() == 1) p.drawPoint(pts.front());
        // From the last point drawn, so that the new segment joins the old ones.
        const std::size_t from = layer.drawn == 0 ? 0 : layer.drawn - 1;
        if (pts.size() > 1) p.drawPolyline(pts.data() + from, static_cast<int>(pts.size() - from));
        layer.drawn = pts.size();
    }
    painter.save();
    // The layer is drawn opaque and made translucent as a whole, so spots painted twice by
    // successive polylines keep the same shade as the rest of the stroke.
    painter.setOpacity(190.0 / 255.0);
    painter.drawImage(QPointF(0, 0), layer.image);
    painter.restore();
}

QString PreviewWidget::_help_text() const
{
    QString action;
    if (_draw_freehand) action = T("przytrzymaj LPM i rysuj");
    else if (!_line_start) action = T("kliknij początek linii");
    else action = T("kliknij koniec linii (Esc — anuluj)");
    // The Erase hint is appended after the action and before the shared key hints.
    if (_draw_tool == StrokeTool::Erase) action += T(" — przykryj cały element");
    return edit_name(_draw_tool) + QStringLiteral(": ") + action +
           T("   ·   przesuwanie: środkowy przycisk lub spacja + LPM   ·   Enter — przelicz   ·   Ctrl+Z — cofnij   ·   Esc — wyjście");
}

QString PreviewWidget::help_line() const
{
    return _help_text();
}

// Parts are packed greedily: a part is added to the current line while the line still fits within
// room, otherwise it starts a new line. Room is the widget width less 36, and at least 60. A part
// wider than room is wrapped later by TextWordWrap where the text is measured and drawn.
QString PreviewWidget::help_lines() const
{
    // Elided, the line lost its last keys (Esc, Enter) in a 1280-pixel window: it is broken
    // between its parts instead, and a part wider than the view is wrapped at its blanks.
    const QString sep = QStringLiteral("   ·   ");
    const QFontMetrics fm(help_font());
    const int room = std::max(60, width() - 36);
    QStringList lines;
    for (const QString& part : _help_text().split(sep)) {
        if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + sep + part) <= room) lines.last() += sep + part;
        else lines << part;
    }
    return lines.join(u'\n');
}

QRect PreviewWidget::help_box() const
{
    const QFontMetrics fm(help_font());
    // The text is measured with the same font, width and wrap flag used to draw it. The 16 and 10
    // pixels added match the 8/5 insets in _paint_draw_overlay. With room at width − 36, the box
    // ends at least 10 pixels from the right edge.
    const QRect text = fm.boundingRect(QRect(0, 0, std::max(60, width() - 36), 100000), Qt::TextWordWrap, help_lines());
    return QRect(10, 10, text.width() + 16, text.height() + 10);
}

double PreviewWidget::brush_radius() const
{
    // This is a screen radius, at least 2.5 pixels, so even a thin brush shows a visible circle.
    return std::max(_brush_px * _zoom / 2.0, 2.5);
}

void PreviewWidget::_paint_draw_overlay(QPainter& painter)
{
    painter.save();
    painter.translate(_offset);
    painter.scale(_zoom, _zoom);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(_edit_pen(_draw_tool, _brush_px, 190));
    // The rubber line runs from the stored start to the cursor. Without a hover position only the
    // start point is marked.
    if (_line_start && !_free_pts) {
        if (_hover) painter.drawLine(*_line_start, _screen_to_src(*_hover));
        else painter.drawPoint(*_line_start);
    }
    painter.restore();
    if (_free_pts) _paint_freehand(painter);

    // The brush circle is hidden while panning or while Space is held, when the hand cursor stands
    // for the action. A white ring is drawn under the coloured one so the circle shows on dark and
    // light alike.
    if (_hover && !_pan_active && !_space_down) {
        const double r = brush_radius();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 230), 3.0));
        painter.drawEllipse(*_hover, r, r);
        painter.setPen(QPen(edit_rgb(_draw_tool), 1.5));
        painter.drawEllipse(*_hover, r, r);
    }

    // The help box is painted last in the overlay, so nothing drawn in draw mode covers it.
    const QRectF box = help_box();
    painter.setPen(Qt::NoPen);
    painter.setBrush(HELP_BOX);
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(help_font());
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(8, 5, -8, -5), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, help_lines());
}

void PreviewWidget::resizeEvent(QResizeEvent* e)
{
    // A resize refits the view only while _fitted is false. The cache is marked invalid because
    // its image must match the new size.
    if (_source_pixmap && !_pan_active && !_fitted) _fit_to_view();
    _cache.valid = false;
    QLabel::resizeEvent(e);
}

}  // namespace velmora

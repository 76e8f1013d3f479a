// The canvas: the dimmed picture and the traced contours, with wheel zoom around the cursor, pan by
// dragging and a right-button crop band. It displays and reports; it never starts processing.
#pragma once

#include "vectorize/contour.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QTimer>

#include <functional>
#include <optional>

namespace velmora {

class PreviewWidget : public QLabel {
    Q_OBJECT
public:
    static constexpr double ZOOM_MIN = 0.05;
    static constexpr double ZOOM_MAX = 30.0;
    static constexpr double WHEEL_STEP = 1.15;

    explicit PreviewWidget(QWidget* parent = nullptr);

    void set_source_pixmap(const QPixmap& pixmap, bool fit = false);
    void set_contours(ContourList contours);
    void set_image_size(int w, int h);
    void set_processing(bool state);
    void reset_view();
    using CropCallback = std::function<void(int x1, int y1, int w, int h)>;
    void set_crop_callback(CropCallback fn) { _on_crop_done = std::move(fn); }
    // Cancels a half-drawn correction stroke (draw input arrives with the corrections).
    void cancel_drawing() {}

    double zoom() const { return _zoom; }
    QPointF offset() const { return _offset; }
    bool has_background() const { return _source_pixmap.has_value(); }
    const std::optional<QPixmap>& source_pixmap() const { return _source_pixmap; }
    // The picture is fitted to the view at the next picture it gets (a new or cropped picture).
    bool fitted() const { return _fitted; }
    void forget_fit() { _fitted = false; }

    // A point of the widget in picture pixels.
    QPointF _screen_to_src(QPointF p) const;
    void _fit_to_view();

protected:
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void _emit_crop();
    void _start_pan(Qt::MouseButton button, QPointF p);
    void _paint_contours(QPainter& painter);
    void _view_changed();

    std::optional<QPixmap> _source_pixmap;
    ContourList _contours;
    bool _processing = false;
    double _zoom = 1.0;
    QPointF _offset{0, 0};
    bool _pan_active = false;
    Qt::MouseButton _pan_button = Qt::LeftButton;
    QPointF _pan_start{0, 0};
    bool _crop_active = false;
    QPointF _crop_begin{0, 0}, _crop_end{0, 0};
    CropCallback _on_crop_done;
    QSize _img_size{0, 0};
    bool _fitted = false;

    // The contours drawn at one zoom into a picture of the widget's size. While the view moves the
    // picture is reused, shifted or scaled; it is drawn anew once the view has been still for a
    // moment, or at once when the contours change.
    struct ContourCache {
        QImage image;
        double zoom = 0;
        QPointF offset;
        bool valid = false;
    };
    ContourCache _cache;
    QTimer _redraw_timer;

public:
    // Paints the contour layer for the current view into the cache now (benchmarks, tests).
    void render_contour_cache();
};

}  // namespace velmora

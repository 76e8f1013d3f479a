// The canvas: the dimmed picture and the traced contours, with wheel zoom around the cursor, pan by
// dragging and a right-button crop band. In draw mode it is also where correction strokes are
// drawn (two-click lines or freehand), over the islands and the stored strokes. It displays and
// reports through its signals; it never starts processing and never stores a stroke itself.
// The names beginning with an underscore are those of the product's documented design.
#pragma once

#include "corrections/islands.h"
#include "corrections/narrow_places.h"
#include "corrections/mask_edit.h"
#include "vectorize/contour.h"

#include <QImage>
#include <QLabel>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QTimer>

#include <optional>
#include <vector>

namespace velmora {

class PreviewWidget : public QLabel {
    Q_OBJECT
public:
    static constexpr double ZOOM_MIN = 0.05;
    static constexpr double ZOOM_MAX = 30.0;
    static constexpr double WHEEL_STEP = 1.15;

    explicit PreviewWidget(QWidget* parent = nullptr);

    void set_source_pixmap(const QPixmap& pixmap, bool fit = false);
    // With `open`, each is drawn as a path with ends (centre lines; a ring repeats its first point).
    void set_contours(ContourList contours, bool open = false);
    void set_image_size(int w, int h);
    void set_processing(bool state);
    void reset_view();

    // ---- draw mode ----
    void set_draw_mode(bool on);
    void set_draw_options(StrokeTool tool, bool freehand, double brush_px);
    void set_strokes(std::vector<ViewStroke> strokes);
    void set_islands(const std::vector<RegionPolygon>& polys, const std::vector<RegionPolygon>& parts = {});
    // Drops a started line or freehand stroke; true if there was one.
    bool cancel_drawing();
    // Proposed bridges, shown dashed in the bridge colour until they are answered; a left click on
    // one (while no line is started) reports it instead of drawing.
    void set_proposals(std::vector<ViewStroke> proposals);
    const std::vector<ViewStroke>& proposals() const { return _proposals; }
    // The proposal under a picture point (within half its width, or 6 screen pixels), or -1.
    int proposal_at(QPointF src) const;

    bool draw_mode() const { return _draw_mode; }
    StrokeTool draw_tool() const { return _draw_tool; }
    double brush_px() const { return _brush_px; }
    bool drawing() const { return _line_start.has_value() || _free_pts.has_value(); }
    const std::vector<ViewStroke>& strokes() const { return _strokes; }
    int island_path_count() const { return static_cast<int>(_island_paths.size()); }
    int part_path_count() const { return static_cast<int>(_part_paths.size()); }
    // Places narrower than the minimum feature width (picture pixels), each marked by a ring: solid
    // for material, dashed in another colour for a gap.
    void set_narrow_places(std::vector<NarrowPlace> places);
    const std::vector<NarrowPlace>& narrow_places() const { return _narrow; }
    // The path the cutter will follow (picture pixels), drawn over the contours; empty: none.
    void set_cut_path(QPainterPath path);
    const QPainterPath& cut_path() const { return _cut_path; }
    // The help text of draw mode, always whole; the box it is drawn in (wrapped between its
    // parts where the view is too narrow for one line), as drawn with it; and the brush circle's
    // radius in screen pixels.
    QString help_line() const;
    QString help_lines() const;
    QRect help_box() const;
    double brush_radius() const;

    double zoom() const { return _zoom; }
    QPointF offset() const { return _offset; }
    bool has_background() const { return _source_pixmap.has_value(); }
    const std::optional<QPixmap>& source_pixmap() const { return _source_pixmap; }
    // The picture is fitted to the view at the next picture it gets (a new or cropped picture).
    bool fitted() const { return _fitted; }
    void forget_fit() { _fitted = false; }

signals:
    // A right-button band over the picture, clamped to it, wider and higher than 5 picture pixels
    // (pixels of the shown picture).
    void crop_chosen(int x1, int y1, int w, int h);
    // A finished line or freehand stroke, in picture pixels; never empty.
    void stroke_finished(const std::vector<QPointF>& pts);
    // Enter in draw mode: recalculate with the strokes drawn.
    void apply_requested();
    // A click on the proposed bridge of this index.
    void proposal_clicked(int index);

protected:
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // A point of the widget in picture pixels.
    QPointF _screen_to_src(QPointF p) const;
    void _fit_to_view();
    void _emit_crop();
    void _start_pan(Qt::MouseButton button, QPointF p);
    void _paint_layers(QPainter& painter);
    void _paint_islands(QPainter& painter);
    void _paint_narrow(QPainter& painter);
    void _paint_cut_path(QPainter& painter);
    void _paint_strokes(QPainter& painter);
    void _paint_draw_overlay(QPainter& painter);
    void _paint_proposals(QPainter& painter);
    QPen _edit_pen(StrokeTool tool, double w_px, int alpha) const;
    QString _help_text() const;
    void _emit_stroke(std::vector<QPointF> pts);
    void _set_idle_cursor();
    void _view_changed();

    std::optional<QPixmap> _source_pixmap;
    ContourList _contours;
    bool _open_contours = false;
    bool _processing = false;
    double _zoom = 1.0;
    QPointF _offset{0, 0};
    bool _pan_active = false;
    Qt::MouseButton _pan_button = Qt::LeftButton;
    QPointF _pan_start{0, 0};
    bool _crop_active = false;
    QPointF _crop_begin{0, 0}, _crop_end{0, 0};
    QSize _img_size{0, 0};
    bool _fitted = false;

    bool _draw_mode = false;
    StrokeTool _draw_tool = StrokeTool::Bridge;
    bool _draw_freehand = false;
    double _brush_px = 1.0;
    std::vector<ViewStroke> _strokes;
    std::vector<ViewStroke> _proposals;
    std::vector<QPainterPath> _island_paths, _part_paths;
    std::vector<NarrowPlace> _narrow;
    QPainterPath _cut_path;
    std::optional<QPointF> _line_start;              // source pixels
    std::optional<std::vector<QPointF>> _free_pts;   // source pixels
    std::optional<QPointF> _hover;                   // widget pixels
    bool _space_down = false;

    // The islands, stored strokes and contours drawn at one zoom into a picture of the widget's
    // size. While the view moves the picture is reused, shifted or scaled; it is drawn anew once
    // the view has been still for a moment, or at once when any of them changes.
    struct LayerCache {
        QImage image;
        double zoom = 0;
        QPointF offset;
        bool valid = false;
    };
    LayerCache _cache;

    // The freehand stroke in progress, drawn opaque a segment at a time into a picture of the
    // widget's size and shown at the overlay's alpha: each repaint costs the same however long
    // the stroke has grown. Drawn anew when the view changes.
    struct FreehandLayer {
        QImage image;
        std::size_t drawn = 0;  // points already in the picture
        double zoom = 0;
        QPointF offset;
    };
    FreehandLayer _free_layer;
    void _paint_freehand(QPainter& painter);
    QTimer _redraw_timer;

public:
    // Paints the layers under the draw overlay for the current view into the cache now
    // (benchmarks, tests).
    void render_layer_cache();
};

}  // namespace velmora

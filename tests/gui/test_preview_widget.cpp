// The canvas with real input events: fitting, wheel zoom around the cursor, pan, crop band,
// contour drawing; and the busy overlay.
#include "common/language.h"
#include "gui/preview_widget.h"
#include "gui/spinner_overlay.h"
#include "test_main.h"

#include <QPainterPath>
#include <QtTest>

#include <tuple>

using namespace velmora;

namespace {
// A plain grey picture of the given size, for tests that only need its size for fitting.
QPixmap pixmap(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::gray);
    return p;
}

// A 100 × 100 white picture shown in a 400 × 300 preview: zoom 2.85, offset (57.5, 7.5).
void show_on_white(PreviewWidget& w)
{
    // Fit takes min(400/100, 300/100) × 0.95 = 2.85; offset ((400 − 285) / 2, (300 − 285) / 2) =
    // (57.5, 7.5).
    w.resize(400, 300);
    w.show();
    QPixmap white(100, 100);
    white.fill(Qt::white);
    w.set_source_pixmap(white);
}

void wheel(QWidget* w, QPointF at, int delta)
{
    // angleDelta (0, 120) is one notch of a common wheel; a negative delta scrolls the other way.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

void drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to)
{
    // The midpoint move puts a move event between press and release, as a real drag would.
    QTest::mousePress(w, button, Qt::NoModifier, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, button, Qt::NoModifier, to);
}

// The four values crop_chosen reports, kept so checks run after the drags.
struct Crop {
    int x1, y1, w, h;
};

// A preview in draw mode over a white picture, recording the strokes and Enter presses it reports.
struct DrawPreview {
    PreviewWidget w;
    std::vector<std::vector<QPointF>> strokes;
    int applies = 0;
    // Builds the widget in the constructor so the lambdas can capture this; DrawPreview is
    // therefore not copied or moved after construction.
    DrawPreview(QSize widget, QSize picture)
    {
        w.resize(widget);
        w.show();
        QPixmap white(picture);
        white.fill(Qt::white);
        w.set_source_pixmap(white);
        QObject::connect(&w, &PreviewWidget::stroke_finished, [this](const std::vector<QPointF>& pts) { strokes.push_back(pts); });
        QObject::connect(&w, &PreviewWidget::apply_requested, [this] { ++applies; });
        // Draw mode is turned on last, after the picture is fitted and the signals are connected.
        w.set_draw_mode(true);
    }
    // Picture point to widget point: offset + point × zoom, rounded by toPoint.
    QPoint screen(QPointF src) const { return (w.offset() + src * w.zoom()).toPoint(); }
};

void key(QWidget* w, QEvent::Type type, int k, bool repeat = false)
{
    // repeat marks an auto-repeated key, the way a key held down sends them.
    QKeyEvent e(type, k, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(w, &e);
}
}  // namespace

class TestPreviewWidget : public QObject {
    Q_OBJECT
private slots:
    // With no picture shown, wheel and drag leave zoom 1 and offset (0, 0), and only the
    // background and the set text are drawn.
    void nothing_happens_before_the_first_result()
    {
        PreviewWidget w;
        w.resize(800, 600);
        w.setText(QStringLiteral("WELCOME"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        wheel(&w, QPointF(400, 300), 120);
        drag(&w, Qt::LeftButton, QPoint(10, 10), QPoint(200, 200));
        QCOMPARE(w.zoom(), 1.0);
        QCOMPARE(w.offset(), QPointF(0, 0));
        const QImage shot = w.grab().toImage();
        // The corner keeps the canvas background colour.
        QCOMPARE(shot.pixelColor(5, 5), QColor(0xF5, 0xF2, 0xED));
        // The welcome text is drawn in its pale colour somewhere in the middle.
        bool text = false;
        for (int x = 300; x < 500 && !text; ++x)
            for (int y = 280; y < 320 && !text; ++y) text = shot.pixelColor(x, y) != QColor(0xF5, 0xF2, 0xED);
        QVERIFY(text);
    }

    void fitting_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("offset");
        // Fit is the smaller of widget/picture in each direction, times 0.95: min(800/100, 600/50)
        // × 0.95 = 7.6; offset ((800 − 760) / 2, (600 − 380) / 2) = (20, 110).
        QTest::newRow("100 × 50 in 800 × 600") << QSize(800, 600) << QSize(100, 50) << 7.6 << QPointF(20, 110);
        // min(80, 60) × 0.95 = 57, more than the wheel may reach; the fit is not held to that
        // limit. Offset ((800 − 570) / 2, (600 − 570) / 2).
        QTest::newRow("10 × 10: above the wheel limit") << QSize(800, 600) << QSize(10, 10) << 57.0 << QPointF(115, 15);
        // The widget is never shown here, so a 0 × 0 size is fitted as if it were 800 × 600.
        QTest::newRow("0 × 0 widget counts as 800 × 600") << QSize(0, 0) << QSize(100, 50) << 7.6 << QPointF(20, 110);
    }
    void fitting()
    {
        QFETCH(QSize, widget);
        QFETCH(QSize, picture);
        QFETCH(double, zoom);
        QFETCH(QPointF, offset);
        PreviewWidget w;
        w.resize(widget);
        w.set_source_pixmap(pixmap(picture.width(), picture.height()));
        // A tolerance, since 7.6 and 57 come from floating-point products.
        QVERIFY(std::abs(w.zoom() - zoom) < 1e-9);
        QVERIFY(std::abs(w.offset().x() - offset.x()) < 1e-9 && std::abs(w.offset().y() - offset.y()) < 1e-9);
        QVERIFY(w.fitted());
    }

    void hidden_background_fits_by_the_picture_size()
    {
        PreviewWidget w;
        w.resize(800, 600);
        // With the picture size given, the view fits without any pixmap.
        w.set_image_size(100, 50);
        w.set_source_pixmap(QPixmap(), true);
        QVERIFY(std::abs(w.zoom() - 7.6) < 1e-9);
        // Hiding the background of a shown picture alone does not move the view.
        w.set_source_pixmap(pixmap(200, 100), true);
        const double z = w.zoom();
        w.set_source_pixmap(QPixmap());
        QCOMPARE(w.zoom(), z);
    }

    // Wheel zoom changes the offset so the picture point under the cursor stays under it.
    void wheel_zoom_keeps_the_point_under_the_cursor()
    {
        PreviewWidget w;
        w.resize(800, 600);
        w.show();
        w.set_source_pixmap(pixmap(400, 300));
        const QPointF cursor(123, 456);
        // The picture point under a widget point, from the view's zoom and offset.
        const auto screen_to_src = [&w](QPointF p) { return (p - w.offset()) / w.zoom(); };
        const QPointF src = screen_to_src(cursor);
        const double z0 = w.zoom();
        wheel(&w, cursor, 120);
        // One notch multiplies the zoom by 1.15; two notches back divide it once more below the
        // start.
        QVERIFY(std::abs(w.zoom() - z0 * 1.15) < 1e-12);
        QPointF after = screen_to_src(cursor);
        QVERIFY(std::abs(after.x() - src.x()) < 1e-9 && std::abs(after.y() - src.y()) < 1e-9);
        wheel(&w, cursor, -120);
        wheel(&w, cursor, -120);
        QVERIFY(std::abs(w.zoom() - z0 / 1.15) < 1e-12);
        after = screen_to_src(cursor);
        QVERIFY(std::abs(after.x() - src.x()) < 1e-9 && std::abs(after.y() - src.y()) < 1e-9);
    }

    void wheel_limits()
    {
        PreviewWidget w;
        w.resize(800, 600);
        w.show();
        w.set_source_pixmap(pixmap(10, 10));  // fitted at 57
        wheel(&w, QPointF(100, 100), -120);
        // Any wheel step from the fitted 57 lands on the upper limit, 30.
        QCOMPARE(w.zoom(), 30.0);
        w.set_source_pixmap(pixmap(10, 10), true);
        wheel(&w, QPointF(100, 100), 120);
        QCOMPARE(w.zoom(), 30.0);
        const QPointF offset = w.offset();
        // Already at 30, a further zoom-in changes neither zoom nor offset, even at another cursor
        // point.
        wheel(&w, QPointF(300, 200), 120);  // at the limit: nothing moves
        QCOMPARE(w.zoom(), 30.0);
        QCOMPARE(w.offset(), offset);
        // 30 / 1.15^60 is about 0.007, below the lower limit, so zoom stops at 0.05.
        for (int i = 0; i < 60; ++i) wheel(&w, QPointF(300, 200), -120);
        QCOMPARE(w.zoom(), 0.05);
    }

    void pan_moves_the_view()
    {
        PreviewWidget w;
        w.resize(800, 600);
        w.show();
        w.set_source_pixmap(pixmap(400, 300));
        const QPointF before = w.offset();
        // The left button pans outside draw mode: the offset moves by the drag, (60, −30).
        drag(&w, Qt::LeftButton, QPoint(100, 100), QPoint(160, 70));
        QCOMPARE(w.offset(), before + QPointF(60, -30));
        // The middle button pans too: ten pixels left takes the offset to (50, −30).
        drag(&w, Qt::MiddleButton, QPoint(100, 100), QPoint(90, 100));
        QCOMPARE(w.offset(), before + QPointF(50, -30));
    }

    void crop_band_reports_source_rectangles()
    {
        PreviewWidget w;
        w.resize(800, 600);
        w.show();
        w.set_source_pixmap(pixmap(100, 50));  // zoom 7.6, offset (20, 110)
        QList<Crop> got;
        QObject::connect(&w, &PreviewWidget::crop_chosen, [&](int x1, int y1, int cw, int ch) { got.append({x1, y1, cw, ch}); });
        // Picture point to widget point for this fit, rounded to the nearest pixel.
        const auto screen = [&](double x, double y) { return QPoint(int(20 + x * 7.6 + 0.5), int(110 + y * 7.6 + 0.5)); };

        // The end maps back to about (40.26, 30.26); the fractions are dropped, giving 30 × 25
        // from (10, 5).
        drag(&w, Qt::RightButton, screen(10, 5), screen(40.2, 30.2));
        // Dragged back to front, the band is normalised to the same rectangle.
        drag(&w, Qt::RightButton, screen(40.2, 30.2), screen(10, 5));  // the other way round
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].x1, 10);
        QCOMPARE(got[0].y1, 5);
        QCOMPARE(got[0].w, 30);
        QCOMPARE(got[0].h, 25);
        QCOMPARE(got[1].x1, got[0].x1);
        QCOMPARE(got[1].w, got[0].w);

        got.clear();
        // The band starts above and left of the picture and ends past it; it is clamped to 0 … 100
        // × 0 … 50.
        drag(&w, Qt::RightButton, QPoint(2, 2), QPoint(790, 590));  // beyond the picture: clamped
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].x1, 0);
        QCOMPARE(got[0].y1, 0);
        QCOMPARE(got[0].w, 100);
        QCOMPARE(got[0].h, 50);

        got.clear();
        // A band only 5 picture pixels wide is dropped without a signal; 6 × 6 is the smaller size
        // shown to pass.
        drag(&w, Qt::RightButton, screen(10, 10), screen(15.5, 30));  // 5 wide: ignored
        QCOMPARE(got.size(), 0);
        drag(&w, Qt::RightButton, screen(10, 10), screen(16.2, 16.2));  // 6 × 6: reported
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].w, 6);
        QCOMPARE(got[0].h, 6);
    }

    void no_crop_with_the_background_hidden()
    {
        PreviewWidget w;
        w.resize(800, 600);
        w.show();
        w.set_image_size(100, 50);
        w.set_source_pixmap(QPixmap(), true);
        int calls = 0;
        QObject::connect(&w, &PreviewWidget::crop_chosen, [&](int, int, int, int) { ++calls; });
        drag(&w, Qt::RightButton, QPoint(50, 150), QPoint(500, 400));
        QCOMPARE(calls, 0);
    }

    // Once the wheel has moved the view off the fit, a resize keeps the zoom and offset instead of
    // fitting again.
    void resizing_keeps_a_shown_view()
    {
        PreviewWidget w;
        w.resize(800, 600);
        w.show();
        w.set_source_pixmap(pixmap(100, 50));
        wheel(&w, QPointF(300, 300), 120);
        const double z = w.zoom();
        const QPointF o = w.offset();
        w.resize(1000, 700);
        QCoreApplication::processEvents();
        QCOMPARE(w.zoom(), z);
        QCOMPARE(w.offset(), o);
    }

    void contours_are_drawn_in_blue()
    {
        PreviewWidget w;
        show_on_white(w);  // zoom 2.85, offset (57.5, 7.5)
        // A closed square and a contour of a single point, which is too short to draw.
        w.set_contours({QPolygonF({{10, 10}, {90, 10}, {90, 90}, {10, 90}}), QPolygonF({{50, 50}})});
        const QImage shot = w.grab().toImage();
        const auto blue = [&](double sx, double sy) {
            const QColor c = shot.pixelColor(int(57.5 + sx * 2.85), int(7.5 + sy * 2.85));
            return c.blue() > 200 && c.red() < 180;
        };
        QVERIFY(blue(50, 10));   // top edge
        QVERIFY(blue(10, 50));   // closing edge, from the last point back to the first
        QVERIFY(!blue(50, 50));  // the one-point contour is not drawn
        // After a pan the contours follow the picture at once.
        drag(&w, Qt::LeftButton, QPoint(200, 200), QPoint(230, 200));
        const QImage moved = w.grab().toImage();
        // A 30-pixel pan moves the top edge's pixel 30 to the right.
        const QColor c = moved.pixelColor(int(57.5 + 30 + 50 * 2.85), int(7.5 + 10 * 2.85));
        QVERIFY(c.blue() > 200 && c.red() < 180);
    }

    // The kerf's cut path: dashed in its green over the picture, following a pan, gone when
    // cleared.
    void the_cut_path_is_drawn_dashed()
    {
        PreviewWidget w;
        show_on_white(w);  // zoom 2.85, offset (57.5, 7.5)
        QPainterPath path;
        path.addRect(QRectF(20, 20, 60, 60));
        // A square path in picture coordinates, from 20 to 80 on each side.
        w.set_cut_path(path);
        // Along the top edge (y 20), 60 px of the picture: 171 screen pixels of dashes and gaps.
        const auto runs = [](const QImage& shot, int dx) {
            int green = 0, other = 0, changes = 0;
            bool was = false;
            // Scans the top edge from x 25 to 75 in the picture, inside the corners, counting
            // green pixels, others, and switches between them.
            for (int x = int(57.5 + 25 * 2.85); x < int(57.5 + 75 * 2.85); ++x) {
                const QColor c = shot.pixelColor(x + dx, int(7.5 + 20 * 2.85));
                const bool is = c.green() > 150 && c.red() < 120 && c.blue() < 170;
                (is ? green : other) += 1;
                // The first pixel has no predecessor, so switches are counted from the second on.
                if (x > int(57.5 + 25 * 2.85) && is != was) ++changes;
                was = is;
            }
            return std::tuple{green, other, changes};
        };
        const auto [green, other, changes] = runs(w.grab().toImage(), 0);
        // At least 10 switches means several dashes and gaps along the scanned edge.
        QVERIFY2(green > 40 && other > 30 && changes >= 10, qPrintable(QStringLiteral("%1 %2 %3").arg(green).arg(other).arg(changes)));
        // The left edge (x 20) too: the closing side of the square.
        const QImage shot = w.grab().toImage();
        int left = 0;
        for (int y = int(7.5 + 25 * 2.85); y < int(7.5 + 75 * 2.85); ++y) {
            const QColor c = shot.pixelColor(int(57.5 + 20 * 2.85), y);
            left += c.green() > 150 && c.red() < 120 && c.blue() < 170;
        }
        QVERIFY(left > 40);
        drag(&w, Qt::LeftButton, QPoint(200, 200), QPoint(230, 200));
        // After the pan the same scan, 30 pixels to the right, finds the dashes again.
        QVERIFY(std::get<0>(runs(w.grab().toImage(), 30)) > 40);
        w.set_cut_path({});
        // An empty path clears the cut path.
        QCOMPARE(std::get<0>(runs(w.grab().toImage(), 30)), 0);
    }

    // Centre lines: a path with ends has no edge from its last point back to its first.
    void open_paths_are_not_closed()
    {
        PreviewWidget w;
        show_on_white(w);  // zoom 2.85, offset (57.5, 7.5)
        // The true argument marks the paths as open; the same square then loses its left side.
        w.set_contours({QPolygonF({{10, 10}, {90, 10}, {90, 90}, {10, 90}})}, true);
        const QImage shot = w.grab().toImage();
        const auto blue = [&](double sx, double sy) {
            const QColor c = shot.pixelColor(int(57.5 + sx * 2.85), int(7.5 + sy * 2.85));
            return c.blue() > 200 && c.red() < 180;
        };
        QVERIFY(blue(50, 10));
        QVERIFY(blue(50, 90));
        QVERIFY(!blue(10, 50));  // no closing edge
    }

    void line_input_emits_two_clicks()
    {
        // Fit: min(800/400, 600/300) × 0.95 = 1.9; offset ((800 − 760) / 2, (600 − 570) / 2) =
        // (20, 15).
        DrawPreview d(QSize(800, 600), QSize(400, 300));  // zoom 1.9, offset (20, 15)
        const QPointF a(100, 50), b(250, 200);
        QTest::mouseClick(&d.w, Qt::LeftButton, Qt::NoModifier, d.screen(a));
        // The first click only starts the line; nothing is reported yet.
        QVERIFY(d.strokes.empty() && d.w.drawing());
        QTest::mouseClick(&d.w, Qt::LeftButton, Qt::NoModifier, d.screen(b));
        QCOMPARE(d.strokes.size(), std::size_t(1));
        QCOMPARE(d.strokes[0].size(), std::size_t(2));
        QVERIFY((d.strokes[0][0] - a).manhattanLength() < 1.0);
        QVERIFY((d.strokes[0][1] - b).manhattanLength() < 1.0);
        QVERIFY(!d.w.drawing());
        // A third click starts a new line rather than extending the finished one.
        QTest::mouseClick(&d.w, Qt::LeftButton, Qt::NoModifier, d.screen(a));  // a new line begins
        QCOMPARE(d.strokes.size(), std::size_t(1));
        QVERIFY(d.w.drawing());
        // Tool and width keep a started line; a change of input kind drops it.
        d.w.set_draw_options(StrokeTool::Cut, false, 5.0);
        QVERIFY(d.w.drawing());
        d.w.set_draw_options(StrokeTool::Cut, true, 5.0);
        QVERIFY(!d.w.drawing());
        // cancel_drawing returns false when no line is started.
        QVERIFY(!d.w.cancel_drawing());
    }

    void freehand_keeps_points_a_step_apart_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("short_move");  // screen pixels: not added
        QTest::addColumn<int>("long_move");   // added
        // 760 × 570 in 800 × 600: zoom 1, step 1.5 px.
        QTest::newRow("zoom 1") << QSize(760, 570) << 1 << 2;
        // 200 × 150: zoom 3.8, step 0.75 source px (the floor) = 2.85 screen px, not 0.39.
        QTest::newRow("zoom 3.8") << QSize(200, 150) << 2 << 3;
    }
    void freehand_keeps_points_a_step_apart()
    {
        QFETCH(QSize, picture);
        QFETCH(int, short_move);
        QFETCH(int, long_move);
        DrawPreview d(QSize(800, 600), picture);
        // true selects freehand input, where a held button draws points as it moves.
        d.w.set_draw_options(StrokeTool::Bridge, true, 3.0);
        const QPoint start = d.screen(QPointF(50, 50));
        QTest::mousePress(&d.w, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(&d.w, start + QPoint(short_move, 0));
        QTest::mouseMove(&d.w, start + QPoint(long_move, 0));
        QTest::mouseRelease(&d.w, Qt::LeftButton, Qt::NoModifier, start + QPoint(long_move, 0));
        QCOMPARE(d.strokes.size(), std::size_t(1));
        // Only the start and the longer move are kept; the short move is closer than the step.
        QCOMPARE(d.strokes[0].size(), std::size_t(2));

        // A press and release in one place is a dot.
        QTest::mouseClick(&d.w, Qt::LeftButton, Qt::NoModifier, start);
        QCOMPARE(d.strokes.size(), std::size_t(2));
        QCOMPARE(d.strokes[1].size(), std::size_t(1));
    }

    void space_pans_instead_of_drawing()
    {
        DrawPreview d(QSize(800, 600), QSize(400, 300));
        // Draw mode shows a cross cursor.
        QCOMPARE(d.w.cursor().shape(), Qt::CrossCursor);
        key(&d.w, QEvent::KeyPress, Qt::Key_Space);
        QCOMPARE(d.w.cursor().shape(), Qt::OpenHandCursor);
        // The auto-repeat changes nothing, and the cursor stays a hand.
        key(&d.w, QEvent::KeyPress, Qt::Key_Space, true);  // repeats change nothing
        const QPointF before = d.w.offset();
        // With space held the left button pans instead of drawing.
        drag(&d.w, Qt::LeftButton, QPoint(300, 300), QPoint(340, 310));
        QCOMPARE(d.w.offset(), before + QPointF(40, 10));
        QVERIFY(d.strokes.empty() && !d.w.drawing());
        // Releasing space returns to drawing and its cross cursor.
        key(&d.w, QEvent::KeyRelease, Qt::Key_Space);
        QCOMPARE(d.w.cursor().shape(), Qt::CrossCursor);
        // The middle button pans in draw mode too; a started line survives it.
        QTest::mouseClick(&d.w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        drag(&d.w, Qt::MiddleButton, QPoint(300, 300), QPoint(280, 300));
        QCOMPARE(d.w.offset(), before + QPointF(20, 10));
        QVERIFY(d.w.drawing());
    }

    void enter_asks_for_a_recalculation_once()
    {
        DrawPreview d(QSize(800, 600), QSize(400, 300));
        // The first Return asks once; its two auto-repeats ask nothing, and Enter asks again, so 2
        // in all.
        key(&d.w, QEvent::KeyPress, Qt::Key_Return);
        key(&d.w, QEvent::KeyPress, Qt::Key_Return, true);
        key(&d.w, QEvent::KeyPress, Qt::Key_Return, true);
        key(&d.w, QEvent::KeyPress, Qt::Key_Enter);
        QCOMPARE(d.applies, 2);

        d.w.set_draw_mode(false);  // outside draw mode the keys do nothing
        QCOMPARE(d.w.cursor().shape(), Qt::ArrowCursor);
        // Outside draw mode the widget takes no focus.
        QCOMPARE(d.w.focusPolicy(), Qt::NoFocus);
        key(&d.w, QEvent::KeyPress, Qt::Key_Return);
        key(&d.w, QEvent::KeyPress, Qt::Key_Space);
        QCOMPARE(d.applies, 2);
        QCOMPARE(d.w.cursor().shape(), Qt::ArrowCursor);
        // and the left button pans again
        QTest::mouseClick(&d.w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QVERIFY(d.strokes.empty());
    }

    void brush_circle_and_help_line()
    {
        // Fit: 800/1520 = 600/1140 ≈ 0.526, times 0.95 = 0.5.
        DrawPreview d(QSize(800, 600), QSize(1520, 1140));  // zoom 0.5
        QCOMPARE(d.w.zoom(), 0.5);
        d.w.set_draw_options(StrokeTool::Erase, false, 0.3);
        // A width of 0.3 is raised to 1 picture pixel.
        QCOMPARE(d.w.brush_px(), 1.0);
        // A small brush's circle keeps a radius of 2.5 on screen.
        QCOMPARE(d.w.brush_radius(), 2.5);
        d.w.set_draw_options(StrokeTool::Erase, false, 40.0);
        // At this zoom a width of 40 gives a screen radius of 10.
        QCOMPARE(d.w.brush_radius(), 10.0);

        // Restores the language the test found when the scope ends, whether the test passes or
        // fails.
        struct KeepLanguage {
            QString lang = ui_lang();
            ~KeepLanguage() { set_ui_lang(lang); }
        } keep;
        set_ui_lang(QStringLiteral("en"));
        d.w.resize(1600, 600);  // wide enough for the whole line
        QCOMPARE(d.w.help_line(), QStringLiteral("ERASER: click the start of the line — cover the whole detail   ·   pan: middle "
                                                 "button or space + LMB   ·   Enter — recalculate   ·   Ctrl+Z — undo   ·   Esc — exit"));
        // After one click of the line tool the help line changes to the step that ends the line.
        QTest::mouseClick(&d.w, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
        QVERIFY(d.w.help_line().startsWith(QStringLiteral("ERASER: click the end of the line (Esc — cancel) — cover")));
        d.w.set_draw_options(static_cast<StrokeTool>(99), true, 1.0);  // outside the enum: as a bridge
        QVERIFY(d.w.help_line().startsWith(QStringLiteral("BRIDGE: hold LMB and draw   ·")));
        set_ui_lang(QStringLiteral("pl"));
        // The help line follows the interface language without a new set_draw_options.
        QVERIFY(d.w.help_line().startsWith(QStringLiteral("MOSTEK: przytrzymaj LPM i rysuj   ·")));

        // Too narrow for one line: the text stays whole, broken between its parts and wrapped.
        d.w.resize(80, 600);
        // The text is not elided: no ellipsis (U+2026) anywhere.
        QVERIFY(!d.w.help_line().contains(QChar(0x2026)));
        QVERIFY(d.w.help_line().endsWith(QStringLiteral("Esc — wyjście")));
        QVERIFY(d.w.help_lines().count(u'\n') >= 4);
        // The wrapped box is taller than five lines of the help font, matching the four or more
        // breaks above.
        QVERIFY(d.w.help_box().height() > 5 * QFontMetrics(QFont(QStringLiteral("Segoe UI"), 9, QFont::Bold)).height());
    }

    void strokes_and_islands_are_painted_in_their_colours()
    {
        DrawPreview d(QSize(400, 300), QSize(100, 100));  // zoom 2.85, offset (57.5, 7.5)
        // Draw mode off, so no help box covers the painted colours.
        d.w.set_draw_mode(false);
        const auto at = [&](const QImage& img, double sx, double sy) { return img.pixelColor(int(57.5 + sx * 2.85), int(7.5 + sy * 2.85)); };
        // A square island with a square hole in its middle.
        RegionPolygon ring{QPolygonF({{10, 10}, {50, 10}, {50, 50}, {10, 50}}), {QPolygonF({{20, 20}, {40, 20}, {40, 40}, {20, 40}})}};
        // A ring of two points, too short to paint.
        RegionPolygon too_short{QPolygonF({{60, 60}, {70, 70}}), {}};
        // A separate region passed in set_islands' second list, painted in its own colour.
        RegionPolygon part{QPolygonF({{60, 10}, {90, 10}, {90, 40}, {60, 40}}), {}};
        d.w.set_islands({ring, too_short}, {part});
        // Two paths: the short ring keeps its slot in the list, so the paths stay in the same
        // order as the islands.
        QCOMPARE(d.w.island_path_count(), 2);  // the short ring keeps its place, empty
        d.w.set_strokes({{StrokeTool::Cut, {{10, 80}, {90, 80}}, 6.0}});
        const QImage shot = d.w.grab().toImage();
        // Picture points inside the island, its hole, the separate region and the stroke.
        const QColor island = at(shot, 15, 30), hole = at(shot, 30, 30), loose = at(shot, 75, 25), stroke = at(shot, 50, 80);
        QVERIFY2(island.red() > 200 && island.green() < 180, qPrintable(island.name()));
        QCOMPARE(hole, QColor(Qt::white));
        QVERIFY2(loose.red() > 200 && loose.green() > 200 && loose.blue() < 180, qPrintable(loose.name()));
        QVERIFY2(stroke.blue() > 230 && stroke.green() < 200, qPrintable(stroke.name()));
        QCOMPARE(at(shot, 50, 87), QColor(Qt::white));  // 6 px wide: nothing 7 px below the axis
        // Nothing is painted where the two-point ring lies.
        QCOMPARE(at(shot, 65, 65), QColor(Qt::white));
        // Empty lists clear the islands.
        d.w.set_islands({}, {});
        QCOMPARE(d.w.grab().toImage().pixelColor(int(57.5 + 15 * 2.85), int(7.5 + 30 * 2.85)), QColor(Qt::white));
    }

    void a_freehand_stroke_shows_while_it_is_drawn()
    {
        DrawPreview d(QSize(400, 300), QSize(100, 100));  // zoom 2.85, offset (57.5, 7.5)
        // A freehand eraser stroke 4 wide.
        d.w.set_draw_options(StrokeTool::Erase, true, 4.0);
        const auto screen = [&](double sx, double sy) { return (d.w.offset() + QPointF(sx, sy) * d.w.zoom()).toPoint(); };
        const auto teal = [&](double sx, double sy) {
            const QColor c = d.w.grab().toImage().pixelColor(screen(sx, sy));
            return c.green() > 180 && c.red() < 150;
        };
        QTest::mousePress(&d.w, Qt::LeftButton, Qt::NoModifier, screen(20, 50));
        // Moves two picture pixels at a time while the button is held.
        for (int x = 22; x <= 80; x += 2) QTest::mouseMove(&d.w, screen(x, 50));
        QVERIFY(teal(30, 50));
        QVERIFY(teal(78, 50));
        // Ten pixels off the stroke's axis nothing is drawn.
        QVERIFY(!teal(50, 60));
        // Zooming while drawing redraws the stroke where the picture now is.
        wheel(&d.w, QPointF(200, 150), 120);
        QVERIFY(teal(30, 50));
        QVERIFY(teal(70, 50));
        QTest::mouseRelease(&d.w, Qt::LeftButton, Qt::NoModifier, screen(80, 50));
        QCOMPARE(d.strokes.size(), std::size_t(1));
        // After release the stroke is reported but the preview shows nothing until the window
        // hands it back.
        QVERIFY(!teal(50, 50));  // until the window stores it, nothing is left on the preview
    }

    void focus_loss_releases_space()
    {
        DrawPreview d(QSize(800, 600), QSize(400, 300));
        key(&d.w, QEvent::KeyPress, Qt::Key_Space);
        // Losing focus releases space as if the key went up, since the release may never arrive.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&d.w, &out);
        QCOMPARE(d.w.cursor().shape(), Qt::CrossCursor);
        QTest::mouseClick(&d.w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QVERIFY(d.w.drawing());  // the left button draws again
    }

    void spinner_turns_and_blocks_the_preview()
    {
        PreviewWidget preview;
        preview.resize(600, 400);
        preview.show();
        preview.set_source_pixmap(pixmap(100, 50));
        // The overlay is a child of the preview and starts hidden.
        SpinnerOverlay spinner(&preview);
        QVERIFY(spinner.isHidden());
        spinner.start();
        QCOMPARE(spinner.caption(), QStringLiteral("Proszę czekać..."));
        // It covers the whole preview.
        QCOMPARE(spinner.geometry(), preview.rect());
        // The timer's ticks, called as the timer calls them.
        const auto tick = [&spinner] { QVERIFY(QMetaObject::invokeMethod(&spinner, "_rotate", Qt::DirectConnection)); };
        for (int i = 0; i < 9; ++i) tick();
        // Ten degrees a tick: 9 ticks make 90.
        QCOMPARE(spinner.angle(), 90);
        spinner.start(QStringLiteral("Trwa wektoryzacja..."));
        QCOMPARE(spinner.caption(), QStringLiteral("Trwa wektoryzacja..."));
        // A new start resets the angle and takes the new caption.
        QCOMPARE(spinner.angle(), 0);
        for (int i = 0; i < 36; ++i) tick();
        // 36 ticks make 360, which wraps to 0.
        QCOMPARE(spinner.angle(), 0);
        // QTRY_VERIFY processes events until its default timeout, so the overlay's own timer gets
        // to run.
        QTRY_VERIFY(spinner.angle() > 0);  // its own timer turns it
        // Clicks meant for the preview land on the overlay.
        const QPointF before = preview.offset();
        // childAt shows a click at the centre would reach the overlay, not the preview.
        QWidget* target = preview.childAt(QPoint(300, 200));
        QCOMPARE(target, &spinner);
        spinner.stop();
        QVERIFY(spinner.isHidden());
        QCOMPARE(preview.offset(), before);
    }

    void the_busy_overlay_takes_the_input_meant_for_the_preview()
    {
        PreviewWidget preview;
        preview.resize(600, 400);
        preview.show();
        preview.set_source_pixmap(pixmap(100, 50));
        int crops = 0;
        QObject::connect(&preview, &PreviewWidget::crop_chosen, [&](int, int, int, int) { ++crops; });
        SpinnerOverlay spinner(&preview);
        spinner.start();
        const double zoom = preview.zoom();
        const QPointF offset = preview.offset();
        // Each event is sent to the overlay itself, where a click on the preview would land.
        wheel(&spinner, QPointF(300, 200), 120);
        wheel(&spinner, QPointF(100, 100), -240);
        drag(&spinner, Qt::LeftButton, QPoint(100, 100), QPoint(300, 250));
        drag(&spinner, Qt::MiddleButton, QPoint(300, 250), QPoint(500, 350));
        drag(&spinner, Qt::RightButton, QPoint(150, 150), QPoint(450, 300));
        // A double click does not change the view either.
        QTest::mouseDClick(&spinner, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
        QCOMPARE(preview.zoom(), zoom);
        QCOMPARE(preview.offset(), offset);
        QCOMPARE(crops, 0);
        // Once it is gone the preview has its input again.
        spinner.stop();
        // The same wheel notch now reaches the preview and zooms in.
        wheel(&preview, QPointF(300, 200), 120);
        QVERIFY(preview.zoom() > zoom);
    }
};

VELMORA_TEST_MAIN(TestPreviewWidget)
#include "test_preview_widget.moc"

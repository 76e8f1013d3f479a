// Preview repaint with a traced page: the time of one repaint at several zoom levels and pans
// (from the contour cache), and of redrawing the cache itself.
//   bench_preview PICTURE
#include "geometry/kerf_offset.h"
#include "gui/preview_widget.h"
#include "vectorize/pipeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {
// Converts the timer's nanoseconds to milliseconds; the cast to double comes before the division
// so fractions survive, e.g. 2,345,000 ns gives 2.345 ms rather than 2.
double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, because the platform plugin is chosen then; the
    // offscreen platform lets the widget be painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
        return 1;
    }
    const cv::Mat img = cv::imread(argv[1], cv::IMREAD_COLOR);
    // An unreadable picture exits with 2, kept apart from the usage error's 1.
    if (img.empty()) return 2;
    RunResult out = *vectorize_picture(img, RunParams{});
    std::size_t points = 0;
    for (const Contour& c : out.contours) points += static_cast<std::size_t>(c.size());
    std::printf("%s: %zu contours, %zu points; preview 1200 x 800\n", argv[1], out.contours.size(), points);

    PreviewWidget preview;
    preview.resize(1200, 800);
    preview.set_source_pixmap(QPixmap::fromImage(out.background));
    preview.set_contours(out.contours);
    // One target the widget's size is reused by every render, so allocating the image is never
    // part of a timed repaint.
    QImage target(preview.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter warm_up(&target);  // the first paint of a process sets up fonts and caches
        preview.render(&warm_up);
    }

    // The painter is a local, so its destructor runs after ms(t) has been evaluated: ending the
    // painter is left out of the time.
    const auto repaint_ms = [&] {
        QElapsedTimer t;
        t.start();
        QPainter p(&target);
        preview.render(&p);
        return ms(t);
    };
    // The fitted view zoomed in by wheel steps about its middle.
    const auto zoom_in = [&](int steps) {
        // Resetting first makes each step count absolute: the loop below asks for 0, 5, 10, 20 and
        // 30 steps from the fitted view, not a running total.
        preview.reset_view();
        for (int i = 0; i < steps; ++i) {
            // An angle delta of 120 in y is one standard wheel notch toward zoom in, sent at (600,
            // 400), the middle of the 1200 × 800 widget.
            QWheelEvent e(QPointF(600, 400), QPointF(600, 400), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(&preview, &e);
        }
    };
    const auto layer_redraw_ms = [&] {
        QElapsedTimer t;
        t.start();
        preview.render_layer_cache();
        return ms(t);
    };
    // Sorted so that index size / 2 is the median and back() the maximum, e.g. index 10 of 20
    // paints.
    const auto repaints_ms = [&](int n) {  // sorted
        std::vector<double> paints;
        for (int i = 0; i < n; ++i) paints.push_back(repaint_ms());
        std::sort(paints.begin(), paints.end());
        return paints;
    };
    for (int zoom_steps : {0, 5, 10, 20, 30}) {
        zoom_in(zoom_steps);
        const double redraw = layer_redraw_ms();
        const std::vector<double> paints = repaints_ms(20);
        // Panning: the cached layer moves with the view.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(600, 400), QPointF(600, 400), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The drag moves 7 px right and 3 px down per step, so its twentieth move reaches (740,
        // 460), where the release below lets go.
        QApplication::sendEvent(&preview, &press);
        std::vector<double> pans;
        for (int i = 1; i <= 20; ++i) {
            QMouseEvent move(QEvent::MouseMove, QPointF(600 + 7 * i, 400 + 3 * i), QPointF(600 + 7 * i, 400 + 3 * i),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&preview, &move);
            pans.push_back(repaint_ms());
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(740, 460), QPointF(740, 460), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&preview, &release);
        // The pans are sorted like the paints, for the same median and maximum.
        std::sort(pans.begin(), pans.end());
        std::printf("  zoom %7.3f: repaint median %5.1f max %5.1f ms; while panning median %5.1f max %5.1f ms; "
                    "contour layer redraw %6.1f ms\n",
                    preview.zoom(), paints[paints.size() / 2], paints.back(), pans[pans.size() / 2], pans.back(), redraw);
    }
    // The kerf's cut path over it (0.2 mm on an A4 width), drawn into the same layer.
    const CutPath cut = kerf_cut_path(img.cols, img.rows, 210.0, PathMode::Arcs, out.contours, out.geometry, 0.2, false, 2);
    preview.set_cut_path(cut.path);
    // Only three zoom levels and 5 repaints each here, as every repaint now also draws the cut
    // path.
    for (int zoom_steps : {0, 10, 20}) {
        zoom_in(zoom_steps);
        const double redraw = layer_redraw_ms();
        const std::vector<double> paints = repaints_ms(5);
        std::printf("  with the cut path (%d elements), zoom %7.3f: repaint median %7.1f max %7.1f ms; layer redraw %7.1f ms\n",
                    cut.path.elementCount(), preview.zoom(), paints[paints.size() / 2], paints.back(), redraw);
    }
    return 0;
}

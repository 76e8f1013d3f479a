// Corrections on a page: 50 strokes of 3 mm burnt into the mask, island detection, what both add
// to a whole run, and the preview's repaint while a long freehand stroke is drawn over the page's
// contours, islands and strokes.
//   bench_corrections PICTURE
#include "bench_timing.h"
#include "corrections/islands.h"
#include "corrections/mask_edits.h"
#include "gui/preview_widget.h"
#include "vectorize/pipeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace velmora;

namespace {
// 50 strokes of 3 mm at the default export width, spread over the page, the same every time.
// Typical: bridges and cuts straight, 10 to 40 mm long; eraser dots and short scribbles up to
// 10 mm. Long: every stroke 10 to 80 mm, half of them freehand curves, erasers too.
std::vector<EditStroke> fifty_strokes(int w, int h, bool long_strokes)
{
    // The fixed seed makes both stroke sets the same on every run. px_mm turns mm into picture
    // pixels at the default export width, e.g. 2480 px over 200 mm gives 12.4 px per mm, so a 10
    // to 40 mm line is 124 to 496 px.
    std::mt19937 rng(7);
    const double px_mm = static_cast<double>(w) / DEFAULT_MM_WIDTH;
    std::uniform_real_distribution<double> x(0, w), y(0, h), turn(-0.3, 0.3), angle(0, 6.283);
    std::uniform_real_distribution<double> len_long(10 * px_mm, 80 * px_mm), len_line(10 * px_mm, 40 * px_mm), len_erase(0, 10 * px_mm);
    std::vector<EditStroke> out;
    const StrokeTool tools[] = {StrokeTool::Bridge, StrokeTool::Cut, StrokeTool::Erase};
    for (int i = 0; i < 50; ++i) {
        // Tools cycle by index: 17 bridges (0, 3 … 48), 17 cuts (1 … 49) and 16 erasers (2 … 47);
        // every stroke is 3 mm wide.
        const StrokeTool tool = tools[i % 3];
        EditStroke s{tool, {QPointF(x(rng), y(rng))}, 3.0};
        double a = angle(rng);
        const bool erase = tool == StrokeTool::Erase;
        const double length = long_strokes ? len_long(rng) : erase ? len_erase(rng) : len_line(rng);
        // Typical bridges and cuts and the even-indexed strokes of the long set are straight
        // two-point lines; typical erasers and odd-indexed long strokes are freehand, so a typical
        // eraser shorter than 2 px stays a single-point dot.
        if ((!long_strokes && !erase) || (long_strokes && i % 2 == 0)) {
            s.pts.push_back(s.pts[0] + QPointF(std::cos(a), std::sin(a)) * length);
        } else {
            // Each step turns the heading by up to 0.3 rad either way and adds a 2 px segment: a
            // 100 px stroke gets 49 points after its start (done = 2, 4 … 98).
            for (double done = 2.0; done < length; done += 2.0) {  // freehand: a point every 2 px
                a += turn(rng);
                s.pts.push_back(s.pts.back() + QPointF(std::cos(a), std::sin(a)) * 2.0);
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}
}  // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, since the platform plugin is chosen then; the
    // preview is rendered into an image, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
        return 1;
    }
    const cv::Mat img = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (img.empty()) return 2;
    cv::Mat grey, mask;
    cv::cvtColor(img, grey, cv::COLOR_BGR2GRAY);
    // Pixels brighter than 128 become 255 and the rest 0, so dark ink is 0 in the mask, the
    // material that find_islands is told is black (false) below.
    cv::threshold(grey, mask, 128, 255, cv::THRESH_BINARY);

    std::printf("%s: %d x %d px\n", argv[1], img.cols, img.rows);
    std::vector<MaskEdit> edits;
    std::vector<ViewStroke> views;
    // The long set is measured first so that edits and views left after the loop are the typical
    // set, which the corrected run and the preview use.
    for (bool long_strokes : {true, false}) {  // the typical set stays for the rest
        const std::vector<EditStroke> strokes = fifty_strokes(img.cols, img.rows, long_strokes);
        views = view_strokes(strokes, QPoint(0, 0), px_per_mm(img.cols, DEFAULT_MM_WIDTH));
        edits = mask_edits(views, false);
        std::size_t points = 0;
        for (const MaskEdit& e : edits) points += e.pts.size();
        std::vector<MaskEdit> painted;
        // Erasers carry no value (as the eraser dot below, made with std::nullopt), so painted
        // holds only bridges and cuts and the gap between the two timings is the erasers' cost.
        for (const MaskEdit& e : edits)
            if (e.value) painted.push_back(e);
        const double all = median_ms(7, [&] { cv::Mat out = apply_mask_edits(mask, edits); });
        const double lines = median_ms(7, [&] { cv::Mat out = apply_mask_edits(mask, painted); });
        // All strokes are 3 mm wide, so the first edit's pixel width stands for every one.
        std::printf("  %s strokes (50 of 3 mm = %.1f px, %zu points): apply_mask_edits %.1f ms median of 7, of which bridges and cuts "
                    "%.1f ms; the rest heals the eraser runs   goal < 20 ms\n",
                    long_strokes ? "long" : "typical", edits[0].w_px, points, all, lines);
    }
    {
        const std::vector<MaskEdit> dot{MaskEdit{std::nullopt, {QPointF(1000, 1000)}, 15.0}};
        std::printf("    one eraser dot alone: %.2f ms\n", median_ms(7, [&] { cv::Mat out = apply_mask_edits(mask, dot); }));
    }
    IslandReport report;
    // Material black and minimum area 0, so every island is counted however small.
    const double islands = median_ms(7, [&] { report = find_islands(mask, false, 0); });
    std::printf("  find_islands         %6.1f ms median of 7 (%d islands, %d separate parts)   goal < 30 ms\n", islands, report.count,
                report.n_parts);
    std::printf("    by the contour tree %.1f ms, by labelled regions %.1f ms\n",
                median_ms(3, [&] { (void)find_islands_by_tree(mask, false, 0); }),
                median_ms(3, [&] { (void)find_islands_by_labels(mask, false, 0); }));
    {
        cv::Mat material;
        // Material pixels are those at 0 in the mask; RETR_LIST lists every outline with no
        // hierarchy, so its count and time show what any way of finding islands starts from.
        cv::compare(mask, 0, material, cv::CMP_EQ);
        std::vector<std::vector<cv::Point>> all;
        const double listing = median_ms(3, [&] { cv::findContours(material, all, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE); });
        std::printf("    listing the %zu outlines to choose the way %.1f ms\n", all.size(), listing);
    }

    // What the two add to a whole run.
    RunParams plain;
    // The corrected run adds island finding and the typical strokes' edits; its time against the
    // plain run shows what corrections cost, and with keeps its result for the preview.
    RunParams corrected;
    corrected.find_islands = true;
    corrected.edits = edits;
    RunResult with;
    const double run_plain = median_ms(3, [&] { (void)*vectorize_picture(img.clone(), plain); });
    const double run_corrected = median_ms(3, [&] { with = *vectorize_picture(img.clone(), corrected); });
    std::printf("  whole run            %6.1f ms plain, %6.1f ms with the strokes and islands (corrections stage %.1f ms)\n", run_plain,
                run_corrected, with.timings.corrections_ms);

    // A long freehand stroke over the page in draw mode: one repaint per mouse move.
    PreviewWidget preview;
    preview.resize(1200, 800);
    // The preview shows the corrected run's background, contours and islands; islands is
    // dereferenced because find_islands was on for that run.
    preview.set_source_pixmap(QPixmap::fromImage(with.background));
    preview.set_contours(with.contours);
    preview.set_islands(with.islands->polys, with.islands->part_polys);
    preview.set_strokes(views);
    preview.set_draw_mode(true);
    preview.set_draw_options(StrokeTool::Bridge, true, edits[0].w_px);
    // The widget renders into an offscreen premultiplied ARGB image of its own size, and each
    // repaint reuses this target.
    QImage target(preview.size(), QImage::Format_ARGB32_Premultiplied);
    const auto repaint = [&] {
        QPainter p(&target);
        preview.render(&p);
    };
    repaint();  // fonts and the contour cache
    const auto layer_cost = [&](const char* what) {
        std::printf("  repaint, %-34s %5.1f ms median of 9\n", what, median_ms(9, repaint));
    };
    // Layers are taken off one at a time and put back: all layers, no strokes, neither strokes nor
    // islands, strokes without islands; the islands are restored before the freehand stroke so it
    // is drawn over every layer.
    layer_cost("all layers, nothing being drawn:");
    preview.set_strokes({});
    layer_cost("without the strokes:");
    preview.set_islands({}, {});
    layer_cost("without strokes and islands:");
    preview.set_strokes(views);
    layer_cost("strokes only:");
    preview.set_islands(with.islands->polys, with.islands->part_polys);
    // sendEvent delivers the event synchronously, so the widget has taken each move in before the
    // next move or repaint.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, at, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&preview, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    std::vector<double> paints;
    for (int i = 1; i <= 2000; ++i) {
        // x sweeps 100 to 1099 and wraps after 1000 moves, y follows a sine of amplitude 300 with
        // a drift of 0.1 per move, e.g. move 150 is at x 250, y ≈ 100 + 252.4 + 15 = 367.4.
        const QPointF at(100 + (i % 1000) * 1.0, 100 + 300 * std::sin(i / 150.0) + i * 0.1);
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // Every tenth move is repainted once (a median of one round is that single time), giving
        // 200 samples.
        if (i % 10 == 0) paints.push_back(median_ms(1, repaint));
    }
    send(QEvent::MouseButtonRelease, QPointF(100, 100), Qt::LeftButton, Qt::NoButton);
    // Sorted, the 200 samples give the median at index 100, the 95th percentile at index 190 and
    // the maximum last.
    std::sort(paints.begin(), paints.end());
    std::printf("  freehand stroke of 2000 moves: repaint median %.1f ms, 95th %.1f ms, max %.1f ms   goal <= 16 ms\n",
                paints[paints.size() / 2], paints[paints.size() * 95 / 100], paints.back());
    return 0;
}

#include "corrections/mask_edits.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace velmora {

namespace {
// Longer segments are painted in chunks so that each window examined stays near the stroke.
constexpr double CHUNK_PX = 256.0;
constexpr int HEAL_MARGIN = 2;

// Sets value on every pixel of the window whose centre is within r of the segment a–b. The window
// is walked row by row over contiguous memory, which the compiler vectorises.
void paint_segment(cv::Mat& dst, uchar value, QPointF a, QPointF b, double r2, const PixelBox& win)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    const bool dot = len2 < 1e-12;
    for (int y = win.y0; y < win.y1; ++y) {
        uchar* row = dst.ptr<uchar>(y);
        const double cy = y + 0.5 - a.y();
        for (int x = win.x0; x < win.x1; ++x) {
            const double cx = x + 0.5 - a.x();
            double ex = cx, ey = cy;
            if (!dot) {
                const double t = std::clamp((cx * dx + cy * dy) / len2, 0.0, 1.0);
                ex = cx - t * dx;
                ey = cy - t * dy;
            }
            if (ex * ex + ey * ey <= r2) row[x] = value;
        }
    }
}
// Cuts the segment to the part that can reach the mask (within r + 2 of it); false when none can.
// A stroke reaching far off the picture (a point at 1e11 in a strokes file) is then as quick as
// one inside it; inside the picture nothing changes.
bool within_reach(QPointF& p0, QPointF& p1, double r, cv::Size size)
{
    const double x_lo = -(r + 2), y_lo = -(r + 2), x_hi = size.width + r + 2, y_hi = size.height + r + 2;
    const auto inside = [&](QPointF p) { return p.x() >= x_lo && p.x() <= x_hi && p.y() >= y_lo && p.y() <= y_hi; };
    if (inside(p0) && inside(p1)) return true;
    // Liang–Barsky.
    const QPointF d = p1 - p0;
    double t0 = 0, t1 = 1;
    const auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-d.x(), p0.x() - x_lo) || !edge(d.x(), x_hi - p0.x()) || !edge(-d.y(), p0.y() - y_lo) || !edge(d.y(), y_hi - p0.y()))
        return false;
    const QPointF a = p0 + d * t0, b = p0 + d * t1;
    p0 = a;
    p1 = b;
    return std::isfinite(p0.x()) && std::isfinite(p0.y()) && std::isfinite(p1.x()) && std::isfinite(p1.y());
}
// The pixels a segment's painting examines: its box widened by r + 1, clipped to the mask; empty
// (x0 ≥ x1 or y0 ≥ y1) when it lies outside. Bounds are clamped in double before the conversion,
// so far-away points cannot overflow an int.
PixelBox candidate_window(QPointF a, QPointF b, double r, cv::Size size)
{
    const auto lo = [r](double u, int w) { return static_cast<int>(std::clamp(std::floor(u - r - 1), 0.0, double(w))); };
    const auto hi = [r](double u, int w) { return static_cast<int>(std::clamp(std::ceil(u + r + 1), 0.0, double(w))); };
    return {lo(std::min(a.x(), b.x()), size.width), lo(std::min(a.y(), b.y()), size.height), hi(std::max(a.x(), b.x()), size.width),
            hi(std::max(a.y(), b.y()), size.height)};
}
}  // namespace

PixelBox PixelBox::united(const PixelBox& o) const
{
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

namespace {
// One chunk of a stroke's axis and the window its painting examines.
struct Chunk {
    QPointF a, b;
    PixelBox win;
};

// The centre rule for one pixel, with the arithmetic of paint_segment, so that both paint alike.
bool within_stroke(const Chunk& c, int x, int y, double r2)
{
    const double dx = c.b.x() - c.a.x(), dy = c.b.y() - c.a.y();
    const double len2 = dx * dx + dy * dy;
    const double cx = x + 0.5 - c.a.x(), cy = y + 0.5 - c.a.y();
    double ex = cx, ey = cy;
    if (!(len2 < 1e-12)) {
        const double t = std::clamp((cx * dx + cy * dy) / len2, 0.0, 1.0);
        ex = cx - t * dx;
        ey = cy - t * dy;
    }
    return ex * ex + ey * ey <= r2;
}

// The pixels of row y in a chunk's window that the centre rule paints. A segment with round ends
// is convex, so they form one run: its ends are worked out from the slice of that shape through the
// row's centres, widened by a pixel, and then settled with the rule itself.
bool row_run(const Chunk& c, int y, double r, double r2, int& x_lo, int& x_hi)
{
    const double dx = c.b.x() - c.a.x(), dy = c.b.y() - c.a.y();
    const double len2 = dx * dx + dy * dy;
    const double cy = y + 0.5 - c.a.y();  // relative to a, as in within_stroke
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    const auto take = [&](double l, double h) {
        if (l <= h) lo = std::min(lo, l), hi = std::max(hi, h);
    };
    const auto disc = [&](double ox, double oy) {
        const double h = r2 - (cy - oy) * (cy - oy);
        if (h >= -1e-9 * r2) take(ox - std::sqrt(std::max(h, 0.0)), ox + std::sqrt(std::max(h, 0.0)));
    };
    disc(0, 0);
    disc(dx, dy);
    if (!(len2 < 1e-12)) {
        // The band between the ends: 0 ≤ t ≤ 1 and within r of the axis.
        double l = -HUGE_VAL, h = HUGE_VAL;
        const double len = std::sqrt(len2);
        if (dx != 0) {
            const double t0 = -cy * dy / dx, t1 = (len2 - cy * dy) / dx;
            l = std::max(l, std::min(t0, t1)), h = std::min(h, std::max(t0, t1));
        } else if (cy * dy < 0 || cy * dy > len2) {
            h = -HUGE_VAL;
        }
        if (dy != 0) {
            const double p0 = (cy * dx - r * len) / dy, p1 = (cy * dx + r * len) / dy;
            l = std::max(l, std::min(p0, p1)), h = std::min(h, std::max(p0, p1));
        } else if (std::abs(cy) > r) {
            h = -HUGE_VAL;
        }
        take(l, h);
    }
    if (!(lo <= hi)) return false;
    // Pixel x has its centre at x + 0.5 - a.x relative to a.
    const double first = std::ceil(lo + c.a.x() - 0.5) - 1, last = std::floor(hi + c.a.x() - 0.5) + 1;
    x_lo = static_cast<int>(std::clamp(first, double(c.win.x0), double(c.win.x1)));
    x_hi = static_cast<int>(std::clamp(last, double(c.win.x0) - 1, double(c.win.x1) - 1));
    while (x_lo <= x_hi && !within_stroke(c, x_lo, y, r2)) ++x_lo;
    while (x_hi >= x_lo && !within_stroke(c, x_hi, y, r2)) --x_hi;
    return x_lo <= x_hi;
}

// True when the chunk's shape holds every pixel centre of dst, with a little to spare: its shape is
// convex, so holding the four corner centres is enough.
bool covers_all(const Chunk& c, cv::Size size, double r2)
{
    const double inner = r2 * (1 - 1e-9);
    for (int y : {0, size.height - 1})
        for (int x : {0, size.width - 1})
            if (!within_stroke(c, x, y, inner)) return false;
    return true;
}
}  // namespace

std::optional<PixelBox> _paint_stroke(cv::Mat& dst, int value, const std::vector<QPointF>& pts, double w_px)
{
    CV_Assert(dst.type() == CV_8UC1);
    if (pts.empty()) return std::nullopt;
    const double r = std::max(w_px / 2.0, 0.75);
    const double r2 = r * r;
    const uchar v = cv::saturate_cast<uchar>(value);
    std::optional<PixelBox> changed;
    std::vector<Chunk> chunks;
    bool everything = false;
    const std::size_t segments = std::max<std::size_t>(1, pts.size() - 1);
    for (std::size_t s = 0; s < segments; ++s) {
        QPointF p0 = pts[s];
        QPointF p1 = pts.size() == 1 ? pts[0] : pts[s + 1];
        // A non-finite point paints nothing rather than an undefined window.
        if (!std::isfinite(p0.x()) || !std::isfinite(p0.y()) || !std::isfinite(p1.x()) || !std::isfinite(p1.y())) continue;
        if (!within_reach(p0, p1, r, dst.size())) continue;
        const QPointF d = p1 - p0;
        const double length = std::hypot(d.x(), d.y());
        const int n = std::max(1, static_cast<int>(std::ceil(length / CHUNK_PX)));
        for (int k = 0; k < n; ++k) {
            const QPointF a = p0 + d * (static_cast<double>(k) / n);
            const QPointF b = p0 + d * (static_cast<double>(k + 1) / n);
            const PixelBox win = candidate_window(a, b, r, dst.size());
            if (win.x0 >= win.x1 || win.y0 >= win.y1) continue;
            changed = changed ? changed->united(win) : win;
            if (everything) continue;
            chunks.push_back({a, b, win});
            everything = covers_all(chunks.back(), dst.size(), r2);
        }
    }
    if (everything) {
        // One wide chunk holds the whole picture: the rest cannot add to it.
        dst.setTo(v);
        return changed;
    }
    if (chunks.empty()) return changed;
    if (chunks.size() == 1) {
        paint_segment(dst, v, chunks[0].a, chunks[0].b, r2, chunks[0].win);
        return changed;
    }
    // Each pixel is settled once: the runs that the chunks cover in a row are merged (counted in
    // and out along the row) and painted together, so that the cost follows the chunks' rows and
    // the picture, not chunks × window. Painting each chunk over its window took over 60 s for a
    // stroke of 10^6 points whose window was the picture.
    std::sort(chunks.begin(), chunks.end(), [](const Chunk& p, const Chunk& q) { return p.win.y0 < q.win.y0; });
    std::vector<int> count(static_cast<std::size_t>(dst.cols) + 1, 0);
    std::vector<const Chunk*> active;
    std::size_t next = 0;
    const int y_end = changed->y1;
    for (int y = chunks.front().win.y0; y < y_end; ++y) {
        while (next < chunks.size() && chunks[next].win.y0 <= y) active.push_back(&chunks[next++]);
        std::erase_if(active, [y](const Chunk* c) { return c->win.y1 <= y; });
        int from = INT_MAX, to = -1;
        for (const Chunk* c : active) {
            int x_lo = 0, x_hi = 0;
            if (!row_run(*c, y, r, r2, x_lo, x_hi)) continue;
            ++count[static_cast<std::size_t>(x_lo)];
            --count[static_cast<std::size_t>(x_hi) + 1];
            from = std::min(from, x_lo);
            to = std::max(to, x_hi + 1);
        }
        if (to < 0) continue;
        uchar* row = dst.ptr<uchar>(y);
        int depth = 0;
        for (int x = from; x < to; ++x) {
            depth += count[static_cast<std::size_t>(x)];
            count[static_cast<std::size_t>(x)] = 0;
            if (depth > 0) row[x] = v;
        }
        count[static_cast<std::size_t>(to)] = 0;
    }
    return changed;
}

void _heal_selection(cv::Mat& out, cv::Mat& sel, const PixelBox& box)
{
    const int x0 = std::max(0, box.x0 - HEAL_MARGIN), y0 = std::max(0, box.y0 - HEAL_MARGIN);
    const int x1 = std::min(out.cols, box.x1 + HEAL_MARGIN), y1 = std::min(out.rows, box.y1 + HEAL_MARGIN);
    if (x0 >= x1 || y0 >= y1) return;
    const cv::Rect window(x0, y0, x1 - x0, y1 - y0);
    cv::Mat sel_w = sel(window);
    cv::Mat out_w = out(window);
    const int selected = cv::countNonZero(sel_w);
    if (selected > 0 && selected < window.area()) {
        // Distances to the nearest unselected pixel; each unselected pixel has a label of its own
        // and every selected pixel carries the label of its nearest one.
        cv::Mat dist, labels;
        cv::distanceTransform(sel_w, dist, labels, cv::DIST_L2, 5, cv::DIST_LABEL_PIXEL);
        std::vector<uchar> value_of(static_cast<std::size_t>(window.area()) + 1, 0);
        for (int y = 0; y < window.height; ++y) {
            const uchar* s = sel_w.ptr<uchar>(y);
            const uchar* o = out_w.ptr<uchar>(y);
            const int* l = labels.ptr<int>(y);
            for (int x = 0; x < window.width; ++x)
                if (s[x] == 0) value_of[static_cast<std::size_t>(l[x])] = o[x];
        }
        for (int y = 0; y < window.height; ++y) {
            const uchar* s = sel_w.ptr<uchar>(y);
            uchar* o = out_w.ptr<uchar>(y);
            const int* l = labels.ptr<int>(y);
            for (int x = 0; x < window.width; ++x)
                if (s[x] != 0) o[x] = value_of[static_cast<std::size_t>(l[x])];
        }
    }
    sel_w.setTo(0);
}

namespace {
// The windows a stroke's painting examines, without painting: the same chunks and bounds as
// _paint_stroke, so that a selection covering their union is as good as one of the mask's size.
std::optional<PixelBox> stroke_box(cv::Size size, const MaskEdit& e)
{
    std::optional<PixelBox> box;
    const double r = std::max(e.w_px / 2.0, 0.75);
    const std::size_t segments = std::max<std::size_t>(1, e.pts.size() - 1);
    for (std::size_t s = 0; s < segments && !e.pts.empty(); ++s) {
        QPointF p0 = e.pts[s], p1 = e.pts.size() == 1 ? e.pts[0] : e.pts[s + 1];
        if (!std::isfinite(p0.x()) || !std::isfinite(p0.y()) || !std::isfinite(p1.x()) || !std::isfinite(p1.y())) continue;
        if (!within_reach(p0, p1, r, size)) continue;
        // The union of a segment's chunk windows is the window of the whole segment (give or take
        // the rounding of the chunks' end points, which the caller's spare pixel covers).
        const PixelBox win = candidate_window(p0, p1, r, size);
        if (win.x0 >= win.x1 || win.y0 >= win.y1) continue;
        box = box ? box->united(win) : win;
    }
    return box;
}
}  // namespace

void apply_mask_edits_in_place(cv::Mat& out, const std::vector<MaskEdit>& edits)
{
    // Each run of consecutive eraser strokes gets a selection covering just its windows and the
    // healing margin, so that a dot does not cost a picture-sized buffer.
    std::size_t i = 0;
    while (i < edits.size()) {
        if (edits[i].value) {
            _paint_stroke(out, *edits[i].value, edits[i].pts, edits[i].w_px);
            ++i;
            continue;
        }
        std::size_t end = i;
        std::optional<PixelBox> reach;
        for (; end < edits.size() && !edits[end].value; ++end)
            if (const auto b = stroke_box(out.size(), edits[end])) reach = reach ? reach->united(*b) : *b;
        if (reach) {
            constexpr int spare = HEAL_MARGIN + 1;
            const cv::Rect area(cv::Point(std::max(0, reach->x0 - spare), std::max(0, reach->y0 - spare)),
                                cv::Point(std::min(out.cols, reach->x1 + spare), std::min(out.rows, reach->y1 + spare)));
            cv::Mat sel = cv::Mat::zeros(area.size(), CV_8UC1);
            cv::Mat out_area = out(area);
            const QPointF shift(-area.x, -area.y);
            std::optional<PixelBox> eraser_box;
            for (std::size_t k = i; k < end; ++k) {
                std::vector<QPointF> pts = edits[k].pts;
                for (QPointF& p : pts) p += shift;
                if (const auto box = _paint_stroke(sel, 1, pts, edits[k].w_px)) eraser_box = eraser_box ? eraser_box->united(*box) : *box;
            }
            if (eraser_box) _heal_selection(out_area, sel, *eraser_box);
        }
        i = end;
    }
}

cv::Mat apply_mask_edits(const cv::Mat& mask, const std::vector<MaskEdit>& edits)
{
    cv::Mat out = mask.clone();
    apply_mask_edits_in_place(out, edits);
    return out;
}

}  // namespace velmora

#include "geometry/edge_samples.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora {

namespace {

// Curve samples one pixel apart; edge points up to two pixels from the nearest of them (potrace's
// curve keeps within about one pixel of the mask's boundary, and cuts its corners by less).
constexpr double SAMPLE_STEP_UNITS = 10.0;
constexpr double REACH_UNITS = 20.0;
constexpr int WINDOW = 3;
// Outlines of up to this many samples whose box holds no more than so many pixels a sample are
// searched in their box, every pixel once.
constexpr std::size_t BOX_SAMPLES = 96;
constexpr double BOX_PIXELS_PER_SAMPLE = 24;

struct Candidate {
    std::uint64_t id;  // which pair of pixels
    std::uint32_t sample;
    float distance;
    float along;  // along the curve's direction at the sample, to order points of one sample
    QPointF p;
    bool left;  // the 255 pixel lies left of the curve
};

}  // namespace

OutlineEdge outline_edge(const TraceGeometry& geom, const OutlineSource& source)
{
    OutlineEdge out;
    const cv::Mat& mask = geom.mask;
    const int w = mask.cols, h = mask.rows;
    const bool use_grey = !geom.grey.empty() && geom.grey.size() == mask.size() && geom.grey_level >= 0;
    // Outside the picture is white: potrace sees it so.
    const auto value = [&](int x, int y) -> uchar { return x < 0 || y < 0 || x >= w || y >= h ? 255 : mask.at<uchar>(y, x); };

    std::vector<QPointF> samples;
    std::vector<std::uint32_t> sample_segment;
    const PotracePath& path = geom.paths[source.path];
    for (std::size_t i = source.begin; i < source.end; ++i) {
        const Segment& s = path[i];
        const double reach = s.kind == Segment::Kind::Line
                                 ? std::hypot(s.p3.x() - s.p0.x(), s.p3.y() - s.p0.y())
                                 : std::hypot(s.p1.x() - s.p0.x(), s.p1.y() - s.p0.y()) +
                                       std::hypot(s.p2.x() - s.p1.x(), s.p2.y() - s.p1.y()) +
                                       std::hypot(s.p3.x() - s.p2.x(), s.p3.y() - s.p2.y());
        const int n = std::max(1, static_cast<int>(std::ceil(reach / SAMPLE_STEP_UNITS)));
        for (int k = 0; k < n; ++k) {
            samples.push_back(seg_point(s, static_cast<double>(k) / n));
            sample_segment.push_back(static_cast<std::uint32_t>(i - source.begin));
        }
    }
    const std::size_t n = samples.size();
    if (n < 2) return out;

    // The edge point between pixel (x, y) and its right (dir 0) or lower (dir 1) neighbour, when
    // their mask values differ, and the direction from the 0 pixel to the 255 one (y up).
    struct Crack {
        QPointF p;
        double ux, uy;
        std::uint64_t id;
    };
    const auto crack = [&](int x, int y, int dir) -> std::optional<Crack> {
        const int x2 = x + (dir == 0), y2 = y + (dir == 1);
        const uchar v = value(x, y), v2 = value(x2, y2);
        if (v == v2) return std::nullopt;
        // From the centre of the 0 pixel towards the centre of the 255 one.
        const int x0 = v == 0 ? x : x2, y0 = v == 0 ? y : y2;
        const int x1 = v == 0 ? x2 : x, y1 = v == 0 ? y2 : y;
        double f = 0.5;
        if (use_grey && x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0 && x0 < w && y0 < h && x1 < w && y1 < h) {
            const double g0 = geom.grey.at<uchar>(y0, x0), g1 = geom.grey.at<uchar>(y1, x1);
            // mask 255 where grey > level: the edge where it passes level + ½.
            if (g0 <= geom.grey_level && g1 > geom.grey_level) f = (geom.grey_level + 0.5 - g0) / (g1 - g0);
        }
        const double ex = x0 + 0.5 + f * (x1 - x0), ey = y0 + 0.5 + f * (y1 - y0);
        const std::uint64_t id =
            ((static_cast<std::uint64_t>(y + 1) * static_cast<std::uint64_t>(w + 2) + static_cast<std::uint64_t>(x + 1)) << 1) |
            static_cast<std::uint64_t>(dir);
        return Crack{{ex * 10.0, (h - ey) * 10.0}, static_cast<double>(x1 - x0), -static_cast<double>(y1 - y0), id};
    };
    const auto tangent = [&](std::size_t k) { return samples[(k + 1) % n] - samples[(k + n - 1) % n]; };
    const auto candidate = [&](const Crack& c, std::size_t k, double dist) {
        const QPointF t = tangent(k);
        const QPointF d = c.p - samples[k];
        return Candidate{c.id, static_cast<std::uint32_t>(k), static_cast<float>(dist),
                         static_cast<float>(d.x() * t.x() + d.y() * t.y()), c.p, -t.y() * c.ux + t.x() * c.uy > 0};
    };
    std::vector<Candidate> found;
    found.reserve(n * 4);
    // Every pixel pair in the box round the curve (a halftone dot: some 130 pairs), or those near
    // each sample (a long outline, whose box holds far more).
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const QPointF& q : samples) {
        xmin = std::min(xmin, q.x() / 10.0), xmax = std::max(xmax, q.x() / 10.0);
        ymin = std::min(ymin, h - q.y() / 10.0), ymax = std::max(ymax, h - q.y() / 10.0);
    }
    const int bx0 = std::max(-1, static_cast<int>(std::floor(xmin)) - WINDOW), bx1 = std::min(w - 1, static_cast<int>(std::floor(xmax)) + WINDOW);
    const int by0 = std::max(-1, static_cast<int>(std::floor(ymin)) - WINDOW), by1 = std::min(h - 1, static_cast<int>(std::floor(ymax)) + WINDOW);
    const double box = static_cast<double>(bx1 - bx0 + 1) * static_cast<double>(by1 - by0 + 1);
    if (n <= BOX_SAMPLES && box <= BOX_PIXELS_PER_SAMPLE * static_cast<double>(n)) {
        for (int y = by0; y <= by1; ++y) {
            for (int x = bx0; x <= bx1; ++x) {
                for (int dir = 0; dir < 2; ++dir) {
                    const std::optional<Crack> c = crack(x, y, dir);
                    if (!c) continue;
                    // Every sample in reach, so that each knows how near the edge it runs; the
                    // duplicates go below.
                    for (std::size_t k = 0; k < n; ++k) {
                        const double dx = c->p.x() - samples[k].x(), dy = c->p.y() - samples[k].y();
                        const double d2 = dx * dx + dy * dy;
                        if (d2 <= REACH_UNITS * REACH_UNITS) found.push_back(candidate(*c, k, std::sqrt(d2)));
                    }
                }
            }
        }
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            const QPointF q = samples[k];
            const double px = q.x() / 10.0, py = h - q.y() / 10.0;  // picture pixels, y down
            const int cx = static_cast<int>(std::floor(px)), cy = static_cast<int>(std::floor(py));
            for (int y = std::max(-1, cy - WINDOW); y <= std::min(h - 1, cy + WINDOW); ++y) {
                for (int x = std::max(-1, cx - WINDOW); x <= std::min(w - 1, cx + WINDOW); ++x) {
                    for (int dir = 0; dir < 2; ++dir) {
                        const std::optional<Crack> c = crack(x, y, dir);
                        if (!c) continue;
                        const double dist = std::hypot(c->p.x() - q.x(), c->p.y() - q.y());
                        if (dist <= REACH_UNITS) found.push_back(candidate(*c, k, dist));
                    }
                }
            }
        }
    }
    // The outline's own side of the edge: a thin gap's other side faces the other way.
    std::size_t lefts = 0;
    for (const Candidate& c : found) lefts += c.left;
    const bool left = 2 * lefts >= found.size();
    std::erase_if(found, [&](const Candidate& c) { return c.left != left; });
    // Each sample's nearest edge point (none within reach: the reach), and each point's nearest
    // sample (below).
    std::vector<float> nearest(n, static_cast<float>(REACH_UNITS));
    for (const Candidate& c : found) nearest[c.sample] = std::min(nearest[c.sample], c.distance);
    for (float d : nearest) out.curve_offset = std::max(out.curve_offset, static_cast<double>(d));
    // Each pair of pixels once, at the sample nearest to it.
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.id != b.id ? a.id < b.id : a.distance < b.distance;
    });
    found.erase(std::unique(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.id == b.id; }),
                found.end());
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.sample != b.sample ? a.sample < b.sample : a.along < b.along;
    });
    // Samples lie a step apart: a point is that much nearer the curve between them.
    out.curve_offset += SAMPLE_STEP_UNITS / 2;
    out.points.reserve(found.size());
    out.segment.reserve(found.size());
    for (const Candidate& c : found) {
        out.curve_offset = std::max(out.curve_offset, static_cast<double>(c.distance));
        out.points.push_back(c.p);
        out.segment.push_back(sample_segment[c.sample]);
    }
    return out;
}

}  // namespace velmora

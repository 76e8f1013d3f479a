/*
 * Splits each potrace path into outlines wherever a segment does not start exactly where the
 * previous one ended, and keeps those whose bounding box is large enough. It then samples points
 * along a kept outline. outline_sources returns index ranges into the paths, which outline_points
 * reads back, so the paths must stay unchanged between the two calls.
 */
#include "geometry/outline_sources.h"

#include <algorithm>
#include <cmath>

namespace velmora {

std::vector<OutlineSource> outline_sources(const std::vector<PotracePath>& paths, int min_area_px)
{
    std::vector<OutlineSource> out;
    // Records segments [begin, end) of path p once the boxes of those segments, joined, reach the
    // area. An empty run is skipped.
    const auto keep = [&](std::size_t p, std::size_t begin, std::size_t end) {
        if (begin == end) return;
        const PotracePath& path = paths[p];
        BBox box = seg_bbox(path[begin]);
        for (std::size_t i = begin + 1; i < end; ++i) {
            const BBox b = seg_bbox(path[i]);
            box = {std::min(box.xmin, b.xmin), std::max(box.xmax, b.xmax), std::min(box.ymin, b.ymin),
                   std::max(box.ymax, b.ymax)};
        }
        // The box area is divided by 100 before the comparison. For example, a 50 × 40 box gives
        // 2000 / 100 = 20 and is kept when min_area_px is at most 20.
        if ((box.xmax - box.xmin) * (box.ymax - box.ymin) / 100.0 >= min_area_px) out.push_back({p, begin, end});
    };
    for (std::size_t p = 0; p < paths.size(); ++p) {
        const PotracePath& path = paths[p];
        std::size_t begin = 0;
        for (std::size_t i = 1; i < path.size(); ++i) {
            // Exactly equal, not QPointF's fuzzy equality: potrace closes its curves exactly.
            const QPointF a = path[i].start(), b = path[i - 1].end();
            if (a.x() != b.x() || a.y() != b.y()) {
                keep(p, begin, i);
                begin = i;
            }
        }
        // The run after the last break, or the whole path when it never breaks.
        keep(p, begin, path.size());
    }
    return out;
}

std::vector<QPointF> outline_points(const std::vector<PotracePath>& paths, const OutlineSource& source, double step,
                                    double max_error)
{
    std::vector<QPointF> points;
    const PotracePath& path = paths[source.path];
    for (std::size_t i = source.begin; i < source.end; ++i) {
        const Segment& s = path[i];
        // The control polygon bounds the curve's length.
        const double reach = s.kind == Segment::Kind::Line
                                 ? std::hypot(s.p3.x() - s.p0.x(), s.p3.y() - s.p0.y())
                                 : std::hypot(s.p1.x() - s.p0.x(), s.p1.y() - s.p0.y()) +
                                       std::hypot(s.p2.x() - s.p1.x(), s.p2.y() - s.p1.y()) +
                                       std::hypot(s.p3.x() - s.p2.x(), s.p3.y() - s.p2.y());
        // Each segment gets at least one point. For example, a reach of 2.5 with step 1 gives 3
        // points at t = 0, 1/3 and 2/3, while the segment's end comes from the next segment's t =
        // 0.
        int n = std::max(1, static_cast<int>(std::ceil(reach / step)));
        // pieces_within can only raise the count above the spacing one, never lower it.
        if (max_error > 0) n = std::max(n, pieces_within(s, max_error));
        for (int k = 0; k < n; ++k) points.push_back(seg_point(s, static_cast<double>(k) / n));
    }
    return points;
}

}  // namespace velmora

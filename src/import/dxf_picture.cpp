#include "import/dxf_picture.h"

#include "common/texts.h"
#include "dxf/dxf_geometry.h"

#include <QFile>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace velmora {

namespace {
constexpr int IMG_SIZE = 2048;
constexpr int MARGIN = 40;

// Lines 2 px wide on a one-channel canvas (0 where drawn): Bresenham's 8-connected line, each
// pixel doubled across the line's run. OpenCV's thick lines draw a polygon and two round caps a
// line: 39 µs for a line across the picture and 1.3 µs for a short one, against 2.4 µs and 30 ns
// here (measured, 2048² canvas), so that 2 million lines no longer take a minute.
class Canvas {
public:
    Canvas(int w, int h) : m(h, w, CV_8UC1, cv::Scalar(255)) {}

    void line(cv::Point a, cv::Point b)
    {
        // Both pixels of every step inside the picture, whatever the points (they are inside by
        // the extent; this keeps it so).
        if (!cv::clipLine(cv::Size(m.cols - 1, m.rows - 1), a, b)) return;
        const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(m.step[0]);
        uchar* p = m.ptr<uchar>(a.y) + a.x;
        // The second pixel of each step: below for a flat line, right of it for a steep one.
        const std::ptrdiff_t across = dx >= dy ? step : 1;
        const std::ptrdiff_t major = dx >= dy ? sx : sy * step, minor = dx >= dy ? sy * step : sx;
        const int n = std::max(dx, dy), d = std::min(dx, dy);
        int err = n / 2;
        for (int i = 0; i <= n; ++i) {
            p[0] = 0;
            p[across] = 0;
            p += major;
            err -= d;
            if (err < 0) err += n, p += minor;
        }
    }

    cv::Mat bgr() const
    {
        cv::Mat out;
        cv::cvtColor(m, out, cv::COLOR_GRAY2BGR);
        return out;
    }

private:
    cv::Mat m;
};

// The length of the lines, summed so that it cannot overflow: a drawing near the largest numbers
// (a square 1e308 across has 4e308 of perimeter) would sum to infinity in its own units. Pieces
// longer than 2^500 are summed scaled by 2^-512, the others as they are: within the segment
// budget neither sum comes near the limit.
class Length {
public:
    void add(double dx, double dy)
    {
        if (std::max(std::abs(dx), std::abs(dy)) > 0x1p500) large += std::hypot(dx * 0x1p-512, dy * 0x1p-512);
        else small += std::hypot(dx, dy);
    }
    void add_circle(double r)
    {
        if (r > 0x1p500) large += 2 * M_PI * (r * 0x1p-512);
        else small += 2 * M_PI * r;
    }
    // In pixels, at this many pixels a unit.
    // (scale · 2^512 is finite whenever a large piece was met: the drawing is then 2^499 across.)
    double times(double scale) const { return small * scale + (large > 0 ? large * (scale * 0x1p512) : 0.0); }

private:
    double small = 0, large = 0;
};

// The unit circle in n pieces, made again only when n changes: a block of circles placed 600 000
// times draws them all with the same n (600 000 circles: 0.8 s for the whole run, was 4.3 s).
class UnitRing {
public:
    const std::vector<QPointF>& of(int n)
    {
        if (n != static_cast<int>(ring.size())) {
            ring.resize(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) ring[static_cast<std::size_t>(k)] = QPointF(std::cos(2 * M_PI * k / n), std::sin(2 * M_PI * k / n));
        }
        return ring;
    }

private:
    std::vector<QPointF> ring;
};

// The kinds not drawn, with their counts, as the import reports them.
std::vector<std::pair<QString, long long>> skipped_of(const dxf::DrawingShapes& shapes)
{
    std::vector<std::pair<QString, long long>> out;
    for (const auto& [name, n] : shapes.skipped())
        out.emplace_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), n);
    return out;
}

}  // namespace

QString skipped_notice(const std::vector<std::pair<QString, long long>>& skipped)
{
    if (skipped.empty()) return {};
    std::vector<std::pair<std::string, long long>> kinds;
    for (const auto& [name, n] : skipped) kinds.emplace_back(name.toStdString(), n);
    return T("pominięto: {list}", {{"list", dxf::skipped_list(kinds)}});
}

Outcome<Decoded> dxf_picture(const QByteArray& bytes)
{
    const Outcome<dxf::DrawingShapes> read = dxf::read_shapes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!read) return Failure{read.error()};
    const dxf::DrawingShapes& shapes = *read;
    double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x, min_y = min_x, max_y = -min_x;
    Length length;
    const Outcome<void> measured = shapes.for_each_primitive([&](const dxf::Primitive& p) {
        for (const QPointF& q : p.extent) {
            min_x = std::min(min_x, q.x()), max_x = std::max(max_x, q.x());
            min_y = std::min(min_y, q.y()), max_y = std::max(max_y, q.y());
        }
        if (p.circle) length.add_circle(p.radius);
        for (std::size_t i = 1; i < p.path.size(); ++i) length.add(p.path[i].x() - p.path[i - 1].x(), p.path[i].y() - p.path[i - 1].y());
        if (p.closed && p.path.size() > 1) length.add(p.path.back().x() - p.path.front().x(), p.path.back().y() - p.path.front().y());
    });
    if (!measured) return Failure{measured.error()};
    if (!(min_x <= max_x)) {
        // A drawing of only kinds we do not draw (a hatch, text) says which they were.
        QString why = T("DXF nie zawiera geometrii");
        if (const QString notice = skipped_notice(skipped_of(shapes)); !notice.isEmpty()) why += QStringLiteral(" (") + notice + u')';
        return Failure{why};
    }
    double span_x = max_x - min_x, span_y = max_y - min_y;
    if (!std::isfinite(span_x) || !std::isfinite(span_y)) return Failure{T("DXF: współrzędne poza zakresem")};
    if (span_x == 0) span_x = 1.0;
    if (span_y == 0) span_y = 1.0;
    const double scale = (IMG_SIZE - 2 * MARGIN) / std::max(span_x, span_y);
    // A drawing 1e-306 units across (or denormal) has no finite scale: every pixel position
    // would be out of range for an int.
    if (!std::isfinite(scale)) return Failure{T("DXF: rysunek jest za mały, by go przeskalować (rozpiętość bliska zeru)")};
    if (const double drawn = length.times(scale); drawn > MAX_DRAWN_PX || !std::isfinite(drawn))
        return Failure{T("DXF: linie rysunku miałyby razem ponad {n} pikseli", {{"n", static_cast<long long>(MAX_DRAWN_PX)}})};
    // Halves to the even neighbour (the default rounding mode).
    const int w = static_cast<int>(std::nearbyint(span_x * scale)) + 2 * MARGIN;
    const int h = static_cast<int>(std::nearbyint(span_y * scale)) + 2 * MARGIN;
    Canvas canvas(w, h);
    // y flipped: the drawing's y points up, the picture's down. Truncated toward zero.
    const auto px = [&](QPointF q) {
        return cv::Point(static_cast<int>((q.x() - min_x) * scale + MARGIN), static_cast<int>((max_y - q.y()) * scale + MARGIN));
    };
    UnitRing unit;
    std::vector<QPointF> ring;
    // The walk that measured the drawing within the budgets draws it the same way.
    (void)shapes.for_each_primitive([&](const dxf::Primitive& p) {
        const std::vector<QPointF>* path = &p.path;
        bool closed = p.closed;
        if (p.circle) {
            // A polygon within a quarter pixel of the circle, radius at least 1 px.
            const double r = std::max(1.0, std::trunc(std::min(p.radius * scale, 1e6))) / scale;
            const int n = std::max(32, static_cast<int>(std::ceil(M_PI * std::sqrt(2 * r * scale))));
            const std::vector<QPointF>& u = unit.of(n);
            ring.resize(u.size());
            for (std::size_t k = 0; k < u.size(); ++k) ring[k] = p.centre + r * u[k];
            path = &ring;
            closed = true;
        }
        for (std::size_t i = 1; i < path->size(); ++i) canvas.line(px((*path)[i - 1]), px((*path)[i]));
        if (closed && path->size() > 1) canvas.line(px(path->back()), px(path->front()));
    });
    // The drawing keeps its size: pixels a unit over millimetres a unit.
    std::optional<PictureScale> real;
    if (const std::optional<double> unit_mm = dxf_unit_mm(shapes.insunits())) real = PictureScale{scale / *unit_mm, SizeSource::Dxf};
    return Decoded{canvas.bgr(), skipped_of(shapes), real};
}

Outcome<Decoded> decode_dxf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Failure{f.errorString()};
    if (f.size() == 0) return Failure{T("plik jest pusty")};
    if (f.size() > MAX_DXF_BYTES)
        return Failure{T("DXF: plik ma {size} MB; wczytać można najwyżej {max} MB", {{"size", static_cast<long long>(f.size() >> 20)}, {"max", static_cast<long long>(MAX_DXF_BYTES >> 20)}})};
    return dxf_picture(f.readAll());
}

}  // namespace velmora

#include "import/dxf_picture.h"

#include "dxf/dxf_geometry.h"

#include <QFile>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace velmora {

namespace {
constexpr int IMG_SIZE = 2048;
constexpr int MARGIN = 40;
}  // namespace

Decoded dxf_picture(const QByteArray& bytes)
{
    const dxf::ReadResult read = dxf::read_drawing(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!read.drawing) return {{}, read.error};
    double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x, min_y = min_x, max_y = -min_x;
    const QString error = dxf::for_each_primitive(*read.drawing, [&](const dxf::Primitive& p) {
        for (const QPointF& q : p.extent) {
            min_x = std::min(min_x, q.x()), max_x = std::max(max_x, q.x());
            min_y = std::min(min_y, q.y()), max_y = std::max(max_y, q.y());
        }
    });
    if (!error.isEmpty()) return {{}, error};
    if (!(min_x <= max_x)) return {{}, QStringLiteral("DXF nie zawiera geometrii")};
    double span_x = max_x - min_x, span_y = max_y - min_y;
    if (!std::isfinite(span_x) || !std::isfinite(span_y)) return {{}, QStringLiteral("DXF: coordinates out of range")};
    if (span_x == 0) span_x = 1.0;
    if (span_y == 0) span_y = 1.0;
    const double scale = (IMG_SIZE - 2 * MARGIN) / std::max(span_x, span_y);
    // Halves to the even neighbour (the default rounding mode).
    const int w = static_cast<int>(std::nearbyint(span_x * scale)) + 2 * MARGIN;
    const int h = static_cast<int>(std::nearbyint(span_y * scale)) + 2 * MARGIN;
    cv::Mat canvas(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
    // y flipped: the drawing's y points up, the picture's down. Truncated toward zero.
    const auto px = [&](QPointF q) {
        return cv::Point(static_cast<int>((q.x() - min_x) * scale + MARGIN), static_cast<int>((max_y - q.y()) * scale + MARGIN));
    };
    const cv::Scalar black(0, 0, 0);
    dxf::for_each_primitive(*read.drawing, [&](const dxf::Primitive& p) {
        if (p.circle) {
            const int r = std::max(1, static_cast<int>(std::min(p.radius * scale, 1e6)));
            cv::circle(canvas, px(p.centre), r, black, 2, cv::LINE_8);
            return;
        }
        for (std::size_t i = 1; i < p.path.size(); ++i) cv::line(canvas, px(p.path[i - 1]), px(p.path[i]), black, 2, cv::LINE_8);
        if (p.closed) cv::line(canvas, px(p.path.back()), px(p.path.front()), black, 2, cv::LINE_8);
    });
    return {canvas, {}};
}

Decoded decode_dxf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {{}, f.errorString()};
    if (f.size() == 0) return {{}, QStringLiteral("plik jest pusty")};
    // Reading and drawing take up to about three times the file: a file beyond a quarter of the
    // picture budget is refused before it is read.
    if (f.size() > MAX_DXF_BYTES)
        return {{}, QStringLiteral("DXF: the file is %1 MB; at most %2 MB can be read").arg(f.size() >> 20).arg(MAX_DXF_BYTES >> 20)};
    return dxf_picture(f.readAll());
}

}  // namespace velmora

#include "export/svg_writer.h"

#include "common/number_text.h"
#include "export/text_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velmora {

QString svg_coord(double v)
{
    std::string s = fixed_text(v, 4);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return QString::fromStdString(s);
}

QString svg_size(double v)
{
    const std::string rounded = fixed_text(v, 4);
    double r = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), r);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, r);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

std::optional<QByteArray> svg_document(const ExportGeometry& g)
{
    if (g.polylines.empty()) return std::nullopt;

    double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x, min_y = min_x, max_y = -min_x;
    const auto take = [&](double x, double y) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    };
    for (const BulgePolyline& poly : g.polylines) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const BulgeVertex& a = poly[i];
            const BulgeVertex& b = poly[(i + 1) % poly.size()];
            take(a.x, a.y);
            const double l = std::hypot(b.x - a.x, b.y - a.y);
            if (a.bulge != 0 && l > 0) {
                // The arc's apex can stick out of the vertices' box.
                const double s = a.bulge * l / 2.0;
                take((a.x + b.x) / 2.0 + (b.y - a.y) / l * s, (a.y + b.y) / 2.0 - (b.x - a.x) / l * s);
            }
        }
    }
    const QString w = svg_size(max_x - min_x);
    const QString h = svg_size(max_y - min_y);
    const double w_mm = w.toDouble(), h_mm = h.toDouble();
    const QString stroke = svg_size(std::max(w_mm, h_mm) * 0.002);

    QList<QByteArray> lines;
    lines << "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    lines << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %1 %2\" "
                            "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">")
                 .arg(w, h)
                 .toUtf8();
    lines << "  <g inkscape:label=\"laser\" inkscape:groupmode=\"layer\" id=\"layer1\">";
    for (const BulgePolyline& poly : g.polylines) {
        // Into the document's frame: y downwards from the top of the box, so bulges change sign.
        std::vector<BulgeVertex> v;
        v.reserve(poly.size());
        for (const BulgeVertex& p : poly) v.push_back({p.x - min_x, max_y - p.y, -p.bulge});
        QStringList d;
        d << QStringLiteral("M") + svg_coord(v[0].x) + u',' + svg_coord(v[0].y);
        const std::size_t n = v.size();
        for (std::size_t i = 0; i < n; ++i) {
            const BulgeVertex& a = v[i];
            const BulgeVertex& b = v[(i + 1) % n];
            if (a.bulge == 0) {
                if (i < n - 1) d << QStringLiteral("L") + svg_coord(b.x) + u',' + svg_coord(b.y);
                continue;
            }
            const double l = std::hypot(b.x - a.x, b.y - a.y);
            const double theta = 4.0 * std::atan(std::abs(a.bulge));
            const double r = l / (2.0 * std::sin(theta / 2.0));
            d << QStringLiteral("A%1,%1 0 %2 %3 %4,%5")
                     .arg(svg_coord(r))
                     .arg(theta > M_PI ? 1 : 0)
                     .arg(a.bulge > 0 ? 1 : 0)
                     .arg(svg_coord(b.x), svg_coord(b.y));
        }
        d << QStringLiteral("Z");
        lines << QStringLiteral("    <path d=\"%1\" fill=\"none\" stroke=\"#000000\" stroke-width=\"%2\"/>")
                     .arg(d.join(u' '), stroke)
                     .toUtf8();
    }
    lines << "  </g>";
    lines << "</svg>";
    return join_lines(lines);
}

}  // namespace velmora

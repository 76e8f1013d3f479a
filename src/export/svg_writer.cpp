#include "export/svg_writer.h"

#include "common/number_text.h"
#include "common/parallel_chunks.h"
#include "geometry/bulge_arc.h"
#include "geometry/outline_shapes.h"
#include "common/text_buffer.h"
#include "common/text_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velmora {

namespace {
// Fewer outlines than this are written on one thread.
constexpr std::size_t SVG_MIN_CHUNK = 2000;

// How far the written radius may move an arc's midpoint: half the last written decimal, as far as
// the rounding of the end points moves them.
constexpr double ARC_MIDPOINT_ERROR = 0.00005;
constexpr int MAX_RADIUS_DECIMALS = 15;

// A coordinate as it reads back from its text.
double written(double v)
{
    char buf[FIXED_TEXT_CAPACITY];
    const std::string_view s = fixed_chars(buf, v, 4);
    double r = 0;
    std::from_chars(s.data(), s.data() + s.size(), r);
    return r;
}
}  // namespace

std::string svg_arc_radius(QPointF a, QPointF b, QPointF centre, bool large)
{
    const QPointF m = (a + b) / 2, c = b - a;
    const double half = std::hypot(c.x(), c.y()) / 2;
    // The centre's distance off the chord: the radius that keeps it there with these end points.
    const double off = half > 0 ? std::abs((centre.x() - m.x()) * -c.y() + (centre.y() - m.y()) * c.x()) / (2 * half) : 0.0;
    const double r = std::hypot(half, off);
    // Where the arc's midpoint stands off the chord, against where a written radius puts it.
    const auto sagitta = [&](double radius, double offset) { return large ? radius + offset : radius - offset; };
    const double wanted = sagitta(r, off);
    const auto value = [](const std::string& t) {
        double v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    };
    std::string text;
    for (int decimals = 4; decimals <= MAX_RADIUS_DECIMALS; ++decimals) {
        text = fixed_text(r, decimals);
        double v = value(text);
        if (v < half) {
            // Rounded up instead: the next value at these decimals.
            const double step = std::pow(10.0, -decimals);
            text = fixed_text(std::ceil(r / step) * step, decimals);
            v = value(text);
            if (v < half) {
                text = fixed_text(std::ceil(r / step) * step + step, decimals);
                v = value(text);
            }
        }
        if (std::abs(sagitta(v, std::sqrt(std::max(0.0, v * v - half * half))) - wanted) <= ARC_MIDPOINT_ERROR) break;
    }
    // Trailing zeros off, as the coordinates.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

QString svg_coord(double v)
{
    char buf[FIXED_TEXT_CAPACITY];
    const std::string_view s = fixed_chars_trimmed(buf, v, 4);
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString svg_size(double v)
{
    const std::string rounded = fixed_text(v, 4);
    double r = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), r);
    // Shortest digits in fixed notation: never an exponent (1e+05 is no length a reader takes).
    char buf[FIXED_TEXT_CAPACITY];
    const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (s.find('.') == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

SvgFrame svg_frame(const ExportGeometry& g)
{
    return geometry_box(g);
}

std::optional<QByteArray> svg_document(const ExportGeometry& g, int jobs)
{
    if (g.polylines.empty()) return std::nullopt;

    const SvgFrame frame = svg_frame(g);
    const double min_x = frame.min_x, max_x = frame.max_x, min_y = frame.min_y, max_y = frame.max_y;
    const QString w = svg_size(max_x - min_x);
    const QString h = svg_size(max_y - min_y);
    const double w_mm = w.toDouble(), h_mm = h.toDouble();
    const QString stroke = svg_size(std::max(w_mm, h_mm) * 0.002);

    std::size_t vertices = 0;
    for (const BulgePolyline& poly : g.polylines) vertices += poly.size();
    TextBuffer out(static_cast<qsizetype>(vertices * 48 + g.polylines.size() * 96 + 1024));
    out.append(R"(<?xml version="1.0" encoding="utf-8"?>)");
    out.line_break();
    out.append(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %1 %2\" "
                              "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">")
                   .arg(w, h)
                   .toUtf8()
                   .toStdString());
    out.line_break();
    out.append(R"(  <g inkscape:label="laser" inkscape:groupmode="layer" id="layer1">)");
    out.line_break();
    const std::string path_end = "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"" + stroke.toStdString() + "\"/>";
    const auto path = [&](TextBuffer& text, const BulgePolyline& poly, bool closed, std::vector<BulgeVertex>& v) {
        const auto point = [&](double x, double y) {
            text.append_fixed_trimmed(x, 4);
            text.append(',');
            text.append_fixed_trimmed(y, 4);
        };
        // Into the document's frame: y downwards from the top of the box, so bulges change sign.
        v.clear();
        for (const BulgeVertex& p : poly) v.push_back({p.x - min_x, max_y - p.y, -p.bulge});
        text.append(R"(    <path d="M)");
        point(v[0].x, v[0].y);
        const std::size_t n = v.size();
        // An open path has no edge from its last vertex back, and no Z.
        const std::size_t edges = closed ? n : n - 1;
        for (std::size_t i = 0; i < edges; ++i) {
            const BulgeVertex& a = v[i];
            const BulgeVertex& b = v[(i + 1) % n];
            if (a.bulge == 0) {
                if (i < n - 1) {
                    text.append(" L");
                    point(b.x, b.y);
                }
                continue;
            }
            const CenterSweep arc = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
            const bool large = std::abs(arc.sweep) > M_PI;
            const std::string r = svg_arc_radius({written(a.x), written(a.y)}, {written(b.x), written(b.y)}, {arc.cx, arc.cy}, large);
            text.append(" A");
            text.append(r);
            text.append(',');
            text.append(r);
            text.append(large ? " 0 1 " : " 0 0 ");
            text.append(a.bulge > 0 ? "1 " : "0 ");
            point(b.x, b.y);
        }
        if (closed) text.append(" Z");
        text.append(path_end);
        text.line_break();
    };
    // A circle outline as one element, in the same group and style as the paths.
    const auto circle = [&](TextBuffer& text, const CircleOutline& c) {
        text.append(R"(    <circle cx=")");
        text.append_fixed_trimmed(c.cx - min_x, 4);
        text.append(R"(" cy=")");
        text.append_fixed_trimmed(max_y - c.cy, 4);
        text.append(R"(" r=")");
        text.append_fixed_trimmed(c.r, 4);
        text.append(path_end);
        text.line_break();
    };
    // The paths are written in parts on every core and joined in order.
    const auto parts = in_chunks(g.polylines.size(), jobs, SVG_MIN_CHUNK, [&](std::size_t b, std::size_t e) {
        std::size_t part_vertices = 0;
        for (std::size_t i = b; i < e; ++i) part_vertices += g.polylines[i].size();
        TextBuffer text(static_cast<qsizetype>(part_vertices * 48 + (e - b) * 96));
        std::vector<BulgeVertex> v;
        for (std::size_t i = b; i < e; ++i) {
            if (const std::optional<CircleOutline> c = written_circle(g, i)) circle(text, *c);
            else path(text, g.polylines[i], closes(g.shape(i)), v);
        }
        return text.take();
    });
    for (const QByteArray& part : parts) out.append({part.constData(), static_cast<std::size_t>(part.size())});
    out.append("  </g>");
    out.line_break();
    out.append("</svg>");
    return out.take();
}

}  // namespace velmora

#include "export/plt_writer.h"

#include "common/number_text.h"
#include "common/parallel_chunks.h"
#include "common/text_buffer.h"
#include "export/bulge_arc.h"
#include "common/text_lines.h"

#include <cmath>

namespace velmora {

namespace {
// Fewer outlines than this are written on one thread.
constexpr std::size_t PLT_MIN_CHUNK = 2000;
}  // namespace

long long hpgl_units(double mm)
{
    return round_half_even(mm * HPGL_UNIT);
}

QByteArray plt_document(const ExportGeometry& g, int jobs)
{
    const auto outline = [](TextBuffer& out, const BulgePolyline& poly) {
        const auto xy = [&](double x, double y) {
            out.append_int(hpgl_units(x));
            out.append(',');
            out.append_int(hpgl_units(y));
        };
        const auto end_line = [&] {
            out.append(';');
            out.line_break();
        };
        out.line_break();
        const BulgeVertex& first = poly.front();
        out.append("PU");
        xy(first.x, first.y);
        end_line();
        out.append("PD;");
        out.line_break();
        const std::size_t n = poly.size();
        for (std::size_t i = 0; i < n; ++i) {
            const BulgeVertex& a = poly[i];
            const BulgeVertex& b = poly[(i + 1) % n];
            const double sagitta = bulge_sagitta(std::hypot(b.x - a.x, b.y - a.y), a.bulge);
            if (a.bulge == 0 || sagitta < 0.5 / HPGL_UNIT) {
                out.append("PD");
                xy(b.x, b.y);
            } else {
                const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
                out.append("AA");
                xy(cs.cx, cs.cy);
                out.append(',');
                out.append_fixed(cs.sweep * 180.0 / M_PI, 4);
            }
            end_line();
        }
        out.append("PD");
        xy(first.x, first.y);
        out.append(';');
    };
    // The outlines are written in parts on every core and joined in order.
    const auto parts = in_chunks(g.polylines.size(), jobs, PLT_MIN_CHUNK, [&](std::size_t b, std::size_t e) {
        std::size_t vertices = 0;
        for (std::size_t i = b; i < e; ++i) vertices += g.polylines[i].size();
        TextBuffer text(static_cast<qsizetype>(vertices * 32 + (e - b) * 48));
        for (std::size_t i = b; i < e; ++i)
            if (!g.polylines[i].empty()) outline(text, g.polylines[i]);
        return text.take();
    });
    qsizetype size = 64;
    for (const QByteArray& part : parts) size += part.size();
    TextBuffer out(size);
    out.append("IN;");
    out.line_break();
    out.append("SP1;");
    for (const QByteArray& part : parts) out.append({part.constData(), static_cast<std::size_t>(part.size())});
    out.line_break();
    out.append("PU;");
    out.line_break();
    out.append("SP0;");
    return out.take();
}

}  // namespace velmora

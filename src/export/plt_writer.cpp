#include "export/plt_writer.h"

#include "common/number_text.h"
#include "common/text_buffer.h"
#include "export/bulge_arc.h"
#include "common/text_lines.h"

#include <cmath>

namespace velmora {

long long hpgl_units(double mm)
{
    return round_half_even(mm * HPGL_UNIT);
}

QByteArray plt_document(const ExportGeometry& g)
{
    std::size_t vertices = 0;
    for (const BulgePolyline& poly : g.polylines) vertices += poly.size();
    TextBuffer out(static_cast<qsizetype>(vertices * 32 + g.polylines.size() * 48 + 64));
    const auto xy = [&](double x, double y) {
        out.append_int(hpgl_units(x));
        out.append(',');
        out.append_int(hpgl_units(y));
    };
    const auto end_line = [&] {
        out.append(';');
        out.line_break();
    };
    out.append("IN;");
    out.line_break();
    out.append("SP1;");
    for (const BulgePolyline& poly : g.polylines) {
        if (poly.empty()) continue;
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
    }
    out.line_break();
    out.append("PU;");
    out.line_break();
    out.append("SP0;");
    return out.take();
}

}  // namespace velmora

#include "export/plt_writer.h"

#include "common/number_text.h"
#include "export/biarc.h"
#include "export/text_lines.h"

#include <cmath>

namespace velmora {

long long hpgl_units(double mm)
{
    return round_half_even(mm * HPGL_UNIT);
}

QByteArray plt_document(const ExportGeometry& g)
{
    const auto xy = [](double x, double y) {
        return QByteArray::number(hpgl_units(x)) + ',' + QByteArray::number(hpgl_units(y));
    };
    QList<QByteArray> lines{"IN;", "SP1;"};
    for (const BulgePolyline& poly : g.polylines) {
        if (poly.empty()) continue;
        const BulgeVertex& first = poly.front();
        lines << "PU" + xy(first.x, first.y) + ';';
        lines << "PD;";
        const std::size_t n = poly.size();
        for (std::size_t i = 0; i < n; ++i) {
            const BulgeVertex& a = poly[i];
            const BulgeVertex& b = poly[(i + 1) % n];
            const double sagitta = std::abs(a.bulge) * std::hypot(b.x - a.x, b.y - a.y) / 2.0;
            if (a.bulge == 0 || sagitta < 0.5 / HPGL_UNIT) {
                lines << "PD" + xy(b.x, b.y) + ';';
            } else {
                const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
                lines << "AA" + xy(cs.cx, cs.cy) + ',' + QByteArray::fromStdString(fixed_text(cs.sweep * 180.0 / M_PI, 4)) +
                             ';';
            }
        }
        lines << "PD" + xy(first.x, first.y) + ';';
    }
    lines << "PU;" << "SP0;";
    return join_lines(lines);
}

}  // namespace velmora

#include "export/plt_writer.h"

#include "common/number_text.h"
#include "common/parallel_chunks.h"
#include "common/text_buffer.h"
#include "geometry/bulge_arc.h"
#include "geometry/outline_shapes.h"
#include "common/text_lines.h"

#include <algorithm>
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

double hpgl_chord_angle(double r_mm)
{
    // A chord over θ stands r·(1 − cos(θ/2)) off its arc; tenths of a degree, rounded down.
    if (r_mm <= HPGL_CHORD_ERROR_MM / 2) return HPGL_MAX_CHORD_ANGLE;
    const double theta = 2 * std::acos(1 - HPGL_CHORD_ERROR_MM / r_mm) * 180.0 / M_PI;
    return std::min(HPGL_MAX_CHORD_ANGLE, std::floor(theta * 10) / 10);
}

QByteArray plt_document(const ExportGeometry& g, int jobs)
{
    const auto outline = [](TextBuffer& out, const BulgePolyline& poly, OutlineShape shape) {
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
        // Where the pen is, in plotter units: an arc ends where the plotter turns the pen about the
        // written (rounded) centre, which is not quite the next vertex.
        double pen_x = static_cast<double>(hpgl_units(first.x)), pen_y = static_cast<double>(hpgl_units(first.y));
        const std::size_t n = poly.size();
        if (const std::optional<CircleOutline> c = shape == OutlineShape::Circle ? circle_of(poly) : std::nullopt;
            c && bulge_sagitta(2 * c->r, 1.0) >= 0.5 / HPGL_UNIT && hpgl_chord_angle(c->r) >= HPGL_MIN_CHORD_ANGLE) {
            // Two half circles about one written centre, with no correcting move between them: the
            // pen turns a whole circle about that centre and ends where it started.
            const double cx = static_cast<double>(hpgl_units(c->cx)), cy = static_cast<double>(hpgl_units(c->cy));
            const double sweep = poly[0].bulge > 0 ? 180.0 : -180.0;
            for (int half = 0; half < 2; ++half) {
                out.append("AA");
                xy(c->cx, c->cy);
                out.append(',');
                out.append_fixed(sweep, 4);
                out.append(',');
                out.append_fixed_trimmed(hpgl_chord_angle(std::hypot(pen_x - cx, pen_y - cy) / HPGL_UNIT), 1);
                end_line();
            }
            out.append("PD");
            xy(first.x, first.y);
            out.append(';');
            return;
        }
        // An open path draws no edge from its last vertex back.
        const std::size_t edges = closes(shape) ? n : n - 1;
        for (std::size_t i = 0; i < edges; ++i) {
            const BulgeVertex& a = poly[i];
            const BulgeVertex& b = poly[(i + 1) % n];
            const double bx = static_cast<double>(hpgl_units(b.x)), by = static_cast<double>(hpgl_units(b.y));
            const double sagitta = bulge_sagitta(std::hypot(b.x - a.x, b.y - a.y), a.bulge);
            if (a.bulge == 0 || sagitta < 0.5 / HPGL_UNIT) {
                out.append("PD");
                xy(b.x, b.y);
                pen_x = bx;
                pen_y = by;
            } else if (const CenterSweep cs = arc_center_sweep(a.x, a.y, b.x, b.y, a.bulge);
                       hpgl_chord_angle(cs.r) < HPGL_MIN_CHORD_ANGLE) {
                // So large a radius needs finer chords than a plotter takes: written as chords.
                const double step = 2 * std::acos(1 - HPGL_CHORD_ERROR_MM / cs.r);
                const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(cs.sweep) / step)), 1, 100000);
                const double start = std::atan2(a.y - cs.cy, a.x - cs.cx);
                for (int k = 1; k < pieces; ++k) {
                    const double t = start + cs.sweep * k / pieces;
                    out.append("PD");
                    xy(cs.cx + cs.r * std::cos(t), cs.cy + cs.r * std::sin(t));
                    end_line();
                }
                out.append("PD");
                xy(b.x, b.y);
                pen_x = bx;
                pen_y = by;
            } else {
                out.append("AA");
                xy(cs.cx, cs.cy);
                out.append(',');
                const double degrees = cs.sweep * 180.0 / M_PI;
                out.append_fixed(degrees, 4);
                // The chord angle (a plotter's default of 5° draws refined text 0.140 mm off), for
                // the radius the plotter turns: from the written centre to the pen.
                const double cx = static_cast<double>(hpgl_units(cs.cx)), cy = static_cast<double>(hpgl_units(cs.cy));
                out.append(',');
                out.append_fixed_trimmed(hpgl_chord_angle(std::hypot(pen_x - cx, pen_y - cy) / HPGL_UNIT), 1);
                const double turn = std::round(degrees * 1e4) / 1e4 * M_PI / 180.0;
                const double dx = pen_x - cx, dy = pen_y - cy;
                pen_x = cx + dx * std::cos(turn) - dy * std::sin(turn);
                pen_y = cy + dx * std::sin(turn) + dy * std::cos(turn);
                // Left alone, these small misses add up along a run of arcs (two millimetres on a
                // halftone page): past a quarter of a unit the pen is put back on the vertex.
                if (std::hypot(pen_x - bx, pen_y - by) > 0.25) {
                    end_line();
                    out.append("PD");
                    xy(b.x, b.y);
                    pen_x = bx;
                    pen_y = by;
                }
            }
            end_line();
        }
        if (!closes(shape)) return;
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
            if (!g.polylines[i].empty()) outline(text, g.polylines[i], g.shape(i));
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

/*
 * Parses HPGL text into outlines in millimetres. A scanner reads a two-letter instruction, then
 * numbers split by commas or spaces, up to ';'. The pen position px, py is shared across
 * instructions: PD and AA append vertices from it, and PU without coordinates keeps it. Each PU,
 * and the end of the text, calls finish, which turns the vertices gathered so far into an outline
 * if the pen went down. The first malformed number or unknown instruction stops the whole read
 * with a failure.
 */
#include "export/hpgl_reader.h"

#include "common/texts.h"
#include "export/plt_writer.h"

#include <cctype>
#include <charconv>
#include <algorithm>
#include <cmath>

namespace velmora {

Outcome<std::vector<PlottedPath>> read_hpgl(std::string_view text)
{
    std::vector<PlottedPath> outlines;
    BulgePolyline current;
    bool drawn = false;  // the pen went down since the last PU
    double px = 0, py = 0;
    const auto fail = [](const QString& why) { return Failure{why}; };
    const auto finish = [&] {
        // Our outlines end back at their start: the closing edge is the polyline's own. One smaller
        // than a plotter unit is drawn on one spot, and is still an outline. An open path ends
        // elsewhere.
        const auto at_start = [&] {
            return std::hypot(current.back().x - current.front().x, current.back().y - current.front().y) < 1e-6;
        };
        // Example: PU0,0; PD40,0,40,40,0,0; gives (0,0),(1,0),(1,1),(0,0) mm, closed; the repeated
        // start is dropped, leaving three vertices.
        const bool closed = current.size() < 2 || at_start();
        while (current.size() >= 2 && at_start()) current.pop_back();
        // A PU with no PD after it leaves drawn false, so its lone vertex is dropped.
        if (drawn && !current.empty()) outlines.push_back({std::move(current), closed});
        current.clear();
        drawn = false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ';')) ++i;
        // A single character left at the end cannot be an instruction and ends the scan.
        if (i + 1 >= text.size()) break;
        const std::string_view op = text.substr(i, 2);
        i += 2;
        std::vector<double> args;
        while (i < text.size() && text[i] != ';') {
            while (i < text.size() && (text[i] == ',' || text[i] == ' ')) ++i;
            if (i >= text.size() || text[i] == ';') break;
            double v = 0;
            // An instruction must be closed by ';' before the next one: in "PU0,0PD" the letter P
            // is no number and fails here.
            const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
            if (r.ec != std::errc() || r.ptr == text.data() + i)
                return fail(T("HPGL: liczba nieczytelna przy znaku {at}", {{"at", static_cast<long long>(i)}}));
            args.push_back(v);
            i = static_cast<std::size_t>(r.ptr - text.data());
        }
        // Their arguments are read but ignored.
        if (op == "IN" || op == "SP") continue;
        if (op == "PU") {
            finish();
            // Only the last pair counts: PU400,800 puts the pen at (10, 20) mm. Without
            // coordinates the pen stays where it was, and a vertex is pushed either way.
            if (args.size() >= 2) px = args[args.size() - 2] / HPGL_UNIT, py = args.back() / HPGL_UNIT;
            current.push_back({px, py, 0.0});
        } else if (op == "PD") {
            if (args.size() % 2 != 0) return fail(T("HPGL: PD z nieparzystą liczbą współrzędnych"));
            drawn = true;
            for (std::size_t k = 0; k < args.size(); k += 2) {
                px = args[k] / HPGL_UNIT;
                py = args[k + 1] / HPGL_UNIT;
                current.push_back({px, py, 0.0});
            }
        } else if (op == "AA") {
            // After any PU there is a vertex, so this fails only on an AA that comes before one.
            if (args.size() < 3 || current.empty()) return fail(T("HPGL: AA bez środka lub kąta"));
            drawn = true;
            const double cx = args[0] / HPGL_UNIT, cy = args[1] / HPGL_UNIT, sweep = args[2] * M_PI / 180.0;
            const double r = std::hypot(px - cx, py - cy), start = std::atan2(py - cy, px - cx);
            // As a plotter draws it: equal chords of at most the chord angle (HPGL's default when
            // none is given, held to the range a plotter takes).
            const double chord = std::clamp(args.size() >= 4 ? args[3] : HPGL_DEFAULT_CHORD_ANGLE, HPGL_MIN_CHORD_ANGLE,
                                            HPGL_MAX_CHORD_ANGLE) * M_PI / 180.0;
            // Example: a 90° sweep with a 5° chord angle gives 18 pieces; the 1e-9 keeps a
            // quotient such as 18.0000000001 from becoming 19. The negated test also refuses NaN.
            const double turns = std::abs(sweep) / chord;
            if (!(turns <= 1e6)) return fail(T("HPGL: AA bez środka lub kąta"));
            const int pieces = std::max(1, static_cast<int>(std::ceil(turns - 1e-9)));
            // The arc's start point is already the last vertex, so only the ends of the pieces are
            // pushed.
            for (int k = 1; k <= pieces; ++k) {
                const double a = start + sweep * k / pieces;
                px = cx + r * std::cos(a);
                py = cy + r * std::sin(a);
                current.push_back({px, py, 0.0});
            }
        } else {
            // This includes PR and any other instruction not listed above.
            return fail(T("HPGL: nieznane polecenie „{op}”", {{"op", QString::fromLatin1(op.data(), 2)}}));
        }
    }
    finish();
    return outlines;
}

}  // namespace velmora

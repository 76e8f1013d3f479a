/*
 * Reads SVG path data into PotracePath lists of line and cubic Segments. PathParser makes one pass
 * over a "d" string with a byte cursor. It keeps the current point, the subpath start and the last
 * cubic or quadratic control point, which later S and T commands reflect. It turns quadratics into
 * cubics and arcs into runs of cubics. read_svg_paths loads the file's bytes, and
 * read_svg_paths_from scans them for path start tags, using svg_tag_end and svg_attribute to cut
 * out each "d" value and parse_path_data to parse it. The first failure anywhere aborts the whole
 * read.
 */
#include "vectorize/svg_path_reader.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace velmora {

namespace {

// Arcs are cut into pieces spanning at most this many degrees.
constexpr double ARC_PIECE_DEG = 30.0;

class PathParser {
public:
    // Only a view is kept, so the string must outlive the parser; parse_path_data uses it within a
    // single call.
    explicit PathParser(std::string_view d) : _d(d)
    {
        // potrace writes about 25 characters per segment; reserving spares the copies of growth.
        _segments.reserve(d.size() / 20 + 1);
    }

    Outcome<PotracePath> parse()
    {
        // cmd remembers the last command letter so that bare numbers repeat it. A number before
        // any command, or after Z, fails.
        char cmd = 0;
        // The comma operator skips separators before each end-of-input test.
        while (skip_separators(), _i < _d.size()) {
            const char c = _d[_i];
            // Any letter is taken here; letters that name no command fail inside command().
            if (std::isalpha(static_cast<unsigned char>(c))) {
                cmd = c;
                ++_i;
                if (cmd == 'Z' || cmd == 'z') {
                    close_path();
                    continue;
                }
            } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
                return fail(QStringLiteral("liczba bez polecenia"));
            }
            // One call consumes one full set of arguments, so a run like "L 1 2 3 4" loops twice
            // through the same cmd.
            if (!command(cmd)) return fail(_error);
            // After a move, further coordinate pairs are lines.
            if (cmd == 'M') cmd = 'L';
            else if (cmd == 'm') cmd = 'l';
        }
        // The segments are moved out, since the parser is a temporary.
        return std::move(_segments);
    }

private:
    Failure fail(const QString& why) const
    {
        // The message carries the cursor offset at the point of failure, followed by the reason.
        return Failure{QStringLiteral("błędne dane ścieżki SVG przy znaku %1: %2").arg(_i).arg(why)};
    }

    void skip_separators()
    {
        while (_i < _d.size() && (std::isspace(static_cast<unsigned char>(_d[_i])) || _d[_i] == ',')) ++_i;
    }

    bool number(double& out)
    {
        skip_separators();
        std::size_t start = _i;
        if (start < _d.size() && _d[start] == '+') ++start;  // from_chars does not take a plus sign
        const auto r = std::from_chars(_d.data() + start, _d.data() + _d.size(), out);
        // Both a parse error (including a value out of double's range) and an empty match count as
        // a missing number.
        if (r.ec != std::errc() || r.ptr == _d.data() + start) {
            _error = QStringLiteral("oczekiwano liczby");
            return false;
        }
        // from_chars stops at the first character that cannot continue the number, so "10-5" reads
        // as 10 and then −5.
        _i = static_cast<std::size_t>(r.ptr - _d.data());
        return true;
    }

    bool point(QPointF& out, bool relative)
    {
        double x = 0, y = 0;
        if (!number(x) || !number(y)) return false;
        // Relative points are offsets from _cur. Since _cur moves only when a segment is added,
        // every point of a relative C is measured from the segment's start.
        out = relative ? _cur + QPointF(x, y) : QPointF(x, y);
        return true;
    }

    void add_line(QPointF to)
    {
        _segments.push_back(Segment::line(_cur, to));
        // Lines and quadratics clear the cubic control, so an S after them takes the current point
        // as its first control.
        _last_ctrl.reset();
        _last_quad.reset();
        _cur = to;
    }

    void add_cubic(QPointF c1, QPointF c2, QPointF to)
    {
        _segments.push_back(Segment::cubic(_cur, c1, c2, to));
        _last_ctrl = c2;
        _last_quad.reset();
        _cur = to;
    }

    void add_quad(QPointF q, QPointF to)
    {
        // Degree elevation: the same curve as a cubic.
        const QPointF c1 = _cur + (q - _cur) * (2.0 / 3.0);
        // Example: from (0, 0) with q (3, 3) to (6, 0), the controls are c1 = (2, 2) and c2 = (4,
        // 2).
        const QPointF c2 = to + (q - to) * (2.0 / 3.0);
        _segments.push_back(Segment::cubic(_cur, c1, c2, to));
        _last_ctrl.reset();
        _last_quad = q;
        _cur = to;
    }

    // An arc flag: one digit, 0 or 1, which may stand without a separator before the next number.
    bool flag(bool& out)
    {
        skip_separators();
        if (_i >= _d.size() || (_d[_i] != '0' && _d[_i] != '1')) {
            _error = QStringLiteral("oczekiwano flagi łuku (0 lub 1)");
            return false;
        }
        // A flag is one character, so "011" reads as large 0 and sweep 1, and the last "1" begins
        // the next number.
        out = _d[_i++] == '1';
        return true;
    }

    // An elliptical arc as cubics of at most ARC_PIECE_DEG each (a 30° cubic strays from its circle
    // by under 4·10⁻⁷ of the radius), its centre found from its end points as SVG defines it.
    void add_arc(double rx, double ry, double rotation_deg, bool large, bool sweep, QPointF to)
    {
        rx = std::abs(rx);
        ry = std::abs(ry);
        // An arc whose end points coincide draws nothing, and a zero radius turns it into a
        // straight line.
        if (_cur == to) return;
        if (rx == 0 || ry == 0) {
            add_line(to);
            return;
        }
        const double phi = rotation_deg * M_PI / 180.0, cp = std::cos(phi), sp = std::sin(phi);
        const double dx = (_cur.x() - to.x()) / 2, dy = (_cur.y() - to.y()) / 2;
        // Half the chord, rotated by −phi into the ellipse's own axes.
        const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
        const double scale = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // Radii too small to reach the end point are scaled up until the ellipse just fits. With
        // rx = ry = 1 and a chord from (0, 0) to (4, 0), x1 = −2 and scale = 4, so both radii
        // become 2. num then becomes 0, k is 0, and the centre falls at the chord's midpoint (2,
        // 0).
        if (scale > 1) {
            rx *= std::sqrt(scale);
            ry *= std::sqrt(scale);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // The max with 0 absorbs small negative values from rounding when the radii were just
        // scaled to fit.
        double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        // Of the two possible centres, the sign picks the one that matches the large and sweep
        // flags.
        if (large == sweep) k = -k;
        const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
        const double cx = cp * cx1 - sp * cy1 + (_cur.x() + to.x()) / 2;
        const double cy = sp * cx1 + cp * cy1 + (_cur.y() + to.y()) / 2;
        const auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
        double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
        // delta is shifted by a full turn when needed, so that its sign agrees with the sweep
        // flag: negative for sweep 0, positive for sweep 1.
        if (!sweep && delta > 0) delta -= 2 * M_PI;
        if (sweep && delta < 0) delta += 2 * M_PI;
        // A half circle, delta = π, gives 180/30 = 6 pieces.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (ARC_PIECE_DEG * M_PI / 180.0))));
        const double step = delta / pieces;
        // 4/3·tan(step/4) is the handle length of the usual cubic approximation of an arc; for 30°
        // it is about 0.1755. It takes step's sign, so negative sweeps still point the controls
        // the right way.
        const double handle = 4.0 / 3.0 * std::tan(step / 4);
        const auto at = [&](double t) {
            return QPointF(cx + rx * std::cos(t) * cp - ry * std::sin(t) * sp, cy + rx * std::cos(t) * sp + ry * std::sin(t) * cp);
        };
        const auto tangent = [&](double t) {
            return QPointF(-rx * std::sin(t) * cp - ry * std::cos(t) * sp, -rx * std::sin(t) * sp + ry * std::cos(t) * cp);
        };
        for (int i = 0; i < pieces; ++i) {
            const double t0 = theta + i * step, t1 = t0 + step;
            // The last piece ends exactly on `to`, so trigonometric rounding leaves no gap before
            // the next segment.
            const QPointF end = i + 1 == pieces ? to : at(t1);
            // Add_cubic updates _cur, so each piece starts where the previous one ended. After an
            // arc, _last_ctrl holds its last control, so a following S reflects it.
            add_cubic(_cur + handle * tangent(t0), end - handle * tangent(t1), end);
        }
    }

    void close_path()
    {
        // The closing line is added only when the pen is away from the subpath start. Reflection
        // state is cleared either way.
        if (_cur != _start) add_line(_start);
        _cur = _start;
        _last_ctrl.reset();
        _last_quad.reset();
    }

    // One set of arguments of cmd.
    bool command(char cmd)
    {
        // A lower-case letter makes the command relative.
        const bool rel = std::islower(static_cast<unsigned char>(cmd));
        QPointF a, b, c;
        double v = 0;
        switch (std::toupper(static_cast<unsigned char>(cmd))) {
        case 'M':
            if (!point(a, rel)) return false;
            // A move sets both the current point and the start that Z returns to, and adds no
            // segment.
            _cur = _start = a;
            _last_ctrl.reset();
            _last_quad.reset();
            return true;
        case 'L':
            if (!point(a, rel)) return false;
            add_line(a);
            return true;
        case 'H':
            if (!number(v)) return false;
            add_line(QPointF(rel ? _cur.x() + v : v, _cur.y()));
            return true;
        case 'V':
            if (!number(v)) return false;
            add_line(QPointF(_cur.x(), rel ? _cur.y() + v : v));
            return true;
        case 'C':
            if (!point(a, rel) || !point(b, rel) || !point(c, rel)) return false;
            add_cubic(a, b, c);
            return true;
        case 'S': {
            if (!point(b, rel) || !point(c, rel)) return false;
            // The first control is the previous cubic's second control reflected through the
            // current point, or the current point itself when there is none.
            const QPointF first = _last_ctrl ? 2.0 * _cur - *_last_ctrl : _cur;
            add_cubic(first, b, c);
            return true;
        }
        case 'Q':
            if (!point(a, rel) || !point(b, rel)) return false;
            add_quad(a, b);
            return true;
        case 'T': {
            if (!point(b, rel)) return false;
            // add_quad stores q, so a chain of T commands keeps reflecting the control implied by
            // the one before.
            const QPointF q = _last_quad ? 2.0 * _cur - *_last_quad : _cur;
            add_quad(q, b);
            return true;
        }
        case 'A': {
            double rx = 0, ry = 0, rotation = 0;
            bool large = false, sweep = false;
            if (!number(rx) || !number(ry) || !number(rotation) || !flag(large) || !flag(sweep) || !point(b, rel)) return false;
            add_arc(rx, ry, rotation, large, sweep, b);
            return true;
        }
        default:
            _error = QStringLiteral("nieobsługiwane polecenie „%1”").arg(QChar::fromLatin1(cmd));
            return false;
        }
    }

    std::string_view _d;
    // The byte offset into _d, also reported in failure messages.
    std::size_t _i = 0;
    QPointF _cur, _start;
    std::optional<QPointF> _last_ctrl, _last_quad;
    PotracePath _segments;
    // Set by whichever helper failed, and read by parse() to build the failure.
    QString _error;
};

}  // namespace

Outcome<PotracePath> parse_path_data(std::string_view d)
{
    return PathParser(d).parse();
}

std::size_t svg_tag_end(std::string_view text, std::size_t from)
{
    // quote holds the open quote character, so a '>' inside an attribute value does not end the
    // tag.
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return text.size();
}

std::optional<std::string_view> svg_attribute(std::string_view tag, std::string_view name)
{
    std::size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        // The name must follow whitespace, so "d" is not matched inside "id".
        const bool starts = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        std::size_t i = pos + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (starts && i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
            // An unquoted value gives nullopt at once, with no search for a later match.
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
            const char quote = tag[i];
            const std::size_t end = tag.find(quote, i + 1);
            if (end == std::string_view::npos) return std::nullopt;
            return tag.substr(i + 1, end - i - 1);
        }
        // This occurrence was not the attribute; the search resumes after it.
        pos += name.size();
    }
    return std::nullopt;
}

Outcome<std::vector<PotracePath>> read_svg_paths(const QString& file)
{
    // A direct scan of the bytes: potrace's SVG of a halftone page is tens of megabytes in one
    // attribute, which an XML reader would copy twice (halftone page: 630 ms against 290 ms here,
    // most of it the parsing of the numbers).
    QFile f(file);
    // A file that cannot be opened gives the device's own error text.
    if (!f.open(QIODevice::ReadOnly)) return Failure{f.errorString()};
    const QByteArray bytes = f.readAll();
    // The view points into bytes and is used only during this call.
    return read_svg_paths_from(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Outcome<std::vector<PotracePath>> read_svg_paths_from(std::string_view text)
{
    // Text with no "<svg" anywhere is rejected before any path is looked for.
    if (text.find("<svg") == std::string_view::npos) return Failure{QStringLiteral("brak elementu svg")};
    std::vector<PotracePath> paths;
    std::size_t pos = 0;
    while ((pos = text.find("<path", pos)) != std::string_view::npos) {
        const std::size_t after = pos + 5;
        // "<path" must be followed by whitespace, '/', '>' or the end of the text. At the very
        // end, svg_tag_end then finds no '>' and the element counts as unfinished.
        if (after < text.size() && !std::isspace(static_cast<unsigned char>(text[after])) && text[after] != '/' &&
            text[after] != '>') {
            pos = after;  // another element whose name begins with "path"
            continue;
        }
        const std::size_t end = svg_tag_end(text, after);
        if (end >= text.size()) return Failure{QStringLiteral("niedokończony element path")};
        // The tag view begins at the last letter of "path", so the whitespace before the first
        // attribute sits at an index above 0, as svg_attribute requires.
        const std::string_view tag = text.substr(after - 1, end - after + 1);
        const auto d = svg_attribute(tag, "d");
        // A path with no d attribute parses as empty input and adds a path with no segments.
        auto path = parse_path_data(d.value_or(std::string_view()));
        if (!path) return Failure{path.error()};
        paths.push_back(std::move(*path));
        // The search resumes at this tag's '>'.
        pos = end;
    }
    return paths;
}

}  // namespace velmora

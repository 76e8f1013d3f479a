#include "corrections/narrow_places.h"

#include "common/language.h"
#include "common/parallel_chunks.h"
#include "common/polish_plural.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>

#include <opencv2/imgproc.hpp>

namespace velmora {

namespace {

constexpr std::int16_t NONE = std::numeric_limits<std::int16_t>::max();
// Distances beyond this are never measured: a chord that long is no narrow place.
constexpr int MAX_REACH = 30000;
// How far the region must go on past a chord, on both sides along the axis, in chord lengths (and
// at least this many pixels). A corner of angle θ keeps its chords within 1/(2·tan(θ/2)) chord
// lengths of its tip: 0.5 at 90°, 1 at 53°; a round end keeps them within its radius.
constexpr double REACH_BEYOND = 1.0;
constexpr double REACH_BEYOND_MIN_PX = 2.0;
// Chords of a place within this much of its narrowest are alike: the place sits in their middle,
// which on a slit or a strip of one width is halfway along it.
constexpr double ALIKE_PX = 0.5;

struct Site {
    int x = -1;
    int y = -1;
    bool valid() const { return x >= 0; }
};

// A busy page (a halftone) gives millions: kept small, the midpoint worked out when needed.
struct Chord {
    int ax, ay, bx, by;  // the two sites it joins
    float width;
    NarrowKind kind;
    // The midpoint, in pixel-square coordinates.
    double mx() const { return (ax + bx) / 2.0 + 0.5; }
    double my() const { return (ay + by) / 2.0 + 0.5; }
};
static_assert(sizeof(Chord) <= 24);

// The chords of the row bands, in row order; the bands are kept apart rather than copied into one
// list (tens of megabytes on a halftone).
using Chords = std::vector<std::vector<Chord>>;

template <typename F>
void for_each_chord(const Chords& chords, F&& f)
{
    std::size_t i = 0;
    for (const std::vector<Chord>& band : chords)
        for (const Chord& c : band) f(i++, c);
}

// For every pixel, the signed row offset to the nearest pixel of the other colour in its column,
// NONE beyond `reach`. Columns [x0, x1).
void column_pass(const cv::Mat& white, cv::Mat& offsets, int reach, int x0, int x1)
{
    const int h = white.rows;
    const int n = x1 - x0;
    std::vector<int> last_white(static_cast<std::size_t>(n), -MAX_REACH * 2);
    std::vector<int> last_black(static_cast<std::size_t>(n), -MAX_REACH * 2);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* w = white.ptr<std::uint8_t>(y);
        std::int16_t* o = offsets.ptr<std::int16_t>(y);
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const bool is_white = w[x] != 0;
            (is_white ? last_white : last_black)[static_cast<std::size_t>(i)] = y;
            const int other = (is_white ? last_black : last_white)[static_cast<std::size_t>(i)];
            o[x] = y - other <= reach ? static_cast<std::int16_t>(other - y) : NONE;
        }
    }
    std::fill(last_white.begin(), last_white.end(), h + MAX_REACH * 2);
    std::fill(last_black.begin(), last_black.end(), h + MAX_REACH * 2);
    for (int y = h - 1; y >= 0; --y) {
        const std::uint8_t* w = white.ptr<std::uint8_t>(y);
        std::int16_t* o = offsets.ptr<std::int16_t>(y);
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const bool is_white = w[x] != 0;
            (is_white ? last_white : last_black)[static_cast<std::size_t>(i)] = y;
            const int below = (is_white ? last_black : last_white)[static_cast<std::size_t>(i)] - y;
            if (below <= reach && (o[x] == NONE || below < -o[x])) o[x] = static_cast<std::int16_t>(below);
        }
    }
}

// The nearest pixel of the other colour for every pixel of row y (exact Euclidean distance; invalid
// beyond `reach`): per colour, the lower envelope of the parabolas (x − x')² + g(x')² over the
// columns x' (Felzenszwalb & Huttenlocher, "Distance Transforms of Sampled Functions", 2012).
class RowFeatures {
public:
    explicit RowFeatures(int width)
        : _v(static_cast<std::size_t>(width)), _z(static_cast<std::size_t>(width) + 1), _g(static_cast<std::size_t>(width))
    {
    }

    void compute(const cv::Mat& white, const cv::Mat& offsets, int y, int reach, std::vector<Site>& out)
    {
        const int w = white.cols;
        out.assign(static_cast<std::size_t>(w), Site{});
        const std::uint8_t* row = white.ptr<std::uint8_t>(y);
        const std::int16_t* off = offsets.ptr<std::int16_t>(y);
        const long long reach2 = static_cast<long long>(reach) * reach;
        for (const bool target_white : {true, false}) {
            // Sites for pixels of the target colour: pixels of the other colour in this row (offset
            // 0), else the nearest such pixel in the column.
            int k = -1;
            for (int x = 0; x < w; ++x) {
                const bool is_white = row[x] != 0;
                int g;
                if (is_white != target_white)
                    g = 0;
                else if (off[x] != NONE)
                    g = off[x];
                else
                    continue;
                _g[static_cast<std::size_t>(x)] = g;
                const double fx = static_cast<double>(x) * x + static_cast<double>(g) * g;
                double s = 0;
                while (k >= 0) {
                    const int v = _v[static_cast<std::size_t>(k)];
                    const double gv = _g[static_cast<std::size_t>(v)];
                    s = (fx - (static_cast<double>(v) * v + gv * gv)) / (2.0 * (x - v));
                    if (s > _z[static_cast<std::size_t>(k)]) break;
                    --k;
                }
                ++k;
                _v[static_cast<std::size_t>(k)] = x;
                _z[static_cast<std::size_t>(k)] = k == 0 ? -std::numeric_limits<double>::infinity() : s;
                _z[static_cast<std::size_t>(k) + 1] = std::numeric_limits<double>::infinity();
            }
            if (k < 0) continue;
            int j = 0;
            for (int x = 0; x < w; ++x) {
                if ((row[x] != 0) != target_white) continue;
                while (_z[static_cast<std::size_t>(j) + 1] < x) ++j;
                const int v = _v[static_cast<std::size_t>(j)];
                const int g = _g[static_cast<std::size_t>(v)];
                const long long d2 = static_cast<long long>(x - v) * (x - v) + static_cast<long long>(g) * g;
                if (d2 <= reach2) out[static_cast<std::size_t>(x)] = {v, y + g};
            }
        }
    }

private:
    std::vector<int> _v;
    std::vector<double> _z;
    std::vector<int> _g;
};

class ChordTest {
public:
    ChordTest(const cv::Mat& white, bool material_white, double min_width)
        : _white(white), _material_white(material_white), _min_width(min_width),
          _max_len2((min_width + 1.0) * (min_width + 1.0))
    {
    }

    // The squared length of the chord between the sites a and b when it may be one of a narrow
    // place, else 0: two sites side by side along one edge, or too far apart.
    long long short_chord(Site a, Site b) const
    {
        const long long dx = b.x - a.x, dy = b.y - a.y;
        const long long len2 = dx * dx + dy * dy;
        return len2 < 2 || static_cast<double>(len2) >= _max_len2 ? 0 : len2;
    }

    // The chord between the sites a and b across the region of colour `region_white`, when the
    // region goes on past it along the axis on both sides.
    std::optional<Chord> across(Site a, Site b, long long len2, bool region_white) const
    {
        // Sites touching at a corner, the most common offer along a staircase edge: across only
        // where the other two pixels of their square are the region's.
        if (len2 == 2 && !(_inside({a.x, b.y}, region_white) && _inside({b.x, a.y}, region_white))) return std::nullopt;
        const double len = std::sqrt(static_cast<double>(len2));
        const double width = len - 1.0;
        if (width >= _min_width) return std::nullopt;
        const double mx = (a.x + b.x) / 2.0 + 0.5, my = (a.y + b.y) / 2.0 + 0.5;
        const double vx = static_cast<double>(a.y - b.y) / len, vy = static_cast<double>(b.x - a.x) / len;
        const int steps = static_cast<int>(std::ceil(std::max(REACH_BEYOND_MIN_PX, REACH_BEYOND * len)));
        const cv::Point middle(static_cast<int>(std::floor(mx)), static_cast<int>(std::floor(my)));
        if (!_inside(middle, region_white)) return std::nullopt;
        // Material joins across a corner where two of its pixels touch only there (as the islands
        // count it), the background does not: there it must step through a side.
        const bool corners_join = region_white == _material_white;
        for (const int side : {1, -1}) {
            cv::Point last = middle;
            for (int s = 1; s <= steps; ++s) {
                const cv::Point at(static_cast<int>(std::floor(mx + side * s * vx)), static_cast<int>(std::floor(my + side * s * vy)));
                if (!_inside(at, region_white)) return std::nullopt;
                if (!corners_join && at.x != last.x && at.y != last.y && !_inside({last.x, at.y}, region_white) &&
                    !_inside({at.x, last.y}, region_white))
                    return std::nullopt;
                last = at;
            }
        }
        const NarrowKind kind = region_white == _material_white ? NarrowKind::Material : NarrowKind::Gap;
        return Chord{a.x, a.y, b.x, b.y, static_cast<float>(width), kind};
    }

private:
    // Past the picture's border the region is taken to go on.
    bool _inside(cv::Point p, bool region_white) const
    {
        if (p.x < 0 || p.y < 0 || p.x >= _white.cols || p.y >= _white.rows) return true;
        return (_white.at<std::uint8_t>(p.y, p.x) != 0) == region_white;
    }

    const cv::Mat& _white;
    bool _material_white;
    double _min_width;
    double _max_len2;
};

// The chords found by pairs of neighbouring pixels in rows [y0, y1), in row order.
std::vector<Chord> chords_in_rows(const cv::Mat& white, const cv::Mat& offsets, int reach, const ChordTest& test, int y0, int y1)
{
    const int w = white.cols, h = white.rows;
    RowFeatures features(w);
    std::vector<Site> row, next;
    features.compute(white, offsets, y0, reach, row);
    std::vector<Chord> out;
    for (int y = y0; y < y1; ++y) {
        const bool has_next = y + 1 < h;
        if (has_next) features.compute(white, offsets, y + 1, reach, next);
        const std::uint8_t* c = white.ptr<std::uint8_t>(y);
        const std::uint8_t* c_next = has_next ? white.ptr<std::uint8_t>(y + 1) : nullptr;
        // A pair straddles the axis only when each pixel's nearest lies on its own side, not
        // towards the other pixel (ex, ey: from p to q).
        const auto behind = [](Site f, int x0, int y0, int ex, int ey) { return (f.x - x0) * ex + (f.y - y0) * ey <= 0; };
        // The chords a pixel's two pairs (right, down) offer; per colour only the narrowest that
        // counts is kept: its neighbours mostly offer the same.
        struct Candidate {
            Site a, b;
            long long len2;
            bool region_white;
        };
        Candidate found[4];
        int n_found = 0;
        const auto offer = [&](Site a, Site b, bool region_white) {
            if (const long long len2 = test.short_chord(a, b)) found[n_found++] = {a, b, len2, region_white};
        };
        const auto pair = [&](int x, Site fp, bool wp, int qx, int qy, Site fq, bool wq) {
            const int ex = qx - x, ey = qy - y;
            const bool p_ok = fp.valid() && behind(fp, x, y, ex, ey);
            const bool q_ok = fq.valid() && behind(fq, qx, qy, -ex, -ey);
            if (wp == wq) {
                if (p_ok && q_ok) offer(fp, fq, wp);
                return;
            }
            // A pixel of the other colour is its own nearest: each side measures across itself.
            if (p_ok) offer(fp, {qx, qy}, wp);
            if (q_ok) offer(fq, {x, y}, wq);
        };
        for (int x = 0; x < w; ++x) {
            const Site fp = row[static_cast<std::size_t>(x)];
            const bool wp = c[x] != 0;
            n_found = 0;
            if (x + 1 < w) pair(x, fp, wp, x + 1, y, row[static_cast<std::size_t>(x) + 1], c[x + 1] != 0);
            if (has_next) pair(x, fp, wp, x, y + 1, next[static_cast<std::size_t>(x)], c_next[x] != 0);
            if (n_found == 0) continue;
            for (int i = 1; i < n_found; ++i)  // narrowest first; at most four
                for (int j = i; j > 0 && found[j].len2 < found[j - 1].len2; --j) std::swap(found[j], found[j - 1]);
            bool kept[2] = {false, false};
            for (int i = 0; i < n_found; ++i) {
                const Candidate& f = found[i];
                if (kept[f.region_white]) continue;
                if (std::optional<Chord> chord = test.across(f.a, f.b, f.len2, f.region_white)) {
                    out.push_back(*chord);
                    kept[f.region_white] = true;
                }
            }
        }
        row.swap(next);
    }
    return out;
}

// Chords of one kind belong to one place when the too-narrow region they cross is connected: each
// chord is drawn across its region, the drawing is grown by JOIN_PX (a chord along a thin slanted or
// curved stroke with ragged edges is often turned down by the reach test, and a stretch of such
// chords must not split the stroke: a 3 px anti-aliased line at 37° gave 78 places when only chords
// whose pixels lay 2 px apart were joined), and its 8-connected parts are the places. Returns each
// chord's place number and the number of places.
constexpr int JOIN_PX = 3;

std::pair<std::vector<int>, int> group_chords(const Chords& chords, std::size_t count, cv::Size size)
{
    std::vector<int> group(count, -1);
    int places = 0;
    for (const NarrowKind kind : {NarrowKind::Material, NarrowKind::Gap}) {
        int x0 = std::numeric_limits<int>::max(), y0 = x0, x1 = std::numeric_limits<int>::min(), y1 = x1;
        for_each_chord(chords, [&](std::size_t, const Chord& c) {
            if (c.kind != kind) return;
            x0 = std::min({x0, c.ax, c.bx});
            y0 = std::min({y0, c.ay, c.by});
            x1 = std::max({x1, c.ax, c.bx});
            y1 = std::max({y1, c.ay, c.by});
        });
        if (x0 > x1) continue;
        // Only the chords' bounding box, with room for the growth.
        const cv::Rect box = cv::Rect(x0 - JOIN_PX, y0 - JOIN_PX, x1 - x0 + 1 + 2 * JOIN_PX, y1 - y0 + 1 + 2 * JOIN_PX) &
                             cv::Rect(-JOIN_PX, -JOIN_PX, size.width + 2 * JOIN_PX, size.height + 2 * JOIN_PX);
        cv::Mat drawn(box.size(), CV_8UC1, cv::Scalar(0));
        // The pixels cv::line draws (8-connected, left to right), without its per-call set-up,
        // which took most of the time on a page of millions of chords.
        for_each_chord(chords, [&](std::size_t, const Chord& c) {
            if (c.kind != kind) return;
            cv::LineIterator it(drawn, {c.ax - box.x, c.ay - box.y}, {c.bx - box.x, c.by - box.y}, 8, true);
            for (int k = 0; k < it.count; ++k, ++it) **it = 255;
        });
        cv::dilate(drawn, drawn, cv::getStructuringElement(cv::MORPH_RECT, {2 * JOIN_PX + 1, 2 * JOIN_PX + 1}));
        cv::Mat labels;
        const int n = cv::connectedComponents(drawn, labels, 8, CV_32S);
        for_each_chord(chords, [&](std::size_t i, const Chord& c) {
            if (c.kind != kind) return;
            const int cx = std::clamp(static_cast<int>(std::floor(c.mx())) - box.x, 0, box.width - 1);
            const int cy = std::clamp(static_cast<int>(std::floor(c.my())) - box.y, 0, box.height - 1);
            group[i] = places + labels.at<int>(cy, cx) - 1;
        });
        places += n - 1;
    }
    return {std::move(group), places};
}

}  // namespace

QString narrow_kind_key(NarrowKind kind)
{
    return kind == NarrowKind::Material ? QStringLiteral("material") : QStringLiteral("gap");
}

std::vector<NarrowPlace> find_narrow_places(const cv::Mat& picture_mask, bool material_white, double min_width_px)
{
    if (picture_mask.empty() || !(min_width_px > 0)) return {};
    CV_Assert(picture_mask.type() == CV_8UC1);
    // One pixel of background all round: material against the picture's edge (a scanner's dark
    // edge) ends there, as its outline does. Past the pad the background goes on, so the open
    // background beside the border still makes no gap.
    cv::Mat mask;
    cv::copyMakeBorder(picture_mask, mask, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(material_white ? 0 : 255));
    const int reach = static_cast<int>(std::min<double>(MAX_REACH, std::ceil(min_width_px / 2.0 + 2.0)));
    const int jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));

    cv::Mat offsets(mask.size(), CV_16SC1);
    in_chunks(static_cast<std::size_t>(mask.cols), jobs, 256, [&](std::size_t b, std::size_t e) {
        column_pass(mask, offsets, reach, static_cast<int>(b), static_cast<int>(e));
        return 0;
    });
    const ChordTest test(mask, material_white, min_width_px);
    const Chords chords = in_chunks(static_cast<std::size_t>(mask.rows), jobs, 64, [&](std::size_t b, std::size_t e) {
        return chords_in_rows(mask, offsets, reach, test, static_cast<int>(b), static_cast<int>(e));
    });
    offsets.release();
    std::size_t count = 0;
    for (const std::vector<Chord>& band : chords) count += band.size();
    if (count == 0) return {};

    auto [group, n_places] = group_chords(chords, count, mask.size());
    struct Acc {
        double min_width = std::numeric_limits<double>::infinity();
        double sx = 0, sy = 0;
        int n = 0;
        double best_d2 = std::numeric_limits<double>::infinity();
    };
    std::vector<Acc> acc(static_cast<std::size_t>(n_places));
    // Per place: the narrowest width, then the chords alike to it, their middle and the chord
    // nearest to it.
    for_each_chord(chords, [&](std::size_t i, const Chord& c) {
        Acc& a = acc[static_cast<std::size_t>(group[i])];
        a.min_width = std::min(a.min_width, static_cast<double>(c.width));
    });
    const auto alike = [](const Chord& c, const Acc& a) { return c.width <= a.min_width + ALIKE_PX; };
    for_each_chord(chords, [&](std::size_t i, const Chord& c) {
        Acc& a = acc[static_cast<std::size_t>(group[i])];
        if (!alike(c, a)) return;
        a.sx += c.mx();
        a.sy += c.my();
        ++a.n;
    });
    std::vector<const Chord*> best(acc.size(), nullptr);
    for_each_chord(chords, [&](std::size_t i, const Chord& c) {
        Acc& a = acc[static_cast<std::size_t>(group[i])];
        if (!alike(c, a)) return;
        const double ex = c.mx() - a.sx / a.n, ey = c.my() - a.sy / a.n;
        const double d2 = ex * ex + ey * ey;
        if (d2 < a.best_d2) {
            a.best_d2 = d2;
            best[static_cast<std::size_t>(group[i])] = &c;
        }
    });
    std::vector<NarrowPlace> places;
    places.reserve(acc.size());
    for (const Chord* c : best)
        if (c) places.push_back({c->mx() - 1.0, c->my() - 1.0, c->width, c->kind});
    std::sort(places.begin(), places.end(), [](const NarrowPlace& a, const NarrowPlace& b) {
        return a.y != b.y ? a.y < b.y : a.x != b.x ? a.x < b.x : a.kind < b.kind;
    });
    return places;
}

double min_feature_width_mm(std::optional<double> stored_mm, double kerf_mm)
{
    const double mm = stored_mm ? *stored_mm : kerf_mm;
    return std::isfinite(mm) && mm > 0 ? mm : 0.0;
}

double min_feature_width_px(double min_mm, int img_w, double mm_width)
{
    if (img_w <= 0 || !(mm_width > 0) || !(min_mm > 0)) return 0.0;
    return min_mm * img_w / mm_width;
}

QString narrow_places_text(int n)
{
    const QString num = QString::number(n);
    if (ui_lang() != QLatin1String("pl"))
        return n == 1 ? QStringLiteral("1 narrow place") : num + QStringLiteral(" narrow places");
    switch (polish_plural_form(n)) {
    case PolishPluralForm::One: return QStringLiteral("1 wąskie miejsce");
    case PolishPluralForm::Few: return num + QStringLiteral(" wąskie miejsca");
    case PolishPluralForm::Many: break;
    }
    return num + QStringLiteral(" wąskich miejsc");
}

QString narrow_places_summary(int n)
{
    return n > 0 ? QStringLiteral("⚠ ") + narrow_places_text(n) : QString();
}

}  // namespace velmora

#include "corrections/islands.h"

#include "common/language.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <numeric>

namespace velmora {

namespace {
QPolygonF on_pixel_centres(const std::vector<cv::Point>& contour)
{
    QPolygonF out;
    out.reserve(static_cast<qsizetype>(contour.size()));
    for (const cv::Point& p : contour) out.append(QPointF(p.x + 0.5, p.y + 0.5));
    return out;
}

RegionPolygon region_of(int i, const std::vector<std::vector<cv::Point>>& contours, const std::vector<cv::Vec4i>& tree)
{
    RegionPolygon r{on_pixel_centres(contours[static_cast<std::size_t>(i)]), {}};
    for (int c = tree[static_cast<std::size_t>(i)][2]; c >= 0; c = tree[static_cast<std::size_t>(c)][0])
        r.holes.push_back(on_pixel_centres(contours[static_cast<std::size_t>(c)]));
    return r;
}

// Larger first; equal keys put the later contour first.
template <typename Key>
void order_largest_first(std::vector<int>& idx, const Key& key)
{
    std::sort(idx.begin(), idx.end(), [&](int a, int b) {
        const auto ka = key(a), kb = key(b);
        return ka != kb ? ka > kb : a > b;
    });
}

enum class PluralForm { One, Few, Many };

PluralForm polish_form(int n)
{
    if (n == 1) return PluralForm::One;
    const int d = n % 10, h = n % 100;
    if (d >= 2 && d <= 4 && !(h >= 12 && h <= 14)) return PluralForm::Few;
    return PluralForm::Many;
}
}  // namespace

IslandReport find_islands(const cv::Mat& binary, bool material_white, int min_area)
{
    IslandReport report;
    if (binary.empty()) return report;
    cv::Mat material;
    cv::compare(binary, material_white ? 255 : 0, material, cv::CMP_EQ);

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> tree;
    cv::findContours(material, contours, tree, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty() || tree.size() != contours.size()) return report;

    // Depth by the parent links, reusing depths already known: even depths are material, odd holes.
    const int n = static_cast<int>(contours.size());
    std::vector<int> depth(static_cast<std::size_t>(n), -1);
    std::vector<int> chain;
    for (int i = 0; i < n; ++i) {
        int c = i;
        chain.clear();
        while (c >= 0 && depth[static_cast<std::size_t>(c)] < 0) {
            chain.push_back(c);
            c = tree[static_cast<std::size_t>(c)][3];
        }
        int d = c >= 0 ? depth[static_cast<std::size_t>(c)] : -1;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) depth[static_cast<std::size_t>(*it)] = ++d;
    }

    const long long min_bbox = std::max(4, min_area);
    std::vector<long long> bbox_area(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const cv::Rect r = cv::boundingRect(contours[static_cast<std::size_t>(i)]);
        bbox_area[static_cast<std::size_t>(i)] = static_cast<long long>(r.width) * r.height;
    }
    const auto passes = [&](int i) { return bbox_area[static_cast<std::size_t>(i)] >= min_bbox; };

    std::vector<int> islands, tops;
    for (int i = 0; i < n; ++i) {
        const int d = depth[static_cast<std::size_t>(i)];
        if (d == 0) tops.push_back(i);
        else if (d % 2 == 0 && passes(i)) islands.push_back(i);
    }
    order_largest_first(islands, [&](int i) { return bbox_area[static_cast<std::size_t>(i)]; });
    report.count = static_cast<int>(islands.size());
    for (std::size_t k = 0; k < islands.size() && k < ISLANDS_MAX_DRAWN; ++k)
        report.polys.push_back(region_of(islands[k], contours, tree));

    // The main graphic is the top-level piece enclosing the largest area; it is never a part.
    std::vector<double> area(static_cast<std::size_t>(n), 0.0);
    for (int i : tops) area[static_cast<std::size_t>(i)] = cv::contourArea(contours[static_cast<std::size_t>(i)]);
    order_largest_first(tops, [&](int i) { return area[static_cast<std::size_t>(i)]; });
    for (std::size_t k = 1; k < tops.size(); ++k) {
        if (!passes(tops[k])) continue;
        ++report.n_parts;
        if (report.part_polys.size() < ISLANDS_MAX_DRAWN) report.part_polys.push_back(region_of(tops[k], contours, tree));
    }
    return report;
}

QString islands_text(int n)
{
    const QString num = QString::number(n);
    if (ui_lang() != QLatin1String("pl"))
        return n == 1 ? QStringLiteral("1 island will fall out after cutting") : num + QStringLiteral(" islands will fall out after cutting");
    switch (polish_form(n)) {
    case PluralForm::One: return QStringLiteral("1 wyspa wypadnie po wycięciu");
    case PluralForm::Few: return num + QStringLiteral(" wyspy wypadną po wycięciu");
    case PluralForm::Many: break;
    }
    return num + QStringLiteral(" wysp wypadnie po wycięciu");
}

QString parts_text(int n)
{
    const QString num = QString::number(n);
    if (ui_lang() != QLatin1String("pl"))
        return n == 1 ? QStringLiteral("1 separate part") : num + QStringLiteral(" separate parts");
    switch (polish_form(n)) {
    case PluralForm::One: return QStringLiteral("1 osobny element");
    case PluralForm::Few: return num + QStringLiteral(" osobne elementy");
    case PluralForm::Many: break;
    }
    return num + QStringLiteral(" osobnych elementów");
}

}  // namespace velmora

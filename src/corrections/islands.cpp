#include "corrections/islands.h"

#include "common/language.h"
#include "common/polish_plural.h"

#include <QStringList>

#include <opencv2/imgproc.hpp>

#include <algorithm>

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

}  // namespace

namespace {
cv::Mat material_map(const cv::Mat& binary, bool material_white)
{
    cv::Mat material;
    cv::compare(binary, material_white ? 255 : 0, material, cv::CMP_EQ);
    return material;
}

// The part of the report both ways share: given every material piece with its depth, bounding-box
// area, place in OpenCV's contour list (RETR_TREE; among equal sizes the piece listed later comes
// first) and, for top-level pieces, the enclosed area, pick and order the islands and parts;
// polygon(i) outlines piece i.
struct Piece {
    int depth = 0;
    long long bbox_area = 0;
    long long listed = 0;
    double area = 0.0;  // top-level pieces only
};

template <typename Polygon>
IslandReport report_of(const std::vector<Piece>& pieces, int min_area, const Polygon& polygon)
{
    IslandReport report;
    const long long min_bbox = std::max(4, min_area);
    std::vector<int> islands, tops;
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
        const Piece& p = pieces[static_cast<std::size_t>(i)];
        if (p.depth == 0) tops.push_back(i);
        else if (p.depth >= 2 && p.depth % 2 == 0 && p.bbox_area >= min_bbox) islands.push_back(i);
    }
    const auto order = [&](std::vector<int>& idx, auto key) {
        std::sort(idx.begin(), idx.end(), [&](int a, int b) {
            const auto ka = key(pieces[static_cast<std::size_t>(a)]), kb = key(pieces[static_cast<std::size_t>(b)]);
            if (ka != kb) return ka > kb;
            return pieces[static_cast<std::size_t>(a)].listed > pieces[static_cast<std::size_t>(b)].listed;
        });
    };
    order(islands, [](const Piece& p) { return p.bbox_area; });
    report.count = static_cast<int>(islands.size());
    for (std::size_t k = 0; k < islands.size() && k < ISLANDS_MAX_DRAWN; ++k) report.polys.push_back(polygon(islands[k]));

    // The main graphic is the top-level piece enclosing the largest area; it is never a part.
    order(tops, [](const Piece& p) { return p.area; });
    for (std::size_t k = 1; k < tops.size(); ++k) {
        if (pieces[static_cast<std::size_t>(tops[k])].bbox_area < min_bbox) continue;
        ++report.n_parts;
        if (report.part_polys.size() < ISLANDS_MAX_DRAWN) report.part_polys.push_back(polygon(tops[k]));
    }
    return report;
}
}  // namespace

namespace {
IslandReport by_tree(const cv::Mat& material, int min_area)
{
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> tree;
    cv::findContours(material, contours, tree, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty() || tree.size() != contours.size()) return {};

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
    // Material outlines only, each with its index in the list.
    std::vector<Piece> pieces;
    std::vector<int> contour_of;
    for (int i = 0; i < n; ++i) {
        const int d = depth[static_cast<std::size_t>(i)];
        if (d % 2 != 0) continue;
        const auto& c = contours[static_cast<std::size_t>(i)];
        const cv::Rect r = cv::boundingRect(c);
        pieces.push_back({d, static_cast<long long>(r.width) * r.height, i, d == 0 ? cv::contourArea(c) : 0.0});
        contour_of.push_back(i);
    }
    return report_of(pieces, min_area, [&](int k) { return region_of(contour_of[static_cast<std::size_t>(k)], contours, tree); });
}

IslandReport by_labels(const cv::Mat& material, int min_area)
{
    cv::Mat background;
    cv::bitwise_not(material, background);
    // Material is traced 8-connected, so the holes between it are 4-connected.
    cv::Mat lm, stats, centroids, lb;
    const int nm = cv::connectedComponentsWithStats(material, lm, stats, centroids, 8, CV_32S);
    const int nb = cv::connectedComponents(background, lb, 4, CV_32S);
    const int w = material.cols, h = material.rows;

    // The first pixel of every region in raster order. The region just above it is the one that
    // encloses it: the pixel there is not in the region, so it has the other colour (a material
    // neighbour above would be 8-connected, a background one 4-connected).
    std::vector<long long> first_m(static_cast<std::size_t>(nm), -1), first_b(static_cast<std::size_t>(nb), -1);
    for (int y = 0; y < h; ++y) {
        const int* m = lm.ptr<int>(y);
        const int* b = lb.ptr<int>(y);
        for (int x = 0; x < w; ++x) {
            long long& fm = first_m[static_cast<std::size_t>(m[x])];
            if (fm < 0) fm = static_cast<long long>(y) * w + x;
            long long& fb = first_b[static_cast<std::size_t>(b[x])];
            if (fb < 0) fb = static_cast<long long>(y) * w + x;
        }
    }
    // Background touching the picture's edge is outside: beyond the edge everything is background.
    std::vector<char> outside(static_cast<std::size_t>(nb), 0);
    for (int x = 0; x < w; ++x) outside[static_cast<std::size_t>(lb.at<int>(0, x))] = outside[static_cast<std::size_t>(lb.at<int>(h - 1, x))] = 1;
    for (int y = 0; y < h; ++y) outside[static_cast<std::size_t>(lb.at<int>(y, 0))] = outside[static_cast<std::size_t>(lb.at<int>(y, w - 1))] = 1;

    // Depths: a material piece is one deeper than the hole it lies in (0 outside any); a hole one
    // deeper than the piece around it. Parents come earlier in raster order, so walking up ends.
    std::vector<int> depth_m(static_cast<std::size_t>(nm), -1), depth_b(static_cast<std::size_t>(nb), -1);
    const auto above = [&](long long first, const cv::Mat& labels) {
        const int y = static_cast<int>(first / w), x = static_cast<int>(first % w);
        return y == 0 ? -1 : labels.at<int>(y - 1, x);
    };
    // Walked up iteratively: a page of nested rings nests a thousand levels deep.
    std::vector<std::pair<bool, int>> chain;  // (is a piece, label), innermost first
    const auto piece_depth = [&](int label) {
        chain.clear();
        bool piece = true;
        int l = label, d = -1;
        while (true) {
            const int known = piece ? depth_m[static_cast<std::size_t>(l)] : depth_b[static_cast<std::size_t>(l)];
            if (known >= 0) {
                d = known;
                break;
            }
            chain.emplace_back(piece, l);
            if (piece) {
                const int hole = above(first_m[static_cast<std::size_t>(l)], lb);
                if (hole < 0 || outside[static_cast<std::size_t>(hole)]) break;  // top level: depth 0
                piece = false;
                l = hole;
            } else {
                piece = true;
                l = above(first_b[static_cast<std::size_t>(l)], lm);
            }
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (it->first ? depth_m : depth_b)[static_cast<std::size_t>(it->second)] = ++d;
        return depth_m[static_cast<std::size_t>(label)];
    };

    // Where OpenCV's tree search would list each piece. It meets a border where the raster scan
    // first reaches it (a piece's first pixel; a hole's first pixel, from the material pixel on its
    // left) and lists the tree depth first, a node before its children and the children of a node
    // in the reverse of the order they were met. Node 0 is the picture, 1 … nm-1 the pieces and
    // nm + b the hole of background label b.
    const std::size_t nodes = static_cast<std::size_t>(nm) + static_cast<std::size_t>(nb);
    std::vector<int> parent(nodes, -1);
    std::vector<long long> met(nodes, 0);
    for (int l = 1; l < nm; ++l) {
        const int hole = above(first_m[static_cast<std::size_t>(l)], lb);
        parent[static_cast<std::size_t>(l)] = (hole < 0 || outside[static_cast<std::size_t>(hole)]) ? 0 : nm + hole;
        met[static_cast<std::size_t>(l)] = first_m[static_cast<std::size_t>(l)];
    }
    for (int b = 1; b < nb; ++b) {
        if (outside[static_cast<std::size_t>(b)]) continue;
        parent[static_cast<std::size_t>(nm + b)] = above(first_b[static_cast<std::size_t>(b)], lm);
        met[static_cast<std::size_t>(nm + b)] = first_b[static_cast<std::size_t>(b)];
    }
    std::vector<int> by_parent;  // every listed node, grouped by parent, the last met first
    for (std::size_t v = 1; v < nodes; ++v)
        if (parent[v] >= 0) by_parent.push_back(static_cast<int>(v));
    std::sort(by_parent.begin(), by_parent.end(), [&](int a, int b) {
        const int pa = parent[static_cast<std::size_t>(a)], pb = parent[static_cast<std::size_t>(b)];
        return pa != pb ? pa < pb : met[static_cast<std::size_t>(a)] > met[static_cast<std::size_t>(b)];
    });
    std::vector<std::size_t> children_at(nodes + 1, 0);  // children of v: by_parent[children_at[v] … children_at[v+1])
    for (int v : by_parent) ++children_at[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)]) + 1];
    for (std::size_t v = 0; v < nodes; ++v) children_at[v + 1] += children_at[v];
    std::vector<long long> listed(static_cast<std::size_t>(nm), 0);
    std::vector<int> stack{0};
    long long next = -1;  // the picture itself is not listed
    while (!stack.empty()) {
        const std::size_t v = static_cast<std::size_t>(stack.back());
        stack.pop_back();
        if (v < static_cast<std::size_t>(nm)) listed[v] = next;
        ++next;
        for (std::size_t k = children_at[v + 1]; k > children_at[v]; --k) stack.push_back(by_parent[k - 1]);
    }

    std::vector<Piece> pieces(static_cast<std::size_t>(nm));
    for (int l = 1; l < nm; ++l) {
        Piece& p = pieces[static_cast<std::size_t>(l)];
        p.depth = piece_depth(l);
        p.bbox_area = static_cast<long long>(stats.at<int>(l, cv::CC_STAT_WIDTH)) * stats.at<int>(l, cv::CC_STAT_HEIGHT);
        p.listed = listed[static_cast<std::size_t>(l)];
    }
    pieces[0].depth = 1;  // label 0 is the background: never a piece
    // Enclosed areas of the top-level pieces, from their outer boundaries.
    std::vector<std::vector<cv::Point>> outer;
    cv::findContours(material, outer, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (const auto& c : outer) pieces[static_cast<std::size_t>(lm.at<int>(c.front()))].area = cv::contourArea(c);

    // Outlines are traced only for the pieces drawn, each alone in its bounding box.
    return report_of(pieces, min_area, [&](int l) {
        const cv::Rect box(stats.at<int>(l, cv::CC_STAT_LEFT), stats.at<int>(l, cv::CC_STAT_TOP), stats.at<int>(l, cv::CC_STAT_WIDTH),
                           stats.at<int>(l, cv::CC_STAT_HEIGHT));
        cv::Mat alone;
        cv::compare(lm(box), l, alone, cv::CMP_EQ);
        std::vector<std::vector<cv::Point>> cs;
        std::vector<cv::Vec4i> hier;
        cv::findContours(alone, cs, hier, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE, box.tl());
        for (int i = 0; i < static_cast<int>(cs.size()); ++i)
            if (hier[static_cast<std::size_t>(i)][3] < 0) return region_of(i, cs, hier);
        return RegionPolygon{};
    });
}

}  // namespace

IslandReport find_islands_by_tree(const cv::Mat& binary, bool material_white, int min_area)
{
    return binary.empty() ? IslandReport{} : by_tree(material_map(binary, material_white), min_area);
}

IslandReport find_islands_by_labels(const cv::Mat& binary, bool material_white, int min_area)
{
    return binary.empty() ? IslandReport{} : by_labels(material_map(binary, material_white), min_area);
}

IslandReport find_islands(const cv::Mat& binary, bool material_white, int min_area)
{
    if (binary.empty()) return {};
    const cv::Mat material = material_map(binary, material_white);
    // OpenCV builds the nesting of many outlines slowly (a halftone page of 228 000 outlines takes
    // 3 s); past a few thousand, labelling the regions finds the same pieces in a fraction of that.
    std::vector<std::vector<cv::Point>> all;
    cv::findContours(material, all, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    return all.size() <= TREE_OUTLINE_LIMIT ? by_tree(material, min_area) : by_labels(material, min_area);
}

QString islands_text(int n)
{
    const QString num = QString::number(n);
    if (ui_lang() != QLatin1String("pl"))
        return n == 1 ? QStringLiteral("1 island will fall out after cutting") : num + QStringLiteral(" islands will fall out after cutting");
    switch (polish_plural_form(n)) {
    case PolishPluralForm::One: return QStringLiteral("1 wyspa wypadnie po wycięciu");
    case PolishPluralForm::Few: return num + QStringLiteral(" wyspy wypadną po wycięciu");
    case PolishPluralForm::Many: break;
    }
    return num + QStringLiteral(" wysp wypadnie po wycięciu");
}

QString parts_text(int n)
{
    const QString num = QString::number(n);
    if (ui_lang() != QLatin1String("pl"))
        return n == 1 ? QStringLiteral("1 separate part") : num + QStringLiteral(" separate parts");
    switch (polish_plural_form(n)) {
    case PolishPluralForm::One: return QStringLiteral("1 osobny element");
    case PolishPluralForm::Few: return num + QStringLiteral(" osobne elementy");
    case PolishPluralForm::Many: break;
    }
    return num + QStringLiteral(" osobnych elementów");
}

QString islands_summary(int islands, int parts)
{
    QStringList pieces;
    if (islands > 0) pieces << islands_text(islands);
    if (parts > 0) pieces << parts_text(parts);
    if (pieces.isEmpty()) return {};
    return QStringLiteral("⚠  ") + pieces.join(QStringLiteral("  ·  "));
}

}  // namespace velmora

// Islands (material inside a hole, which falls out after cutting) and separate parts (loose
// top-level material beside the main graphic) of a corrected mask.
#pragma once

#include <QPolygonF>
#include <QString>

#include <opencv2/core.hpp>

#include <vector>

namespace velmora {

inline constexpr int ISLANDS_MAX_DRAWN = 400;

// One piece for drawing: its outer boundary and the boundaries of the holes directly inside it,
// on pixel centres.
struct RegionPolygon {
    QPolygonF outer;
    std::vector<QPolygonF> holes;
};

struct IslandReport {
    int count = 0;                         // islands found, all of them
    std::vector<RegionPolygon> polys;      // at most 400, largest bounding box first
    int n_parts = 0;                       // separate parts found, all of them
    std::vector<RegionPolygon> part_polys; // at most 400, largest area first
};

// material_white: which colour of the mask stays as material after cutting. Pieces whose bounding
// box is smaller than max(4, min_area) px² are not counted. The mask is only read.
IslandReport find_islands(const cv::Mat& binary, bool material_white, int min_area);

// The two ways find_islands works, chosen by the number of outlines: OpenCV's contour tree for a
// few thousand, labelled regions beyond. They give the same report.
inline constexpr std::size_t TREE_OUTLINE_LIMIT = 20000;
IslandReport find_islands_by_tree(const cv::Mat& binary, bool material_white, int min_area);
IslandReport find_islands_by_labels(const cv::Mat& binary, bool material_white, int min_area);

// "3 islands will fall out after cutting", "3 separate parts", with the Polish plural forms in a
// Polish interface. For n ≥ 1.
QString islands_text(int n);
QString parts_text(int n);

// The read-out of both counts, as the window's label and velmora-trace show it:
// "⚠  3 wyspy wypadną po wycięciu  ·  1 osobny element", a count of 0 left out; empty when both are 0.
QString islands_summary(int islands, int parts);

}  // namespace velmora

// Islands (material inside a hole) and separate parts (loose top-level material) of a mask.
#pragma once

#include <QPolygonF>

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

// material_white: which colour of the mask stays as material after cutting.
IslandReport find_islands(const cv::Mat& binary, bool material_white, int min_area);

}  // namespace velmora

// Small builders for the vector editing tests: polylines given in vertex-list order.
#pragma once

#include "vector/polyline.h"

#include <memory>
#include <utility>
#include <vector>

namespace rastovec::test {

using XY = std::pair<double, double>;

// The point list whose polyline holds `listOrder` as its vertices from first to last: the
// constructor puts each input point in front, so the input runs the other way.
inline vector::PointBuffer InputFor(const std::vector<XY>& listOrder) {
    vector::PointBuffer buffer;
    for (auto it = listOrder.rbegin(); it != listOrder.rend(); ++it) buffer.Add(it->first, it->second);
    return buffer;
}

inline std::unique_ptr<vector::CPolyline> MakePolyline(int32_t id, const std::vector<XY>& listOrder) {
    const vector::PointBuffer buffer = InputFor(listOrder);
    return std::make_unique<vector::CPolyline>(id, buffer.View());
}

// The vertices of a polyline from first to last.
inline std::vector<XY> VerticesOf(const vector::CPolyline& polyline) {
    std::vector<XY> out;
    for (const vector::Vertex& v : polyline.Vertices()) out.emplace_back(v.x, v.y);
    return out;
}

}  // namespace rastovec::test

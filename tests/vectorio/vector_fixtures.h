// Small helpers shared by the vector file tests: polylines from point lists and CR LF text (the
// scratch folder and whole-file reads come from tests/support).
#pragma once

#include "tests/support/scratch_dir.h"
#include "vector/polyline.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::testing {

using Point = std::pair<double, double>;

// A polyline built from input points in the given order (its vertex list is their reverse).
inline std::unique_ptr<vector::CPolyline> MakePolyline(int32_t id, const std::vector<Point>& input) {
    vector::PointBuffer points;
    for (const auto& [x, y] : input) points.Add(x, y);
    return std::make_unique<vector::CPolyline>(id, points.View());
}

// The vertex list of a polyline as (x, y) pairs, first to last.
inline std::vector<Point> VertexList(const vector::CPolyline& polyline) {
    std::vector<Point> out;
    for (const vector::Vertex& v : polyline.Vertices()) out.emplace_back(v.x, v.y);
    return out;
}

// Lines joined with CR LF; the last line gets no line end of its own (add "" for one).
inline std::string CrLfLines(std::initializer_list<std::string> lines) {
    std::string out;
    size_t i = 0;
    for (const std::string& line : lines) {
        out += line;
        if (++i < lines.size()) out += "\r\n";
    }
    return out;
}

}  // namespace rastovec::testing

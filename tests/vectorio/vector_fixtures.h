// Small helpers shared by the vector file tests: polylines from point lists and CR LF text (the
// scratch folder and whole-file reads come from tests/support).
#pragma once

#include "core/binary_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/window_progress.h"
#include "vector/arc_fit.h"
#include "vector/polyline.h"
#include "vectorio/vector_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>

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

// A quarter circle about (20, 30) of radius 10 from (30, 30) to (20, 40), clockwise on the
// screen, then a straight run on to (0, 40): vertices in this order.
inline vector::PolylineArray ArcThenLine() {
    constexpr double kPi = 3.14159265358979323846;
    const std::vector<Point> vertices{{30, 30}, {20 + 10 * std::cos(kPi / 4), 30 + 10 * std::sin(kPi / 4)}, {20, 40}, {0, 40}};
    vector::PolylineArray polylines;
    polylines.push_back(MakePolyline(1, {vertices.rbegin(), vertices.rend()}));
    auto curves = std::make_unique<vector::PolylineCurves>();
    curves->pieces = {{vector::PieceKind::Arc, 0, 2, 20, 30, 10, 0, kPi / 2}, {vector::PieceKind::Line, 2, 3}};
    curves->dTolerance = 0.5;
    polylines.back()->SetCurves(std::move(curves));
    return polylines;
}

// The text WriteVectorRecords writes for the polylines in the format (expected to succeed), on
// the installed platform's progress window.
inline std::string RecordsText(const char* upperExtension, const vector::PolylineArray& polylines,
                               const vectorio::VectorFileContext& context) {
    core::MemoryFile file;
    EXPECT_EQ(vectorio::WriteVectorRecords(file, upperExtension, polylines, context, Window()),
              vectorio::VectorWriteStatus::Written);
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

}  // namespace rastovec::testing

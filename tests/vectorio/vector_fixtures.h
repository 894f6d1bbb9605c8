// Small helpers shared by the vector file tests: polylines from point lists, CR LF text, a
// scratch folder that removes itself, and whole-file reads.
#pragma once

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

inline std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rastovec-vectorio-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    // Names of everything in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace rastovec::testing

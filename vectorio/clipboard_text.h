// Polylines as clipboard text, both ways: the selected lines written as an SVG document and as
// ARC text (the two forms a copy puts on the clipboard), and polylines read back from SVG
// (<polyline> and <polygon> points, <line> ends) or ARC text.
#pragma once

#include "vector/polyline.h"
#include "vectorio/vector_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rastovec::vectorio {

// The polylines as an SVG document, framed as a file of the same context would be.
std::string SvgText(const std::vector<const vector::CPolyline*>& lines, const VectorFileContext& context);
// The polylines as ARC text, as the ARC file writer writes them ("\n" line ends).
std::string ArcText(const std::vector<const vector::CPolyline*>& lines);

// One polyline read from text: its points in the order the text gives them.
using TextPoints = std::vector<std::pair<double, double>>;

enum class VectorTextStatus {
    Read,        // at least one polyline
    NoLines,     // the text holds no polyline
    Malformed,   // a coordinate that cannot be read (`line` says where)
};

struct VectorTextRead {
    VectorTextStatus status = VectorTextStatus::NoLines;
    std::vector<TextPoints> lines;
    // Each line's elevation, beside lines: ARC text's third column (vectorio/arc_reader.h);
    // SVG has no place for one.
    std::vector<std::optional<double>> elevations;
    int64_t nLine = 0;  // for Malformed: the 1-based line of the text
};

// SVG when the text holds an <svg, <polyline, <polygon or <line element, ARC otherwise. Every
// point read is finite. A polyline of no points is left out.
VectorTextRead ReadVectorText(std::string_view text);

}  // namespace rastovec::vectorio

// Clipboard text of polylines: the file writers' records in memory, and a reader of the SVG
// our writer (and other programs) make and of ARC text through the ARC reader.
#include "vectorio/clipboard_text.h"

#include "core/binary_file.h"
#include "vectorio/arc_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace rastovec::vectorio {

namespace {

std::string Written(VectorFormatWriter& writer, const std::vector<const vector::CPolyline*>& lines) {
    std::string out;
    writer.AppendHeader(out);
    for (const vector::CPolyline* line : lines)
        if (line && !line->Vertices().empty()) writer.AppendRecord(*line, out);
    writer.AppendTrailer(out);
    return out;
}

// The 1-based line of text that holds offset `at`.
int64_t LineAt(std::string_view text, size_t at) {
    return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(at, text.size())), '\n');
}

// The value of attribute `name` inside the element text `element` ("" when it has none).
std::string_view Attribute(std::string_view element, std::string_view name) {
    for (size_t at = element.find(name); at != std::string_view::npos; at = element.find(name, at + 1)) {
        // A whole attribute name: after a space, followed by = and a quote.
        if (at == 0 || !std::isspace(static_cast<unsigned char>(element[at - 1]))) continue;
        size_t p = at + name.size();
        while (p < element.size() && std::isspace(static_cast<unsigned char>(element[p]))) ++p;
        if (p >= element.size() || element[p] != '=') continue;
        ++p;
        while (p < element.size() && std::isspace(static_cast<unsigned char>(element[p]))) ++p;
        if (p >= element.size() || (element[p] != '"' && element[p] != '\'')) continue;
        const char quote = element[p];
        const size_t end = element.find(quote, p + 1);
        if (end == std::string_view::npos) return {};
        return element.substr(p + 1, end - p - 1);
    }
    return {};
}

// The numbers of an SVG list ("1,2 3.5,-4e1"): separated by commas and white space, each read
// whole in the C locale's form. False at anything that is no number or not finite.
bool Numbers(std::string_view list, std::vector<double>& out) {
    size_t p = 0;
    const auto separator = [](char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); };
    while (p < list.size()) {
        while (p < list.size() && separator(list[p])) ++p;
        if (p >= list.size()) break;
        size_t end = p;
        while (end < list.size() && !separator(list[end])) ++end;
        const char* first = list.data() + p + (list[p] == '+' ? 1 : 0);
        const char* last = list.data() + end;
        double value = 0.0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
        out.push_back(value);
        p = end;
    }
    return true;
}

VectorTextRead ReadSvg(std::string_view text) {
    VectorTextRead read;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const size_t end = text.find('>', at);
        if (end == std::string_view::npos) break;
        const std::string_view element = text.substr(at, end - at);
        const auto is = [&element](std::string_view tag) {
            return element.size() > tag.size() && element.substr(1, tag.size()) == tag &&
                   std::isspace(static_cast<unsigned char>(element[tag.size() + 1]));
        };
        std::vector<double> numbers;
        bool ok = true;
        if (is("polyline") || is("polygon")) {
            ok = Numbers(Attribute(element, "points"), numbers) && numbers.size() % 2 == 0;
            if (ok && is("polygon") && numbers.size() >= 2) {
                numbers.push_back(numbers[0]);  // a polygon closes on its first point
                numbers.push_back(numbers[1]);
            }
        } else if (is("line")) {
            for (const char* name : {"x1", "y1", "x2", "y2"}) {
                std::vector<double> one;
                ok = ok && Numbers(Attribute(element, name), one) && one.size() == 1;
                if (ok) numbers.push_back(one[0]);
            }
        } else {
            continue;
        }
        if (!ok) {
            read.status = VectorTextStatus::Malformed;
            read.nLine = LineAt(text, at);
            read.lines.clear();
            read.elevations.clear();
            return read;
        }
        TextPoints points;
        for (size_t i = 0; i + 1 < numbers.size(); i += 2) points.emplace_back(numbers[i], numbers[i + 1]);
        if (!points.empty()) {
            read.lines.push_back(std::move(points));
            read.elevations.emplace_back();
        }
    }
    read.status = read.lines.empty() ? VectorTextStatus::NoLines : VectorTextStatus::Read;
    return read;
}

VectorTextRead ReadArc(std::string_view text) {
    VectorTextRead read;
    core::MemoryFile file(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    vector::PolylineArray polylines;
    int64_t badLine = 0;
    if (!ReadArcRecords(file, polylines, &badLine)) {
        read.status = VectorTextStatus::Malformed;
        read.nLine = badLine;
        return read;
    }
    for (const auto& polyline : polylines) {
        // The reader builds each polyline the way the file's lines come, which puts its vertex
        // list in the reverse of the text's order; the points are given back in the text's.
        TextPoints points;
        for (const vector::Vertex& v : polyline->Vertices()) points.emplace_back(v.x, v.y);
        std::reverse(points.begin(), points.end());
        if (points.empty()) continue;
        read.lines.push_back(std::move(points));
        read.elevations.push_back(polyline->m_bHasZ ? std::optional<double>(polyline->m_dZ) : std::nullopt);
    }
    read.status = read.lines.empty() ? VectorTextStatus::NoLines : VectorTextStatus::Read;
    return read;
}

}  // namespace

std::string SvgText(const std::vector<const vector::CPolyline*>& lines, const VectorFileContext& context) {
    return Written(*CreateSvgWriter(context), lines);
}

std::string ArcText(const std::vector<const vector::CPolyline*>& lines) {
    return Written(*CreateArcWriter({}), lines);
}

VectorTextRead ReadVectorText(std::string_view text) {
    for (const char* tag : {"<svg", "<polyline", "<polygon", "<line"})
        if (text.find(tag) != std::string_view::npos) return ReadSvg(text);
    return ReadArc(text);
}

}  // namespace rastovec::vectorio

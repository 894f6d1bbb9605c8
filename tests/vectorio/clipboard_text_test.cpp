// Clipboard text: the selection written as SVG and ARC reads back as the same points in the same
// order; SVG from other programs (polygons, lines, single quotes, exponents, other elements)
// reads too; a coordinate that is no number makes the text malformed at its line; text with no
// polyline is told apart from malformed text.
#include "vectorio/clipboard_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rastovec::vectorio {
namespace {

using Points = std::vector<std::pair<double, double>>;

// A polyline whose vertex list is `points` in this order.
std::unique_ptr<vector::CPolyline> Line(int32_t id, const Points& points) {
    vector::PointBuffer buffer;
    for (auto it = points.rbegin(); it != points.rend(); ++it) buffer.Add(it->first, it->second);
    return std::make_unique<vector::CPolyline>(id, buffer.View());
}

TEST(ClipboardText, SvgAndArcOfTheSelectionReadBackInOrder) {
    const Points a{{1.5, 2.25}, {10, 4}, {3.125, 7.5}}, b{{0, 0}, {19.75, 11}};
    const auto first = Line(7, a), second = Line(9, b);
    const std::vector<const vector::CPolyline*> lines{first.get(), second.get()};
    const std::string svg = SvgText(lines, {20, 12});
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    const std::string arc = ArcText(lines);
    EXPECT_EQ(arc.substr(0, 2), "7\n");
    for (const std::string& text : {svg, arc}) {
        const VectorTextRead read = ReadVectorText(text);
        ASSERT_EQ(read.status, VectorTextStatus::Read) << text;
        ASSERT_EQ(read.lines.size(), 2u);
        // ARC keeps two decimals: 3.125 comes back as 3.12, as "%.2f" rounds it.
        const Points firstBack = text == arc ? Points{{1.5, 2.25}, {10, 4}, {3.12, 7.5}} : a;
        EXPECT_EQ(read.lines[0], firstBack) << text;
        EXPECT_EQ(read.lines[1], b) << text;
    }
}

struct TextCase {
    const char* name;
    const char* text;
    VectorTextStatus status;
    std::vector<Points> lines;
    int64_t line = 0;
};

class ReadingText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadingText, GivesThePointsOrSaysWhy) {
    const TextCase& c = GetParam();
    const VectorTextRead read = ReadVectorText(c.text);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.lines, c.lines);
    if (c.status == VectorTextStatus::Malformed) {
        EXPECT_EQ(read.nLine, c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadingText,
    ::testing::Values(
        TextCase{"other_programs_svg",
                 "<svg xmlns='http://www.w3.org/2000/svg'>\n<g>\n<polygon points='0,0 4,0 4,3'/>\n"
                 "<line x1=\"1\" y1=\"2\" x2=\"3e1\" y2=\"-4\"/>\n<rect x='1' y='1' width='2' height='2'/>\n"
                 "<polyline fill='none' points=' 5 6, 7 8 '/>\n</g>\n</svg>",
                 VectorTextStatus::Read,
                 {{{0, 0}, {4, 0}, {4, 3}, {0, 0}}, {{1, 2}, {30, -4}}, {{5, 6}, {7, 8}}}},
        TextCase{"svg_without_polylines", "<svg><rect width='3' height='4'/></svg>", VectorTextStatus::NoLines, {}},
        TextCase{"svg_number_that_is_none", "<svg>\n<polyline points=\"1,2 3,x\"/>\n</svg>",
                 VectorTextStatus::Malformed, {}, 2},
        TextCase{"svg_odd_count", "<polyline points=\"1,2 3\"/>", VectorTextStatus::Malformed, {}, 1},
        TextCase{"svg_infinite", "<svg>\n\n<line x1='1e999' y1='0' x2='1' y2='1'/>", VectorTextStatus::Malformed, {}, 3},
        TextCase{"arc_text", "3\n1.00,2.00\n4.50,6.00\nEND\nEND", VectorTextStatus::Read, {{{1, 2}, {4.5, 6}}}},
        TextCase{"arc_nothing_after_a_comma", "3\n1.00,2.00\n4.50,\nEND\nEND", VectorTextStatus::Malformed, {}, 3},
        TextCase{"plain_words", "a shopping list\nbread\nmilk", VectorTextStatus::NoLines, {}},
        TextCase{"empty", "", VectorTextStatus::NoLines, {}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rastovec::vectorio

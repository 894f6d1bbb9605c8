// Layers of traced lines: a line's colour as the median of its ink, the clustering of the
// lines' colours into at most N classes, the width classes, the layers' names and the layers
// given to the polylines with one class, the other or both.
#include "vector/line_layer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace rastovec::vector {
namespace {

std::unique_ptr<CPolyline> Line(int32_t id, std::vector<std::pair<double, double>> points) {
    PointBuffer buffer;
    for (const auto& [x, y] : points) buffer.Add(x, y);
    return std::make_unique<CPolyline>(id, buffer.View());
}

TEST(LineLayers, ALinesColourIsTheMedianOfTheInkAlongItsPixels) {
    // A line from (0,0) to (9,0): pixels 0 ... 9, of which 2 and 3 are background and 7 is a
    // stray dark pixel; the others red with a little noise.
    const auto line = Line(1, {{9, 0}, {0, 0}});
    const InkColourFn colour = [](int32_t x, int32_t y) -> std::optional<uint32_t> {
        if (y != 0 || x == 2 || x == 3) return std::nullopt;
        if (x == 7) return 0x101010;
        return 0xF00000u + static_cast<uint32_t>(x) * 0x000101;  // green and blue 0 ... 9
    };
    const LineColour measured = MeasureLineColour(*line, colour);
    EXPECT_EQ(measured.nPixels, 8);
    // Red: seven of eight 0xF0, the median 0xF0; green and blue 0,1,4,5,6,8,9 and 0x10: 6.
    EXPECT_EQ(measured.nColour, 0xF00606u);
    const LineColour none = MeasureLineColour(*line, [](int32_t, int32_t) { return std::optional<uint32_t>(); });
    EXPECT_EQ(none.nPixels, 0);
}

TEST(LineLayers, ColoursClusterIntoAtMostTheClassesAsked) {
    struct Case {
        std::vector<LineColour> colours;
        int32_t maxClasses;
        std::vector<int32_t> classes;   // expected class of each colour
        std::vector<uint32_t> centres;  // expected class colours, heaviest first
    };
    const std::vector<Case> cases = {
        // Four map inks, the black one heaviest: four classes, each its own colour.
        {{{0xFF0000, 10}, {0x0000FF, 20}, {0x00A000, 5}, {0x000000, 40}}, 16, {2, 1, 3, 0},
         {0x000000, 0x0000FF, 0xFF0000, 0x00A000}},
        // Two reds a scan apart are one class, at their weighted mean.
        {{{0xFF0000, 30}, {0xF01008, 10}, {0x0000FF, 20}}, 16, {0, 0, 1}, {0xFB0402, 0x0000FF}},
        // Asked for two classes, four inks make two: the two heaviest seed them.
        {{{0x000000, 40}, {0x0000FF, 30}, {0x202020, 10}, {0x1010E0, 5}}, 2, {0, 1, 0, 1}, {0x060606, 0x0202FB}},
        // A line without ink takes no class.
        {{{0x000000, 0}, {0x00FF00, 3}}, 16, {-1, 0}, {0x00FF00}},
        // No classes asked for: none.
        {{{0x000000, 3}}, 0, {-1}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<uint32_t> centres;
        EXPECT_EQ(ClassifyColours(cases[i].colours, cases[i].maxClasses, centres), cases[i].classes) << "case " << i;
        EXPECT_EQ(centres, cases[i].centres) << "case " << i;
    }
    // Sixteen classes at most, however many inks there are.
    std::vector<LineColour> many;
    for (uint32_t r = 0; r < 256; r += 64)
        for (uint32_t g = 0; g < 256; g += 64)
            for (uint32_t b = 0; b < 256; b += 64) many.push_back({r << 16 | g << 8 | b, 1});
    std::vector<uint32_t> centres;
    const std::vector<int32_t> classes = ClassifyColours(many, kMaxColourClasses, centres);
    EXPECT_EQ(centres.size(), 16u);
    EXPECT_EQ(std::set<int32_t>(classes.begin(), classes.end()).size(), 16u);
}

TEST(LineLayers, AColourRangeHoldsTheColoursWithinItInEveryChannel) {
    const ColourRange range{0x102030, 0x405060};
    const std::vector<std::pair<uint32_t, bool>> cases = {{0x102030, true},  {0x405060, true},  {0x304050, true},
                                                          {0x0F2030, false}, {0x101F30, false}, {0x10202F, false},
                                                          {0x415060, false}, {0x405160, false}, {0x405061, false}};
    for (const auto& [colour, held] : cases) EXPECT_EQ(range.Holds(colour), held) << std::hex << colour;
}

TEST(LineLayers, WidthsFallIntoTheClassesTheBoundsMake) {
    const std::vector<double> bounds = {2.0, 4.5, 10.0};
    const std::vector<std::pair<double, int32_t>> cases = {
        {0.0, -1}, {-3.0, -1}, {1.0, 0}, {1.99, 0}, {2.0, 1}, {4.4, 1}, {4.5, 2}, {9.9, 2}, {10.0, 3}, {250.0, 3}};
    for (const auto& [width, expected] : cases) EXPECT_EQ(WidthClass(width, bounds), expected) << width;
    EXPECT_EQ(WidthLayerName(0, bounds), "WIDTH_0-2");
    EXPECT_EQ(WidthLayerName(1, bounds), "WIDTH_2-4.5");
    EXPECT_EQ(WidthLayerName(2, bounds), "WIDTH_4.5-10");
    EXPECT_EQ(WidthLayerName(3, bounds), "WIDTH_10+");
    EXPECT_EQ(ColourLayerName(0x00A0FF), "COLOUR_00A0FF");
    EXPECT_NE(WidthClassColour(0), WidthClassColour(1));
}

TEST(LineLayers, EveryLineGetsTheLayerOfTheClassesItHas) {
    PolylineArray lines;
    for (int32_t i = 0; i < 5; ++i) lines.push_back(Line(i + 1, {{0, 0}, {10, 0}}));
    const double widths[] = {1.0, 6.0, 6.0, 0.0, 12.0};
    for (size_t i = 0; i < 5; ++i) lines[i]->m_dWidth = widths[i];
    // Lines 1 and 2 red, 3 and 4 blue, 5 without ink.
    const std::vector<LineColour> colours = {{0xFF0000, 9}, {0xFF0000, 9}, {0x0000FF, 9}, {0x0000FF, 9}, {0, 0}};
    struct Case {
        LayerRequest request;
        std::vector<std::string> names;  // each line's layer, "" for none
        size_t layers;
    };
    const std::vector<Case> cases = {
        {{16, {}}, {"COLOUR_FF0000", "COLOUR_FF0000", "COLOUR_0000FF", "COLOUR_0000FF", ""}, 2},
        {{0, {5.0, 10.0}}, {"WIDTH_0-5", "WIDTH_5-10", "WIDTH_5-10", "", "WIDTH_10+"}, 3},
        {{16, {5.0}},
         {"COLOUR_FF0000_WIDTH_0-5", "COLOUR_FF0000_WIDTH_5+", "COLOUR_0000FF_WIDTH_5+", "COLOUR_0000FF", "WIDTH_5+"},
         5},
        // A colour range: the reds it holds are a class of their own, the first.
        {{16, {}, ColourRange{0x800000, 0xFF4040}},
         {"COLOUR_800000-FF4040", "COLOUR_800000-FF4040", "COLOUR_0000FF", "COLOUR_0000FF", ""}, 2},
        // One class asked for: the range's alone.
        {{1, {}, ColourRange{0x800000, 0xFF4040}}, {"COLOUR_800000-FF4040", "COLOUR_800000-FF4040", "", "", ""}, 1},
        // A range that holds no line makes no class.
        {{16, {}, ColourRange{0x00FF00, 0x00FF00}},
         {"COLOUR_FF0000", "COLOUR_FF0000", "COLOUR_0000FF", "COLOUR_0000FF", ""}, 2},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const std::vector<LayerRef> made = AssignLayers(lines, cases[c].request, colours);
        EXPECT_EQ(made.size(), cases[c].layers) << "case " << c;
        EXPECT_EQ(LayersOf(lines).size(), cases[c].layers) << "case " << c;
        std::map<std::string, const LineLayer*> byName;
        for (size_t i = 0; i < lines.size(); ++i) {
            const LineLayer* layer = lines[i]->m_pLayer.get();
            EXPECT_EQ(layer ? layer->name : "", cases[c].names[i]) << "case " << c << " line " << i;
            // One object a layer, which its lines share.
            if (layer) {
                EXPECT_EQ(byName.emplace(layer->name, layer).first->second, layer);
            }
        }
        for (size_t i = 1; i < made.size(); ++i) EXPECT_LT(made[i - 1]->nOrder, made[i]->nOrder) << "case " << c;
    }
    // The colour of a layer: its colour class's, else its width class's.
    AssignLayers(lines, cases[2].request, colours);
    ASSERT_TRUE(lines[0]->m_pLayer && lines[4]->m_pLayer);
    EXPECT_EQ(lines[0]->m_pLayer->nColour, 0xFF0000u);
    EXPECT_EQ(lines[4]->m_pLayer->nColour, WidthClassColour(1));
}

}  // namespace
}  // namespace rastovec::vector

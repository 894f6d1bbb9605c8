// Hand-made thinned pictures traced with smoothing and reduction off: the exact polylines, in
// array order, each from its first vertex to its last. Coordinates are 0-based (column, row).
#include "trace_fixtures.h"

#include <gtest/gtest.h>

namespace rastovec::vector::testing {
namespace {

struct TraceCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Points> expected;
};

// The cases name the rows of the two-neighbour table (and the other rules) that decide them.
const TraceCase kCases[] = {
    // Straight runs make no vertex in between (rows 12, 11, 1, 2).
    {"HorizontalRunTopRow", {".#####.", "......."}, {{{1, 0}, {5, 0}}}},
    {"VerticalRunAtLeftBorder", {"#.", "#.", "#."}, {{{0, 0}, {0, 2}}}},
    {"DiagonalDownRight", {"#..", ".#.", "..#"}, {{{0, 0}, {2, 2}}}},
    {"DiagonalDownLeft", {"..#", ".#.", "#.."}, {{{2, 0}, {0, 2}}}},
    {"OnePixelHighPicture", {".###."}, {{{1, 0}, {3, 0}}}},
    {"RunThenBendKeepsOnlyTheBend", {"#####.", ".....#"}, {{{0, 0}, {4, 0}, {5, 1}}}},
    // Joins (rows 3, 4, 5) list the line from the end behind the join node.
    {"WestAndNorthJoinTriangle", {".#", "##"}, {{{1, 0}, {1, 1}, {0, 1}}}},
    {"WestAndNorthEastJoin", {"..#", "##."}, {{{2, 0}, {1, 1}, {0, 1}}}},
    {"VShapeJoinsAtBottom", {"#...#", ".#.#.", "..#.."}, {{{4, 0}, {2, 2}, {0, 0}}}},
    // Corner triangles (rows 6 to 10 and 14 to 17) trace into one bent line.
    {"EastSouthEastThenNorthWestNorth", {"##", ".#"}, {{{0, 0}, {1, 0}, {1, 1}}}},
    {"ForkEastSouthClosedByCorners", {"##", "#."}, {{{1, 0}, {0, 0}, {0, 1}}}},
    {"ForkEastSouthShifted", {".##", ".#."}, {{{2, 0}, {1, 0}, {1, 1}}}},
    {"SouthSouthEastThenNorthWestWest", {"#.", "##"}, {{{0, 0}, {0, 1}, {1, 1}}}},
    // Forks (rows 18, 19).
    {"ForkEastAndSouthWest", {".##", "#.."}, {{{2, 0}, {1, 0}, {0, 1}}}},
    {"ForkSouthWestAndSouthEast", {".#.", "#.#"}, {{{0, 1}, {1, 0}, {2, 1}}}},
    // Row 13: one neighbour above or left, one below or right: a vertex at the bend.
    {"BendWestToSouthEast", {"##.", "..#"}, {{{0, 0}, {1, 0}, {2, 1}}}},
    {"BendNorthToSouthEast", {"#.", "#.", ".#"}, {{{0, 0}, {0, 1}, {1, 2}}}},
    {"BendNorthWestToSouth", {"#.", ".#", ".#"}, {{{0, 0}, {1, 1}, {1, 2}}}},
    {"BendNorthEastToSouthEast", {".#", "#.", ".#"}, {{{1, 0}, {0, 1}, {1, 2}}}},
    {"BendNorthWestToEast", {"#..", ".##"}, {{{0, 0}, {1, 1}, {2, 1}}}},
    {"BendNorthToSouthWest", {".#", ".#", "#."}, {{{1, 0}, {1, 1}, {0, 2}}}},
    {"BendNorthEastToSouth", {"..#", ".#.", ".#."}, {{{2, 0}, {1, 1}, {1, 2}}}},
    {"BendNorthWestToSouthWest", {"#.", ".#", "#."}, {{{0, 0}, {1, 1}, {0, 2}}}},
    // Junctions: every branch ends or starts at the junction pixel.
    {"XShapeGivesFourLinesSharingTheCrossing",
     {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"},
     {{{0, 0}, {2, 2}}, {{4, 0}, {2, 2}}, {{2, 2}, {0, 4}}, {{2, 2}, {4, 4}}}},
    {"YShape", {"#...#", ".#.#.", "..#..", "..#.."}, {{{0, 0}, {2, 2}}, {{4, 0}, {2, 2}}, {{2, 2}, {2, 3}}}},
    {"LWithEdgeTouchingCorner",
     {"###", "#..", "#.."},
     {{{1, 0}, {2, 0}}, {{1, 0}, {0, 0}, {0, 1}}, {{0, 1}, {0, 2}}}},
    {"VerticalLineWithExtraPixelAtTop", {"##", "#.", "#.", "#."}, {{{1, 0}, {0, 0}, {0, 1}}, {{0, 1}, {0, 3}}}},
    // Rings close on themselves: the first vertex is repeated as the last.
    {"Ring",
     {".###.", "#...#", "#...#", ".###."},
     {{{3, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}}}},
    {"RingTouchingAllFourBorders",
     {".##.", "#..#", "#..#", ".##."},
     {{{2, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}}}},
    // Lines on the right and bottom border.
    {"LinesOnRightAndBottomBorder", {"...#", "...#", "...#", "##.."}, {{{3, 0}, {3, 2}}, {{0, 3}, {1, 3}}}},
    // Nothing to trace.
    {"IsolatedPixel", {"...", ".#.", "..."}, {}},
    {"AllWhite", {"....", "....", "...."}, {}},
};

class TraceCases : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceCases, GivesExactPolylines) {
    const TraceCase& c = GetParam();
    for (core::Variant reading : {core::Variant::Plain, core::Variant::Fast}) {
        const TraceResult r = Trace(c.rows, reading);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.polylines, c.expected) << (reading == core::Variant::Plain ? "plain" : "fast");
        EXPECT_TRUE(r.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ThinnedPictures, TraceCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TraceCase>& info) { return info.param.name; });

// The top row takes its own foreground test (red, green and blue all 0); every later row takes
// "the AND of red, green and blue is 0".
TEST(TraceForeground, TopRowNeedsPureBlackLaterRowsNeedAndZero) {
    core::DibImage image = Picture({"......", "......", "......", "......"});
    for (int y = 1; y <= 4; ++y) {
        image.SetPixel(2, y, 255, 0, 255);    // AND 0, but not black
        image.SetPixel(4, y, 0, 0, 0);        // black
        image.SetPixel(6, y, 254, 253, 251);  // AND 248: never ink
    }
    for (core::Variant reading : {core::Variant::Plain, core::Variant::Fast}) {
        const TraceResult r = Trace(image, reading);
        EXPECT_EQ(r.result, 1);
        const std::vector<Points> expected{{{1, 1}, {1, 3}}, {{3, 0}, {3, 3}}};
        EXPECT_EQ(r.polylines, expected);
    }
}

TEST(TraceForeground, PalettePictureUsesTheColoursOfItsTable) {
    // 8-bit picture: index 0 white, 1 black, 2 (6, 9, 255) whose AND is 0.
    core::DibImage image;
    ASSERT_TRUE(image.Create(3, 3, 8));
    image.SetColorTableEntry(0, 255, 255, 255);
    image.SetColorTableEntry(1, 0, 0, 0);
    image.SetColorTableEntry(2, 6, 9, 255);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) image.SetPixel(x, y, 255, 255, 255);
    image.SetPixel(1, 2, 6, 9, 255);
    image.SetPixel(2, 2, 6, 9, 255);
    image.SetPixel(3, 2, 0, 0, 0);
    const TraceResult r = Trace(image);
    const std::vector<Points> expected{{{0, 1}, {2, 1}}};
    EXPECT_EQ(r.polylines, expected);
}

}  // namespace
}  // namespace rastovec::vector::testing

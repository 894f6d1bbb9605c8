// The thinning methods on small drawn pictures whose results are known by heart, with both
// the plain and the fast kernels, and the neighbourhood helpers on hand-made rasters.
#include "skeleton/stentiford.h"
#include "skeleton/thinner.h"
#include "skeleton/zhang_suen.h"
#include "thin_fixtures.h"

#include <gtest/gtest.h>

namespace rastovec::thin_testing {
namespace {

using skeleton::kThinStentiford;
using skeleton::kThinZhangSuen;
using core::Variant;

struct Case {
    const char* name;
    int16_t method;
    Art before;
    Art after;
};

const Art kBar = {
    ".........",
    ".#######.",
    ".#######.",
    ".#######.",
    ".........",
};
const Art kSquare = {
    "....",
    ".##.",
    ".##.",
    "....",
};
const Art kStaircase = {
    ".........",
    ".###.....",
    "...###...",
    ".....###.",
    ".........",
};
const Art kThinPlus = {
    ".......",
    "...#...",
    "...#...",
    ".#####.",
    "...#...",
    "...#...",
    ".......",
};
const Art kSolidPlus = {
    ".........",
    "...###...",
    "...###...",
    ".#######.",
    ".#######.",
    ".#######.",
    "...###...",
    "...###...",
    ".........",
};
const Art kLines = {
    "...........",
    ".#######...",
    "...........",
    ".#.....#...",
    ".#......#..",
    ".#.......#.",
    ".#.........",
    "...........",
    "......#....",
    "...........",
};

const Case kCases[] = {
    {"ZhangSuenBarBecomesCentreLine", kThinZhangSuen, kBar,
     {".........", ".........", "..#####..", ".........", "........."}},
    {"ZhangSuenSquareKeepsTopLeftPixel", kThinZhangSuen, kSquare, {"....", ".#..", "....", "...."}},
    {"ZhangSuenStaircaseLosesItsInnerCorners", kThinZhangSuen, kStaircase,
     {".........", ".###.....", "....##...", "......##.", "........."}},
    {"ZhangSuenThinPlusStays", kThinZhangSuen, kThinPlus, kThinPlus},
    {"ZhangSuenSolidPlusShrinksToCentre", kThinZhangSuen, kSolidPlus,
     {".........", ".........", ".........", ".........", "....#....", ".........", ".........", ".........",
      "........."}},
    {"ZhangSuenOnePixelLinesAndDotStay", kThinZhangSuen, kLines, kLines},
    {"StentifordBarBecomesLineOneLongerOnTheRight", kThinStentiford, kBar,
     {".........", ".........", "..######.", ".........", "........."}},
    {"StentifordSquareKeepsBottomRow", kThinStentiford, kSquare, {"....", "....", ".##.", "...."}},
    {"StentifordStaircaseLosesRunEnds", kThinStentiford, kStaircase,
     {".........", ".##......", "...##....", ".....###.", "........."}},
    {"StentifordThinPlusStays", kThinStentiford, kThinPlus, kThinPlus},
    {"StentifordSolidPlusBecomesRun", kThinStentiford, kSolidPlus,
     {".........", ".........", ".........", ".........", "....####.", ".........", ".........", ".........",
      "........."}},
    {"StentifordOnePixelLinesAndDotStay", kThinStentiford, kLines, kLines},
};

class ThinCases : public ::testing::TestWithParam<Case> {};

TEST_P(ThinCases, PlainKernels) {
    const Case& c = GetParam();
    EXPECT_EQ(ThinArt(c.before, c.method, Variant::Plain), c.after);
}

TEST_P(ThinCases, FastKernels) {
    const Case& c = GetParam();
    EXPECT_EQ(ThinArt(c.before, c.method, Variant::Fast), c.after);
}

INSTANTIATE_TEST_SUITE_P(Known, ThinCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A raster of 0/1 (or 0/1/2) values from text: '#' = ink value, '.' = background value,
// 'm' = 2 (a Stentiford mark).
core::WorkImage* RasterFromText(const Art& text, uint8_t ink, uint8_t background) {
    core::WorkImage* p = core::NewWorkImage(static_cast<int32_t>(text.size()), static_cast<int32_t>(text[0].size()));
    for (size_t r = 0; r < text.size(); ++r)
        for (size_t c = 0; c < text[r].size(); ++c)
            p->pRow[r][c] = text[r][c] == '#' ? ink : text[r][c] == 'm' ? 2 : background;
    return p;
}

TEST(ConnectivityNumber, CountsTheInkPartsAroundACell) {
    struct Row {
        Art around;  // 3 x 3, centre ink; '.' non-zero (background), '#' zero (ink)
        int expected;
    } rows[] = {
        {{"###", "#.#", "###"}, 0},      // every neighbour ink: inner cell
        {{"#.#", "###", "#.#"}, 2},      // only N and S non-zero: joins W and E parts
        {{"###", ".#.", "###"}, 2},      // only E and W non-zero
        {{"#.#", "###", "###"}, 1},      // only N non-zero
        {{"...", ".#.", "..."}, 0},      // all eight non-zero: isolated
        {{"##.", "##.", "..."}, 1},      // corner of a block
    };
    for (const Row& row : rows) {
        core::WorkImageHolder p(RasterFromText(row.around, 0, 1));
        EXPECT_EQ(skeleton::ConnectivityNumber(*p.get(), 1, 1), row.expected) << row.around[0] << "/" << row.around[1]
                                                                             << "/" << row.around[2];
    }
}

TEST(ConnectivityNumber, IgnoresTheCellsOwnValueAndCountsMarksAsNonZero) {
    struct Row {
        Art around;
        int expected;
    } rows[] = {
        {{"mmm", "m#m", "mmm"}, 0}, {{"mmm", "m.m", "mmm"}, 0}, {{"mmm", "mmm", "mmm"}, 0},
        {{"#m#", "###", "###"}, 1}, {{"#m#", "#.#", "###"}, 1}, {{"###", "###", "###"}, 0},
    };
    for (const Row& row : rows) {
        core::WorkImageHolder p(RasterFromText(row.around, 0, 1));
        EXPECT_EQ(skeleton::ConnectivityNumber(*p.get(), 1, 1), row.expected) << row.around[0] << "/" << row.around[1]
                                                                             << "/" << row.around[2];
    }
}

TEST(CountInkNeighbours, CountsOnlyExactZeros) {
    core::WorkImageHolder p(RasterFromText({"#m.", "###", ".m#"}, 0, 255));
    EXPECT_EQ(skeleton::CountInkNeighbours(*p.get(), 1, 1), 4);  // NW, W, E, SE; marks and 255 are not ink
}

TEST(IsEdgePixel, NeedsBackgroundPairInkPairAndAtMostOneStep) {
    struct Row {
        Art around;  // '#' = 1 (ink), '.' = 0
        int expected;
    } rows[] = {
        {{"...", ".#.", "..."}, 0},  // isolated: no ink pair
        {{"###", "###", "###"}, 0},  // inner: no background pair
        {{"...", "###", "###"}, 1},  // top border of a region
        {{"...", "##.", "##."}, 1},  // corner
        {{"#..", ".#.", "..#"}, 0},  // diagonal line: two steps and no ink pair
        {{".#.", "###", ".#."}, 0},  // plus centre: four steps
        {{"...", "###", "..."}, 0},  // horizontal line: two steps
        {{"..#", ".##", "..."}, 1},  // a side and its corner: one step
    };
    for (const Row& row : rows) {
        core::WorkImageHolder p(RasterFromText(row.around, 1, 0));
        EXPECT_EQ(skeleton::IsEdgePixel(*p.get(), 1, 1), row.expected) << row.around[0] << "/" << row.around[1] << "/"
                                                                      << row.around[2];
    }
    core::WorkImageHolder bg(RasterFromText({"###", "#.#", "###"}, 1, 0));
    EXPECT_EQ(skeleton::IsEdgePixel(*bg.get(), 1, 1), 0);  // background cell
}

TEST(IsEdgePixel, ClearsItsScratchAtEveryInkCellAndLeavesWhatItSaw) {
    struct Row {
        Art around;
        skeleton::EdgeTestFlags expected;  // fBgPair, fStep, fInkPair, fSecondStep
    } rows[] = {
        {{".#.", "###", ".#."}, {0, 1, 0, 1}},  // plus centre: four steps, no pairs
        {{"...", "###", "###"}, {1, 1, 1, 0}},  // top border
        {{"#..", ".#.", "..#"}, {1, 1, 0, 1}},  // diagonal
        {{"###", "###", "###"}, {0, 0, 1, 0}},  // inner
    };
    skeleton::EdgeTestFlags flags{1, 1, 1, 1};
    for (const Row& row : rows) {
        core::WorkImageHolder p(RasterFromText(row.around, 1, 0));
        skeleton::IsEdgePixel(*p.get(), 1, 1, flags);
        EXPECT_EQ(flags.fBgPair, row.expected.fBgPair) << row.around[0] << "/" << row.around[1];
        EXPECT_EQ(flags.fStep, row.expected.fStep) << row.around[0] << "/" << row.around[1];
        EXPECT_EQ(flags.fInkPair, row.expected.fInkPair) << row.around[0] << "/" << row.around[1];
        EXPECT_EQ(flags.fSecondStep, row.expected.fSecondStep) << row.around[0] << "/" << row.around[1];
    }
}

TEST(RemoveStaircase, NorthThenSouthMarksOnlyTheirOwnCorners) {
    // An ink cell with ink to the north and east and background NE, SW, W: a north corner.
    const Art north = {".....", "..#..", "..##.", ".....", "....."};
    const Art south = {".....", ".....", "..##.", "..#..", "....."};
    for (const auto& [art, dir, other] :
         {std::tuple{north, skeleton::StaircaseDirection::North, skeleton::StaircaseDirection::South},
          std::tuple{south, skeleton::StaircaseDirection::South, skeleton::StaircaseDirection::North}}) {
        core::WorkImageHolder p(RasterFromText(art, 1, 0));
        core::WorkImageHolder marker(RasterFromText({".....", ".....", ".....", ".....", "....."}, 1, 0));
        skeleton::RemoveStaircase(*p.get(), *marker.get(), other);
        int marked = 0;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) marked += marker->pRow[r][c] && p->pRow[r][c];
        EXPECT_EQ(marked, 0);
        skeleton::RemoveStaircase(*p.get(), *marker.get(), dir);
        EXPECT_EQ(marker->pRow[2][2], 1);
        skeleton::DeleteMarked(*p.get(), *marker.get());
        EXPECT_EQ(p->pRow[2][2], 0);
        EXPECT_EQ(marker->pRow[2][2], 0);
        EXPECT_EQ(p->pRow[art == north ? 1 : 3][2], 1);
        EXPECT_EQ(p->pRow[2][3], 1);
    }
}

}  // namespace
}  // namespace rastovec::thin_testing

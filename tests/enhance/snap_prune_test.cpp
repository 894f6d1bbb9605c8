// Snap Edges and Prune on bits: drawn cases of each rule, each against a plain version of its
// rule on random pictures (Prune's shortest first with the picture scanned whole before every
// removal), and both identical on one thread and on many.
#include "enhance/prune.h"
#include "enhance/snap_edges.h"
#include "tests/enhance/clean_fixtures.h"
#include "tests/enhance/prune_reference.h"
#include "tests/support/worker_threads.h"

#include "core/progress_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace rastovec::enhance {
namespace {

using testing::Art;
using testing::ArtOf;
using testing::BitsOf;

Art Snapped(const Art& art) {
    const InkBits before = BitsOf(art);
    InkBits after = NewInkBits(before.width, before.height);
    SnapEdgesBits(before, after);
    return ArtOf(after);
}

// The rule pixel by pixel, as its definition reads.
InkBits SnapReference(const InkBits& in) {
    InkBits out = in;
    const auto thick = [&](int32_t x, int32_t y) {
        if (!in.Get(x, y)) return false;
        for (int dy : {-1, 1})
            for (int dx : {-1, 1})
                if (in.Get(x + dx, y) && in.Get(x, y + dy) && in.Get(x + dx, y + dy)) return true;
        return false;
    };
    constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int32_t y = 0; y < in.height; ++y)
        for (int32_t x = 0; x < in.width; ++x) {
            int n = 0;
            bool touching = false, nearThick = false;
            for (int i = 0; i < 8; ++i) {
                const bool a = in.Get(x + dx[i], y + dy[i]);
                const bool b = in.Get(x + dx[(i + 1) % 8], y + dy[(i + 1) % 8]);
                n += a;
                touching = touching || (a && b);
                nearThick = nearThick || thick(x + dx[i], y + dy[i]);
            }
            if (!in.Get(x, y)) {
                if (n >= 6) out.Set(x, y, true);
            } else if (n <= 2) {
                const bool joins = n == 2 && !touching;
                const bool lineEnd = (n == 1 || (n == 2 && touching)) && !nearThick;
                if (!(joins || lineEnd)) out.Set(x, y, false);
            }
        }
    return out;
}

TEST(SnapEdges, ClosesPinholesAndDeepNotchesButNotShallowOnes) {
    EXPECT_EQ(Snapped({
                  "#####...",
                  "##.##...",
                  "#####...",
                  "#.###...",
                  "#####...",
              }),
              (Art{
                  "#####...",
                  "#####...",
                  "#####...",
                  "#####...",
                  "#####...",
              }));
    // A notch two deep: its bottom has seven ink neighbours, its mouth only four.
    EXPECT_EQ(Snapped({".......", "###.###", "###.###", "#######", "#######"}),
              (Art{".......", "###.###", "#######", "#######", "#######"}));
}

TEST(SnapEdges, RemovesSpikesAndCornerBumpsOfThickInkAndLonePixels) {
    EXPECT_EQ(Snapped({
                  "#.......",
                  ".####.#.",
                  ".###....",
                  ".###....",
                  "........",
              }),
              (Art{
                  "........",
                  ".###....",
                  ".###....",
                  ".###....",
                  "........",
              }));
}

TEST(SnapEdges, KeepsOnePixelLinesTheirEndsAndWhereTheyJoinThickInk) {
    const Art lines = {
        "..........",
        ".#.....#..",
        "..#...#...",
        "...#.#....",
        "....#.....",
        "....#.....",
        "....#.###.",
        ".....####.",
        "......###.",
    };
    EXPECT_EQ(Snapped(lines), lines);
    // A staircase end (two neighbours that touch) on a one-pixel line stays too.
    const Art stair = {"......", ".##...", "..#...", "..##..", "...#..", "......"};
    EXPECT_EQ(Snapped(stair), stair);
}

TEST(SnapEdges, ReadsThePictureAsItWasBeforeThePass) {
    // The two pixels of a pair each have one neighbour, that neighbour not thick: both stay;
    // with the rule applied in place the first removal would have taken the second too.
    const Art pair = {"....", ".##.", "....", "...."};
    EXPECT_EQ(Snapped(pair), pair);
    // A ring of eight around a pinhole: the hole fills and the ring's pixels (two or more
    // neighbours each) are judged against the ring as it was.
    EXPECT_EQ(Snapped({".....", ".###.", ".#.#.", ".###.", "....."}),
              (Art{".....", ".###.", ".###.", ".###.", "....."}));
}

TEST(SnapEdges, MatchesThePlainRuleOnRandomPicturesOnEveryThreadCount) {
    std::mt19937 rng(6);
    for (const auto& [w, h, d] : {std::tuple{1, 1, 0.5}, {64, 9, 0.5}, {65, 31, 0.6}, {130, 97, 0.45}, {257, 300, 0.5}, {300, 200, 0.004}, {191, 150, 0.02}}) {
        const InkBits in = testing::RandomInk(w, h, d, true, rng);
        const InkBits expected = SnapReference(in);
        for (const int threads : {1, 4, 16}) {
            testing::ScopedWorkerThreads scoped(threads);
            InkBits out = NewInkBits(w, h);
            const int64_t changed = SnapEdgesBits(in, out);
            EXPECT_TRUE(out == expected) << w << "x" << h << " threads " << threads;
            EXPECT_EQ(changed, CountChanged(in, expected));
        }
    }
}

Art Pruned(const Art& art, int64_t length, int64_t* branches = nullptr) {
    InkBits bits = BitsOf(art);
    const int64_t removed = PruneBits(bits, length);
    if (branches) *branches = removed;
    return ArtOf(bits);
}

const Art kY = {
    "#.......#",
    ".#.....#.",
    "..#...#..",
    "...#.#...",
    "....#....",
    "....#....",
    "....#....",
    "....#....",
    "....#....",
    "....#....",
};
// Its right arm and stem, which is what is left of the Y below and of kY once the left arm goes.
const Art kRightArmAndStem = {
    "........#",
    ".......#.",
    "......#..",
    ".....#...",
    "....#....",
    "....#....",
    "....#....",
    "....#....",
    "....#....",
    "....#....",
};

TEST(Prune, TakesTheShortArmOfAYAndTheRestIsALineThatStays) {
    // From the junction (4, 4): an arm of two pixels, an arm of four and a stem of five. Once
    // the short arm is gone the junction is a line pixel and the rest one line of two ends.
    const Art y = {
        "........#",
        ".......#.",
        "..#...#..",
        "...#.#...",
        "....#....",
        "....#....",
        "....#....",
        "....#....",
        "....#....",
        "....#....",
    };
    for (const int64_t length : {3, 5, 6, 1000}) {
        int64_t branches = 0;
        EXPECT_EQ(Pruned(y, length, &branches), kRightArmAndStem) << length;
        EXPECT_EQ(branches, 1) << length;
    }
    EXPECT_EQ(Pruned(y, 2), y);  // "shorter than": two pixels stay at a length of 2
}

TEST(Prune, OfTwoArmsOfOneLengthTakesTheOneWhoseEndComesFirstInTheRows) {
    // Arms of four pixels each and a stem of five: the left arm's end, (0, 0), comes first.
    int64_t branches = 0;
    EXPECT_EQ(Pruned(kY, 5, &branches), kRightArmAndStem);
    EXPECT_EQ(branches, 1);
    EXPECT_EQ(Pruned(kY, 4), kY);
}

TEST(Prune, AfterItsBranchesGoALineIsNoBranchAndStays) {
    // Arm lengths 2 and 5 and a stem of 6: at 3 the short arm goes, and the rest is one line.
    const Art y = {
        "#.......",
        ".#......",
        "..#.....",
        "...#....",
        "....#...",
        ".....#..",
        "....#.#.",
        "....#...",
        "....#...",
    };
    int64_t branches = 0;
    const Art once = Pruned(y, 3, &branches);
    EXPECT_EQ(branches, 1);
    EXPECT_EQ(once, (Art{"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "....#...",
                         "....#...", "....#..."}));
    EXPECT_EQ(Pruned(once, 1000), once);
}

TEST(Prune, ABranchThatGrowsLongerWhenItsJunctionGoesIsMeasuredAgain) {
    // A fork of two prongs (one pixel each) at the end of a side branch of three on a long
    // line: one prong goes, the other and the side branch are then one branch of four, which
    // is shorter than 5 and goes too; at 4 it stays.
    const Art tree = {
        ".....#.#.....",
        "......#......",
        "......#......",
        "......#......",
        "#############",
    };
    int64_t branches = 0;
    EXPECT_EQ(Pruned(tree, 5, &branches), (Art{".............", ".............", ".............", ".............",
                                               "#############"}));
    EXPECT_EQ(branches, 2);
    EXPECT_EQ(Pruned(tree, 4, &branches), (Art{".......#.....", "......#......", "......#......", "......#......",
                                               "#############"}));
    EXPECT_EQ(branches, 1);
}

TEST(Prune, KeepsTwoEndedLinesWhateverTheirLengthAndLonePixels) {
    for (const Art& art : {Art{"....", ".##.", "...."}, Art{"#....", ".#...", "..##.", "....#"}, Art{"...", ".#.", "..."},
                           Art{".###.", "#...#", "#...#", ".###."}}) {
        EXPECT_EQ(Pruned(art, 100), art);
    }
}

TEST(Prune, TakesAStemThatMeetsALineWithoutLeavingABump) {
    // The stem's last pixel touches three of the line: it goes with the stem (two pixels),
    // while the line's halves (three pixels each from the junction) stay at a length of 3.
    const Art t = {"#######", "...#...", "...#...", "......."};
    EXPECT_EQ(Pruned(t, 3), (Art{"#######", ".......", ".......", "......."}));
}

TEST(Prune, OfABranchesThatAreAllShortTheShortestGoUntilTheJunctionIsALine) {
    // A T: halves of three and five pixels and a stem of two, all shorter than 4 or 6. The
    // stem goes first; the halves are then one line, which stays.
    const Art t = {"#########", "...#.....", "...#.....", "........."};
    for (const int64_t length : {4, 6}) {
        int64_t branches = 0;
        EXPECT_EQ(Pruned(t, length, &branches), (Art{"#########", ".........", ".........", "........."})) << length;
        EXPECT_EQ(branches, 1) << length;
    }
    // A cross: arms of two (up), three (right), four (down) and five (left) pixels, all shorter
    // than 6. The two shortest go; the two longest are then one line through the centre.
    const Art cross = {
        "...........", "...........", "...........", ".....#.....", ".....#.....", "#########..",
        ".....#.....", ".....#.....", ".....#.....", ".....#.....", "...........",
    };
    int64_t branches = 0;
    EXPECT_EQ(Pruned(cross, 6, &branches), (Art{
                                                 "...........",
                                                 "...........",
                                                 "...........",
                                                 "...........",
                                                 "...........",
                                                 "######.....",
                                                 ".....#.....",
                                                 ".....#.....",
                                                 ".....#.....",
                                                 ".....#.....",
                                                 "...........",
                                             }));
    EXPECT_EQ(branches, 2);
}

TEST(Prune, ALineWithShortSpursNearItsEndsStaysWhole) {
    // Fifteen pixels (3 w + 3 for a stroke width of 4) with spurs of two pixels four and eleven
    // pixels along, pruned at 2 w: the spurs (two pixels) are shorter than the line's end
    // pieces (four and three pixels to the spurs), so they go first and the line keeps its ends.
    const Art line = {
        "...............",
        "....#......#...",
        "....#......#...",
        "###############",
        "...............",
    };
    int64_t branches = 0;
    EXPECT_EQ(Pruned(line, 8, &branches), (Art{
                                              "...............",
                                              "...............",
                                              "...............",
                                              "###############",
                                              "...............",
                                          }));
    EXPECT_EQ(branches, 2);
}

TEST(Prune, LeavesThickInkAlone) {
    const Art blob = {"......", ".####.", ".####.", ".####.", "......"};
    EXPECT_EQ(Pruned(blob, 50), blob);
}

// Strokes one pixel wide: segments of random lengths and directions drawn from pixel to pixel
// (eight-connected), crossing and touching each other, and a few lone pixels.
InkBits RandomStrokes(int32_t width, int32_t height, int strokes, std::mt19937& rng) {
    InkBits bits = NewInkBits(width, height);
    std::uniform_int_distribution<int32_t> px(0, width - 1), py(0, height - 1), reach(-25, 25);
    for (int s = 0; s < strokes; ++s) {
        const int32_t x0 = px(rng), y0 = py(rng), x1 = x0 + reach(rng), y1 = y0 + reach(rng);
        const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int32_t t = 0; t <= steps; ++t) {
            const int64_t x = steps ? std::lround(x0 + double(x1 - x0) * t / steps) : x0;
            const int64_t y = steps ? std::lround(y0 + double(y1 - y0) * t / steps) : y0;
            if (x >= 0 && y >= 0 && x < width && y < height) bits.Set(x, y, true);
        }
    }
    for (int k = 0; k < strokes / 4; ++k) bits.Set(px(rng), py(rng), true);
    return bits;
}

TEST(Prune, MatchesTheShortestFirstRuleWithFullRescansOnRandomPicturesOnEveryThreadCount) {
    std::mt19937 rng(18);
    int64_t removedInAll = 0;
    for (int round = 0; round < 30; ++round) {
        const int32_t w = 40 + static_cast<int32_t>(rng() % 100), h = 30 + static_cast<int32_t>(rng() % 80);
        const InkBits in = round % 4 == 3 ? testing::RandomInk(w, h, 0.08, false, rng)
                                          : RandomStrokes(w, h, 10 + static_cast<int>(rng() % 40), rng);
        for (const int64_t length : {2, 3, 5, 8, 13, 40}) {
            InkBits expected = in;
            const int64_t expectedRemoved = testing::PlainPrune(expected, length);
            removedInAll += expectedRemoved;
            for (const int threads : {1, 4, 16}) {
                testing::ScopedWorkerThreads scoped(threads);
                InkBits out = in;
                EXPECT_EQ(PruneBits(out, length), expectedRemoved) << "round " << round << ", length " << length;
                EXPECT_EQ(ArtOf(out), ArtOf(expected)) << "round " << round << ", length " << length << ", threads " << threads;
            }
        }
    }
    EXPECT_GT(removedInAll, 1500);  // the pictures did have branches to prune
}

TEST(Prune, ACancelBeforeTheWorkChangesNothing) {
    InkBits bits = BitsOf(kY);
    core::QuietProgress cancelled([] { return true; });
    EXPECT_EQ(PruneBits(bits, 5, &cancelled), -1);
    EXPECT_EQ(ArtOf(bits), kY);
}

TEST(Prune, ACancelDuringTheWorkStopsItWithTheRemovalsDoneSoFar) {
    // A comb: a long line with a one-pixel tooth every third pixel, a thousand teeth.
    InkBits comb = NewInkBits(3002, 3);
    for (int32_t x = 0; x < 3002; ++x) comb.Set(x, 2, true);
    for (int32_t x = 1; x < 3001; x += 3) comb.Set(x, 1, true);
    InkBits all = comb;
    EXPECT_EQ(PruneBits(all, 3), 1000);
    int64_t asked = 0;
    core::QuietProgress second([&] { return ++asked >= 2; });
    InkBits some = comb;
    EXPECT_EQ(PruneBits(some, 3, &second), -1);
    EXPECT_NE(some, comb);
    EXPECT_NE(some, all);
}

}  // namespace
}  // namespace rastovec::enhance

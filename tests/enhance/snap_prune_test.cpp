// Snap Edges and Prune on bits: drawn cases of each rule, Snap Edges against a plain per-pixel
// version of its rule on random pictures, and both identical on one thread and on many.
#include "enhance/prune.h"
#include "enhance/snap_edges.h"
#include "tests/enhance/clean_fixtures.h"
#include "tests/support/worker_threads.h"

#include "core/progress_sink.h"

#include <gtest/gtest.h>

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

TEST(Prune, RemovesTheShortBranchOfAYAndKeepsTheLongOnes) {
    // From the junction (4, 4): two arms of four pixels, a stem of six.
    int64_t branches = 0;
    EXPECT_EQ(Pruned(kY, 5, &branches), (Art{
                                            ".........",
                                            ".........",
                                            ".........",
                                            ".........",
                                            "....#....",
                                            "....#....",
                                            "....#....",
                                            "....#....",
                                            "....#....",
                                            "....#....",
                                        }));
    EXPECT_EQ(branches, 2);
    EXPECT_EQ(Pruned(kY, 4), kY);  // "shorter than": four pixels stay at a length of 4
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

TEST(Prune, RepeatsUntilNoShortBranchIsLeft) {
    // A fork of two prongs (2 pixels each) at the end of a side branch of 3 on a long line:
    // the prongs go first, then the side branch is a short end branch and goes too.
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
    EXPECT_EQ(branches, 3);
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
    // At 4 every branch of the T is short: all three go together, the junction pixel stays.
    EXPECT_EQ(Pruned(t, 4), (Art{"...#...", ".......", ".......", "......."}));
}

TEST(Prune, LeavesThickInkAlone) {
    const Art blob = {"......", ".####.", ".####.", ".####.", "......"};
    EXPECT_EQ(Pruned(blob, 50), blob);
}

TEST(Prune, ACancelBeforeAPassStopsIt) {
    InkBits bits = BitsOf(kY);
    core::QuietProgress cancelled([] { return true; });
    EXPECT_EQ(PruneBits(bits, 5, &cancelled), -1);
    EXPECT_EQ(ArtOf(bits), kY);
}

}  // namespace
}  // namespace rastovec::enhance

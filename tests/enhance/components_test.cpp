// Despeckle and Fill Holes on bits: the size limits, 8-connected ink against 4-connected
// background, the border, and the run-based labelling against a plain flood fill on random
// pictures, on one thread and on many.
#include "enhance/components.h"
#include "tests/enhance/clean_fixtures.h"
#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace rastovec::enhance {
namespace {

using testing::Art;
using testing::ArtOf;
using testing::BitsOf;

// The reference: flood fill from every unvisited pixel of the kind, with an explicit stack.
// Components of at most maxArea pixels (holes: not touching the border) get `to`.
InkBits FloodReference(const InkBits& in, bool ink, bool eight, int64_t maxArea, bool holesOnly) {
    // Results go into a copy while the tests read the unchanged input, so turning over one
    // component cannot join or split those found later.
    InkBits out = in;
    std::vector<uint8_t> seen(static_cast<size_t>(in.width) * static_cast<size_t>(in.height), 0);
    for (int32_t y0 = 0; y0 < in.height; ++y0)
        for (int32_t x0 = 0; x0 < in.width; ++x0) {
            // A component is entered at its first pixel in row order; its other pixels are already
            // marked when the scan reaches them.
            if (in.Get(x0, y0) != ink || seen[static_cast<size_t>(y0) * in.width + x0]) continue;
            std::vector<std::pair<int32_t, int32_t>> stack{{x0, y0}}, member;
            // Pixels are marked when pushed, not when popped. Otherwise one with several
            // neighbours could be stacked twice and counted twice in the area.
            seen[static_cast<size_t>(y0) * in.width + x0] = 1;
            bool border = false;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                member.push_back({x, y});
                // One pixel on the outermost row or column is enough, and the flag then holds for
                // the whole component.
                border = border || x == 0 || y == 0 || x == in.width - 1 || y == in.height - 1;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // With eight false, steps that change both x and y are skipped, leaving
                        // the four side neighbours.
                        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                        const int32_t nx = x + dx, ny = y + dy;
                        // This must come before the next line, which would otherwise index seen
                        // outside the picture.
                        if (nx < 0 || ny < 0 || nx >= in.width || ny >= in.height) continue;
                        if (in.Get(nx, ny) != ink || seen[static_cast<size_t>(ny) * in.width + nx]) continue;
                        seen[static_cast<size_t>(ny) * in.width + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
            // The limit is inclusive: 5 pixels stay at maxArea 4 and go at 5. The size is known
            // only once the stack is empty, so pixels change after the fill.
            if (static_cast<int64_t>(member.size()) <= maxArea && !(holesOnly && border))
                for (const auto& [x, y] : member) out.Set(x, y, !ink);
        }
    return out;
}

// The left square has 4 pixels and the right shape 5, so limits 3, 4 and 5 remove none, one and
// both. The calls edit in place, hence a fresh copy for each limit.
TEST(Despeckle, AComponentOfNPixelsGoesAndOneOfNPlusOneStays) {
    const Art art = {
        "..........",
        ".##....##.",
        ".##....##.",
        "........#.",
        "..........",
    };
    InkBits bits = BitsOf(art);
    EXPECT_EQ(RemoveSmallInk(bits, 4), 1);
    EXPECT_EQ(ArtOf(bits), (Art{
                               "..........",
                               ".......##.",
                               ".......##.",
                               "........#.",
                               "..........",
                           }));
    InkBits both = BitsOf(art);
    EXPECT_EQ(RemoveSmallInk(both, 3), 0);
    EXPECT_EQ(ArtOf(both), art);
    InkBits none = BitsOf(art);
    EXPECT_EQ(RemoveSmallInk(none, 5), 2);
    EXPECT_EQ(ArtOf(none), Art(5, ".........."));
}

TEST(Despeckle, InkTouchingAtACornerIsOneComponent) {
    // Two pieces of two pixels meet diagonally: one component of four.
    const Art art = {
        "##....",
        "..##..",
        "......",
        "....#.",
    };
    InkBits bits = BitsOf(art);
    // If corners did not connect, the two pairs would count as 2 pixels each and go as well,
    // giving 3 instead of 1.
    EXPECT_EQ(RemoveSmallInk(bits, 3), 1);  // only the lone pixel
    EXPECT_EQ(ArtOf(bits), (Art{"##....", "..##..", "......", "......"}));
}

TEST(Despeckle, ALargeComponentStaysWhateverItsShape) {
    // A thin diagonal line of 7 pixels against a limit of 6.
    const Art art = {"#......", ".#.....", "..#....", "...#...", "....#..", ".....#.", "......#"};
    InkBits bits = BitsOf(art);
    // Joined only by corners, the line counts as 7 pixels; by sides alone it would be seven single
    // pixels, all within the limit.
    EXPECT_EQ(RemoveSmallInk(bits, 6), 0);
    EXPECT_EQ(ArtOf(bits), art);
}

TEST(FillHoles, ABackgroundRegionBehindADiagonalWallIsAHole) {
    // The inside meets the outside only at corners: 4-connected, it is enclosed (5 pixels).
    const Art art = {
        "...#...",
        "..#.#..",
        ".#...#.",
        "..#.#..",
        "...#...",
    };
    InkBits bits = BitsOf(art);
    // This call must leave the bits untouched, because the next one goes on with the same object.
    EXPECT_EQ(FillSmallHoles(bits, 4), 0);
    EXPECT_EQ(ArtOf(bits), art);
    EXPECT_EQ(FillSmallHoles(bits, 5), 1);
    EXPECT_EQ(ArtOf(bits), (Art{"...#...", "..###..", ".#####.", "..###..", "...#..."}));
}

TEST(FillHoles, ARegionTouchingTheBorderIsNoHole) {
    const Art art = {
        "#.###",
        "#.#.#",
        "###.#",
        "#...#",
        "#####",
    };
    // The gap at the top reaches the border; the pocket inside does not.
    InkBits bits = BitsOf(art);
    // The limit is far above both regions, so size decides nothing: the 2-pixel gap stays because
    // of the border, and the 5-pixel pocket is filled.
    EXPECT_EQ(FillSmallHoles(bits, 100), 1);
    EXPECT_EQ(ArtOf(bits), (Art{"#.###", "#.###", "#####", "#####", "#####"}));
}

TEST(FillHoles, TheWholeBackgroundAtTheRightEdgeIsNoHole) {
    InkBits bits = BitsOf({"###.", "#.#.", "###."});
    // The last column, x = 3, is the outer background; the single enclosed pixel at (1, 1) is the
    // one hole.
    EXPECT_EQ(FillSmallHoles(bits, 100), 1);
    EXPECT_EQ(ArtOf(bits), (Art{"###.", "###.", "###."}));
}

TEST(Components, RandomPicturesMatchTheFloodFillOnEveryThreadCount) {
    // One generator serves all the cases in turn, so adding or reordering cases changes the
    // pictures of those after it.
    std::mt19937 rng(18);
    struct Case {
        int32_t width, height;
        double density;
        bool clumps;
    };
    // Widths 63, 64 and 65 lie just below, on and just above a multiple of 64, and 129 is one past
    // 128.
    for (const Case c : {Case{1, 1, 0.5, false}, Case{63, 7, 0.3, false}, Case{64, 40, 0.45, true},
                         Case{65, 33, 0.5, true}, Case{200, 300, 0.55, true}, Case{129, 517, 0.4, false}}) {
        const InkBits in = testing::RandomInk(c.width, c.height, c.density, c.clumps, rng);
        for (const int64_t limit : {int64_t{1}, int64_t{3}, int64_t{12}, int64_t{1000}}) {
            // Ink is followed across corners and removed even at the border; background, below,
            // goes by sides only and is spared there.
            const InkBits specks = FloodReference(in, true, true, limit, false);
            const InkBits holes = FloodReference(in, false, false, limit, true);
            for (const int threads : {1, 3, 16}) {
                testing::ScopedWorkerThreads scoped(threads);
                // Both functions change their argument, so every thread count starts again from
                // the same input and is held to the same reference.
                InkBits a = in, b = in;
                RemoveSmallInk(a, limit);
                FillSmallHoles(b, limit);
                EXPECT_TRUE(a == specks) << c.width << "x" << c.height << " limit " << limit << " threads " << threads;
                EXPECT_TRUE(b == holes) << c.width << "x" << c.height << " limit " << limit << " threads " << threads;
            }
        }
    }
}

TEST(Components, ZeroLimitsChangeNothing) {
    InkBits bits = BitsOf({"#..", ".#.", "#.#"});
    const InkBits before = bits;
    // The smallest component has one pixel, so a limit of 0 matches none.
    EXPECT_EQ(RemoveSmallInk(bits, 0), 0);
    EXPECT_EQ(FillSmallHoles(bits, 0), 0);
    EXPECT_TRUE(bits == before);
}

}  // namespace
}  // namespace rastovec::enhance

// The clean-up operations: Done, Cancelled and Failed with their messages and counts, without
// any platform; Prune on a thinned drawing the same on every thread count, leaving no short
// branch, and on thinned random ink as the plain shortest-first rule gives it; the picture
// unchanged by every failure and cancel.
#include "ops/clean_ops.h"
#include "ops/extract_ops.h"
#include "tests/enhance/clean_fixtures.h"
#include "tests/enhance/prune_reference.h"
#include "tests/ops/ops_fixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/picture_copy.h"
#include "tests/support/worker_threads.h"

#include "core/memory_budget.h"
#include "enhance/ink_bits.h"
#include "res/string_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace rastovec::ops {
namespace {

using CleanOps = testing::NoPlatform;
using Operation = std::function<Result(core::DibImage&, core::ProgressSink&)>;

// Gives the seven operations one signature, so that the tests below can run them in a loop with
// fixed settings. Despeckle returns a larger structure, of which only `result` is passed on; its
// hole count has to be checked by a direct call. Names and order both matter: the tests tell the
// point operations from the ink ones by name, and the noise test takes despeckle as entry 3,
// counted from 0.
std::vector<std::pair<std::string, Operation>> Operations() {
    return {
        {"negative", [](core::DibImage& i, core::ProgressSink& p) { return Negative(i, p); }},
        {"brightness", [](core::DibImage& i, core::ProgressSink& p) { return Brightness(i, {40}, p); }},
        {"contrast", [](core::DibImage& i, core::ProgressSink& p) { return Contrast(i, {-40}, p); }},
        {"despeckle", [](core::DibImage& i, core::ProgressSink& p) { return Despeckle(i, {30, 10}, p).result; }},
        {"fill holes", [](core::DibImage& i, core::ProgressSink& p) { return FillHoles(i, {16}, p); }},
        {"snap edges", [](core::DibImage& i, core::ProgressSink& p) { return SnapEdges(i, p); }},
        {"prune", [](core::DibImage& i, core::ProgressSink& p) { return Prune(i, {10}, p); }},
    };
}

core::DibImage Drawing() {
    core::DibImage drawing;
    // EXPECT and not ASSERT, because a GoogleTest ASSERT needs a function that returns void. A
    // failed load is reported, and the calling test still goes on.
    EXPECT_TRUE(rastovec::testing::LoadSampleDrawing(drawing));
    return drawing;
}

TEST_F(CleanOps, EachIsDoneOnTheDrawingAndCountsWhatItDid) {
    const core::DibImage drawing = Drawing();
    for (const auto& [name, operation] : Operations()) {
        // Each operation starts from a fresh copy, since it changes the picture in place;
        // `drawing` stays as the reference for all of them.
        core::DibImage image = rastovec::testing::ExactCopy(drawing);
        core::QuietProgress progress;
        const Result result = operation(image, progress);
        EXPECT_EQ(result.outcome, Outcome::Done) << name;
        EXPECT_FALSE(rastovec::testing::SamePicture(image, drawing)) << name << " changed nothing";
        // The point operations are left out here: for them the test asks only for Done and a
        // changed picture, not for a count.
        if (name != "negative" && name != "brightness" && name != "contrast") {
            EXPECT_GT(result.nCount, 0) << name;
        }
    }
    core::DibImage image = rastovec::testing::ExactCopy(drawing);
    core::QuietProgress progress;
    // Called directly, with the same settings as in the table, because the table's entry drops
    // `nHoles`.
    const DespeckleResult both = Despeckle(image, {30, 10}, progress);
    EXPECT_GT(both.result.nCount, 0);
    EXPECT_GT(both.nHoles, 0);
}

TEST_F(CleanOps, NoPictureFailsWithItsMessageAndACancelIsCancelled) {
    const core::DibImage drawing = Drawing();
    for (const auto& [name, operation] : Operations()) {
        core::DibImage none;
        core::QuietProgress progress;
        // The empty picture must be turned down with the message of the clean-up operations, and
        // must still be empty afterwards.
        const Result failed = operation(none, progress);
        EXPECT_EQ(failed.outcome, Outcome::Failed) << name;
        EXPECT_EQ(failed.message.id, res::IDS_CLEAN_NO_PICTURE) << name;
        EXPECT_TRUE(none.IsEmpty());

        core::DibImage image = rastovec::testing::ExactCopy(drawing);
        // This sink answers yes from the first time it is asked, so wherever an operation first
        // looks for a cancel, it has to end there with a count of 0 and the picture as it came in.
        core::QuietProgress cancel([] { return true; });
        const Result cancelled = operation(image, cancel);
        EXPECT_EQ(cancelled.outcome, Outcome::Cancelled) << name;
        EXPECT_EQ(cancelled.nCount, 0) << name;
        EXPECT_TRUE(rastovec::testing::SamePicture(image, drawing)) << name;
    }
}

TEST_F(CleanOps, PruneOfAThinnedDrawingIsTheSameOnEveryThreadCountAndFinal) {
    core::DibImage thinned = Drawing();
    core::QuietProgress progress;
    ASSERT_TRUE(Thin(thinned, {ThinMethod::Stentiford}, progress).Succeeded());
    core::DibImage one = rastovec::testing::ExactCopy(thinned);
    Result first;
    {
        // The inner block destroys the one-thread setting before the loop below makes its own, so
        // that two of them never overlap.
        rastovec::testing::ScopedWorkerThreads threads(1);
        first = Prune(one, {10}, progress);
    }
    ASSERT_EQ(first.outcome, Outcome::Done);
    EXPECT_GT(first.nCount, 0);
    for (const int n : {2, 16}) {
        rastovec::testing::ScopedWorkerThreads threads(n);
        core::DibImage many = rastovec::testing::ExactCopy(thinned);
        // Both the count and the picture are compared with the one-thread run: equal counts alone
        // would not show that the same branches went.
        EXPECT_EQ(Prune(many, {10}, progress).nCount, first.nCount) << n;
        EXPECT_TRUE(rastovec::testing::SamePicture(many, one)) << n << ": " << rastovec::testing::FirstDifference(many, one);
    }
    // Pruning again finds no branch shorter than the length, and a longer length finds more.
    core::DibImage again = rastovec::testing::ExactCopy(one);
    // This run must leave `again` equal to `one`, so the longer length below starts from the same
    // pruned picture. The run with 40 comes last because it does change the picture.
    EXPECT_EQ(Prune(again, {10}, progress).nCount, 0);
    EXPECT_TRUE(rastovec::testing::SamePicture(again, one));
    EXPECT_GT(Prune(again, {40}, progress).nCount, 0);
}

TEST_F(CleanOps, PruneOfThinnedRandomInkMatchesTheShortestFirstRuleWithFullRescans) {
    // Clumps of random ink thinned by both methods: the thinning engines' own junctions,
    // staircases and corners, which drawn fixtures do not cover.
    std::mt19937 rng(42);
    // Adds up what the reference removed in all the comparisons, for the check at the end.
    int64_t removedInAll = 0;
    for (int round = 0; round < 6; ++round) {
        // One generator runs on through the rounds, so each round draws new clumps while the fixed
        // seed keeps the whole test repeatable. Both thinning methods of a round work on the same
        // clumps.
        const enhance::InkBits clumps = rastovec::testing::RandomInk(90, 70, 0.45, true, rng);
        for (const ThinMethod method : {ThinMethod::ZhangSuen, ThinMethod::Stentiford}) {
            // Built anew for each method, because Thin changes the picture in place and the second
            // method must not start from the first one's skeleton.
            core::DibImage picture = rastovec::testing::PictureOf(rastovec::testing::ArtOf(clumps), 1);
            core::QuietProgress progress;
            ASSERT_TRUE(Thin(picture, {method}, progress).Succeeded());
            const enhance::InkBits thinned = enhance::ReadInk(picture);
            for (const int64_t length : {3, 6, 10, 25}) {
                // The reference prunes this copy in place and returns its count. Every length
                // starts again from `thinned`, so a result for 25 does not build on the one for
                // 10.
                enhance::InkBits expected = thinned;
                const int64_t removed = rastovec::testing::PlainPrune(expected, length);
                removedInAll += removed;
                core::DibImage pruned = rastovec::testing::ExactCopy(picture);
                const Result result = Prune(pruned, {length}, progress);
                ASSERT_EQ(result.outcome, Outcome::Done);
                EXPECT_EQ(result.nCount, removed) << "round " << round << ", length " << length;
                EXPECT_TRUE(enhance::ReadInk(pruned) == expected) << "round " << round << ", length " << length;
            }
        }
    }
    // Guards against agreement on nothing. There are 6 rounds, 2 methods and 4 lengths, so 48
    // comparisons, and the sum asks for more than 41 removals in each on average.
    EXPECT_GT(removedInAll, 2000);
}

TEST_F(CleanOps, EveryOneIsTheSameOnOneThreadAndOnSixteen) {
    const core::DibImage drawing = Drawing();
    for (const auto& [name, operation] : Operations()) {
        core::DibImage one = rastovec::testing::ExactCopy(drawing);
        core::QuietProgress progress;
        {
            // The reference run, in a block of its own so that its setting is gone before the
            // sixteen threads are asked for.
            rastovec::testing::ScopedWorkerThreads threads(1);
            ASSERT_TRUE(operation(one, progress).Succeeded()) << name;
        }
        rastovec::testing::ScopedWorkerThreads threads(16);
        core::DibImage many = rastovec::testing::ExactCopy(drawing);
        ASSERT_TRUE(operation(many, progress).Succeeded()) << name;
        EXPECT_TRUE(rastovec::testing::SamePicture(many, one)) << name;
    }
}

// Runs the operation under budgets from 1 KiB to 64 MiB: each result is the whole one or the
// picture as it was with the out-of-storage message. Returns the largest budget that failed.
uint64_t LargestFailingBudget(const std::string& name, const Operation& operation, const core::DibImage& picture) {
    // The whole result, made before any budget is set; each run that succeeds under a budget must
    // match it exactly.
    core::DibImage full = rastovec::testing::ExactCopy(picture);
    core::QuietProgress progress;
    EXPECT_TRUE(operation(full, progress).Succeeded()) << name;
    uint64_t largest = 0;
    // Doubles from 2^10 to 2^26 bytes, the last one included: 17 runs for each operation.
    for (uint64_t budget = 1024; budget <= (uint64_t{64} << 20); budget *= 2) {
        core::DibImage image = rastovec::testing::ExactCopy(picture);
        // Set only after the copy is made and lifted straight after the operation, so that the
        // limit holds for the operation alone and not for the test's own copies and comparisons.
        core::SetMemoryBudgetForTesting(budget);
        core::QuietProgress limited;
        const Result result = operation(image, limited);
        core::SetMemoryBudgetForTesting(std::nullopt);
        if (result.Succeeded()) {
            EXPECT_TRUE(rastovec::testing::SamePicture(image, full)) << name << " budget " << budget;
        } else {
            EXPECT_EQ(result.message.id, res::IDS_OUT_OF_STORAGE_NEW_IMAGE) << name << " budget " << budget;
            EXPECT_TRUE(rastovec::testing::SamePicture(image, picture)) << name << " budget " << budget;
            // The budgets rise, so the last failure stored is the largest. A return of 0 means
            // that even 1 KiB was enough.
            largest = budget;
        }
    }
    // Fails if the run with the full 64 MiB did not succeed, since `largest` is then exactly that
    // budget.
    EXPECT_LT(largest, uint64_t{64} << 20) << name << " never succeeded";
    return largest;
}

TEST_F(CleanOps, UnderAnyMemoryBudgetTheResultIsWholeOrThePictureUnchanged) {
    const core::DibImage drawing = Drawing();
    for (const auto& [name, operation] : Operations()) {
        const uint64_t largest = LargestFailingBudget(name, operation, drawing);
        // The point operations need no memory of their own; the ink ones fail under the small
        // budgets.
        const bool point = name == "negative" || name == "brightness" || name == "contrast";
        // Works both ways: an ink operation has to fail at least once, which shows that the budget
        // reaches it, and a point operation must not fail even at 1 KiB.
        EXPECT_EQ(largest > 0, !point) << name;
    }
    // Noise has far more runs than its bits take: Despeckle fails after it had the bits, in its
    // labelling, and must still leave the picture as it was.
    std::mt19937 rng(9);
    core::DibImage noise;
    noise.Create(300, 300, 24);
    for (int32_t y = 1; y <= 300; ++y)
        for (int32_t x = 1; x <= 300; ++x) {
            // Each pixel is black or white by the lowest bit of the next random number, which
            // breaks the rows into very short runs. Pixel coordinates count from 1 here.
            const uint8_t v = rng() % 2 ? 0 : 255;
            noise.SetPixel(x, y, v, v, v);
        }
    // One bit for each pixel, with rows rounded up to whole 64-bit words: (300 + 63) / 64 is 5
    // words, so 40 bytes a row and 12000 bytes for 300 rows.
    const uint64_t bitsBytes = (300 + 63) / 64 * 8 * 300;
    // Twice the bits is 24000 bytes. The budgets are powers of two, so the largest failing one
    // must be at least 32768, where the bits themselves fit easily and the failure has to come
    // from a later step.
    EXPECT_GT(LargestFailingBudget("despeckle of noise", Operations()[3].second, noise), 2 * bitsBytes);
}

}  // namespace
}  // namespace rastovec::ops

// The fast grey scale and thresholding against the plain ones: the same bytes and the same
// progress record on random pictures of every depth (odd widths included), with and without a
// Cancel, on one to sixteen worker threads, in one and in several blocks of rows, and on the
// sample drawing.
#include "tests/support/window_progress.h"
#include "core/headless_platform.h"
#include "core/parallel.h"
#include "enhance/grey_threshold.h"
#include "enhance_fixtures.h"
#include "tests/support/event_record.h"
#include "tests/support/fixtures.h"
#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rastovec::enhance {
namespace {

using Event = core::HeadlessPlatform::Event;
using Operation = std::function<bool(core::DibImage&)>;

struct Outcome {
    core::DibImage picture;
    bool result = false;
    std::vector<Event> events;
};

// Runs an operation on a copy of the input under a fresh platform, Cancel pressed at the given
// check (0: never).
Operation GreyWith(core::Variant variant) {
    return [variant](core::DibImage& i) { return ConvertToGrey(i, rastovec::testing::Window(), variant); };
}

Outcome RunOn(const core::DibImage& input, const Operation& op, int64_t cancelAt) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    Outcome out{testing::Clone(input), false, {}};
    platform.CancelAtCheck(cancelAt);
    out.result = op(out.picture);
    out.events = platform.Events();
    return out;
}

void ExpectSame(const core::DibImage& input, const Operation& plain, const Operation& fast, int64_t cancelAt,
                const std::string& what) {
    const Outcome p = RunOn(input, plain, cancelAt);
    const Outcome f = RunOn(input, fast, cancelAt);
    EXPECT_EQ(p.result, f.result) << what;
    EXPECT_EQ(testing::FirstDifference(p.picture, f.picture), "") << what;
    EXPECT_EQ(testing::RecordDifference(p.events, f.events), "") << what;
}

uint32_t RandomBound(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    if (rng() % 3 == 0) {
        const auto g = static_cast<uint8_t>(byte(rng));
        return PackColour(g, g, g);
    }
    return PackColour(static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)));
}

TEST(GreyThresholdFast, MatchesPlainOnRandomPicturesOfEveryDepth) {
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int32_t> width(1, 37), height(1, 19);
    for (uint16_t depth : {1, 4, 8, 24}) {
        for (int n = 0; n < 60; ++n) {
            const core::DibImage input = testing::RandomPicture(depth, width(rng), height(rng), rng);
            uint32_t lower = RandomBound(rng), upper = RandomBound(rng);
            if (n % 2 && lower > upper) std::swap(lower, upper);
            const int64_t cancelAt = n % 4 == 3 ? 1 + static_cast<int64_t>(rng() % 12) : 0;
            const std::string what = "depth " + std::to_string(depth) + " " + std::to_string(input.GetWidth()) + "x" +
                                     std::to_string(input.GetHeight()) + " cancel " + std::to_string(cancelAt);
            ExpectSame(input, GreyWith(core::Variant::Plain), GreyWith(core::Variant::Fast), cancelAt, "grey " + what);
            ExpectSame(input, [=](core::DibImage& i) { return Threshold(i, lower, upper, rastovec::testing::Window(), core::Variant::Plain); },
                       [=](core::DibImage& i) { return Threshold(i, lower, upper, rastovec::testing::Window(), core::Variant::Fast); }, cancelAt, "threshold " + what);
        }
    }
}

void ExpectGreyAndThresholdSame(const core::DibImage& input, int64_t cancelAt, const std::string& what) {
    ExpectSame(input, GreyWith(core::Variant::Plain), GreyWith(core::Variant::Fast), cancelAt, "grey " + what);
    ExpectSame(input, [](core::DibImage& i) { return Threshold(i, 0x102030, 0xA0B0C0, rastovec::testing::Window(), core::Variant::Plain); },
               [](core::DibImage& i) { return Threshold(i, 0x102030, 0xA0B0C0, rastovec::testing::Window(), core::Variant::Fast); }, cancelAt,
               "threshold " + what);
}

TEST(GreyThresholdFast, MatchesPlainOnPicturesSplitOverEveryNumberOfWorkers) {
    // Just over 1 MiB of pixels: shared among up to sixteen workers in one block of rows. Cancel
    // lands at the first row and inside the rows of a later worker.
    std::mt19937 rng(31);
    for (uint16_t depth : {8, 24}) {
        const core::DibImage input = testing::RandomPicture(depth, depth == 24 ? 701 : 2101, 600, rng);
        for (int n : {1, 2, 3, 7, 16}) {
            testing::ScopedWorkerThreads threads(n);
            for (int64_t cancelAt : {int64_t{0}, int64_t{1}, int64_t{457}}) {
                ExpectGreyAndThresholdSame(input, cancelAt, "depth " + std::to_string(depth) + " threads " + std::to_string(n) +
                                                                " cancel " + std::to_string(cancelAt));
            }
        }
    }
}

TEST(GreyThresholdFast, MatchesPlainOnLargePicturesInSeveralBlocks) {
    // About 20 MB of 24-bit pixels on two workers: two blocks of rows, the second one short.
    // Cancel lands at the first row, inside the first block and inside the second; and the
    // 8-bit picture is one block shared by the two.
    testing::ScopedWorkerThreads threads(2);
    std::mt19937 rng(99);
    const core::DibImage wide = testing::RandomPicture(24, 2801, 2400, rng);
    for (int64_t cancelAt : {int64_t{0}, int64_t{1}, int64_t{1500}, int64_t{2200}})
        ExpectGreyAndThresholdSame(wide, cancelAt, "depth 24 cancel " + std::to_string(cancelAt));
    const core::DibImage palette = testing::RandomPicture(8, 1999, 1200, rng);
    for (int64_t cancelAt : {int64_t{0}, int64_t{300}, int64_t{1100}})
        ExpectGreyAndThresholdSame(palette, cancelAt, "depth 8 cancel " + std::to_string(cancelAt));
}

TEST(GreyThresholdFast, MatchesPlainOnTheSampleDrawing) {
    core::DibImage drawing;
    ASSERT_TRUE(testing::LoadSampleDrawing(drawing));
    for (int n : {1, 2, 3, 7, 16}) {
        testing::ScopedWorkerThreads threads(n);
        ExpectSame(drawing, GreyWith(core::Variant::Plain), GreyWith(core::Variant::Fast), 0, "grey, threads " + std::to_string(n));
        ExpectSame(drawing, [](core::DibImage& i) { return Threshold(i, 0x404040, 0xC0C0C0, rastovec::testing::Window(), core::Variant::Plain); },
                   [](core::DibImage& i) { return Threshold(i, 0x404040, 0xC0C0C0, rastovec::testing::Window(), core::Variant::Fast); }, 0,
                   "threshold, threads " + std::to_string(n));
    }
}

}  // namespace
}  // namespace rastovec::enhance

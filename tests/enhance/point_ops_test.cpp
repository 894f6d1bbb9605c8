// Negative, Brightness and Contrast: the tables against their formulas for every level and
// value, the clamping at the ends, 24-bit pixels against palette pictures (whose colour table
// alone changes), and the pictures the engines refuse or a cancel leaves.
#include "enhance/point_ops.h"
#include "tests/enhance/enhance_fixtures.h"
#include "tests/support/worker_threads.h"

#include "res/string_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace rastovec::enhance {
namespace {

using testing::Rgb;

// The cast drops any fraction, so callers round first; this only limits the value to a byte's
// range.
int Clamp255(double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0)); }

// Recomputes both tables in floating point for each level and compares all 256 entries.
TEST(PointOps, TablesFollowTheirFormulasForEveryLevel) {
    for (int v = kLevelMin; v <= kLevelMax; ++v) {
        const ChannelTable brightness = BrightnessTable(v), contrast = ContrastTable(v);
        // std::round takes halves away from zero; the quotients below are exact where they
        // end in a half, so the reference rounds as the formula means.
        const double shift = std::round(v * 255 / 100.0);
        // Brightness adds one shift, rounded once per level, to every x. Contrast scales the
        // distance from 128 and rounds that before adding 128 back: level 50 takes 100 to -28 *
        // 1.5 = -42, so to 86.
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(brightness[x], Clamp255(x + shift)) << "v " << v << " x " << x;
            ASSERT_EQ(contrast[x], Clamp255(std::round((x - 128) * (100 + v) / 100.0) + 128)) << "v " << v << " x " << x;
        }
    }
    EXPECT_EQ(NegativeTable()[0], 255);
    EXPECT_EQ(NegativeTable()[200], 55);
}

TEST(PointOps, LevelsClampAtTheEndsAndRoundHalvesAwayFromZero) {
    EXPECT_EQ(BrightnessTable(100)[0], 255);
    EXPECT_EQ(BrightnessTable(-100)[255], 0);
    EXPECT_EQ(BrightnessTable(10)[0], 26);    // 25.5
    // Only the shift is rounded, to -26. Rounding the sum 74.5 instead would give 75.
    EXPECT_EQ(BrightnessTable(-10)[100], 74); // -25.5
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(BrightnessTable(0)[x], x);
        EXPECT_EQ(ContrastTable(0)[x], x);
        // The factor (100 + v) / 100 is 0 here, so every distance from 128 vanishes.
        EXPECT_EQ(ContrastTable(-100)[x], 128);
    }
    EXPECT_EQ(ContrastTable(100)[0], 0);
    // The factor is 2: 130 lies 2 above the middle and moves to 4 above it. For 200 the result
    // would be 128 + 144 = 272, which clamps to 255.
    EXPECT_EQ(ContrastTable(100)[130], 132);
    EXPECT_EQ(ContrastTable(100)[200], 255);
    EXPECT_EQ(ContrastTable(1)[78], 77);  // -50.5 rounds to -51
    // Levels beyond the range are taken as its ends.
    EXPECT_EQ(BrightnessTable(500), BrightnessTable(100));
    EXPECT_EQ(ContrastTable(-500), ContrastTable(-100));
}

TEST(PointOps, TwentyFourBitPixelsChangeEveryChannelByTheTableOnEveryThreadCount) {
    std::mt19937 rng(3);
    const core::DibImage source = testing::RandomPicture(24, 301, 207, rng);
    // Pairs a command with the table it should apply, so one loop can check them all.
    struct Case {
        const char* name;
        ChannelTable table;
        std::function<bool(core::DibImage&, core::ProgressSink&)> run;
    };
    std::vector<Case> cases = {
        {"negative", NegativeTable(), [](core::DibImage& i, core::ProgressSink& p) { return Negative(i, p); }},
        {"contrast 37", ContrastTable(37), [](core::DibImage& i, core::ProgressSink& p) { return Contrast(i, 37, p); }}};
    // The level is captured by value because the commands run after this loop has ended.
    for (const int v : {-100, -57, -10, 10, 33, 100})
        cases.push_back({"brightness", BrightnessTable(v), [v](core::DibImage& i, core::ProgressSink& p) { return Brightness(i, v, p); }});
    for (const Case& c : cases) {
        core::DibImage expected = testing::Clone(source);
        // One table serves all three channels, so the bytes are mapped without regard to their
        // order. The loop stops at 3 * width: a row of 301 pixels has 903 bytes and is stored as
        // 904, and the last byte stays as cloned.
        for (int32_t y = 1; y <= source.GetHeight(); ++y)
            for (int32_t i = 0; i < 3 * source.GetWidth(); ++i) expected.RowBits(y)[i] = c.table[source.RowBits(y)[i]];
        for (const int threads : {1, 16}) {
            testing::ScopedWorkerThreads scoped(threads);
            // The commands work in place, so each thread count needs a new copy of the source.
            core::DibImage image = testing::Clone(source);
            core::QuietProgress progress;
            ASSERT_TRUE(c.run(image, progress)) << c.name;
            EXPECT_TRUE(testing::SamePicture(image, expected)) << c.name << ": " << testing::FirstDifference(image, expected);
        }
    }
}

TEST(PointOps, PalettePicturesChangeOnlyTheirColourTable) {
    std::mt19937 rng(4);
    for (const uint16_t depth : {1, 4, 8}) {
        const core::DibImage source = testing::RandomPicture(depth, 37, 11, rng);
        // Clone rather than the copy constructor: a copied palette picture holds no colour table
        // and would be refused.
        core::DibImage image = testing::Clone(source);
        core::QuietProgress progress;
        ASSERT_TRUE(Negative(image, progress));
        // Must stop the test on a mismatch, since std::equal below takes the second range to be as
        // long as the first.
        ASSERT_EQ(image.GetBitsSize(), source.GetBitsSize());
        EXPECT_TRUE(std::equal(image.GetBits(), image.GetBits() + image.GetBitsSize(), source.GetBits())) << depth;
        // A table has 2, 16 or 256 entries of four bytes: three colour bytes, which are inverted,
        // and a reserved one, which is kept.
        for (int i = 0; i < (1 << depth); ++i) {
            const uint8_t* was = source.GetColorTable() + 4 * i;
            const uint8_t* now = image.GetColorTable() + 4 * i;
            EXPECT_EQ(now[0], 255 - was[0]);
            EXPECT_EQ(now[1], 255 - was[1]);
            EXPECT_EQ(now[2], 255 - was[2]);
            EXPECT_EQ(now[3], was[3]) << "reserved byte of entry " << i;
        }
        // Level -100 gives a shift of -255, which takes every channel to 0 whatever the random
        // colours were.
        core::DibImage bright = testing::Clone(source);
        ASSERT_TRUE(Brightness(bright, -100, progress));
        for (int i = 0; i < (1 << depth); ++i) EXPECT_EQ(testing::TableEntry(bright, i), (Rgb{0, 0, 0}));
    }
}

TEST(PointOps, NegativeOfEachDepthTwiceIsThePictureItself) {
    std::mt19937 rng(5);
    for (const uint16_t depth : {1, 4, 8, 24}) {
        const core::DibImage source = testing::RandomPicture(depth, 19, 7, rng);
        core::DibImage image = testing::Clone(source);
        core::QuietProgress progress;
        ASSERT_TRUE(Negative(image, progress));
        // Without this check a command that does nothing would pass. No byte is its own negative,
        // as 255 is odd.
        EXPECT_FALSE(testing::SamePicture(image, source)) << depth;
        // 255 - (255 - x) is x for every byte, so nothing is lost to clamping or rounding.
        ASSERT_TRUE(Negative(image, progress));
        EXPECT_TRUE(testing::SamePicture(image, source)) << depth;
    }
}

TEST(PointOps, RefusedPicturesAreLeftAsTheyWereWithTheirMessage) {
    // A picture the engine must refuse and the id of the one message it must report.
    struct Case {
        core::DibImage image;
        unsigned message;
    };
    std::vector<Case> cases;
    cases.push_back({core::DibImage{}, res::IDS_CLEAN_NO_PICTURE});
    // A pixel backup of a palette picture holds no colour table.
    const core::DibImage palette = testing::PalettePicture(8, {{1, 2, 3}}, 4, 4);
    cases.push_back({core::DibImage(palette), res::IDS_CLEAN_NO_PICTURE});
    core::DibImage flat;
    flat.Create(0, 5, 24);
    cases.push_back({std::move(flat), res::IDS_CLEAN_NO_PICTURE});
    // Takes the header and table block, then the pixels if there are any, so pictures without
    // pixel data can be compared too.
    const auto bytesOf = [](const core::DibImage& image) {
        std::vector<uint8_t> bytes(image.GetInfo(), image.GetInfo() + image.GetInfoSize());
        if (image.GetBits()) bytes.insert(bytes.end(), image.GetBits(), image.GetBits() + image.GetBitsSize());
        return bytes;
    };
    for (Case& c : cases) {
        const std::vector<uint8_t> before = bytesOf(c.image);
        // A new record for each case, so that exactly one message is expected; the size is
        // asserted before the first entry is read.
        core::QuietProgress progress;
        EXPECT_FALSE(Brightness(c.image, 20, progress));
        ASSERT_EQ(progress.Reported().size(), 1u);
        EXPECT_EQ(progress.Reported()[0].id, c.message);
        EXPECT_EQ(bytesOf(c.image), before);
    }
}

TEST(PointOps, ACancelLeavesThePictureAsItWas) {
    std::mt19937 rng(6);
    // Depth 8 covers the change of the colour table, depth 24 the change of the pixels.
    for (const uint16_t depth : {8, 24}) {
        const core::DibImage source = testing::RandomPicture(depth, 40, 30, rng);
        core::DibImage image = testing::Clone(source);
        core::QuietProgress cancelled([] { return true; });
        // A cancel is not a failure: the command returns true, and only Cancelled() tells the
        // caller that the picture was left unchanged. False is kept for refusals, which come with
        // a message.
        EXPECT_TRUE(Negative(image, cancelled));
        EXPECT_TRUE(cancelled.Cancelled());
        EXPECT_TRUE(testing::SamePicture(image, source));
    }
}

}  // namespace
}  // namespace rastovec::enhance

// The thinning engine around the steps: stage texts and positions, what a cancel at each
// checkpoint leaves, allocation failures, the cut 170, writing back to palette pictures, and
// pictures without pixels.
#include "tests/support/window_progress.h"
#include "res/string_ids.h"
#include "skeleton/thinner.h"
#include "thin_fixtures.h"
#include "tests/support/event_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace rastovec::thin_testing {
namespace {

using EventType = core::HeadlessPlatform::EventType;
using skeleton::kThinStentiford;
using skeleton::kThinZhangSuen;
using core::Variant;

const Variant kVariants[] = {Variant::Plain, Variant::Fast};

// A 24-bit picture in colours: ink and paper of several shades, so that rows written back are
// told apart from rows left alone.
core::DibImage ColourPicture() {
    const Art art = {"..........", ".####.....", ".####..##.", ".####..##.", "......###.", ".........."};
    core::DibImage image = FromArt(art);
    for (int32_t y = 1; y <= image.GetHeight(); ++y)
        for (int32_t x = 1; x <= image.GetWidth(); ++x) {
            uint8_t r, g, b;
            image.GetPixel(x, y, &r, &g, &b);
            if (r == 0) image.SetPixel(x, y, 20, static_cast<uint8_t>(10 * x), 200);
            else image.SetPixel(x, y, 250, 240, static_cast<uint8_t>(180 + y));
        }
    return image;
}

// The progress window's story as one line: captions, ranges, status lines and positions.
std::string ProgressStory(const core::HeadlessPlatform& platform) {
    std::string story;
    for (const auto& e : platform.Events()) {
        // Appended piece by piece: GCC 12 warns falsely about "(" + std::string.
        if (e.type == EventType::ProgressCaption) story.append("[").append(e.text).append("]");
        if (e.type == EventType::ProgressRange)
            story.append("(").append(std::to_string(e.value1)).append("-").append(std::to_string(e.value2)).append(")");
        if (e.type == EventType::ProgressItem && e.value1 == core::kIdcStatusLine) story.append(" ").append(e.text);
        if (e.type == EventType::ProgressPos) story.append(" ").append(std::to_string(e.value1));
    }
    return story;
}

TEST(ThinEngine, RunShowsTitleRangeStageTextsAndPositions) {
    const struct {
        int16_t method;
        const char* story;
    } runs[] = {
        {kThinZhangSuen, "[Thinning - Zhang-Suen](0-10) Initialise... 1 2 Pre-process... 3 Working... 4 5 6 7 "
                         "Post-process... 8 9 Done. 10"},
        {kThinStentiford, "[Thinning - Stentiford](0-8) Initialise... 1 2 Pre-process... 3 Working... 4 5 "
                          "Post-process... 6 7 Done. 8"},
    };
    for (const auto& run : runs)
        for (Variant kernel : kVariants) {
            core::HeadlessPlatform platform;
            core::ScopedPlatform installed(platform);
            core::DibImage image = ColourPicture();
            EXPECT_EQ(skeleton::Thin(image, run.method, rastovec::testing::Window(), kernel), 1);
            EXPECT_EQ(ProgressStory(platform), run.story);
            EXPECT_EQ(platform.EventsOf(EventType::ProgressCreate).size(), 1u);
            EXPECT_EQ(platform.OpenProgressWindows(), 0);
            EXPECT_TRUE(platform.EventsOf(EventType::MessageBox).empty());
        }
}

struct CancelledRun {
    core::DibImage picture;
    std::vector<int64_t> positions;
    int64_t pumps = 0;
    int result = -1;
};

CancelledRun ThinWithCancelAt(const core::DibImage& input, int16_t method, Variant kernel, int64_t n) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    CancelledRun run{Copy(input), {}, 0, -1};
    platform.CancelAtCheck(n);
    run.result = skeleton::Thin(run.picture, method, rastovec::testing::Window(), kernel);
    run.positions = testing::ProgressPositions(platform);
    run.pumps = platform.PumpCount();
    return run;
}

bool SameRow(const core::DibImage& a, const core::DibImage& b, int32_t y) {
    return std::memcmp(a.RowBits(y), b.RowBits(y), static_cast<size_t>(a.GetStride())) == 0;
}

// Cancel at checkpoint n, for every n: before the write-back the picture is unchanged; during
// it, the rows above the cancelled one are black and white and the rest unchanged; the run
// still succeeds, and the bar counts only the stages performed.
TEST(ThinEngine, CancelAtEveryCheckpointLeavesTheDescribedPicture) {
    const core::DibImage input = ColourPicture();
    const int32_t height = input.GetHeight();
    for (int16_t method : {kThinZhangSuen, kThinStentiford})
        for (Variant kernel : kVariants) {
            const CancelledRun full = ThinWithCancelAt(input, method, kernel, 0);
            const int64_t writeBackStart = full.pumps - height;  // the poll just before the write-back
            for (int64_t n = 1; n <= full.pumps; ++n) {
                const CancelledRun run = ThinWithCancelAt(input, method, kernel, n);
                ASSERT_EQ(run.result, 1);
                const int64_t firstUnwritten = n <= writeBackStart ? 1 : n - writeBackStart;
                for (int32_t y = 1; y <= height; ++y)
                    ASSERT_TRUE(SameRow(run.picture, y < firstUnwritten ? full.picture : input, y))
                        << "method " << method << ", cancel at " << n << ", row " << y;
                // Positions run 1, 2, ... without gaps; a cancel before the step's last
                // sub-stage leaves out the sub-stages not begun.
                for (size_t i = 0; i < run.positions.size(); ++i) ASSERT_EQ(run.positions[i], static_cast<int64_t>(i) + 1);
                // The fill polls once per row; then each sub-stage of the step polls once
                // before it begins: three for Zhang-Suen, one for Stentiford. Seven positions
                // are always shown, plus one per sub-stage begun.
                const int64_t subStages = method == kThinZhangSuen ? 3 : 1;
                ASSERT_EQ(run.positions.back(), 7 + std::clamp<int64_t>(n - height - 1, 0, subStages)) << "cancel at " << n;
            }
        }
}

TEST(ThinEngine, AllocationFailureLeavesThePictureAndFails) {
    const core::DibImage input = ColourPicture();
    const int64_t rasterAllocations = 2 + input.GetHeight() + 3;  // record, row table, rows
    for (int16_t method : {kThinZhangSuen, kThinStentiford})
        for (Variant kernel : kVariants) {
            int64_t failures = 0;
            for (int64_t n = 1;; ++n) {
                core::HeadlessPlatform platform;
                core::ScopedPlatform installed(platform);
                core::DibImage image = Copy(input);
                core::FailWorkImageAllocationAt(n);
                const int result = skeleton::Thin(image, method, rastovec::testing::Window(), kernel);
                core::FailWorkImageAllocationAt(0);
                if (result == 1) break;
                ++failures;
                ASSERT_EQ(result, 0);
                ASSERT_TRUE(SamePicture(image, input)) << "allocation " << n;
                ASSERT_EQ(platform.EventsOf(EventType::MessageBox).size(), 1u) << "allocation " << n;
                ASSERT_EQ(platform.OpenProgressWindows(), 0);
                ASSERT_LT(n, 10 * rasterAllocations);
            }
            // The working raster's allocations, and for the plain Zhang-Suen the marker
            // raster's too; the fast variants keep no byte raster, only their bit rows.
            const bool twoRasters = method == kThinZhangSuen && kernel == Variant::Plain;
            EXPECT_GE(failures, twoRasters ? 2 * rasterAllocations : rasterAllocations);
        }
}

TEST(ThinEngine, EachChannelIsCutAt170) {
    core::DibImage image;
    image.Create(7, 1, 24);
    const uint8_t colours[7][3] = {{200, 200, 169}, {170, 170, 170}, {169, 255, 255}, {255, 169, 255},
                                   {255, 255, 255}, {0, 0, 0},       {170, 255, 170}};
    for (int x = 1; x <= 7; ++x) image.SetPixel(x, 1, colours[x - 1][0], colours[x - 1][1], colours[x - 1][2]);
    for (int16_t method : {kThinZhangSuen, kThinStentiford})
        for (Variant kernel : kVariants) {
            core::HeadlessPlatform platform;
            core::ScopedPlatform installed(platform);
            core::DibImage copy = Copy(image);
            ASSERT_EQ(skeleton::Thin(copy, method, rastovec::testing::Window(), kernel), 1);
            // Isolated ink pixels and the run of two (pixels 3 and 4: each an end) stay.
            EXPECT_EQ(ToArt(copy), Art{"#.##.#."});
        }
}

// A palette picture of `depth` whose table is given; pixel x of the single row gets index
// indices[x - 1].
core::DibImage PalettePicture(uint16_t depth, const std::vector<std::array<uint8_t, 3>>& table,
                              const std::vector<int>& indices) {
    core::DibImage image;
    image.Create(static_cast<int32_t>(indices.size()), 1, depth);
    for (int i = 0; i < (1 << depth); ++i) image.SetColorTableEntry(i, 90, 180, 250);  // unused entries
    for (size_t i = 0; i < table.size(); ++i)
        image.SetColorTableEntry(static_cast<int>(i), table[i][0], table[i][1], table[i][2]);
    for (size_t x = 0; x < indices.size(); ++x) {
        const auto& c = table[static_cast<size_t>(indices[x])];
        image.SetPixel(static_cast<int32_t>(x) + 1, 1, c[0], c[1], c[2]);
    }
    return image;
}

std::vector<int> Indices(const core::DibImage& image) {
    std::vector<int> out;
    for (int32_t x = 1; x <= image.GetWidth(); ++x) {
        uint8_t r, g, b;
        image.GetPixel(x, 1, &r, &g, &b);
        const uint8_t* t = image.GetColorTable();
        int i = 0;
        while (!(t[4 * i + 2] == r && t[4 * i + 1] == g && t[4 * i] == b)) ++i;
        out.push_back(i);
    }
    return out;
}

TEST(ThinEngine, PalettePicturesTakeTheFirstExactBlackAndWhiteAndKeepPixelsOfAMissingOne) {
    // Index 0 dark red (ink), 1 light grey (paper), 2 black, 3 white, 4 white again.
    const std::vector<std::array<uint8_t, 3>> full = {{120, 0, 0}, {200, 200, 200}, {0, 0, 0}, {255, 255, 255}, {255, 255, 255}};
    const std::vector<std::array<uint8_t, 3>> noWhite = {{120, 0, 0}, {200, 200, 200}, {0, 0, 0}};
    const std::vector<std::array<uint8_t, 3>> noBlack = {{120, 0, 0}, {200, 200, 200}, {255, 255, 255}};
    const std::vector<int> pixels = {0, 1, 1, 0, 1};  // two isolated ink pixels
    const struct {
        const std::vector<std::array<uint8_t, 3>>& table;
        std::vector<int> expected;
    } cases[] = {
        {full, {2, 3, 3, 2, 3}},
        {noWhite, {2, 1, 1, 2, 1}},
        {noBlack, {0, 2, 2, 0, 2}},
    };
    for (const auto& c : cases)
        for (uint16_t depth : {4, 8})
            for (Variant kernel : kVariants)
                for (int16_t method : {kThinZhangSuen, kThinStentiford}) {
                    core::HeadlessPlatform platform;
                    core::ScopedPlatform installed(platform);
                    core::DibImage image = PalettePicture(depth, c.table, pixels);
                    ASSERT_EQ(skeleton::Thin(image, method, rastovec::testing::Window(), kernel), 1);
                    EXPECT_EQ(Indices(image), c.expected) << "depth " << depth;
                }
    // One bit per pixel, table white then black: the bar of three rows becomes its centre line.
    const Art bar = {".........", ".#######.", ".#######.", ".#######.", "........."};
    for (Variant kernel : kVariants) {
        core::HeadlessPlatform platform;
        core::ScopedPlatform installed(platform);
        core::DibImage image;
        image.Create(9, 5, 1);
        image.SetColorTableEntry(0, 255, 255, 255);
        image.SetColorTableEntry(1, 0, 0, 0);
        for (int32_t y = 1; y <= 5; ++y)
            for (int32_t x = 1; x <= 9; ++x) {
                const uint8_t v = bar[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] == '#' ? 0 : 255;
                image.SetPixel(x, y, v, v, v);
            }
        ASSERT_EQ(skeleton::Thin(image, kThinZhangSuen, rastovec::testing::Window(), kernel), 1);
        EXPECT_EQ(ToArt(image), (Art{".........", ".........", "..#####..", ".........", "........."}));
    }
}

TEST(ThinEngine, PictureWithoutPixelsFailsAtOnceWithoutAWindow) {
    core::DibImage palette = PalettePicture(8, {{0, 0, 0}, {255, 255, 255}}, {0, 1, 0});
    const core::DibImage backup(palette);  // header and pixels, no colour table
    core::DibImage cases[2];
    cases[1] = core::DibImage(backup);
    for (core::DibImage& image : cases)
        for (int16_t method : {kThinZhangSuen, kThinStentiford}) {
            core::HeadlessPlatform platform;
            core::ScopedPlatform installed(platform);
            const std::vector<uint8_t> before(image.GetBits(), image.GetBits() + image.GetBitsSize());
            EXPECT_EQ(skeleton::Thin(image, method, rastovec::testing::Window()), 0);
            EXPECT_TRUE(platform.Events().empty());
            EXPECT_EQ(std::vector<uint8_t>(image.GetBits(), image.GetBits() + image.GetBitsSize()), before);
        }
}

TEST(ThinEngine, PictureOfNoPixelsRunsEveryStage) {
    for (const auto& size : {std::pair{0, 0}, std::pair{0, 4}, std::pair{5, 0}}) {
        core::HeadlessPlatform platform;
        core::ScopedPlatform installed(platform);
        core::DibImage image;
        ASSERT_TRUE(image.Create(size.first, size.second, 24));
        EXPECT_EQ(skeleton::Thin(image, kThinZhangSuen, rastovec::testing::Window()), 1);
        EXPECT_EQ(platform.EventsOf(EventType::ProgressPos).back().value1, 10);
    }
}

}  // namespace
}  // namespace rastovec::thin_testing

// The clean-up commands on pictures: the ink read by the thinning's test at every depth, only
// the changed pixels written (with which colours), the progress record, and the pictures a
// refusal, a missing palette colour, a lack of memory or a cancel leave as they were.
#include "enhance/morphology.h"
#include "tests/enhance/clean_fixtures.h"
#include "tests/enhance/enhance_fixtures.h"
#include "tests/support/worker_threads.h"

#include "core/ink.h"
#include "core/memory_budget.h"
#include "res/string_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace rastovec::enhance {
namespace {

using testing::Art;
using testing::Rgb;
using testing::PixelAt;

const Art kSpecks = {
    "..........",
    ".#....###.",
    "......#.#.",
    "..##..###.",
    "..........",
};
const Art kSpecksCleaned = {
    "..........",
    "......###.",
    "......###.",
    "......###.",
    "..........",
};

// The header, colour table and pixel bytes as held (a backup has no table).
std::vector<uint8_t> BytesOf(const core::DibImage& image) {
    std::vector<uint8_t> bytes(image.GetInfo(), image.GetInfo() + image.GetInfoSize());
    if (image.GetBits()) bytes.insert(bytes.end(), image.GetBits(), image.GetBits() + image.GetBitsSize());
    return bytes;
}

using Command = std::function<bool(core::DibImage&, core::ProgressSink&)>;

Command DespeckleCommand() {
    return [](core::DibImage& image, core::ProgressSink& p) { return Despeckle(image, 2, 1, p); };
}

std::vector<std::pair<const char*, Command>> AllCommands() {
    return {{"despeckle", DespeckleCommand()},
            {"fill holes", [](core::DibImage& image, core::ProgressSink& p) { return FillHoles(image, 5, p); }},
            {"snap edges", [](core::DibImage& image, core::ProgressSink& p) { return SnapEdges(image, p); }},
            {"prune", [](core::DibImage& image, core::ProgressSink& p) { return Prune(image, 5, p); }}};
}

TEST(Morphology, DespeckleWorksAlikeOnEveryDepth) {
    for (const uint16_t depth : {1, 4, 8, 24}) {
        core::DibImage image = testing::PictureOf(kSpecks, depth);
        core::QuietProgress progress;
        DespeckleCounts counts;
        ASSERT_TRUE(Despeckle(image, 2, 1, progress, &counts)) << depth;
        EXPECT_EQ(counts.nSpecks, 2);
        EXPECT_EQ(counts.nHoles, 1);
        EXPECT_TRUE(testing::SamePicture(image, testing::PictureOf(kSpecksCleaned, depth))) << depth;
    }
}

TEST(Morphology, TheInkReadIsTheInkTestOfEveryPixelAtEveryDepthAndWidth) {
    std::mt19937 rng(11);
    for (const uint16_t depth : {1, 4, 8, 24})
        for (const int32_t width : {1, 7, 63, 64, 65, 129, 200}) {
            const core::DibImage image = testing::RandomPicture(depth, width, 5, rng);
            for (const int threads : {1, 8}) {
                testing::ScopedWorkerThreads scoped(threads);
                const InkBits bits = ReadInk(image);
                for (int32_t y = 1; y <= image.GetHeight(); ++y)
                    for (int32_t x = 1; x <= width; ++x) {
                        const Rgb c = PixelAt(image, x, y);
                        ASSERT_EQ(bits.Get(x - 1, y - 1), core::IsInkColour(c.r, c.g, c.b))
                            << "depth " << depth << " width " << width << " at " << x << "," << y;
                    }
                // Nothing past the last column.
                for (int32_t r = 0; r < bits.height && width % 64; ++r) {
                    EXPECT_EQ(bits.Row(r)[bits.words - 1] >> (width % 64), 0u);
                }
            }
        }
}

TEST(Morphology, OnlyTheChangedPixelsAreWrittenAndTheyTakeWhiteOrBlack) {
    // Grey paper (200) and dark red ink: a speck becomes white, the hole black, the rest stays.
    core::DibImage image = testing::PictureOf(kSpecks, 24);
    for (int32_t y = 1; y <= image.GetHeight(); ++y)
        for (int32_t x = 1; x <= image.GetWidth(); ++x) {
            const bool ink = PixelAt(image, x, y) == Rgb{0, 0, 0};
            if (ink) image.SetPixel(x, y, 120, 10, 10);
            else image.SetPixel(x, y, 200, 200, 200);
        }
    core::QuietProgress progress;
    ASSERT_TRUE(Despeckle(image, 2, 1, progress));
    EXPECT_EQ(PixelAt(image, 2, 2), (Rgb{255, 255, 255}));  // the lone speck
    EXPECT_EQ(PixelAt(image, 3, 4), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 8, 3), (Rgb{0, 0, 0}));        // the hole
    EXPECT_EQ(PixelAt(image, 7, 2), (Rgb{120, 10, 10}));    // ink kept
    EXPECT_EQ(PixelAt(image, 1, 1), (Rgb{200, 200, 200}));  // paper kept
}

TEST(Morphology, InkIsWhatTheThinningTakesForIt) {
    // A channel of 169 is ink, 170 in every channel is not.
    core::DibImage image = testing::Picture24({{{255, 255, 255}, {170, 170, 170}, {255, 255, 255}},
                                               {{255, 255, 255}, {255, 169, 255}, {255, 255, 255}}});
    core::QuietProgress progress;
    int64_t count = 0;
    ASSERT_TRUE(Despeckle(image, 1, 0, progress));
    EXPECT_EQ(PixelAt(image, 2, 1), (Rgb{170, 170, 170}));
    EXPECT_EQ(PixelAt(image, 2, 2), (Rgb{255, 255, 255}));
    ASSERT_TRUE(FillHoles(image, 1, progress, &count));
    EXPECT_EQ(count, 0);
}

TEST(Morphology, APaletteWithoutWhiteOrBlackTakesItsLightestPaperAndDarkestInk) {
    // 4 bits: entries 0 dark red (ink), 1 dark grey (ink), 2 light grey, 3 and the rest pale
    // yellow (paper).
    core::DibImage image = testing::PalettePicture(4, {{120, 0, 0}, {30, 30, 30}, {200, 200, 200}}, 5, 5);
    for (int i = 3; i < 16; ++i) image.SetColorTableEntry(i, 250, 250, 180);
    for (int32_t y = 1; y <= 5; ++y)
        for (int32_t x = 1; x <= 5; ++x) image.SetPixel(x, y, 200, 200, 200);
    for (int32_t x = 1; x <= 5; ++x) image.SetPixel(x, 5, 120, 0, 0);  // a wide line stays
    image.SetPixel(5, 1, 120, 0, 0);                                  // a speck
    for (const auto& [x, y] : {std::pair{1, 3}, {2, 3}, {3, 3}, {1, 4}, {3, 4}}) image.SetPixel(x, y, 120, 0, 0);
    // (2, 4) is a hole of one pixel inside the ink.
    core::QuietProgress progress;
    ASSERT_TRUE(Despeckle(image, 1, 1, progress));
    EXPECT_EQ(PixelAt(image, 5, 1), (Rgb{250, 250, 180}));
    EXPECT_EQ(image.RowBits(1)[2] >> 4, 3);  // the first of the paper entries
    EXPECT_EQ(PixelAt(image, 2, 4), (Rgb{30, 30, 30}));
    EXPECT_EQ(PixelAt(image, 1, 4), (Rgb{120, 0, 0}));
}

TEST(Morphology, APaletteWithoutTheColourAChangeNeedsFailsAndChangesNothing) {
    // Every entry is ink, so the whole picture is one component of 36 pixels: removing it
    // would need a background colour.
    core::DibImage image = testing::PalettePicture(1, {{0, 0, 0}, {100, 100, 100}}, 6, 6);
    image.SetPixel(3, 3, 100, 100, 100);
    const core::DibImage before = testing::Clone(image);
    core::QuietProgress progress;
    EXPECT_FALSE(Despeckle(image, 100, 0, progress));
    ASSERT_EQ(progress.Reported().size(), 1u);
    EXPECT_EQ(progress.Reported()[0].id, res::IDS_CLEAN_NO_BACKGROUND_ENTRY);
    EXPECT_TRUE(testing::SamePicture(image, before));
    // Nothing to remove: no colour is needed and the run succeeds.
    core::DibImage plain = testing::PalettePicture(1, {{0, 0, 0}, {100, 100, 100}}, 6, 6);
    EXPECT_TRUE(Despeckle(plain, 1, 0, progress));
}

TEST(Morphology, EveryCommandRefusesWhatItCannotWorkOnAndLeavesItAsItWas) {
    std::vector<std::pair<core::DibImage, unsigned>> pictures;
    pictures.emplace_back(core::DibImage{}, res::IDS_CLEAN_NO_PICTURE);
    core::DibImage flat;
    flat.Create(7, 0, 8);
    pictures.emplace_back(std::move(flat), res::IDS_CLEAN_NO_PICTURE);
    // A pixel backup of a palette picture holds no colour table.
    const core::DibImage palette = testing::PictureOf(kSpecks, 4);
    pictures.emplace_back(core::DibImage(palette), res::IDS_CLEAN_NO_PICTURE);
    for (const auto& [name, command] : AllCommands()) {
        for (auto& [picture, message] : pictures) {
            const std::vector<uint8_t> before = BytesOf(picture);
            core::QuietProgress progress;
            EXPECT_FALSE(command(picture, progress)) << name;
            ASSERT_EQ(progress.Reported().size(), 1u) << name;
            EXPECT_EQ(progress.Reported()[0].id, message) << name;
            EXPECT_EQ(progress.GetState().checkpoints, 0) << name;
            EXPECT_EQ(BytesOf(picture), before) << name;
        }
    }
}

TEST(Morphology, ACancelAtAnyCheckpointLeavesThePictureAsItWas) {
    const Art art = {"#......#", ".####...", ".#..#..#", ".####...", "........", "###.#.#."};
    for (const auto& [name, command] : AllCommands()) {
        // The checkpoints of an uncancelled run, then a cancel at each of them in turn.
        core::DibImage counted = testing::PictureOf(art, 24);
        core::QuietProgress all;
        ASSERT_TRUE(command(counted, all));
        const int64_t checkpoints = all.GetState().checkpoints;
        ASSERT_GE(checkpoints, 3) << name;
        EXPECT_FALSE(testing::SamePicture(counted, testing::PictureOf(art, 24))) << name << " changes the picture";
        for (int64_t k = 1; k <= checkpoints; ++k) {
            core::DibImage image = testing::PictureOf(art, 24);
            int64_t seen = 0;
            core::QuietProgress progress([&] { return ++seen >= k; });
            EXPECT_TRUE(command(image, progress)) << name;
            EXPECT_TRUE(progress.Cancelled()) << name;
            EXPECT_TRUE(testing::SamePicture(image, testing::PictureOf(art, 24))) << name << " cancelled at " << k;
        }
    }
}

TEST(Morphology, NoMemoryForTheBitsGivesTheOutOfStorageMessage) {
    for (const auto& [name, command] : AllCommands()) {
        core::DibImage image = testing::PictureOf(kSpecks, 24);
        const core::DibImage before = testing::Clone(image);
        core::SetMemoryBudgetForTesting(8);
        core::QuietProgress progress;
        const bool ok = command(image, progress);
        core::SetMemoryBudgetForTesting(std::nullopt);
        EXPECT_FALSE(ok) << name;
        ASSERT_FALSE(progress.Reported().empty()) << name;
        EXPECT_EQ(progress.Reported().back().id, res::IDS_OUT_OF_STORAGE_NEW_IMAGE) << name;
        EXPECT_TRUE(testing::SamePicture(image, before)) << name;
    }
}

TEST(Morphology, TheProgressRecordNamesTheCommandAndEndsAtThree) {
    core::DibImage image = testing::PictureOf(kSpecks, 8);
    std::vector<std::string> statuses;
    core::QuietProgress progress({}, [&](const core::QuietProgress::State& s) {
        if (!s.status.empty() && (statuses.empty() || statuses.back() != s.status)) statuses.push_back(s.status);
    });
    ASSERT_TRUE(SnapEdges(image, progress));
    EXPECT_EQ(progress.GetState().titleId, res::IDS_PROGRESS_SNAP_EDGES);
    EXPECT_EQ(progress.GetState().upper, 3);
    EXPECT_EQ(progress.GetState().position, 3);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Reading the ink...", "Working...", "Writing the changed pixels..."}));
}

}  // namespace
}  // namespace rastovec::enhance

// The fast kernels against the plain ones: the same pictures and the same checkpoints on a few
// hundred random pictures of every depth and kind, at every cancel point of small pictures,
// on rasters with any ink value and rows of several words, with one and many worker threads,
// and on the bundled drawing; and properties of the results.
#include "core/parallel.h"
#include "skeleton/stentiford.h"
#include "skeleton/thinner.h"
#include "skeleton/zhang_suen.h"
#include "tests/support/event_record.h"
#include "tests/support/fixtures.h"
#include "tests/support/worker_threads.h"
#include "thin_fixtures.h"

#include <gtest/gtest.h>

namespace rastovec::thin_testing {
namespace {

using Event = core::HeadlessPlatform::Event;
using core::Variant;


// Sizes: mostly small, some 1 ... 3 pixels wide or high, some wider than one 64-bit word.
void RandomSize(std::mt19937& rng, int i, int32_t& w, int32_t& h) {
    std::uniform_int_distribution<int> small(1, 40), thin(1, 3), wide(60, 140);
    switch (i % 6) {
        case 0: w = thin(rng), h = small(rng); break;
        case 1: w = small(rng), h = thin(rng); break;
        case 2: w = wide(rng), h = small(rng); break;
        default: w = small(rng), h = small(rng); break;
    }
}

constexpr Kind kKinds[] = {Kind::Blobs, Kind::Strokes, Kind::Noise, Kind::Blobs, Kind::Strokes, Kind::AllInk, Kind::NoInk};

TEST(ThinFastKernels, GiveThePlainPicturesAndCheckpointsOnRandomPictures) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < 300; ++i) {
        int32_t w, h;
        RandomSize(rng, i, w, h);
        const Kind kind = kKinds[static_cast<size_t>(i) % std::size(kKinds)];
        const core::DibImage input = RandomPicture(rng, kind, w, h);
        for (int16_t method : {skeleton::kThinZhangSuen, skeleton::kThinStentiford}) {
            const ThinRun plain = RunThin(input, method, Variant::Plain);
            const ThinRun fast = RunThin(input, method, Variant::Fast);
            ASSERT_EQ(plain.result, 1);
            ASSERT_EQ(fast.result, 1);
            ASSERT_TRUE(SamePicture(plain.picture, fast.picture))
                << "picture " << i << " (" << w << " x " << h << ", depth " << input.GetBitCount() << ") method " << method;
            ASSERT_EQ(testing::RecordDifference(plain.events, fast.events), "") << "picture " << i << " method " << method;
        }
    }
}

TEST(ThinFastKernels, LeaveThePlainPictureAtEveryCancelPoint) {
    std::mt19937 rng(99);
    const int32_t sizes[][2] = {{7, 5}, {3, 9}, {70, 6}, {12, 12}};
    for (const auto& size : sizes) {
        const core::DibImage input = RandomPicture(rng, Kind::Strokes, size[0], size[1]);
        for (int16_t method : {skeleton::kThinZhangSuen, skeleton::kThinStentiford}) {
            const int64_t total = CountPumps(RunThin(input, method, Variant::Plain).events);
            for (int64_t n = 1; n <= total + 1; ++n) {
                const ThinRun plain = RunThin(input, method, Variant::Plain, n);
                const ThinRun fast = RunThin(input, method, Variant::Fast, n);
                ASSERT_EQ(plain.result, fast.result);
                ASSERT_TRUE(SamePicture(plain.picture, fast.picture)) << "cancel at " << n << " method " << method;
                ASSERT_EQ(testing::RecordDifference(plain.events, fast.events), "") << "cancel at " << n << " method " << method;
            }
        }
    }
}

// Black-and-white pictures are filled and written back eight pixels a byte: either order of
// black and white in the table, a table with one of them twice (its pixels of the missing
// colour are left as they were) or with a grey that is not ink, widths on both sides of whole
// bytes and words, and random padding bits after each row, which must come back unchanged.
TEST(ThinFastKernels, GiveThePlainOneBitPicturesWithEveryTableAndWidth) {
    std::mt19937 rng(1218);
    const uint8_t tables[][2][3] = {{{0, 0, 0}, {255, 255, 255}}, {{255, 255, 255}, {0, 0, 0}},
                                    {{0, 0, 0}, {0, 0, 0}},       {{255, 255, 255}, {255, 255, 255}},
                                    {{0, 0, 0}, {200, 200, 200}}, {{200, 200, 200}, {0, 0, 0}}};
    for (const int32_t w : {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 100, 127, 128, 129, 200}) {
        for (const auto& table : tables) {
            const int32_t h = std::uniform_int_distribution<int32_t>(1, 14)(rng);
            const std::vector<bool> ink = RandomInk(rng, Kind::Strokes, w, h);
            core::DibImage input;
            input.Create(w, h, 1);
            for (int i = 0; i < 2; ++i) input.SetColorTableEntry(i, table[i][0], table[i][1], table[i][2]);
            // Index 1 where the stroke is, when index 1 is the darker colour; else index 0.
            const bool oneIsInk = table[1][0] < table[0][0];
            for (int32_t y = 0; y < h; ++y) {
                uint8_t* row = input.RowBits(y + 1);
                for (int32_t b = 0; b < input.GetStride(); ++b) row[b] = static_cast<uint8_t>(rng());
                for (int32_t x = 0; x < w; ++x) {
                    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
                    const bool one = ink[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] == oneIsInk;
                    row[x >> 3] = static_cast<uint8_t>(one ? row[x >> 3] | bit : row[x >> 3] & ~bit);
                }
            }
            for (int16_t method : {skeleton::kThinZhangSuen, skeleton::kThinStentiford}) {
                const ThinRun plain = RunThin(input, method, Variant::Plain);
                const ThinRun fast = RunThin(input, method, Variant::Fast);
                ASSERT_EQ(plain.result, fast.result);
                ASSERT_EQ(testing::FirstDifference(plain.picture, fast.picture), "")
                    << w << " x " << h << ", table " << (&table - tables) << ", method " << method;
                ASSERT_EQ(testing::RecordDifference(plain.events, fast.events), "") << "method " << method;
            }
        }
    }
}

// A filled raster with margin: any value but 255 inside is ink.
core::WorkImage* RandomRaster(std::mt19937& rng, int32_t w, int32_t h, Kind kind) {
    return RasterFromInk(rng, RandomInk(rng, kind, w, h), w, h);
}

bool SameRaster(const core::WorkImage& a, const core::WorkImage& b) {
    return a.nRows == b.nRows && a.nCols == b.nCols && FirstDifferentRow(a, b) < 0;
}

TEST(ThinFastKernels, MatchThePlainStepsOnAnyInkValueAcrossWordsAndThreads) {
    std::mt19937 rng(4242);
    for (int i = 0; i < 60; ++i) {
        std::uniform_int_distribution<int> cols(1, 200), rows(1, 90);
        const int32_t w = cols(rng), h = rows(rng);
        const Kind kind = kKinds[static_cast<size_t>(i) % 3];
        core::WorkImageHolder original(RandomRaster(rng, w, h, kind));
        core::WorkImageHolder plainZs(CopyRaster(*original.get())), plainSt(CopyRaster(*original.get()));
        ASSERT_EQ(skeleton::ThinZhangSuen(*plainZs.get(), nullptr), skeleton::kStepDone);
        ASSERT_EQ(skeleton::ThinStentiford(*plainSt.get(), nullptr), skeleton::kStepDone);
        for (int threads : {1, 3, 8}) {
            testing::ScopedWorkerThreads bound(threads);
            core::WorkImageHolder fastZs(CopyRaster(*original.get())), fastSt(CopyRaster(*original.get()));
            // Two words a thread: every raster of more than a few rows is shared out.
            ASSERT_EQ(skeleton::ThinZhangSuenFast(*fastZs.get(), nullptr, 2), skeleton::kStepDone);
            ASSERT_EQ(skeleton::ThinStentifordFast(*fastSt.get(), nullptr), skeleton::kStepDone);
            ASSERT_TRUE(SameRaster(*plainZs.get(), *fastZs.get())) << w << " x " << h << ", " << threads << " threads";
            ASSERT_TRUE(SameRaster(*plainSt.get(), *fastSt.get())) << w << " x " << h;
            // Both also with every scan or iteration after the first on the row and column copies.
            core::WorkImageHolder frontierZs(CopyRaster(*original.get()));
            ASSERT_EQ(skeleton::ThinZhangSuenFast(*frontierZs.get(), nullptr, skeleton::kZhangSuenWordsPerThread, 0), skeleton::kStepDone);
            ASSERT_TRUE(SameRaster(*plainZs.get(), *frontierZs.get())) << w << " x " << h << ", " << threads << " threads, copies";
            core::WorkImageHolder frontierSt(CopyRaster(*original.get()));
            ASSERT_EQ(skeleton::ThinStentifordFast(*frontierSt.get(), nullptr, skeleton::kStentifordTurnedPerStep, 0), skeleton::kStepDone);
            ASSERT_TRUE(SameRaster(*plainSt.get(), *frontierSt.get())) << w << " x " << h << ", " << threads << " threads, copies";
        }
    }
}

TEST(ThinFastKernels, GiveThePlainPicturesOnTheBundledDrawing) {
    core::DibImage drawing;
    ASSERT_TRUE(testing::LoadSampleDrawing(drawing));
    for (int16_t method : {skeleton::kThinZhangSuen, skeleton::kThinStentiford}) {
        const ThinRun plain = RunThin(drawing, method, Variant::Plain);
        const ThinRun fast = RunThin(drawing, method, Variant::Fast);
        EXPECT_TRUE(SamePicture(plain.picture, fast.picture)) << "method " << method;
        EXPECT_EQ(testing::RecordDifference(plain.events, fast.events), "") << "method " << method;
        EXPECT_FALSE(SamePicture(drawing, fast.picture));  // the drawing did get thinned
        testing::ScopedWorkerThreads one(1);
        EXPECT_TRUE(SamePicture(RunThin(drawing, method, Variant::Fast).picture, fast.picture)) << "method " << method;
    }
}

// Ink of a picture as the filling sees it.
std::vector<bool> InkMap(const core::DibImage& image) {
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    std::vector<bool> map(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) {
            uint8_t r, g, b;
            image.GetPixel(x, y, &r, &g, &b);
            map[static_cast<size_t>(y - 1) * static_cast<size_t>(w) + static_cast<size_t>(x - 1)] =
                r < skeleton::kInkCut || g < skeleton::kInkCut || b < skeleton::kInkCut;
        }
    return map;
}

// A 24-bit random picture, so that every pixel is written back as black or white.
core::DibImage RandomPicture24(std::mt19937& rng, Kind kind, int32_t w, int32_t h) {
    for (;;) {
        core::DibImage image = RandomPicture(rng, kind, w, h);
        if (image.GetBitCount() == 24) return image;
    }
}

TEST(ThinProperties, BothMethodsOnlyRemoveInkAndKeepEveryConnectedPart) {
    std::mt19937 rng(777);
    for (int i = 0; i < 120; ++i) {
        std::uniform_int_distribution<int> size(1, 48);
        const int32_t w = size(rng), h = size(rng);
        const core::DibImage input = RandomPicture24(rng, kKinds[static_cast<size_t>(i) % 3], w, h);
        const std::vector<bool> before = InkMap(input);
        for (int16_t method : {skeleton::kThinZhangSuen, skeleton::kThinStentiford}) {
            const ThinRun out = RunThin(input, method, Variant::Fast);
            const std::vector<bool> after = BlackMap(out.picture);
            ASSERT_EQ(ToArt(out.picture), ToArt(FromArt(ToArt(out.picture))));  // black and white only
            for (size_t p = 0; p < after.size(); ++p) ASSERT_TRUE(!after[p] || before[p]) << "new ink, picture " << i;
            ASSERT_EQ(Components8(after, w, h), Components8(before, w, h)) << "picture " << i << " method " << method;
        }
    }
}

TEST(ThinProperties, StentifordResultIsOnePixelWideAndAFixedPoint) {
    std::mt19937 rng(31337);
    for (int i = 0; i < 120; ++i) {
        std::uniform_int_distribution<int> size(1, 48);
        const int32_t w = size(rng), h = size(rng);
        const Kind kind = i % 2 ? Kind::Blobs : Kind::Strokes;
        const ThinRun once = RunThin(RandomPicture24(rng, kind, w, h), skeleton::kThinStentiford, Variant::Fast);
        EXPECT_FALSE(HasInkSquare(BlackMap(once.picture), w, h)) << "picture " << i;
        const ThinRun twice = RunThin(once.picture, skeleton::kThinStentiford, Variant::Fast);
        ASSERT_TRUE(SamePicture(once.picture, twice.picture)) << "picture " << i;
    }
}

}  // namespace
}  // namespace rastovec::thin_testing

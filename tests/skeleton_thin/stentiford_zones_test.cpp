// The fast Stentiford step shared among worker threads against the plain step: rasters large
// enough for several zones in both directions (several lines of words, several bands of 64
// rows), shapes crossing the zone edges in every direction, the last line or band holding
// only the margin, every thread count from one to more than the zones, and cancels at many
// checkpoints of a picture thinned on several zones.
#include "core/parallel.h"
#include "skeleton/stentiford.h"
#include "skeleton/thinner.h"
#include "tests/support/event_record.h"
#include "tests/support/worker_threads.h"
#include "thin_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rastovec::thin_testing {
namespace {

using core::Variant;

// Many strokes of every slope and width and a few blobs, so that candidates meet on both sides
// of every zone edge and thick parts take many iterations; no layers: noise, whose corners
// and stubs make a cell's test depend on a mark just made beside it.
std::vector<bool> BusyInk(std::mt19937& rng, int32_t w, int32_t h, int layers) {
    if (layers == 0) return RandomInk(rng, Kind::Noise, w, h);
    std::vector<bool> ink(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    for (int i = 0; i < layers; ++i) {
        const std::vector<bool> layer = RandomInk(rng, i % 4 == 3 ? Kind::Blobs : Kind::Strokes, w, h);
        for (size_t p = 0; p < ink.size(); ++p) ink[p] = ink[p] || layer[p];
    }
    return ink;
}

int64_t InkCells(const core::WorkImage& p) {
    int64_t n = 0;
    for (int32_t r = 0; r < p.nRows; ++r) n += std::count_if(p.pRow[r], p.pRow[r] + p.nCols, [](uint8_t v) { return v != 255; });
    return n;
}

TEST(StentifordZones, GiveThePlainRasterOnEveryThreadCount) {
    // Picture sizes: columns + 3 and rows + 3 make the raster. 1022 x 62 and 1022 x 126: the
    // last word of a row and the last band of 64 rows hold only the margin.
    const struct {
        int32_t w, h;
        int layers;
    } cases[] = {
        {1100, 300, 40}, {1100, 300, 0}, {1030, 200, 0}, {1022, 62, 20}, {1022, 126, 30}, {600, 600, 50}, {2100, 70, 30}, {90, 1000, 25}, {513, 190, 30},
    };
    std::mt19937 rng(8128);
    for (const auto& c : cases) {
        const std::vector<bool> ink = BusyInk(rng, c.w, c.h, c.layers);
        core::WorkImageHolder original(RasterFromInk(rng, ink, c.w, c.h));
        core::WorkImageHolder plain(CopyRaster(*original.get()));
        ASSERT_EQ(skeleton::ThinStentiford(*plain.get(), nullptr), skeleton::kStepDone);
        ASSERT_LT(InkCells(*plain.get()), InkCells(*original.get())) << "nothing was thinned";
        for (int threads : {1, 2, 3, 7, 8, 16, 40}) {
            testing::ScopedWorkerThreads bound(threads);
            // The step's own choice of which iterations to share, and every iteration shared.
            for (int64_t turnedPerStep : {skeleton::kStentifordTurnedPerStep, int64_t{0}}) {
                core::WorkImageHolder fast(CopyRaster(*original.get()));
                ASSERT_EQ(skeleton::ThinStentifordFast(*fast.get(), nullptr, turnedPerStep), skeleton::kStepDone);
                EXPECT_EQ(FirstDifferentRow(*plain.get(), *fast.get()), -1)
                    << c.w << " x " << c.h << ", " << threads << " threads, shared from " << turnedPerStep;
            }
        }
    }
}


TEST(StentifordZones, KeepThePlainCheckpointsAndPictureAtCancelsOnSeveralZones) {
    std::mt19937 rng(4099);
    const int32_t w = 600, h = 130;  // two lines of words, three bands
    const std::vector<bool> ink = BusyInk(rng, w, h, 12);
    core::DibImage input;
    input.Create(w, h, 24);
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) {
            const uint8_t v = ink[static_cast<size_t>(y - 1) * static_cast<size_t>(w) + static_cast<size_t>(x - 1)] ? 0 : 255;
            input.SetPixel(x, y, v, v, v);
        }
    const int64_t total = CountPumps(RunThin(input, skeleton::kThinStentiford, Variant::Plain, 0).events);
    std::vector<int64_t> points = {1, 2, 3, total - 2, total - 1, total, total + 1};
    for (int64_t n = 5; n < total; n += total / 16) points.push_back(n);
    for (int threads : {3, 16}) {
        testing::ScopedWorkerThreads bound(threads);
        for (int64_t n : points) {
            const ThinRun plain = RunThin(input, skeleton::kThinStentiford, Variant::Plain, n);
            const ThinRun fast = RunThin(input, skeleton::kThinStentiford, Variant::Fast, n);
            ASSERT_EQ(plain.result, fast.result) << "cancel at " << n;
            ASSERT_TRUE(SamePicture(plain.picture, fast.picture)) << "cancel at " << n << ", " << threads << " threads";
            ASSERT_EQ(testing::RecordDifference(plain.events, fast.events), "") << "cancel at " << n << ", " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace rastovec::thin_testing

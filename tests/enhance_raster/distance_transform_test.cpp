// The distance transform against a brute-force search on random rasters and thread counts,
// and the median stroke width of drawn strokes of known widths.
#include "enhance/distance_transform.h"

#include "tests/enhance_raster/raster_fixtures.h"
#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace rastovec::enhance {
namespace {

// The squared distance from each ink cell to the nearest background cell, the cells outside
// the raster included, by looking at every cell.
std::vector<uint32_t> BruteForce(const std::vector<uint8_t>& ink, int32_t w, int32_t h) {
    std::vector<uint32_t> out(ink.size(), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!ink[static_cast<size_t>(y) * w + x]) continue;
            int64_t best = std::numeric_limits<int64_t>::max();
            for (int32_t v = -1; v <= h; ++v)
                for (int32_t u = -1; u <= w; ++u) {
                    const bool outside = u < 0 || v < 0 || u >= w || v >= h;
                    if (!outside && ink[static_cast<size_t>(v) * w + u]) continue;
                    best = std::min<int64_t>(best, int64_t{u - x} * (u - x) + int64_t{v - y} * (v - y));
                }
            out[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(best);
        }
    return out;
}

TEST(DistanceTransform, EqualsTheNearestBackgroundCellOnRandomRastersAndEveryThreadCount) {
    std::mt19937 rng(17);
    const struct {
        int32_t w, h;
        int inkPercent;
    } cases[] = {{1, 1, 100}, {7, 1, 90}, {1, 9, 90}, {23, 17, 60}, {40, 31, 85}, {64, 48, 97}, {33, 50, 20}};
    for (const auto& c : cases) {
        std::vector<uint8_t> ink(static_cast<size_t>(c.w) * c.h);
        for (uint8_t& cell : ink) cell = static_cast<int>(rng() % 100) < c.inkPercent ? 1 : 0;
        const std::vector<uint32_t> expected = BruteForce(ink, c.w, c.h);
        for (const int threads : {1, 4, 15}) {
            testing::ScopedWorkerThreads scoped(threads);
            std::vector<uint32_t> dist2(ink.size(), 12345);
            SquaredDistanceTransform(ink.data(), c.w, c.h, dist2.data());
            EXPECT_EQ(dist2, expected) << c.w << " x " << c.h << ", " << threads << " threads";
        }
    }
}

// A picture of long strokes of one width: horizontal, vertical and a few diagonal ones.
core::DibImage Strokes(int width) {
    core::DibImage image = testing::BlankPicture(400, 300, 1);
    testing::PaintWhite(image);
    // Horizontal and vertical strokes as exact bands of `width` pixels.
    const auto band = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) image.SetPixel(x + 1, y + 1, 0, 0, 0);
    };
    for (int k = 0; k < 4; ++k) band(20, 30 + 60 * k, 380, 30 + 60 * k + width);
    for (int k = 0; k < 3; ++k) band(60 + 120 * k, 20, 60 + 120 * k + width, 280);
    testing::DrawLineAt(image, 200, 150, 200, 37, width);
    return image;
}

TEST(StrokeWidth, TheMedianIsTheWidthOfDrawnStrokes) {
    for (const int width : {1, 2, 3, 4, 5, 6, 7, 9, 12}) {
        const core::DibImage image = Strokes(width);
        int32_t measured = -1;
        ASSERT_EQ(MeasureStrokeWidth(image, nullptr, &measured), RasterRun::Done);
        EXPECT_EQ(measured, width) << "strokes " << width << " pixels wide";
    }
}

TEST(StrokeWidth, NoInkMeasuresZeroAndTheResultIsTheSameOnEveryThreadCount) {
    core::DibImage blank = testing::BlankPicture(30, 20, 24);
    testing::PaintWhite(blank);
    int32_t measured = -1;
    ASSERT_EQ(MeasureStrokeWidth(blank, nullptr, &measured), RasterRun::Done);
    EXPECT_EQ(measured, 0);

    std::mt19937 rng(3);
    core::DibImage random = testing::RandomPicture(120, 90, 8, 21);
    int32_t first = -1;
    for (const int threads : {1, 5, 15}) {
        testing::ScopedWorkerThreads scoped(threads);
        int32_t w = -1;
        ASSERT_EQ(MeasureStrokeWidth(random, nullptr, &w), RasterRun::Done);
        if (first < 0) first = w;
        EXPECT_EQ(w, first);
    }
    EXPECT_GT(first, 0);
}

}  // namespace
}  // namespace rastovec::enhance

// The distance map of the stroke widths against the definition (the nearest background pixel
// by brute force, outside the picture counting as background), on one thread and on many, and
// the width of a line read from it.
#include "core/parallel.h"
#include "vector/stroke_width.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace rastovec::vector {
namespace {

struct Mask {
    int32_t w, h;
    std::vector<uint8_t> ink;
    InkRowFn Rows() const {
        return [this](int32_t y, uint8_t* cells) {
            for (int32_t x = 0; x < w; ++x) cells[x] = ink[static_cast<size_t>(y * w + x)];
        };
    }
};

double BruteDistance(const Mask& m, int32_t x, int32_t y) {
    if (!m.ink[static_cast<size_t>(y * m.w + x)]) return 0.0;
    // The frame of background around the picture.
    double best = std::min({x + 1, y + 1, m.w - x, m.h - y});
    for (int32_t v = 0; v < m.h; ++v)
        for (int32_t u = 0; u < m.w; ++u)
            if (!m.ink[static_cast<size_t>(v * m.w + u)]) best = std::min(best, std::hypot(u - x, v - y));
    return best;
}

// What keeping a distance in a byte may take off or add.
double Rounding(double distance) {
    return distance <= CStrokeWidths::kLinearLimit ? 1.0 / 32.0 + 1e-12 : distance * 0.0175;
}

TEST(StrokeWidths, TheDistanceMapIsExactOnOneThreadAndOnMany) {
    std::mt19937 random(19);
    for (const int threads : {1, 8})
        for (const auto& [w, h, density] : {std::tuple{37, 23, 0.9}, std::tuple{64, 50, 0.99}, std::tuple{1, 9, 1.0},
                                           std::tuple{300, 3, 0.97}, std::tuple{5, 400, 0.95},
                                           std::tuple{90, 80, 0.9995}}) {
            core::SetWorkerThreads(threads);
            Mask m{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
            std::bernoulli_distribution inked(density);
            for (auto& c : m.ink) c = inked(random);
            CStrokeWidths widths;
            ASSERT_TRUE(widths.Build(w, h, m.Rows()));
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_NEAR(widths.Distance(x, y), BruteDistance(m, x, y), Rounding(BruteDistance(m, x, y)))
                        << x << "," << y << " of " << w << "x" << h << " on " << threads;
        }
    core::SetWorkerThreads(0);
}

TEST(StrokeWidths, AByteKeepsEveryDistanceToItsRounding) {
    EXPECT_EQ(CStrokeWidths::Encode(0.0), 0);
    EXPECT_EQ(CStrokeWidths::Decode(CStrokeWidths::Encode(1.0)), 1.0);
    EXPECT_EQ(CStrokeWidths::Decode(CStrokeWidths::Encode(10.0)), 10.0);
    EXPECT_EQ(CStrokeWidths::Encode(1e9), 255);
    EXPECT_NEAR(CStrokeWidths::Decode(255), CStrokeWidths::kLargest, 1e-9);
    for (double d = 0.5; d <= CStrokeWidths::kLargest; d *= 1.01)
        EXPECT_NEAR(CStrokeWidths::Decode(CStrokeWidths::Encode(d)), d, Rounding(d)) << d;
}

TEST(StrokeWidths, AnEmptySizeHasNoMap) {
    CStrokeWidths widths;
    EXPECT_FALSE(widths.Build(0, 5, [](int32_t, uint8_t*) {}));
    EXPECT_TRUE(widths.IsEmpty());
    const double x[] = {1, 2}, y[] = {1, 1};
    EXPECT_EQ(widths.MeasureLine({x, y, 2}), 0.0);
}

// A bar of rows 3 ... 3 + t - 1 across a 40-pixel picture: every width t comes out exactly,
// from either row of the middle when t is even, and a line of points far apart is walked
// pixel by pixel. A line off the ink has no width.
TEST(StrokeWidths, ABarMeasuresItsThickness) {
    for (int32_t t = 1; t <= 9; ++t) {
        Mask m{40, 20, std::vector<uint8_t>(800)};
        for (int32_t y = 3; y < 3 + t; ++y)
            for (int32_t x = 0; x < 40; ++x) m.ink[static_cast<size_t>(y * 40 + x)] = 1;
        CStrokeWidths widths;
        ASSERT_TRUE(widths.Build(40, 20, m.Rows()));
        const double row = 3 + (t - 1) / 2;
        const double x[] = {5, 34}, y[] = {row, row};
        EXPECT_EQ(widths.MeasureLine({x, y, 2}), t) << t;
        EXPECT_EQ(widths.WidthAt(20, 3 + t / 2), t) << t;
        const double offX[] = {5, 34}, offY[] = {15, 15};
        EXPECT_EQ(widths.MeasureLine({offX, offY, 2}), 0.0);
    }
}

}  // namespace
}  // namespace rastovec::vector

// Deskew: the skew of drawn pictures whose lines were drawn at known angles (never turned by
// the engine under test), a straight picture at 0, and the turning itself: its direction,
// depth, colour table and blending per kind of picture, and the same results on every thread
// count.
#include "enhance/deskew.h"

#include "core/dib_image.h"
#include "tests/enhance_raster/raster_fixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_copy.h"
#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace rastovec::enhance {
namespace {

// A drawing whose line work is skewed by `degrees`: a frame, long parallel lines, shorter
// lines across them, and rows of short strokes like text, every one drawn at its angle about
// the picture's centre. 1-bit, black on white.
core::DibImage SkewedDrawing(double degrees, uint16_t depth = 1, int32_t width = 900, int32_t height = 640) {
    core::DibImage image = testing::BlankPicture(width, height, depth);
    testing::PaintWhite(image);
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double cx = width / 2.0, cy = height / 2.0;
    // Drawing coordinates (u along the lines, v across them, from the centre) to the picture.
    const auto at = [&](double u, double v, double* x, double* y) {
        *x = cx + u * std::cos(a) + v * std::sin(a);
        *y = cy - u * std::sin(a) + v * std::cos(a);
    };
    const auto segment = [&](double u0, double v0, double u1, double v1, double thickness) {
        double x0, y0, x1, y1;
        at(u0, v0, &x0, &y0);
        at(u1, v1, &x1, &y1);
        testing::DrawSegment(image, x0, y0, x1, y1, thickness);
    };
    // The frame.
    segment(-380, -240, 380, -240, 3);
    segment(-380, 240, 380, 240, 3);
    segment(-380, -240, -380, 240, 3);
    segment(380, -240, 380, 240, 3);
    // Long lines along, shorter ones across.
    for (int k = 0; k < 4; ++k) segment(-300, -150 + 70 * k, 250, -150 + 70 * k, 2 + k % 2);
    for (int k = 0; k < 3; ++k) segment(-200 + 150 * k, -200, -200 + 150 * k, 100, 2);
    // Text: rows of short vertical strokes with gaps.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 30; ++c) {
            const double u = -330 + 14 * c + (c / 5) * 8, v = 140 + 28 * row;
            segment(u, v, u, v + 12, 2);
            if (c % 3 == 0) segment(u, v + 12, u + 8, v + 12, 2);
        }
    return image;
}

double Measured(const core::DibImage& image) {
    double angle = 99;
    EXPECT_EQ(MeasureSkew(image, nullptr, &angle), RasterRun::Done);
    return angle;
}

TEST(Deskew, FindsTheAngleLinesWereDrawnAtWithinATenthOfADegree) {
    for (const double degrees : {-14.6, -9.8, -5.0, -2.35, -0.4, 0.15, 0.8, 1.25, 3.7, 7.05, 11.3, 14.9}) {
        const core::DibImage image = SkewedDrawing(degrees);
        EXPECT_NEAR(Measured(image), degrees, 0.1) << "drawn at " << degrees;
    }
}

// Drawings of one kind of line work only, skewed by `degrees`: text rows, lines along the skew,
// lines across it; and the full drawing under speckle.
enum class Kind { Text, Along, Across, Speckled };

core::DibImage OneKindDrawing(Kind kind, double degrees) {
    core::DibImage image = testing::BlankPicture(800, 600, 1);
    testing::PaintWhite(image);
    const double a = degrees * 3.14159265358979323846 / 180.0, cx = 400, cy = 300;
    const auto segment = [&](double u0, double v0, double u1, double v1, double thickness) {
        testing::DrawSegment(image, cx + u0 * std::cos(a) + v0 * std::sin(a), cy - u0 * std::sin(a) + v0 * std::cos(a),
                             cx + u1 * std::cos(a) + v1 * std::sin(a), cy - u1 * std::sin(a) + v1 * std::cos(a), thickness);
    };
    std::mt19937 rng(static_cast<uint32_t>(kind) + 5);
    switch (kind) {
        case Kind::Text:
            // Eight rows of words: letters as strokes of random heights and shapes.
            for (int row = 0; row < 8; ++row)
                for (int c = 0; c < 40; ++c) {
                    if (c % 7 == 6) continue;  // the gap between words
                    const double u = -300 + 15 * c, v = -200 + 50 * row, h = 10 + rng() % 8;
                    segment(u, v + 20 - h, u, v + 20, 2);
                    if (rng() % 2) segment(u, v + 20, u + 7, v + 20 - rng() % 10, 2);
                }
            break;
        case Kind::Along:
            for (int k = 0; k < 5; ++k) segment(-300, -200 + 90 * k, 300, -200 + 90 * k, 3);
            break;
        case Kind::Across:
            for (int k = 0; k < 6; ++k) segment(-300 + 110 * k, -220, -300 + 110 * k, 220, 3);
            break;
        case Kind::Speckled:
            for (int k = 0; k < 4; ++k) segment(-300, -150 + 90 * k, 300, -150 + 90 * k, 3);
            segment(-250, -200, -250, 200, 3);
            for (int k = 0; k < 3000; ++k) image.SetPixel(1 + rng() % 800, 1 + rng() % 600, 0, 0, 0);
            break;
    }
    return image;
}

TEST(Deskew, FindsTheAngleOfTextAloneLinesOfOneDirectionAndUnderSpeckle) {
    for (const Kind kind : {Kind::Text, Kind::Along, Kind::Across, Kind::Speckled})
        for (const double degrees : {-8.4, -1.1, 2.6, 12.25}) {
            const core::DibImage image = OneKindDrawing(kind, degrees);
            EXPECT_NEAR(Measured(image), degrees, 0.1) << "kind " << static_cast<int>(kind) << ", drawn at " << degrees;
        }
}

TEST(Deskew, FindsTheAngleInGreyAndColourPicturesToo) {
    for (const uint16_t depth : {4, 8, 24}) {
        const core::DibImage image = SkewedDrawing(-6.3, depth, 700, 560);
        EXPECT_NEAR(Measured(image), -6.3, 0.1) << depth << " bits";
    }
}

TEST(Deskew, AStraightPictureMeasuresZeroAndABlankOneToo) {
    EXPECT_EQ(Measured(SkewedDrawing(0)), 0.0);
    core::DibImage blank = testing::BlankPicture(50, 40, 24);
    testing::PaintWhite(blank);
    EXPECT_EQ(Measured(blank), 0.0);
}

TEST(Deskew, TheAngleIsAMultipleOfTheResolutionAndTheSameOnEveryThreadCount) {
    const core::DibImage image = SkewedDrawing(4.33);
    double first = 0;
    for (const int threads : {1, 4, 15}) {
        testing::ScopedWorkerThreads scoped(threads);
        const double angle = Measured(image);
        EXPECT_NEAR(angle / kSkewResolution, std::round(angle / kSkewResolution), 1e-9);
        if (threads == 1) first = angle;
        EXPECT_EQ(angle, first) << threads << " threads";
    }
}

TEST(Deskew, TurningCounterClockwiseLiftsTheRightEndOfAHorizontalLine) {
    core::DibImage image = testing::BlankPicture(201, 201, 1);
    testing::PaintWhite(image);
    testing::DrawSegment(image, 10, 100, 190, 100, 1);
    ASSERT_EQ(RotatePicture(image, 10.0, nullptr), RasterRun::Done);
    const std::vector<uint8_t> ink = testing::InkCells(image);
    const auto inkAt = [&](int x, int y) { return ink[static_cast<size_t>(y) * 201 + x] != 0; };
    // The end at (190, 100) moves to about (188.6, 84.4); the other end to (11.4, 115.6).
    EXPECT_TRUE(inkAt(188, 85) || inkAt(188, 84) || inkAt(189, 84) || inkAt(189, 85));
    EXPECT_TRUE(inkAt(11, 115) || inkAt(11, 116) || inkAt(12, 115) || inkAt(12, 116));
    EXPECT_FALSE(inkAt(188, 100));
    EXPECT_TRUE(inkAt(100, 100));  // the centre stays
}

TEST(Deskew, TurningBackADrawnSkewStraightensIt) {
    core::DibImage image = SkewedDrawing(5.5);
    ASSERT_EQ(RotatePicture(image, -5.5, nullptr), RasterRun::Done);
    EXPECT_NEAR(Measured(image), 0.0, 0.1);
}

TEST(Deskew, OneBitStaysOneBitAndColourPalettesKeepTheirEntries) {
    core::DibImage oneBit = SkewedDrawing(3.0);
    const std::vector<uint8_t> header(oneBit.GetInfo(), oneBit.GetInfo() + oneBit.GetInfoSize());
    ASSERT_EQ(RotatePicture(oneBit, -3.0, nullptr), RasterRun::Done);
    EXPECT_EQ(oneBit.GetBitCount(), 1);
    EXPECT_EQ(std::vector<uint8_t>(oneBit.GetInfo(), oneBit.GetInfo() + oneBit.GetInfoSize()), header);

    // An 8-bit picture of random colours: turned by nearest neighbour, every index it holds
    // afterwards was there before or is the background (the lightest entry).
    core::DibImage colours = testing::RandomPicture(60, 50, 8, 9, false);
    std::set<unsigned> before;
    for (int32_t y = 1; y <= 50; ++y)
        for (int32_t x = 0; x < 60; ++x) before.insert(core::DibImage::IndexAt(colours.RowBits(y), 8, x));
    // Only a few indices in use, so that a blend would show.
    for (int32_t y = 1; y <= 50; ++y)
        for (int32_t x = 0; x < 60; ++x) colours.RowBits(y)[x] = static_cast<uint8_t>((x / 7 + y / 5) % 3 * 40);
    ASSERT_EQ(RotatePicture(colours, 7.0, nullptr), RasterRun::Done);
    const auto light = static_cast<unsigned>(TwoToneOf(colours).nLight);
    for (int32_t y = 1; y <= 50; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            const unsigned index = colours.RowBits(y)[x];
            EXPECT_TRUE(index == 0 || index == 40 || index == 80 || index == light) << index;
        }
}

TEST(Deskew, GreyAndColourPicturesAreBlendedAndTheCornersTurnWhite) {
    for (const uint16_t depth : {8, 24}) {
        core::DibImage image = testing::BlankPicture(80, 60, depth);
        // Black and white stripes four pixels wide.
        for (int32_t y = 1; y <= 60; ++y)
            for (int32_t x = 1; x <= 80; ++x) {
                const uint8_t v = (x / 4) % 2 ? 255 : 0;
                image.SetPixel(x, y, v, v, v);
            }
        ASSERT_EQ(RotatePicture(image, 12.0, nullptr), RasterRun::Done);
        int between = 0;
        for (int32_t y = 1; y <= 60; ++y)
            for (int32_t x = 1; x <= 80; ++x) {
                uint8_t r = 0, g = 0, b = 0;
                image.GetPixel(x, y, &r, &g, &b);
                between += (r > 20 && r < 235) ? 1 : 0;
            }
        EXPECT_GT(between, 200) << depth << " bits: blended values between black and white";
        uint8_t r = 0, g = 0, b = 0;
        image.GetPixel(1, 1, &r, &g, &b);  // the top left corner came from outside
        EXPECT_EQ(r, 255);
        image.GetPixel(80, 60, &r, &g, &b);
        EXPECT_EQ(r, 255);
    }
}

// The turned picture as the header defines it, pixel by pixel: the source position of each
// output pixel centre in units of 2^-16, the nearest pixel or the blend of four (clamped at the
// last row and column), white or the lightest entry from outside.
core::DibImage PlainTurn(const core::DibImage& input, double degrees, bool blend) {
    core::DibImage out = testing::ExactCopy(input);
    const int32_t w = input.GetWidth(), h = input.GetHeight();
    const unsigned depth = input.GetBitCount();
    const double r = degrees * 3.14159265358979323846 / 180.0, c = std::cos(r), s = std::sin(r);
    const auto fixed = [](double v) { return std::llround(std::ldexp(v, 16)); };
    const auto light = static_cast<unsigned>(TwoToneOf(input).nLight);
    const auto index = [&](int64_t x, int64_t y) { return core::DibImage::IndexAt(input.RowBits(static_cast<int32_t>(y) + 1), depth, static_cast<int32_t>(x)); };
    const auto channel = [&](int64_t x, int64_t y, int k) {
        if (depth != 24) return static_cast<int64_t>(index(x, y));
        return static_cast<int64_t>(input.RowBits(static_cast<int32_t>(y) + 1)[3 * x + k]);
    };
    for (int32_t y = 0; y < h; ++y) {
        const double u0 = 0.5 - w / 2.0, v = y + 0.5 - h / 2.0;
        const int64_t fx0 = fixed(w / 2.0 - 0.5 + u0 * c - v * s), fy0 = fixed(h / 2.0 - 0.5 + u0 * s + v * c);
        const int64_t dx = fixed(c), dy = fixed(s);
        for (int32_t x = 0; x < w; ++x) {
            const int64_t fx = fx0 + x * dx, fy = fy0 + x * dy;
            const int64_t nx = (fx + 32768) >> 16, ny = (fy + 32768) >> 16;
            const bool inside = nx >= 0 && nx < w && ny >= 0 && ny < h;
            uint8_t* row = out.RowBits(y + 1);
            for (int k = 0; k < (depth == 24 ? 3 : 1); ++k) {
                int64_t value = 0;
                if (!inside) value = depth == 24 ? 255 : light;
                else if (!blend) value = channel(nx, ny, k);
                else {
                    const int64_t x0 = std::clamp<int64_t>(fx >> 16, 0, w - 1), x1 = std::clamp<int64_t>((fx >> 16) + 1, 0, w - 1);
                    const int64_t y0 = std::clamp<int64_t>(fy >> 16, 0, h - 1), y1 = std::clamp<int64_t>((fy >> 16) + 1, 0, h - 1);
                    const int64_t wx = (fx >> 8) & 255, wy = (fy >> 8) & 255;
                    const int64_t top = channel(x0, y0, k) * (256 - wx) + channel(x1, y0, k) * wx;
                    const int64_t bottom = channel(x0, y1, k) * (256 - wx) + channel(x1, y1, k) * wx;
                    value = (top * (256 - wy) + bottom * wy + 32768) >> 16;
                }
                if (depth == 24) row[3 * x + k] = static_cast<uint8_t>(value);
                else core::DibImage::StoreIndexAt(row, depth, x, static_cast<unsigned>(value));
            }
        }
    }
    return out;
}

TEST(Deskew, TurningEqualsThePlainDefinitionForEveryKindOfPicture) {
    const struct {
        uint16_t depth;
        bool greyTable, blend;
    } kinds[] = {{24, true, true}, {8, true, true}, {8, false, false}, {4, true, false}, {1, true, false}};
    uint32_t seed = 3;
    for (const auto& kind : kinds)
        for (const auto& [w, h] : {std::pair{61, 47}, std::pair{3, 90}, std::pair{128, 5}})
            for (const double degrees : {-13.7, -0.05, 4.5, 45.0}) {
                core::DibImage input = testing::RandomPicture(w, h, kind.depth, ++seed, kind.greyTable);
                if (kind.depth == 8 && kind.greyTable)
                    for (int i = 0; i < 256; ++i) input.SetColorTableEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
                const core::DibImage expected = PlainTurn(input, degrees, kind.blend);
                core::DibImage image = testing::ExactCopy(input);
                ASSERT_EQ(RotatePicture(image, degrees, nullptr), RasterRun::Done);
                ASSERT_TRUE(std::equal(image.GetBits(), image.GetBits() + image.GetBitsSize(), expected.GetBits()))
                    << kind.depth << " bits, " << w << " x " << h << ", " << degrees << " degrees";
            }
}

TEST(Deskew, TurningIsTheSameOnEveryThreadCountAndZeroChangesNothing) {
    core::DibImage input;
    ASSERT_TRUE(testing::LoadSampleDrawing(input));
    core::DibImage reference = testing::ExactCopy(input);
    {
        testing::ScopedWorkerThreads scoped(1);
        ASSERT_EQ(RotatePicture(reference, -2.65, nullptr), RasterRun::Done);
    }
    for (const int threads : {3, 15}) {
        testing::ScopedWorkerThreads scoped(threads);
        core::DibImage image = testing::ExactCopy(input);
        ASSERT_EQ(RotatePicture(image, -2.65, nullptr), RasterRun::Done);
        ASSERT_EQ(image.GetBitsSize(), reference.GetBitsSize());
        EXPECT_TRUE(std::equal(image.GetBits(), image.GetBits() + image.GetBitsSize(), reference.GetBits()));
    }
    core::DibImage same = testing::ExactCopy(input);
    ASSERT_EQ(RotatePicture(same, 0.0, nullptr), RasterRun::Done);
    EXPECT_TRUE(std::equal(same.GetBits(), same.GetBits() + same.GetBitsSize(), input.GetBits()));
}

}  // namespace
}  // namespace rastovec::enhance

// Simple edge detection: the fast engine against a plain reference written from the
// definition, on random pictures of every depth and on the sample drawing, for several thread
// counts; the threshold's scale, the one-pixel edges, the output's depth and colours.
#include "enhance/simple_edges.h"

#include "core/dib_image.h"
#include "enhance/grey_threshold.h"
#include "tests/enhance_raster/raster_fixtures.h"
#include "tests/support/drawn_picture.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_copy.h"
#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace rastovec::enhance {
namespace {

// The edge map as the header defines it, pixel by pixel through GetPixel: 1 for an edge.
std::vector<uint8_t> PlainEdgeMap(const core::DibImage& image, int32_t threshold) {
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    // Grey values are held signed, because the gradient sums below subtract them.
    std::vector<int32_t> grey(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            image.GetPixel(x + 1, y + 1, &r, &g, &b);
            // GetPixel counts from 1 with row 1 at the top, while the reference's own arrays count
            // from 0; hence the + 1 on the way in.
            grey[static_cast<size_t>(y) * w + x] = GreyValue(r, g, b);
        }
    const auto G = [&](int32_t x, int32_t y) { return grey[static_cast<size_t>(y) * w + x]; };
    // Border cells have no full 3 x 3 neighbourhood and stay 0. They are still read as neighbours
    // of the cells next to them, where a 0 can never suppress an edge of positive magnitude.
    std::vector<int64_t> m(grey.size(), 0);
    std::vector<int> sector(grey.size(), 0);
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x) {
            // Sobel weights 1, 2, 1 on each side: a straight vertical step of d grey levels gives
            // gx = 4d, positive when the picture gets lighter to the right.
            const int64_t gx = -G(x - 1, y - 1) - 2 * G(x - 1, y) - G(x - 1, y + 1) + G(x + 1, y - 1) +
                               2 * G(x + 1, y) + G(x + 1, y + 1);
            const int64_t gy = -G(x - 1, y - 1) - 2 * G(x, y - 1) - G(x + 1, y - 1) + G(x - 1, y + 1) +
                               2 * G(x, y + 1) + G(x + 1, y + 1);
            const size_t i = static_cast<size_t>(y) * w + x;
            // The magnitude stays squared, so the reference needs no root and no rounding; the
            // threshold is squared to match.
            m[i] = gx * gx + gy * gy;
            const int64_t s = std::llabs(gx) + std::llabs(gy);
            // s < sqrt(2) * |gx| means |gy| < 0.414 * |gx|, a direction within 22.5 degrees of
            // horizontal, tested in integers. With gx = 100, gy = 41 gives 141 * 141 = 19881 <
            // 20000, sector 0, and gy = 42 gives 20164, a diagonal. The sign of gx * gy then picks
            // the diagonal; a flat cell ends in sector 3, where its zero magnitude rules it out.
            if (s * s < 2 * gx * gx) sector[i] = 0;
            else if (s * s < 2 * gy * gy) sector[i] = 1;
            else sector[i] = gx * gy > 0 ? 2 : 3;
        }
    const auto M = [&](int32_t x, int32_t y) { return m[static_cast<size_t>(y) * w + x]; };
    // Neighbour offsets (first, second) of each sector.
    const int offsets[4][4] = {{-1, 0, 1, 0}, {0, -1, 0, 1}, {-1, -1, 1, 1}, {-1, 1, 1, -1}};
    std::vector<uint8_t> edges(grey.size(), 0);
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x) {
            const int* o = offsets[sector[static_cast<size_t>(y) * w + x]];
            const int64_t v = M(x, y);
            // The factor 16 is the square of the Sobel weight sum 4, so the threshold counts grey
            // levels of a step. Strictly greater on the first side and at least equal on the
            // second keeps exactly one of two equal maxima. The strict test also drops flat cells
            // at threshold 0, since 0 > 0 is false.
            edges[static_cast<size_t>(y) * w + x] =
                v >= 16 * threshold * threshold && v > M(x + o[0], y + o[1]) && v >= M(x + o[2], y + o[3]);
        }
    return edges;
}

// The picture as the engine should leave it: edges black, the rest white (a palette
// picture's darkest and lightest entries).
core::DibImage ExpectedPicture(const core::DibImage& image, const std::vector<uint8_t>& edges) {
    // Starting from a copy keeps the header, the colour table and any byte of the block that holds
    // no pixel as in the input, which the byte comparison relies on.
    core::DibImage expected = testing::ExactCopy(image);
    const TwoTone tones = TwoToneOf(image);
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const bool edge = edges[static_cast<size_t>(y) * image.GetWidth() + x] != 0;
            if (image.GetBitCount() == 24) {
                const uint8_t v = edge ? 0 : 255;
                expected.SetPixel(x + 1, y + 1, v, v, v);
            } else {
                // Written as an index, not as a colour, so that the expected entry is exact even
                // if the table holds the same colour twice. The row counts from 1 here, the column
                // from 0.
                core::DibImage::StoreIndexAt(expected.RowBits(y + 1), image.GetBitCount(), x,
                                             static_cast<unsigned>(edge ? tones.nDark : tones.nLight));
            }
        }
    return expected;
}

// Compares whole blocks, not only pixels. A failed ASSERT leaves this helper at the first
// difference, but the calling test carries on.
void ExpectSameBits(const core::DibImage& a, const core::DibImage& b, const char* what) {
    // Sizes come first, so that the loops below cannot run past the end of b.
    ASSERT_EQ(a.GetBitsSize(), b.GetBitsSize()) << what;
    ASSERT_EQ(a.GetInfoSize(), b.GetInfoSize()) << what;
    for (int32_t i = 0; i < a.GetInfoSize(); ++i) ASSERT_EQ(a.GetInfo()[i], b.GetInfo()[i]) << what << " header " << i;
    for (int32_t i = 0; i < a.GetBitsSize(); ++i) ASSERT_EQ(a.GetBits()[i], b.GetBits()[i]) << what << " byte " << i;
}

struct RandomCase {
    int32_t width, height;
    uint16_t depth;
    bool greyTable;
    int32_t threshold;
};

// The cases include widths that end inside a byte (67 at 1 bit, 29 and 71 at 4 bits) and pictures
// with fewer rows than the 15 threads, down to 3 x 3 with a single inner pixel.
TEST(SimpleEdges, FastEqualsPlainOnRandomPicturesOfEveryDepthAndThreadCount) {
    const RandomCase cases[] = {{37, 23, 24, true, 40}, {64, 40, 24, true, 0},  {33, 31, 8, true, 25},
                                {50, 9, 8, false, 60},  {29, 17, 4, true, 40},  {71, 13, 4, false, 10},
                                {67, 35, 1, true, 40},  {3, 3, 24, true, 1},    {130, 70, 24, true, 120},
                                {200, 40, 8, false, 30}, {129, 33, 8, true, 50}};
    uint32_t seed = 11;
    for (const RandomCase& c : cases) {
        // The seed advances only here, once per case, so the thread loop can build the same
        // picture again.
        const core::DibImage input = testing::RandomPicture(c.width, c.height, c.depth, ++seed, c.greyTable);
        const core::DibImage expected = ExpectedPicture(input, PlainEdgeMap(input, c.threshold));
        for (const int threads : {1, 3, 15}) {
            testing::ScopedWorkerThreads scoped(threads);
            // Detection overwrites its picture, so each thread count needs a fresh one from the
            // same seed.
            core::DibImage image = testing::RandomPicture(c.width, c.height, c.depth, seed, c.greyTable);
            ASSERT_EQ(DetectSimpleEdges(image, c.threshold, nullptr), RasterRun::Done);
            ExpectSameBits(image, expected, "random picture");
        }
    }
}

TEST(SimpleEdges, FastEqualsPlainOnTheSampleDrawing) {
    core::DibImage input;
    ASSERT_TRUE(testing::LoadSampleDrawing(input));
    const core::DibImage expected = ExpectedPicture(input, PlainEdgeMap(input, 40));
    for (const int threads : {1, 6}) {
        testing::ScopedWorkerThreads scoped(threads);
        // Loaded anew for each run, since the previous run has replaced the drawing by its edges.
        core::DibImage image;
        ASSERT_TRUE(testing::LoadSampleDrawing(image));
        ASSERT_EQ(DetectSimpleEdges(image, 40, nullptr), RasterRun::Done);
        ExpectSameBits(image, expected, "sample drawing");
    }
}

// A 12 x 8 grey picture: columns 1 ... 6 dark, 7 ... 12 light.
core::DibImage StepPicture(uint8_t dark, uint8_t light) {
    // With 8 bits the grey ramp gives entry i the grey i * 255 / 255 = i, so indices can be used
    // directly as grey levels.
    core::DibImage image = testing::BlankPicture(12, 8, 8);
    for (int32_t y = 1; y <= 8; ++y)
        for (int32_t x = 1; x <= 12; ++x) core::DibImage::StoreIndexAt(image.RowBits(y), 8, x - 1, x <= 6 ? dark : light);
    return image;
}

TEST(SimpleEdges, AStepGivesOneEdgeColumnWhenItReachesTheThreshold) {
    // A step from 100 to 200: magnitude 100 on both columns beside it; the first of the two
    // equal maxima (column 6, 1-based) is kept, and the border rows are never edges.
    struct Case {
        // The step gives gx = 4 * 100 and a squared magnitude of 160000. Threshold 100 needs 16 *
        // 10000 = 160000 and passes; 101 needs 163216 and fails. Threshold 0 still gives one
        // column, as flat cells have no strict maximum.
        int32_t threshold;
        bool edges;
    } cases[] = {{100, true}, {101, false}, {40, true}, {0, true}};
    for (const Case& c : cases) {
        core::DibImage image = StepPicture(100, 200);
        ASSERT_EQ(DetectSimpleEdges(image, c.threshold, nullptr), RasterRun::Done);
        for (int32_t y = 1; y <= 8; ++y)
            for (int32_t x = 1; x <= 12; ++x) {
                const bool expectEdge = c.edges && x == 6 && y >= 2 && y <= 7;
                const unsigned index = core::DibImage::IndexAt(image.RowBits(y), 8, x - 1);
                // Entries 0 and 255 are the black and white ends of the ramp, so the original
                // greys 100 and 200 must both be gone.
                EXPECT_EQ(index, expectEdge ? 0u : 255u) << "threshold " << c.threshold << " at " << x << "," << y;
            }
    }
}

TEST(SimpleEdges, ASquareGivesAClosedOutlineOnePixelWide) {
    core::DibImage image = testing::DrawnPicture({
        "................",
        "................",
        "................",
        "....########....",
        "....########....",
        "....########....",
        "....########....",
        "....########....",
        "....########....",
        "....########....",
        "....########....",
        "................",
        "................",
        "................",
    });
    ASSERT_EQ(DetectSimpleEdges(image, 40, nullptr), RasterRun::Done);
    // The result is itself a two-tone picture with dark edges, so its ink cells are the edge
    // pixels.
    const std::vector<uint8_t> ink = testing::InkCells(image);
    const auto at = [&](int32_t x, int32_t y) { return ink[static_cast<size_t>(y) * 16 + x] != 0; };
    int count = 0;
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            if (!at(x, y)) continue;
            ++count;
            // No 2 x 2 block of edges anywhere: one pixel wide.
            if (x + 1 < 16 && y + 1 < 14) {
                EXPECT_FALSE(at(x + 1, y) && at(x, y + 1) && at(x + 1, y + 1)) << x << "," << y;
            }
        }
    // Of the two equal maxima beside each side the first along x or y is kept: the left and
    // top sides lie just outside the square, the right and bottom sides just inside it.
    for (int32_t y = 4; y <= 9; ++y) {
        // Rows 4 to 9 keep the 3 x 3 window within the square's rows 3 to 10, so the gradient is
        // purely horizontal. The rows at the corners mix both directions and are left out.
        EXPECT_TRUE(at(3, y) && !at(4, y) && !at(2, y)) << "left side, row " << y;
        EXPECT_TRUE(at(11, y) && !at(10, y) && !at(12, y)) << "right side, row " << y;
    }
    for (int32_t x = 5; x <= 10; ++x) {
        EXPECT_TRUE(at(x, 2) && !at(x, 3) && !at(x, 1)) << "top side, column " << x;
        EXPECT_TRUE(at(x, 10) && !at(x, 9) && !at(x, 11)) << "bottom side, column " << x;
    }
    // Four sides with the six pixels each that the loops above checked make 24. The upper bound of
    // 40 leaves room for the corners without fixing their shape.
    EXPECT_GE(count, 4 * 6);
    EXPECT_LE(count, 4 * 10);
}

TEST(SimpleEdges, KeepsDepthAndColourTableAndUsesTheDarkestAndLightestEntries) {
    // A 4-bit picture of random colours: only its darkest and lightest entries remain.
    core::DibImage image = testing::RandomPicture(40, 30, 4, 5, false);
    // Copied before detection, which changes the picture in place; the header and colour table are
    // compared with it afterwards.
    const std::vector<uint8_t> table(image.GetInfo(), image.GetInfo() + image.GetInfoSize());
    const TwoTone tones = TwoToneOf(image);
    // With equal entries the checks below could not tell edges from background.
    ASSERT_NE(tones.nDark, tones.nLight);
    ASSERT_EQ(DetectSimpleEdges(image, 20, nullptr), RasterRun::Done);
    EXPECT_EQ(image.GetBitCount(), 4);
    EXPECT_EQ(std::vector<uint8_t>(image.GetInfo(), image.GetInfo() + image.GetInfoSize()), table);
    // Both tones must occur, otherwise a picture filled with a single entry would pass the index
    // check.
    bool sawDark = false, sawLight = false;
    for (int32_t y = 1; y <= 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const auto index = static_cast<int>(core::DibImage::IndexAt(image.RowBits(y), 4, x));
            ASSERT_TRUE(index == tones.nDark || index == tones.nLight) << index;
            sawDark |= index == tones.nDark;
            sawLight |= index == tones.nLight;
        }
    EXPECT_TRUE(sawDark);
    EXPECT_TRUE(sawLight);
}

TEST(SimpleEdges, PicturesTooSmallForAGradientTurnWhite) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 7}, std::pair{9, 2}}) {
        // One side is below 3, so no pixel has neighbours all round. Even threshold 0 may then
        // mark nothing, and the random colours must all be replaced by white.
        core::DibImage image = testing::RandomPicture(w, h, 24, 3);
        ASSERT_EQ(DetectSimpleEdges(image, 0, nullptr), RasterRun::Done);
        for (int32_t y = 1; y <= h; ++y)
            for (int32_t x = 1; x <= w; ++x) {
                uint8_t r = 0, g = 0, b = 0;
                image.GetPixel(x, y, &r, &g, &b);
                // The sum reaches 765 only if all three channels are 255, so one comparison covers
                // them.
                EXPECT_EQ(r + g + b, 3 * 255);
            }
    }
}

}  // namespace
}  // namespace rastovec::enhance

// Histogram counting, plain and fast (the document's recount: tests/app/document_histograms_test.cpp).
#include "core/parallel.h"
#include "enhance/histogram.h"
#include "enhance_fixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <array>

namespace rastovec::enhance {
namespace {

using testing::Rgb;
using Counts = std::array<std::array<int32_t, 256>, 3>;
// One parameter of the suite: the variant to run and the name that marks it in test names and
// failure messages.
struct Version {
    const char* name;
    core::Variant variant;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Version.
void PrintTo(const Version& v, std::ostream* os) { *os << v.name; }
// The names become test name suffixes, so they must be unique and free of spaces and punctuation.
const Version kVersions[] = {{"Plain", core::Variant::Plain}, {"Fast", core::Variant::Fast}};

// Hands over h as full red, green and blue arrays, in that order, and passes on the engine's
// result, which is false for a picture without pixel data.
bool CountInto(core::Variant variant, const core::DibImage& image, Counts& h) {
    return ComputeHistograms(image, h[0].data(), 256, h[1].data(), 256, h[2].data(), 256, variant);
}

struct Histograms : ::testing::TestWithParam<Version> {};

TEST_P(Histograms, FourWhitePixelsCountFourAt255) {
    const core::DibImage image = testing::Picture24({{{255, 255, 255}, {255, 255, 255}}, {{255, 255, 255}, {255, 255, 255}}});
    Counts h;
    for (auto& channel : h) channel.fill(99);  // cleared before counting
    ASSERT_TRUE(CountInto(GetParam().variant, image, h));
    // Checking every bin also catches counted padding: a 24-bit row of two pixels takes 6 bytes
    // and is stored as 8.
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 256; ++v) EXPECT_EQ(h[ch][v], v == 255 ? 4 : 0) << ch << " " << v;
}

TEST_P(Histograms, ChannelsAreCountedSeparately) {
    const core::DibImage image = testing::Picture24({{{10, 20, 30}, {10, 0, 30}, {7, 20, 0}}});
    Counts h{};
    ASSERT_TRUE(CountInto(GetParam().variant, image, h));
    // The channels differ in their nonzero values, so a swap shows: with red and blue exchanged,
    // h[0][10] would be 0.
    EXPECT_EQ(h[0][10], 2);
    EXPECT_EQ(h[0][7], 1);
    EXPECT_EQ(h[1][20], 2);
    EXPECT_EQ(h[1][0], 1);
    EXPECT_EQ(h[2][30], 2);
    EXPECT_EQ(h[2][0], 1);
}

TEST_P(Histograms, PalettePicturesCountTheColoursTheirIndicesSelect) {
    // Entries 0 and 3 share a colour; a 1-bit row of 11 pixels ends inside its second byte.
    core::DibImage eight = testing::PalettePicture(8, {{1, 2, 3}, {4, 5, 6}, {9, 9, 9}, {1, 2, 3}}, 4, 1);
    const uint8_t indices[4] = {0, 3, 3, 1};
    for (int c = 0; c < 4; ++c) eight.RowBits(1)[c] = indices[c];
    Counts h{};
    ASSERT_TRUE(CountInto(GetParam().variant, eight, h));
    // Index 0 occurs once and index 3 twice, and both select (1, 2, 3). Their counts must be
    // added, 1 + 2 = 3; storing one over the other would lose pixels.
    EXPECT_EQ(h[0][1], 3);
    EXPECT_EQ(h[1][5], 1);
    EXPECT_EQ(h[2][3], 3);
    // Entry 2 is selected by no pixel, so its colour must not be counted.
    EXPECT_EQ(h[0][9], 0);

    core::DibImage one = testing::PalettePicture(1, {{0, 0, 0}, {255, 255, 255}}, 11, 2);
    one.RowBits(1)[0] = 0xF0;  // 4 white
    one.RowBits(1)[1] = 0xBF;  // of 1011 1111 only the leading 3 bits are pixels: 2 white
    one.RowBits(1)[2] = 0xFF;  // padding
    one.RowBits(2)[0] = 0x01;
    one.RowBits(2)[1] = 0x1F;  // leading bits 000: none
    ASSERT_TRUE(CountInto(GetParam().variant, one, h));
    // White is 4 + 2 in the first row and 1 + 0 in the second; the other 15 of the 22 pixels are
    // black.
    EXPECT_EQ(h[0][255], 7);
    EXPECT_EQ(h[0][0], 15);
}

TEST_P(Histograms, NoPixelDataLeavesTheArraysAlone) {
    core::DibImage empty;
    Counts h;
    for (auto& channel : h) channel.fill(5);
    // The refusal has to come before the arrays are cleared, or the fives would be gone.
    EXPECT_FALSE(CountInto(GetParam().variant, empty, h));
    for (const auto& channel : h)
        for (int32_t n : channel) EXPECT_EQ(n, 5);
}

TEST_P(Histograms, ShorterArraysCountOnlyTheirValues) {
    const core::DibImage image = testing::Picture24({{{3, 200, 3}, {3, 3, 3}}});
    std::array<int32_t, 8> red{}, green{}, blue{};
    // Each length limits its own channel. Green 200 lies beyond the 4 bins and must be dropped:
    // clamped to the last bin it would make green[3] 2, and wrapped modulo 4 it would land in
    // green[0].
    ASSERT_TRUE(ComputeHistograms(image, red.data(), 8, green.data(), 4, blue.data(), 0, GetParam().variant));
    EXPECT_EQ(red[3], 2);
    EXPECT_EQ(green[3], 1);
    EXPECT_EQ(green[0] + green[1] + green[2], 0);
    EXPECT_EQ(blue[0], 0);  // length 0: untouched
}

INSTANTIATE_TEST_SUITE_P(Versions, Histograms, ::testing::ValuesIn(kVersions),
                         [](const ::testing::TestParamInfo<Version>& info) { return std::string(info.param.name); });

TEST(HistogramsFast, MatchesPlainOnRandomPicturesAndTheDrawing) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int32_t> width(1, 41), height(1, 17);
    for (int threads : {1, 4}) {
        const testing::ScopedWorkerThreads bound(threads);
        for (uint16_t depth : {1, 4, 8, 24})
            for (int n = 0; n < 25; ++n) {
                // The generator runs on across both thread counts, so each pass compares the
                // variants on new pictures. The small widths often end a 1-bit or 4-bit row inside
                // a byte.
                const core::DibImage image = testing::RandomPicture(depth, width(rng), height(rng), rng);
                Counts plain{}, fast{};
                ASSERT_TRUE(CountInto(core::Variant::Plain, image, plain));
                ASSERT_TRUE(CountInto(core::Variant::Fast, image, fast));
                EXPECT_EQ(plain, fast) << "depth " << depth << " " << image.GetWidth() << "x" << image.GetHeight();
            }
        // Large enough to be split over the workers.
        for (uint16_t depth : {1, 8, 24}) {
            // A width of 1203 is 150 * 8 + 3, so 1-bit rows still end inside a byte at this size.
            const core::DibImage image = testing::RandomPicture(depth, 1203, 700, rng);
            Counts plain{}, fast{};
            ASSERT_TRUE(CountInto(core::Variant::Plain, image, plain));
            ASSERT_TRUE(CountInto(core::Variant::Fast, image, fast));
            EXPECT_EQ(plain, fast) << "large, depth " << depth << ", threads " << threads;
        }
        core::DibImage drawing;
        ASSERT_TRUE(testing::LoadSampleDrawing(drawing));
        Counts plain{}, fast{};
        ASSERT_TRUE(CountInto(core::Variant::Plain, drawing, plain));
        ASSERT_TRUE(CountInto(core::Variant::Fast, drawing, fast));
        EXPECT_EQ(plain, fast) << "drawing, threads " << threads;
    }
}

}  // namespace
}  // namespace rastovec::enhance

// Hostile BMP files: thousands of mutations of real files (header fields, truncation, random
// bytes) must each be read or refused without a crash, an out-of-bounds access (the sanitizer
// build watches) or an allocation beyond what the header can honestly ask for.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/image_palette.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace rastovec::core {
namespace {

// Everything a loaded picture offers must be usable.
void Exercise(const DibImage& image) {
    ImagePalette palette;
    CreateImagePalette(palette, image);
    if (image.IsEmpty()) return;
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    ASSERT_GE(w, 0);
    ASSERT_GE(h, 0);
    ASSERT_EQ(static_cast<int64_t>(image.GetBitsSize()), bmp::Stride(w, image.GetBitCount()) * h);
    uint8_t r, g, b;
    for (int32_t y : {1, h / 2, h})
        for (int32_t x : {1, w / 2, w}) image.GetPixel(x, y, &r, &g, &b);
    if (static_cast<int64_t>(w) * h <= 1 << 20) {
        std::vector<uint32_t> buffer(static_cast<size_t>(w) * static_cast<size_t>(h) + 1);
        image.RenderRgb32(buffer.data(), w, 0, h);
    }
    if (image.GetBitsSize() <= 4 << 20) {
        MemoryFile out;
        EXPECT_TRUE(image.Write(out));
    }
}

TEST(BmpRobustness, MutatedHeadersAndTruncationsNeverCrash) {
    const char* seeds[] = {"g/pal1.bmp", "g/pal4.bmp", "g/pal8.bmp", "g/rgb16.bmp", "g/rgb24.bmp", "g/rgb32.bmp"};
    std::mt19937 rng(20261218);
    // Field offsets worth hitting: offset of pixels, header size, width, height, depth,
    // compression, colours used.
    const int fields[] = {10, 14, 18, 22, 28, 30, 46};
    int loaded = 0, refused = 0;
    for (const char* seed : seeds) {
        std::vector<uint8_t> original;
        ASSERT_TRUE(testing::ReadFixtureBytes(testing::BmpSuitePath(seed), original));
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> b = original;
            const int kind = round % 4;
            if (kind == 0) {  // one field set to an extreme or random value
                const int at = fields[rng() % std::size(fields)];
                const uint32_t values[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 24u, 32u, 16u, static_cast<uint32_t>(rng())};
                const uint32_t v = values[rng() % std::size(values)];
                for (int i = 0; i < 4 && at + i < static_cast<int>(b.size()); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
            } else if (kind == 1) {  // cut anywhere
                b.resize(rng() % b.size());
            } else if (kind == 2) {  // random bytes in the headers and table
                for (int k = 0; k < 6; ++k) b[rng() % std::min<size_t>(b.size(), 120)] = static_cast<uint8_t>(rng());
            } else {  // a plausible width and height with a cut file
                const uint32_t wv = rng() % 1500, hv = rng() % 1500;
                for (int i = 0; i < 4; ++i) b[18 + i] = static_cast<uint8_t>(wv >> (8 * i)), b[22 + i] = static_cast<uint8_t>(hv >> (8 * i));
                b.resize(std::min<size_t>(b.size(), 60 + rng() % 2000));
            }
            MemoryFile file(b);
            DibImage image;
            if (image.Read(file)) ++loaded;
            else ++refused;
            Exercise(image);
        }
    }
    EXPECT_GT(loaded, 100);
    EXPECT_GT(refused, 100);
}

TEST(BmpRobustness, EveryPrefixOfARealFileIsReadOrRefused) {
    std::vector<uint8_t> original;
    ASSERT_TRUE(testing::ReadFixtureBytes(testing::BmpSuitePath("g/pal8.bmp"), original));
    for (size_t n = 0; n <= 1100; ++n) {
        MemoryFile file(original.data(), n);
        DibImage image;
        const bool ok = image.Read(file);
        // Missing header bytes read as 0, so a cut header can still make sense; before the
        // first byte of the header-size field it cannot.
        if (n < 15) {
            EXPECT_FALSE(ok) << n;
        } else if (n >= 14 + 40) {
            EXPECT_TRUE(ok) << n;
        }
        Exercise(image);
    }
}

}  // namespace
}  // namespace rastovec::core

// The ink rows are the thinning's own ink: a picture of many colours and the black-on-white
// picture of its ink rows thin to the same picture, at every depth the thinning reads; and a
// pixel backup, which has no colour table, reads with its picture's table.
#include "core/progress_sink.h"
#include "skeleton/ink_rows.h"
#include "skeleton/thinner.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace rastovec::skeleton {
namespace {

constexpr int32_t kW = 45, kH = 31;

// Blobs of random colours, many near the cut, on random light pixels.
core::DibImage Colourful(uint16_t depth, std::mt19937& random) {
    core::DibImage image;
    EXPECT_TRUE(image.Create(kW, kH, depth));
    std::uniform_int_distribution<int> channel(kInkCut - 3, kInkCut + 3), any(0, 255);
    // Exact black and white first: the thinning writes its result with them.
    if (depth != 24) {
        image.SetColorTableEntry(0, 0, 0, 0);
        image.SetColorTableEntry(1, 255, 255, 255);
    }
    if (depth != 24)
        for (int i = 2; i < (1 << depth); ++i)
            image.SetColorTableEntry(i, static_cast<uint8_t>(i % 3 ? channel(random) : 255),
                                     static_cast<uint8_t>(any(random) | 0x80), static_cast<uint8_t>(channel(random)));
    const uint8_t* table = depth == 24 ? nullptr : image.GetColorTable();
    std::uniform_int_distribution<int> entry(0, (1 << (depth == 24 ? 8 : depth)) - 1);
    for (int32_t y = 1; y <= kH; ++y)
        for (int32_t x = 1; x <= kW; ++x) {
            const bool blob = ((x / 9) + (y / 7)) % 2 == 0;
            if (depth == 24) {
                image.SetPixel(x, y, blob ? channel(random) : 255, static_cast<uint8_t>(any(random) | 0x80),
                               blob ? channel(random) : 200);
            } else {
                const int i = entry(random);
                image.SetPixel(x, y, table[4 * i + 2], table[4 * i + 1], table[4 * i]);
            }
        }
    return image;
}

core::DibImage InkPicture(const CInkRows& rows) {
    core::DibImage image;
    EXPECT_TRUE(image.Create(rows.Width(), rows.Height(), 24));
    std::vector<uint8_t> cells(static_cast<size_t>(rows.Width()));
    for (int32_t y = 0; y < rows.Height(); ++y) {
        rows.Read(y, cells.data());
        for (int32_t x = 0; x < rows.Width(); ++x) {
            const uint8_t v = cells[static_cast<size_t>(x)] ? 0 : 255;
            image.SetPixel(x + 1, y + 1, v, v, v);
        }
    }
    return image;
}

bool SamePixels(const core::DibImage& a, const core::DibImage& b) {
    for (int32_t y = 1; y <= kH; ++y)
        for (int32_t x = 1; x <= kW; ++x) {
            uint8_t r1, g1, b1, r2, g2, b2;
            a.GetPixel(x, y, &r1, &g1, &b1);
            b.GetPixel(x, y, &r2, &g2, &b2);
            if ((r1 == 0) != (r2 == 0)) return false;
        }
    return true;
}

TEST(InkRows, ThinLikeThePictureAtEveryDepth) {
    std::mt19937 random(7);
    for (const uint16_t depth : {24, 8, 4, 1})
        for (const int16_t method : {kThinZhangSuen, kThinStentiford}) {
            core::DibImage picture = Colourful(depth, random);
            const CInkRows rows(picture, picture);
            ASSERT_TRUE(rows.IsReadable()) << depth;
            core::DibImage ink = InkPicture(rows);
            // The backup of the pixels reads the same with the picture's colour table.
            const core::DibImage backup(picture);
            const CInkRows fromBackup(backup, picture);
            ASSERT_TRUE(fromBackup.IsReadable());
            EXPECT_TRUE(SamePixels(InkPicture(fromBackup), ink)) << depth;
            if (depth != 24) {
                EXPECT_FALSE(CInkRows(backup, backup).IsReadable()) << "a backup alone has no colours";
            }
            core::QuietProgress progress;
            ASSERT_EQ(Thin(picture, method, progress), 1);
            ASSERT_EQ(Thin(ink, method, progress), 1);
            EXPECT_TRUE(SamePixels(picture, ink)) << "depth " << depth << ", method " << method;
        }
}

TEST(InkRows, AnEmptyPictureIsNotReadable) {
    const core::DibImage empty;
    EXPECT_FALSE(CInkRows(empty, empty).IsReadable());
}

}  // namespace
}  // namespace rastovec::skeleton

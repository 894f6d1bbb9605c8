// The grey and threshold row kernels against the formulas: every one of the 2^24 colours through
// every unit this processor runs, and rows of every short width (the vector blocks' tails) with
// the bytes after the row left alone.
#include "enhance/grey_threshold_rows.h"
#include "enhance/grey_threshold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rastovec::enhance {
namespace {

struct UnitCase {
    const char* name;
    RowUnit unit;
};

void PrintTo(const UnitCase& k, std::ostream* os) { *os << k.name; }

const UnitCase kUnits[] = {{"Scalar", RowUnit::Scalar}, {"Avx2", RowUnit::Avx2}, {"Avx512", RowUnit::Avx512}};

struct RowKernels : ::testing::TestWithParam<UnitCase> {
    void SetUp() override {
        if (!RowUnitAvailable(GetParam().unit)) GTEST_SKIP() << GetParam().name << " is not available on this processor";
    }
};

TEST_P(RowKernels, EveryColourGivesGreyValue) {
    // Rows of 4096 pixels, a multiple of every block, so every colour passes the vector part.
    constexpr int32_t kWidth = 4096;
    std::vector<uint8_t> row(3 * kWidth);
    int64_t wrong = 0;
    std::string first;
    for (uint32_t start = 0; start < (uint32_t{1} << 24); start += kWidth) {
        for (int32_t c = 0; c < kWidth; ++c) {
            const uint32_t colour = start + static_cast<uint32_t>(c);
            row[3 * c] = PackedBlue(colour);
            row[3 * c + 1] = PackedGreen(colour);
            row[3 * c + 2] = PackedRed(colour);
        }
        GreyRow24(row.data(), kWidth, GetParam().unit);
        for (int32_t c = 0; c < kWidth; ++c) {
            const uint32_t colour = start + static_cast<uint32_t>(c);
            const uint8_t g = GreyValue(PackedRed(colour), PackedGreen(colour), PackedBlue(colour));
            if (row[3 * c] == g && row[3 * c + 1] == g && row[3 * c + 2] == g) continue;
            if (!wrong++)
                first = "red " + std::to_string(PackedRed(colour)) + " green " + std::to_string(PackedGreen(colour)) +
                        " blue " + std::to_string(PackedBlue(colour)) + " gives " + std::to_string(row[3 * c]) +
                        ", GreyValue " + std::to_string(g);
        }
    }
    EXPECT_EQ(wrong, 0) << first;
}

TEST_P(RowKernels, ShortRowsConvertEveryPixelAndNothingAfterThem) {
    // Random colours, every third one grey (whose sum lands on an integer), in rows of every width
    // up to three blocks and a bit; the 64 bytes after each row must stay as they were.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr int kGuard = 64;
    for (int32_t width = 0; width <= 200; ++width) {
        std::vector<uint8_t> row(3 * static_cast<size_t>(width) + kGuard);
        for (auto& b : row) b = static_cast<uint8_t>(byte(rng));
        for (int32_t c = 0; c < width; c += 3) row[3 * c] = row[3 * c + 1] = row[3 * c + 2];
        const std::vector<uint8_t> before = row;
        GreyRow24(row.data(), width, GetParam().unit);
        for (int32_t c = 0; c < width; ++c) {
            const uint8_t g = GreyValue(before[3 * c + 2], before[3 * c + 1], before[3 * c]);
            ASSERT_TRUE(row[3 * c] == g && row[3 * c + 1] == g && row[3 * c + 2] == g) << "width " << width << " pixel " << c;
        }
        for (size_t i = 3 * static_cast<size_t>(width); i < row.size(); ++i)
            ASSERT_EQ(row[i], before[i]) << "width " << width << " byte " << i;
    }
}

// The bounds as the threshold dialog makes them and some that share bytes with many colours,
// so that the comparison must go on to green and red; the last two have a top byte no colour has.
const uint32_t kBounds[][2] = {{0x000000, 0xFFFFFF}, {0x404040, 0xC0C0C0}, {0x80FF00, 0x8000FF}, {0x102030, 0x10FFFF},
                               {0x7F7F7F, 0x7F7F80}, {0xFFFFFF, 0x000000}, {0x010000, 0x1000000}, {0x1000000, 0xFFFFFFFF}};

bool OutsideBounds(uint32_t colour, uint32_t lower, uint32_t upper) { return colour < lower || colour > upper; }

TEST_P(RowKernels, ThresholdTestsEveryColourLikeThePackedValue) {
    constexpr int32_t kWidth = 4096;
    std::vector<uint8_t> row(3 * kWidth);
    for (const auto& bounds : kBounds) {
        int64_t wrong = 0;
        for (uint32_t start = 0; start < (uint32_t{1} << 24); start += kWidth) {
            for (int32_t c = 0; c < kWidth; ++c) {
                const uint32_t colour = start + static_cast<uint32_t>(c);
                row[3 * c] = PackedBlue(colour);
                row[3 * c + 1] = PackedGreen(colour);
                row[3 * c + 2] = PackedRed(colour);
            }
            ThresholdRow24(row.data(), kWidth, bounds[0], bounds[1], GetParam().unit);
            for (int32_t c = 0; c < kWidth; ++c) {
                const uint32_t colour = start + static_cast<uint32_t>(c);
                const uint32_t expected = OutsideBounds(colour, bounds[0], bounds[1]) ? 0xFFFFFF : colour;
                wrong += PackColour(row[3 * c + 2], row[3 * c + 1], row[3 * c]) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << std::hex << bounds[0] << " .. " << bounds[1];
    }
}

TEST_P(RowKernels, ThresholdShortRowsTestEveryPixelAndNothingAfterThem) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr int kGuard = 64;
    for (int32_t width = 0; width <= 200; ++width) {
        std::vector<uint8_t> row(3 * static_cast<size_t>(width) + kGuard);
        for (auto& b : row) b = static_cast<uint8_t>(byte(rng) % 4 * 64);  // few values: many equal bytes
        const uint32_t lower = PackColour(static_cast<uint8_t>(byte(rng) % 4 * 64), 128, 64);
        const uint32_t upper = PackColour(static_cast<uint8_t>(byte(rng) % 4 * 64), 64, 192);
        const std::vector<uint8_t> before = row;
        ThresholdRow24(row.data(), width, lower, upper, GetParam().unit);
        for (int32_t c = 0; c < width; ++c) {
            const uint32_t colour = PackColour(before[3 * c + 2], before[3 * c + 1], before[3 * c]);
            const uint32_t expected = OutsideBounds(colour, lower, upper) ? 0xFFFFFF : colour;
            ASSERT_EQ(PackColour(row[3 * c + 2], row[3 * c + 1], row[3 * c]), expected) << "width " << width << " pixel " << c;
        }
        for (size_t i = 3 * static_cast<size_t>(width); i < row.size(); ++i)
            ASSERT_EQ(row[i], before[i]) << "width " << width << " byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, RowKernels, ::testing::ValuesIn(kUnits),
                         [](const ::testing::TestParamInfo<UnitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rastovec::enhance

// The grey row kernels against GreyValue: every one of the 2^24 colours through every kernel
// this processor runs, and rows of every short width (the vector blocks' tails) with the bytes
// after the row left alone.
#include "enhance/grey_rows.h"
#include "enhance/grey_threshold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rastovec::enhance {
namespace {

struct KernelCase {
    const char* name;
    GreyKernel kernel;
};

void PrintTo(const KernelCase& k, std::ostream* os) { *os << k.name; }

const KernelCase kKernels[] = {{"Scalar", GreyKernel::Scalar}, {"Avx2", GreyKernel::Avx2}, {"Avx512", GreyKernel::Avx512}};

struct GreyRows : ::testing::TestWithParam<KernelCase> {
    void SetUp() override {
        if (!GreyKernelAvailable(GetParam().kernel)) GTEST_SKIP() << GetParam().name << " is not available on this processor";
    }
};

TEST_P(GreyRows, EveryColourGivesGreyValue) {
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
        GreyRow24(row.data(), kWidth, GetParam().kernel);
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

TEST_P(GreyRows, ShortRowsConvertEveryPixelAndNothingAfterThem) {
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
        GreyRow24(row.data(), width, GetParam().kernel);
        for (int32_t c = 0; c < width; ++c) {
            const uint8_t g = GreyValue(before[3 * c + 2], before[3 * c + 1], before[3 * c]);
            ASSERT_TRUE(row[3 * c] == g && row[3 * c + 1] == g && row[3 * c + 2] == g) << "width " << width << " pixel " << c;
        }
        for (size_t i = 3 * static_cast<size_t>(width); i < row.size(); ++i)
            ASSERT_EQ(row[i], before[i]) << "width " << width << " byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, GreyRows, ::testing::ValuesIn(kKernels),
                         [](const ::testing::TestParamInfo<KernelCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rastovec::enhance

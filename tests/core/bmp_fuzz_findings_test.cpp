// BMP files the fuzzer found (tests/data/fuzz-findings) and the faults they showed, each kept
// as a case so the fault stays mended.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rastovec::core {
namespace {

std::string FindingPath(const std::string& name) {
    return std::string(RASTOVEC_TEST_DATA_DIR) + "/fuzz-findings/" + name;
}

bool ReadRefused(const std::vector<uint8_t>& bytes, std::string& why) {
    MemoryFile file(bytes);
    DibImage image;
    const bool read = image.Read(file);
    why = image.GetReadError();
    return !read && image.IsEmpty();
}

// A width and a height near 2^31 make a pixel block of more than 2^63 bytes at 2 to 4 bytes a
// pixel: the size wrapped to a negative number, passed the 2 GiB test, and the reader kept a
// one-byte block and read the rest of the file into it.
TEST(BmpFuzzFindings, PixelBlockSizesBeyondSixtyFourBitsAreRefused) {
    for (const char* name : {"size-overflow-16bit.bmp", "size-overflow-32bit.bmp"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(testing::ReadFixtureBytes(FindingPath(name), bytes));
        std::string why;
        EXPECT_TRUE(ReadRefused(bytes, why));
        EXPECT_EQ(why, "picture too large");
    }
    for (uint16_t depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        testing::BmpFields fields;
        fields.depth = depth;
        fields.width = 0x7FFFFFFF;
        fields.height = 0x60000000;
        std::string why;
        EXPECT_TRUE(ReadRefused(testing::MakeBmp(fields, {}, std::vector<uint8_t>(64, 0xAB)), why));
        EXPECT_EQ(why, "picture too large");
    }
}

TEST(BmpFuzzFindings, CreateRefusesThePixelBlockSizeThatOverflows) {
    DibImage image;
    EXPECT_FALSE(image.Create(0x7FFFFFFF, 0x60000000, 24));
    EXPECT_TRUE(image.IsEmpty());
    // A picture of that width without rows has an empty block and is still made.
    EXPECT_TRUE(image.Create(0x7FFFFFFF, 0, 24));
}

}  // namespace
}  // namespace rastovec::core

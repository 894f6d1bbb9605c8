// Pictures at the limits of the BMP header: files of width or height 0 whose other dimension is
// huge load without visiting their rows, and every allocation sized by the picture is weighed
// against what the machine can give (here a budget set by the test) before it is made.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/headless_platform.h"
#include "core/memory_budget.h"
#include "core/work_image.h"
#include "tests/support/bmp_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace rastovec::core {
namespace {

using Event = HeadlessPlatform::EventType;
using testing::BmpFields;
using testing::MakeBmp;

constexpr int32_t kMaxDim = std::numeric_limits<int32_t>::max();

// A memory file that counts the reads asked of it: a reader that loops over rows it has no
// bytes for shows up as millions of reads.
class CountingFile : public MemoryFile {
public:
    using MemoryFile::MemoryFile;
    size_t Read(void* buffer, size_t count) override {
        ++m_nReads;
        return MemoryFile::Read(buffer, count);
    }
    int64_t Reads() const { return m_nReads; }

private:
    int64_t m_nReads = 0;
};

// The 54-byte file: a 24-bit header of width 0 and height 2^31 - 1, nothing after it.
std::vector<uint8_t> WidthZeroTallestBmp() {
    BmpFields f;
    f.width = 0;
    f.height = kMaxDim;
    return MakeBmp(f, {}, {});
}

// The 46-byte file: a 32-bit header of width 0 and height 771751936, cut after the depth and
// compression fields (the rest of the info header reads as 0).
std::vector<uint8_t> WidthZeroCut32Bmp() {
    BmpFields f;
    f.width = 0;
    f.height = 771751936;
    f.depth = 32;
    std::vector<uint8_t> bytes = MakeBmp(f, {}, {});
    bytes.resize(46);
    return bytes;
}

struct PixellessCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t width, height;
    uint16_t depth;  // as held
};

std::vector<PixellessCase> PixellessCases() {
    auto header = [](int32_t w, int32_t h, uint16_t depth) {
        BmpFields f;
        f.width = w;
        f.height = h;
        f.depth = depth;
        return f;
    };
    std::vector<uint8_t> cut16 = MakeBmp(header(0, 771751936, 16), {}, {});
    cut16.resize(46);
    return {
        {"54 bytes, 24-bit, width 0, height 2^31 - 1", WidthZeroTallestBmp(), 0, kMaxDim, 24},
        {"46 bytes, 32-bit, width 0, height 771751936", WidthZeroCut32Bmp(), 0, 771751936, 24},
        {"46 bytes, 16-bit, width 0, height 771751936", cut16, 0, 771751936, 24},
        {"8-bit, width 0, height 2^31 - 1", MakeBmp(header(0, kMaxDim, 8), testing::GreyTable(256, 1), {}), 0, kMaxDim, 8},
        {"32-bit, width 2^31 - 1, height 0", MakeBmp(header(kMaxDim, 0, 32), {}, {}), kMaxDim, 0, 24},
        {"1-bit, width 2^31 - 1, height 0", MakeBmp(header(kMaxDim, 0, 1), testing::GreyTable(2, 255), {}), kMaxDim, 0, 1},
    };
}

TEST(PixellessBmp, LoadsWithoutVisitingItsRows) {
    for (const PixellessCase& c : PixellessCases()) {
        CountingFile file(c.bytes);
        DibImage image;
        ASSERT_TRUE(image.Read(file)) << c.what << ": " << image.GetReadError();
        EXPECT_LE(file.Reads(), 4) << c.what;
        EXPECT_EQ(image.GetWidth(), c.width) << c.what;
        EXPECT_EQ(image.GetHeight(), c.height) << c.what;
        EXPECT_EQ(image.GetBitCount(), c.depth) << c.what;
        EXPECT_EQ(image.GetBitsSize(), 0) << c.what;
        uint8_t r, g, b;
        EXPECT_FALSE(image.GetPixel(1, 1, &r, &g, &b)) << c.what;
        // Drawing it draws nothing and needs no buffer.
        EXPECT_TRUE(image.CanRenderRgb32(image.GetHeight())) << c.what;
        uint32_t guard = 0x12345678;
        image.RenderRgb32(&guard, 0, 0, image.GetHeight());
        EXPECT_EQ(guard, 0x12345678u) << c.what;
        MemoryFile out;
        EXPECT_TRUE(image.Write(out)) << c.what;
    }
}

TEST(PixellessBmp, TheFiftyFourByteFileIsWrittenBackAsItCame) {
    const std::vector<uint8_t> bytes = WidthZeroTallestBmp();
    ASSERT_EQ(bytes.size(), 54u);
    MemoryFile in(bytes);
    DibImage image;
    ASSERT_TRUE(image.Read(in));
    MemoryFile out;
    ASSERT_TRUE(image.Write(out));
    EXPECT_EQ(out.Bytes(), bytes);
}

// Sets a memory budget for one test and gives the machine's figures back after it.
class BudgetTest : public ::testing::Test {
protected:
    void TearDown() override { SetMemoryBudgetForTesting(std::nullopt); }
    HeadlessPlatform m_platform;
    ScopedPlatform m_installed{m_platform};
};

TEST_F(BudgetTest, ReadRefusesPixelsTheMachineCannotGive) {
    DibImage picture;
    ASSERT_TRUE(picture.Create(300, 200, 24));  // 180000 bytes of pixels
    MemoryFile file;
    ASSERT_TRUE(picture.Write(file));
    struct Case {
        uint64_t budget;
        bool loads;
    } cases[] = {{4096, false}, {179999, false}, {180000, true}};
    for (const Case& c : cases) {
        SetMemoryBudgetForTesting(c.budget);
        MemoryFile in(file.Bytes());
        DibImage image;
        EXPECT_EQ(image.Read(in), c.loads) << c.budget;
        EXPECT_EQ(image.IsEmpty(), !c.loads) << c.budget;
        if (!c.loads) {
            EXPECT_STREQ(image.GetReadError(), "out of memory") << c.budget;
        }
    }
    EXPECT_TRUE(m_platform.Events().empty());  // the document shows its loading message
}

TEST_F(BudgetTest, SixteenAndThirtyTwoBitFilesAlsoNeedTheirFileRow) {
    // One row of 1000 pixels: 3000 bytes held, and a 4000-byte file row at 32 bits (2000 at 16)
    // while converting.
    struct Case {
        uint16_t depth;
        uint64_t budget;
        bool loads;
    } cases[] = {{32, 3999, false}, {32, 4000, true}, {16, 2999, false}, {16, 3000, true}};
    for (const Case& c : cases) {
        BmpFields f;
        f.width = 1000;
        f.height = 1;
        f.depth = c.depth;
        const std::vector<uint8_t> bytes = MakeBmp(f, {}, std::vector<uint8_t>(4000, 7));
        SetMemoryBudgetForTesting(c.budget);
        MemoryFile in(bytes);
        DibImage image;
        EXPECT_EQ(image.Read(in), c.loads) << c.depth << " bits, budget " << c.budget;
        EXPECT_EQ(image.IsEmpty(), !c.loads) << c.depth << " bits, budget " << c.budget;
    }
}

TEST_F(BudgetTest, PixelBackupAndRenderedCopyAskFirst) {
    DibImage picture;
    ASSERT_TRUE(picture.Create(300, 200, 24));
    picture.SetPixel(5, 5, 10, 20, 30);
    SetMemoryBudgetForTesting(4096);
    const DibImage backup(picture);
    EXPECT_TRUE(backup.IsEmpty());
    EXPECT_FALSE(picture.CanRenderRgb32(200));
    EXPECT_TRUE(picture.CanRenderRgb32(3));  // 300 x 3 x 4 = 3600 bytes
    // Restoring from the empty backup changes nothing.
    EXPECT_TRUE(picture.RestoreBits(&backup));
    uint8_t r, g, b;
    ASSERT_TRUE(picture.GetPixel(5, 5, &r, &g, &b));
    EXPECT_EQ(r, 10);
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_FALSE(DibImage(picture).IsEmpty());
}

TEST_F(BudgetTest, WorkImageFailsWithItsOwnMessagesBeforeAllocating) {
    // A row of 1000 columns costs 1024 bytes (1008 rounded to the granule, 16 of bookkeeping)
    // and its table entry 8; 10 rows leave 4016 bytes of a 4096-byte budget, room for 3.
    struct Case {
        int32_t rows, cols;
        const char* message;
    } cases[] = {
        {1000, 10, "Out of storage in new image."},         // the row table alone is 8000 bytes
        {10, 1000, "Out of storage. New image - row 3"},
        {kMaxDim, kMaxDim, "Out of storage in new image."},
    };
    SetMemoryBudgetForTesting(4096);
    for (const Case& c : cases) {
        m_platform.ClearEvents();
        EXPECT_EQ(NewWorkImage(c.rows, c.cols), nullptr) << c.message;
        EXPECT_EQ(m_platform.TextsOf(Event::MessageBox), std::vector<std::string>{c.message});
    }
    m_platform.ClearEvents();
    WorkImage* fits = NewWorkImage(3, 1000);
    ASSERT_NE(fits, nullptr);
    FreeWorkImage(fits);
    EXPECT_TRUE(m_platform.Events().empty());
}

}  // namespace
}  // namespace rastovec::core

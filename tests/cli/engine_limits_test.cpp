// Every engine on pictures at the limits: a picture without pixels (width or height 0, the other
// dimension as large as a header allows) is done at once, without a checkpoint per row that is
// not there; a legal picture too large for the memory the machine can give (a budget set by
// the test) takes its operation's out-of-memory message and leaves the picture untouched.
#include "tests/support/window_progress.h"
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/headless_platform.h"
#include "core/memory_budget.h"
#include "enhance/grey_threshold.h"
#include "enhance/histogram.h"
#include "skeleton/canny.h"
#include "skeleton/thinner.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/cli_run.h"
#include "tests/support/scratch_dir.h"
#include "vector/line_output.h"
#include "vector/vectoriser.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace rastovec {
namespace {

using core::DibImage;
using Event = core::HeadlessPlatform::EventType;
using testing::BmpFields;
using testing::MakeBmp;

constexpr int32_t kMaxDim = std::numeric_limits<int32_t>::max();

DibImage Load(const std::vector<uint8_t>& bytes) {
    core::MemoryFile file(bytes);
    DibImage image;
    EXPECT_TRUE(image.Read(file)) << image.GetReadError();
    return image;
}

std::vector<uint8_t> BytesOf(const DibImage& image) {
    core::MemoryFile file;
    image.Write(file);
    return file.Bytes();
}

// Lines the tracer hands on, counted and dropped.
struct CountingSink : vector::TracedLineSink {
    void WriteLine(vector::PointBuffer&) override { ++nLines; }
    int nLines = 0;
};

// One engine run on a picture: its result as 0 or 1.
struct Operation {
    const char* name;
    std::function<int(DibImage&)> run;
};

using core::Variant;

int RunThin(DibImage& image, int16_t method, Variant variant) { return skeleton::Thin(image, method, rastovec::testing::Window(), variant); }

int RunTrace(DibImage& image, Variant variant) {
    CountingSink sink;
    core::WindowProgress progress;
    vector::CVectoriser tracer(sink, progress, variant);
    return tracer.Vectorise(image);
}

// 1 when the count succeeded and each channel counted every pixel once.
int RunHistogram(DibImage& image, bool fast) {
    std::array<int32_t, 256> r{}, g{}, b{};
    if (!enhance::ComputeHistograms(image, r.data(), 256, g.data(), 256, b.data(), 256,
                                    fast ? Variant::Fast : Variant::Plain))
        return 0;
    int64_t sums[3] = {};
    for (int v = 0; v < 256; ++v) sums[0] += r[v], sums[1] += g[v], sums[2] += b[v];
    const int64_t pixels = int64_t{image.GetWidth()} * image.GetHeight();
    return sums[0] == pixels && sums[1] == pixels && sums[2] == pixels ? 1 : 0;
}

const Operation kPixellessOperations[] = {
    {"grey", [](DibImage& i) { return int{enhance::ConvertToGrey(i, rastovec::testing::Window(), Variant::Plain)}; }},
    {"grey fast", [](DibImage& i) { return int{enhance::ConvertToGrey(i, rastovec::testing::Window())}; }},
    {"threshold", [](DibImage& i) { return int{enhance::Threshold(i, 0x101010, 0xE0E0E0, rastovec::testing::Window(), Variant::Plain)}; }},
    {"threshold fast", [](DibImage& i) { return int{enhance::Threshold(i, 0x101010, 0xE0E0E0, rastovec::testing::Window())}; }},
    {"histogram", [](DibImage& i) { return RunHistogram(i, false); }},
    {"histogram fast", [](DibImage& i) { return RunHistogram(i, true); }},
    {"Zhang-Suen", [](DibImage& i) { return RunThin(i, skeleton::kThinZhangSuen, Variant::Plain); }},
    {"Zhang-Suen fast", [](DibImage& i) { return RunThin(i, skeleton::kThinZhangSuen, Variant::Fast); }},
    {"Stentiford", [](DibImage& i) { return RunThin(i, skeleton::kThinStentiford, Variant::Plain); }},
    {"Stentiford fast", [](DibImage& i) { return RunThin(i, skeleton::kThinStentiford, Variant::Fast); }},
    {"vectorise", [](DibImage& i) { return RunTrace(i, Variant::Plain); }},
    {"vectorise fast", [](DibImage& i) { return RunTrace(i, Variant::Fast); }},
    {"Canny", [](DibImage& i) { return skeleton::DetectEdges(i, skeleton::kCannyMethod, {}, rastovec::testing::Window(), Variant::Plain); }},
    {"Canny fast", [](DibImage& i) { return skeleton::DetectEdges(i, skeleton::kCannyMethod, {}, rastovec::testing::Window(), Variant::Fast); }},
};

struct PixellessPicture {
    const char* what;
    std::vector<uint8_t> bytes;
};

std::vector<PixellessPicture> PixellessPictures() {
    auto bmp = [](int32_t w, int32_t h, uint16_t depth, std::vector<uint8_t> table, size_t cut) {
        BmpFields f;
        f.width = w;
        f.height = h;
        f.depth = depth;
        std::vector<uint8_t> bytes = MakeBmp(f, table, {});
        if (cut) bytes.resize(cut);
        return bytes;
    };
    return {
        {"the 54-byte 24-bit file, width 0, height 2^31 - 1", bmp(0, kMaxDim, 24, {}, 0)},
        {"the 46-byte 32-bit file, width 0, height 771751936", bmp(0, 771751936, 32, {}, 46)},
        {"8-bit, width 0, height 2^31 - 1", bmp(0, kMaxDim, 8, testing::GreyTable(256, 1), 0)},
        {"24-bit, width 2^31 - 1, height 0", bmp(kMaxDim, 0, 24, {}, 0)},
        {"1-bit, width 2^31 - 1, height 0", bmp(kMaxDim, 0, 1, testing::GreyTable(2, 255), 0)},
    };
}

// A picture without pixels is done at once: no checkpoint for rows that hold nothing (the old
// loops made one per row, 2^31 - 1 of them, and their 32-bit counter wrapped), no message, the
// pixel data as it was. Thinning and the colour operations succeed, with nothing to change;
// the tracer refuses an empty picture at once, as it always has.
TEST(PixellessPictures, EveryEngineIsDoneAtOnce) {
    for (const PixellessPicture& picture : PixellessPictures()) {
        for (const Operation& op : kPixellessOperations) {
            core::HeadlessPlatform platform;
            core::ScopedPlatform installed(platform);
            DibImage image = Load(picture.bytes);
            const int32_t width = image.GetWidth(), height = image.GetHeight();
            const std::string name = op.name;
            // The grey scale refuses 1- and 4-bit pictures with its depth message, as always.
            const bool depthRefused = name.starts_with("grey") && image.GetBitCount() < 8;
            const bool tracer = name.starts_with("vectorise");
            EXPECT_EQ(op.run(image), tracer || depthRefused ? 0 : 1) << op.name << " on " << picture.what;
            // Palette thresholding visits its table entries (256 at most), thinning and edge
            // detection their stages.
            EXPECT_LE(platform.PumpCount(), 256) << op.name << " on " << picture.what;
            EXPECT_EQ(platform.TextsOf(Event::MessageBox).size(), depthRefused ? 1u : 0u) << op.name << " on " << picture.what;
            EXPECT_EQ(platform.OpenProgressWindows(), 0) << op.name << " on " << picture.what;
            EXPECT_EQ(image.GetWidth(), width);
            EXPECT_EQ(image.GetHeight(), height);
            EXPECT_EQ(image.GetBitsSize(), 0);
        }
    }
}

TEST(PixellessPictures, ThinningStillWalksItsStagesToTheEnd) {
    for (const auto& [method, positions] : {std::pair{skeleton::kThinZhangSuen, 10}, {skeleton::kThinStentiford, 8}}) {
        core::HeadlessPlatform platform;
        core::ScopedPlatform installed(platform);
        DibImage image = Load(PixellessPictures()[0].bytes);
        ASSERT_EQ(skeleton::Thin(image, method, rastovec::testing::Window()), 1);
        const auto steps = platform.EventsOf(Event::ProgressPos);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back().value1, positions) << method;
        EXPECT_EQ(platform.TextsOf(Event::ProgressItem).back(), "Done.") << method;
    }
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PixellessPictures, BatchGreyWritesTheFiftyFourByteFileBack) {
    const testing::ScratchDir scratch;
    const std::filesystem::path& dir = scratch.Path();
    const std::vector<uint8_t> bytes = PixellessPictures()[0].bytes;
    const auto in = dir / "tall.bmp", out = dir / "grey.bmp";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto run = testing::RunCliShell("grey --quiet '" + in.string() + "' '" + out.string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(out), std::string(bytes.begin(), bytes.end()));
}

// ---- pictures larger than the memory the machine can give ----------------------------------

class BudgetEnginesTest : public ::testing::Test {
protected:
    void TearDown() override { core::SetMemoryBudgetForTesting(std::nullopt); }
};

// A picture with a little ink, so a run that went ahead would change it.
DibImage InkedPicture(int32_t width, int32_t height) {
    DibImage image;
    EXPECT_TRUE(image.Create(width, height, 24));
    for (int32_t y = 1; y <= height; ++y)
        for (int32_t x = 1; x <= width; ++x) {
            const uint8_t v = (x + y) % 7 == 0 ? 0 : 255;
            image.SetPixel(x, y, v, v, v);
        }
    return image;
}

struct BudgetCase {
    const char* operation;
    std::function<int(DibImage&)> run;
    int32_t width, height;
    uint64_t budget;
    const char* message;  // the one message box the run shows; a prefix when it ends in "row"
};

// A tall picture (10 x 100000) needs a thinning raster of about 4 MB, a wide one (100000 x 10)
// a tracer window of 300 kB and a column table of 2.4 MB; the fast Stentiford kernel's
// scratch for the tall one is about 27 MB on top of its 7 MB bit planes.
const BudgetCase kBudgetCases[] = {
    {"Zhang-Suen", kPixellessOperations[6].run, 10, 100000, 4096, "Out of storage in new image."},
    {"Zhang-Suen fast", kPixellessOperations[7].run, 10, 100000, 4096, "Out of storage in new image."},
    {"Stentiford", kPixellessOperations[8].run, 10, 100000, 4096, "Out of storage in new image."},
    {"Stentiford fast", kPixellessOperations[9].run, 10, 100000, 4096, "Out of storage in new image."},
    {"Zhang-Suen, raster short of rows", kPixellessOperations[6].run, 10, 100000, 1 << 20,
     "Out of storage. New image - row"},
    {"Zhang-Suen fast, bit rows short", kPixellessOperations[7].run, 10, 100000, 6 << 20,
     "Out of storage. New image - row"},
    {"Stentiford fast, no scratch", kPixellessOperations[9].run, 10, 100000, 12 << 20, "Out of storage in new image."},
    {"vectorise, no window rows", kPixellessOperations[10].run, 100000, 10, 4096, "Out of storage. New image - row 0"},
    {"vectorise fast, no column table", kPixellessOperations[11].run, 100000, 10, 1 << 20,
     "Out of storage in new image."},
};

TEST_F(BudgetEnginesTest, EachOperationTakesItsOutOfMemoryPathAndLeavesThePicture) {
    for (const BudgetCase& c : kBudgetCases) {
        DibImage image = InkedPicture(c.width, c.height);
        const std::vector<uint8_t> before = BytesOf(image);
        core::HeadlessPlatform platform;
        core::ScopedPlatform installed(platform);
        core::SetMemoryBudgetForTesting(c.budget);
        EXPECT_EQ(c.run(image), 0) << c.operation;
        core::SetMemoryBudgetForTesting(std::nullopt);
        const auto boxes = platform.TextsOf(Event::MessageBox);
        ASSERT_EQ(boxes.size(), 1u) << c.operation;
        EXPECT_TRUE(boxes[0].starts_with(c.message)) << c.operation << ": " << boxes[0];
        EXPECT_EQ(platform.OpenProgressWindows(), 0) << c.operation;
        EXPECT_TRUE(BytesOf(image) == before) << c.operation;
    }
}

TEST_F(BudgetEnginesTest, ColourOperationsWorkInPlaceUnderAnyBudget) {
    // Grey scale, thresholding and the histograms allocate nothing the picture's size decides.
    for (int i = 0; i < 6; ++i) {
        DibImage image = InkedPicture(200, 50);
        core::HeadlessPlatform platform;
        core::ScopedPlatform installed(platform);
        core::SetMemoryBudgetForTesting(0);
        EXPECT_EQ(kPixellessOperations[i].run(image), 1) << kPixellessOperations[i].name;
        core::SetMemoryBudgetForTesting(std::nullopt);
        EXPECT_TRUE(platform.TextsOf(Event::MessageBox).empty()) << kPixellessOperations[i].name;
    }
}

// A sink that runs out of memory with the first line: the tracer ends as it does for a window
// it cannot have, and gives its nodes back (the sanitizer build's leak check watches).
struct ExhaustedSink : vector::TracedLineSink {
    void WriteLine(vector::PointBuffer&) override { throw std::bad_alloc(); }
};

TEST(TracerMemory, AnAllocationFailureInsideTheScanEndsTheRun) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    DibImage image = InkedPicture(40, 30);
    ExhaustedSink sink;
    core::WindowProgress progress;
    vector::CVectoriser tracer(sink, progress);
    EXPECT_EQ(tracer.Vectorise(image), 0);
    EXPECT_EQ(platform.TextsOf(Event::MessageBox), std::vector<std::string>{"Out of storage in new image."});
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
}

}  // namespace
}  // namespace rastovec

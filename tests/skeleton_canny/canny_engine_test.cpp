// The Canny engine on whole pictures, for the plain and the fast variant alike: what becomes
// an edge, what is never read, the white frame, the thresholds, palette pictures, progress
// stages, Cancel at every stage and the memory failures: a picture too large for the machine,
// the memory budget, failed allocations and memory running out anywhere inside a run.
#include "tests/support/window_progress.h"
#include "skeleton/canny.h"

#include "canny_test_support.h"
#include "tests/support/event_record.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "core/work_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace rastovec::skeleton {
namespace {

using core::HeadlessPlatform;
using Event = HeadlessPlatform::EventType;
using testing::Bytes;
using testing::CountBlack;
using testing::IsBlack;
using testing::IsWhite;
using testing::MakeGreyPicture;
using testing::MakePicture;
using testing::Rgb;

// Fixture for the tests that run twice, once per core::Variant. GetParam() reaches the engine
// through Detect, so an expectation written once holds the plain and the fast core to the same
// result.
class CannyEngine : public ::testing::TestWithParam<core::Variant> {
protected:
    // Must stay ahead of installed, which refers to it: members are destroyed in reverse order, so
    // the platform outlives its installation.
    HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};

    // Returns what DetectEdges returns. The tests rely on 1 for a finished or cancelled run and 0
    // for a refused or failed one. The temporary progress window lives until the call is over.
    int Detect(core::DibImage& image, CannyParams params = {}, int method = kCannyMethod) {
        return DetectEdges(image, method, params, rastovec::testing::Window(), GetParam());
    }
    std::vector<int64_t> Positions() const {
        return rastovec::testing::ProgressPositions(platform);
    }
    // Keeps just the progress texts sent to the status line control, in the order they were shown,
    // so tests can compare whole sequences or look at the last one.
    std::vector<std::string> StatusLines() const {
        std::vector<std::string> out;
        for (const auto& e : platform.EventsOf(Event::ProgressItem))
            if (e.value1 == core::kIdcStatusLine) out.push_back(e.text);
        return out;
    }
};

// A white picture with a black vertical bar at x = 25 ... 34.
core::DibImage BarPicture() {
    // Picture coordinates start at 1 here and in the loops of the tests, so the bar is ten columns
    // wide and the picture's last column is x = 60.
    return MakeGreyPicture(60, 40, [](int32_t x, int32_t) { return x >= 25 && x <= 34 ? 0 : 255; });
}

// The white frame is not symmetric: three pixels wide at the left and top, four at the right and
// bottom. For a width of 60 the inside is x = 4 ... 56.
bool InsideFrame(const core::DibImage& image, int32_t x, int32_t y) {
    return x >= 4 && x <= image.GetWidth() - 4 && y >= 4 && y <= image.GetHeight() - 4;
}

TEST_P(CannyEngine, WhitePictureStaysWhite) {
    core::DibImage image = MakeGreyPicture(30, 20, [](int32_t, int32_t) { return 255; });
    EXPECT_EQ(Detect(image), 1);
    EXPECT_EQ(CountBlack(image), 0);
}

TEST_P(CannyEngine, DarkPictureIsOutlinedOnlyWhereItMeetsTheUnreadMargin) {
    core::DibImage image = MakeGreyPicture(40, 30, [](int32_t, int32_t) { return 0; });
    EXPECT_EQ(Detect(image), 1);
    // A lower bound is enough to show that an outline exists; its exact place is left to the
    // checks in the loop.
    EXPECT_GT(CountBlack(image), 10);
    for (int32_t y = 1; y <= 30; ++y)
        for (int32_t x = 1; x <= 40; ++x) {
            if (!IsBlack(image, x, y)) continue;
            EXPECT_TRUE(InsideFrame(image, x, y)) << x << "," << y;
            // The filled part of the grey raster is pixels 3 ... W - 4 by 3 ... H - 4.
            const int32_t border = std::min({x - 3, 36 - x, y - 3, 26 - y});
            // The value is the distance to the nearest side of the filled part. Pixel (4, 15)
            // gives min(1, 32, 12, 11) = 1 and may be black; (20, 15) gives 11 and must not be.
            EXPECT_LE(border, 2) << x << "," << y;
        }
}

TEST_P(CannyEngine, BarWithSoftSidesGetsAnEdgeOnEachSide) {
    // Grey 128 at x = 24 and 35 centres each side on a pixel.
    core::DibImage image = MakeGreyPicture(60, 40, [](int32_t x, int32_t) -> uint8_t {
        // The half-grey column makes the gradient peak on one pixel. With a hard step the peak
        // would be shared by two equal cells, which suppress each other.
        if (x == 24 || x == 35) return 128;
        return x >= 25 && x <= 34 ? 0 : 255;
    });
    EXPECT_EQ(Detect(image), 1);
    // Rows 12 ... 28 stay clear of the top and bottom, where the white margin bends the gradients.
    // Across these rows the whole width is checked, so a stray edge anywhere in them fails too.
    for (int32_t y = 12; y <= 28; ++y)
        for (int32_t x = 1; x <= 60; ++x) EXPECT_EQ(IsBlack(image, x, y), x == 24 || x == 35) << x << "," << y;
}

TEST_P(CannyEngine, StepBetweenTwoPixelsTiesAndVanishes) {
    // Away from the top and bottom the two cells beside a hard vertical step have exactly the
    // same magnitude, and a tie suppresses both.
    core::DibImage image = BarPicture();
    EXPECT_EQ(Detect(image), 1);
    for (int32_t y = 12; y <= 28; ++y)
        for (int32_t x = 1; x <= 60; ++x) EXPECT_TRUE(IsWhite(image, x, y)) << x << "," << y;
    // Near the top the grey raster's white margin breaks the symmetry: the sides show there.
    EXPECT_TRUE(IsBlack(image, 25, 6));
    // Both sides are checked: the bar's outermost dark columns are 25 and 34, so the edge falls on
    // the dark pixel of the step at the left and at the right.
    EXPECT_TRUE(IsBlack(image, 34, 6));
}

TEST_P(CannyEngine, OnlyTheRedChannelIsRead) {
    // Draws a horizontal line three rows thick in the given ink on white. The two inks differ from
    // white in different channels, which is what tells the channels apart.
    const auto line = [](Rgb ink) {
        return MakePicture(40, 30, [ink](int32_t, int32_t y) { return y >= 14 && y <= 16 ? ink : Rgb{255, 255, 255}; });
    };
    core::DibImage red = line({255, 0, 0});
    EXPECT_EQ(Detect(red), 1);
    // Red ink has 255 in its red channel, just like white, so the line does not exist for the
    // engine. Blue ink has 0 there and counts as black.
    EXPECT_EQ(CountBlack(red), 0);
    core::DibImage blue = line({0, 0, 255});
    EXPECT_EQ(Detect(blue), 1);
    EXPECT_GT(CountBlack(blue), 20);
}

TEST_P(CannyEngine, MarginsAreNeverRead) {
    // Dark only in the two leftmost columns, the two top rows, the four rightmost columns and
    // the four bottom rows.
    core::DibImage image = MakeGreyPicture(30, 24, [](int32_t x, int32_t y) {
        // For 30 x 24 the pixels that are read are x = 3 ... 26 and y = 3 ... 20, so this
        // condition darkens exactly the rest. Reading one row or column too many would bring dark
        // pixels in and produce edges.
        return (x <= 2 || y <= 2 || x >= 27 || y >= 21) ? 0 : 255;
    });
    EXPECT_EQ(Detect(image), 1);
    EXPECT_EQ(CountBlack(image), 0);
}

TEST_P(CannyEngine, SigmaWithoutDerivativeTapsFindsNoEdge) {
    // Three different ways to have no usable derivative: 6.0 keeps no tap, 0.1 keeps the centre
    // tap alone, whose derivative weight is 0, and 0.0 gives weights that are not numbers.
    for (float sigma : {6.0f, 0.1f, 0.0f}) {
        core::DibImage image = BarPicture();
        EXPECT_EQ(Detect(image, {sigma, 5, 3}), 1);
        EXPECT_EQ(CountBlack(image), 0) << "sigma " << sigma;
    }
}

TEST_P(CannyEngine, ZeroThresholdsBlackenEverythingInsideTheFrame) {
    core::DibImage image = BarPicture();
    // With both thresholds 0 a magnitude of 0 already qualifies, so flat areas are marked as well.
    // What remains white shows exactly where the frame lies.
    EXPECT_EQ(Detect(image, {4.0f, 0, 0}), 1);
    for (int32_t y = 1; y <= 40; ++y)
        for (int32_t x = 1; x <= 60; ++x)
            EXPECT_EQ(IsBlack(image, x, y), InsideFrame(image, x, y)) << x << "," << y;
    // Down to the smallest picture that has an inside.
    for (int32_t size = 1; size <= 8; ++size) {
        core::DibImage tiny = MakeGreyPicture(size, size, [](int32_t, int32_t) { return 0; });
        EXPECT_EQ(Detect(tiny, {4.0f, 0, 0}), 1);
        // At size 8 the inside runs from 4 to 8 - 4 = 4, a single pixel. At size 7 it would run
        // from 4 to 3 and is empty.
        EXPECT_EQ(CountBlack(tiny), size == 8 ? 1 : 0) << size;
        if (size == 8) {
            EXPECT_TRUE(IsBlack(tiny, 4, 4));
        }
    }
}

TEST_P(CannyEngine, HighBelowLowUsesThresholdsEstimatedFromThePicture) {
    // A fixed seed makes the noise, and with it the estimated thresholds, the same in both
    // variants and in repeated runs.
    testing::Dice dice(5);
    core::DibImage image = MakeGreyPicture(70, 50, [&](int32_t x, int32_t y) {
        const int base = (x >= 20 && x <= 40 && y >= 12 && y <= 35) ? 40 : 230;
        return static_cast<uint8_t>(base + dice.Below(20));
    });
    // Has to be taken before the first run, which draws its edges into image.
    core::DibImage explicitCopy = testing::Copy(image);
    // The thresholds the estimate gives on this picture's magnitudes.
    core::WorkImageHolder grey(core::NewWorkImage(52, 72));
    auto magnitude = testing::MakeRaster(52, 72, 0);
    testing::CountingDlg dlg;
    // Repeats the engine's first stages by hand to get at the magnitudes. The rasters are 52 x 72
    // for a 70 x 50 picture: rows come first, and a ring of one cell surrounds the pixels.
    FillGreyRaster(image, *grey.get(), GetParam(), dlg);
    int32_t halfWidth = 0;
    ASSERT_EQ(ComputeCannyMagnitude(*grey.get(), 4.0f, GetParam(), *magnitude.get(), &halfWidth, dlg),
              CoreResult::Done);
    const CannyThresholds estimate = EstimateThresholds(*magnitude.get(), halfWidth);
    // If the estimate happened to equal the high threshold passed in below, the comparison could
    // not tell whether the engine had estimated at all.
    ASSERT_NE(estimate.nHigh, 3);

    // The parameters are sigma, high, low. High 3 lies below low 5, which asks for the estimate;
    // the second run is given the estimated values outright and must match it byte for byte.
    EXPECT_EQ(Detect(image, {4.0f, 3, 5}), 1);
    EXPECT_EQ(Detect(explicitCopy, {4.0f, estimate.nHigh, estimate.nLow}), 1);
    EXPECT_EQ(Bytes(image), Bytes(explicitCopy));
}

TEST_P(CannyEngine, OtherMethodWritesTheGreyRasterBackThroughThe255Test) {
    // 254 is as close to white as a grey can get, so it shows that the write-back tests for
    // exactly 255 and does not compare with some middle value.
    core::DibImage image = MakeGreyPicture(20, 16, [](int32_t x, int32_t y) { return (x + y) % 3 ? 255 : 254; });
    EXPECT_EQ(Detect(image, {}, 0), 1);
    for (int32_t y = 1; y <= 16; ++y)
        for (int32_t x = 1; x <= 20; ++x) {
            // Pixel (4, 5) has the sum 9 and holds 254, so it turns black; (4, 4) has the sum 8
            // and stays white. Pixels on the frame are white whatever they held.
            const bool black = InsideFrame(image, x, y) && (x + y) % 3 == 0;
            EXPECT_EQ(IsBlack(image, x, y), black) << x << "," << y;
            EXPECT_EQ(IsWhite(image, x, y), !black) << x << "," << y;
        }
}

TEST_P(CannyEngine, PalettePicturesGiveTheSameEdgesAsColourOnes) {
    core::DibImage colour = BarPicture();
    ASSERT_EQ(Detect(colour), 1);
    for (uint16_t depth : {1, 4, 8}) {
        core::DibImage palette;
        palette.Create(60, 40, depth);
        palette.SetColorTableEntry(0, 0, 0, 0);
        // White sits in the last entry of the table: index 1, 15 or 255 for depths 1, 4 and 8.
        // Black is index 0 throughout.
        palette.SetColorTableEntry((1 << depth) - 1, 255, 255, 255);
        for (int32_t y = 1; y <= 40; ++y)
            for (int32_t x = 1; x <= 60; ++x) {
                const uint8_t v = x >= 25 && x <= 34 ? 0 : 255;
                palette.SetPixel(x, y, v, v, v);
            }
        EXPECT_EQ(Detect(palette), 1);
        int differ = 0;
        // Compares colours, not bytes, because the row layouts of the palette pictures and the
        // colour picture differ.
        for (int32_t y = 1; y <= 40; ++y)
            for (int32_t x = 1; x <= 60; ++x) differ += testing::PixelAt(palette, x, y) != testing::PixelAt(colour, x, y);
        EXPECT_EQ(differ, 0) << "depth " << depth;
    }
}

TEST_P(CannyEngine, PaletteWithoutWhiteKeepsThePixelsItCannotWhiten) {
    core::DibImage image;
    image.Create(30, 24, 8);
    image.SetColorTableEntry(0, 0, 0, 0);
    image.SetColorTableEntry(1, 128, 128, 128);
    // At 8 bits a pixel is one byte, so 30 bytes fill the visible part of a row with index 1, the
    // grey.
    for (int32_t y = 1; y <= 24; ++y) std::memset(image.RowBits(y), 1, 30);
    EXPECT_EQ(Detect(image), 1);
    int black = 0;
    for (int32_t y = 1; y <= 24; ++y)
        for (int32_t x = 1; x <= 30; ++x) {
            const uint8_t index = image.RowBits(y)[x - 1];
            // The write-back covers x, y >= 3; the frame cannot whiten what it wrote there.
            if (x <= 2 || y <= 2 || x >= 27 || y >= 21) {
                EXPECT_EQ(index, 1) << x << "," << y;
            }
            // Whatever the engine asked for, the stored index must be the black or the grey entry,
            // not some other place in the table.
            EXPECT_LE(index, 1);
            black += index == 0;
        }
    EXPECT_GT(black, 0);  // the grey field meets the white margin of the grey raster
}

TEST_P(CannyEngine, ProgressShowsEveryStage) {
    core::DibImage image = BarPicture();
    rastovec::testing::Window progress;
    // Runs the detector object itself instead of Detect, because its half width is read after the
    // run.
    CCannyDetector detector(progress);
    EXPECT_EQ(detector.Run(image, kCannyMethod, {}, GetParam()), 1);
    EXPECT_EQ(detector.m_nHalfWidth, 2);
    EXPECT_EQ(platform.TextsOf(Event::ProgressCaption), std::vector<std::string>{"Edge Detection - Canny"});
    const auto ranges = platform.EventsOf(Event::ProgressRange);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].value1, 0);
    // The range ends at 8 although the last position set is 7, so a finished run does not fill the
    // bar.
    EXPECT_EQ(ranges[0].value2, 8);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Initialise...", "Pre-process...", "Working...",
                                                       "Hysteresis thresholding...", "Post-process...", "Done."}));
    EXPECT_EQ(Positions(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
    EXPECT_EQ(platform.EventsOf(Event::ProgressDestroy).size(), 1u);
}

// The tap counts for these sigmas are 5, 3, 2, 4 and 0. Integer division by two gives 2, 1, 1, 2
// and 0, so odd counts round down.
TEST_P(CannyEngine, HalfWidthIsHalfTheTapCount) {
    struct Case {
        float sigma;
        int32_t half;
    } cases[] = {{4.0f, 2}, {1.0f, 1}, {0.5f, 1}, {1.5f, 2}, {6.0f, 0}};
    for (const Case& c : cases) {
        core::DibImage image = BarPicture();
        rastovec::testing::Window progress;
    CCannyDetector detector(progress);
        detector.Run(image, kCannyMethod, {c.sigma, 5, 3}, GetParam());
        EXPECT_EQ(detector.m_nHalfWidth, c.half) << c.sigma;
    }
}

TEST_P(CannyEngine, CancelBeforeTheWriteBackLeavesThePictureAndStillSucceeds) {
    const core::DibImage original = BarPicture();
    core::DibImage full = BarPicture();
    ASSERT_EQ(Detect(full), 1);
    // Taken from a complete run because the number of checks in the later stages depends on
    // picture and variant. Checks near the end are then placed by counting back from it.
    const int64_t total = platform.PumpCount();
    // Filling and write-back each poll once per row over rows 3 ... 36, which makes 34. The kernel
    // polls once for each of its five taps and once more for the tap that fails.
    const int64_t fillChecks = 40 - 6, kernelChecks = 6, writeChecks = 40 - 6;
    struct Case {
        const char* stage;
        int64_t check;
        std::vector<int64_t> positions;
    } cases[] = {
        {"filling", 1, {1, 2, 3, 6, 7}},
        {"last filled row", fillChecks, {1, 2, 3, 6, 7}},
        {"kernel", fillChecks + 2, {1, 2, 3, 4, 6, 7}},
        {"suppression", fillChecks + kernelChecks + 10, {1, 2, 3, 4, 6, 7}},
        {"hysteresis", total - writeChecks - 5, {1, 2, 3, 4, 6, 7}},
    };
    for (const Case& c : cases) {
        // Drops the events of the previous run, so positions and status texts below belong to this
        // case alone.
        platform.ClearEvents();
        core::DibImage image = BarPicture();
        platform.CancelAtCheck(c.check);
        EXPECT_EQ(Detect(image), 1) << c.stage;
        EXPECT_EQ(Bytes(image), Bytes(original)) << c.stage;
        // The last positions tell where the run was left: Cancel while filling skips 4 and 5, a
        // later one skips just 5. Positions 6 and 7 are shown in every case because the closing
        // stages still run.
        EXPECT_EQ(Positions(), c.positions) << c.stage;
        EXPECT_EQ(StatusLines().back(), "Done.") << c.stage;
        EXPECT_EQ(platform.OpenProgressWindows(), 0);
    }
}

TEST_P(CannyEngine, CancelDuringTheWriteBackStopsAtTheRowAndStillPaintsTheFrame) {
    const core::DibImage original = BarPicture();
    core::DibImage full = BarPicture();
    ASSERT_EQ(Detect(full), 1);
    const int64_t total = platform.PumpCount();
    const int32_t stopRow = 20;  // written: rows 3 ... 19
    core::DibImage image = BarPicture();
    platform.ClearEvents();
    // The write-back makes the last 34 checks, beginning with row 3. Row 20 is its 18th row, hence
    // stopRow - 2, and Cancel at that check leaves row 20 and those below unwritten.
    platform.CancelAtCheck(total - (40 - 6) + (stopRow - 2));
    EXPECT_EQ(Detect(image), 1);
    EXPECT_EQ(Positions(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
    for (int32_t y = 1; y <= 40; ++y)
        for (int32_t x = 1; x <= 60; ++x) {
            // The frame is tested first because it is painted even after Cancel, so it overrides
            // both the written rows and the untouched ones.
            const bool frame = x <= 3 || x >= 57 || y <= 3 || y >= 37;
            const Rgb expected = frame ? Rgb{255, 255, 255}
                                 : y < stopRow ? testing::PixelAt(full, x, y)
                                               : testing::PixelAt(original, x, y);
            EXPECT_EQ(testing::PixelAt(image, x, y), expected) << x << "," << y;
        }
}

TEST_P(CannyEngine, RasterAllocationFailureReportsAndLeavesThePicture) {
    // The raster for 40 picture rows has 42 rows and makes two allocations ahead of them, 44 in
    // total. The 47th allocation is therefore the third of the second raster, its row 0.
    for (int64_t failAt : {int64_t{1}, int64_t{2 + 42 + 3}}) {  // first raster's record; second raster's row 0
        platform.ClearEvents();
        core::DibImage image = BarPicture();
        core::FailWorkImageAllocationAt(failAt);
        EXPECT_EQ(Detect(image), 0) << failAt;
        core::FailWorkImageAllocationAt(0);
        EXPECT_EQ(Bytes(image), Bytes(BarPicture()));
        const auto boxes = platform.TextsOf(Event::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], failAt == 1 ? "Out of storage in new image." : "Out of storage. New image - row 0");
        EXPECT_EQ(platform.OpenProgressWindows(), 0);
        // No pump at all means that both rasters are obtained before the first Cancel check, so no
        // filling has begun when either one fails.
        EXPECT_EQ(platform.EventsOf(Event::Pump).size(), 0u);
    }
}

TEST_P(CannyEngine, MatrixAllocationFailureReportsAndLeavesThePicture) {
    // Failing the third allocation covers the case where earlier matrices already exist and have
    // to be given up again.
    for (int64_t failAt : {1, 3}) {
        platform.ClearEvents();
        core::DibImage image = BarPicture();
        FailCannyMatrixAllocationAt(failAt);
        EXPECT_EQ(Detect(image), 0);
        FailCannyMatrixAllocationAt(0);
        EXPECT_EQ(Bytes(image), Bytes(BarPicture()));
        EXPECT_EQ(platform.TextsOf(Event::MessageBox),
                  std::vector<std::string>{"There is not enough memory to do Canny Edge Detection"});
        EXPECT_EQ(platform.OpenProgressWindows(), 0);
        // The matrices are requested after position 3. Unlike Cancel, a failure ends the run
        // without showing 6 and 7.
        EXPECT_EQ(Positions(), (std::vector<int64_t>{1, 2, 3}));
    }
}

TEST_P(CannyEngine, PictureTooLargeForTheMachineIsRefusedBeforeAnyAllocation) {
    core::DibImage image;
    core::MemoryFile file(testing::WideEmptyBmp());
    ASSERT_TRUE(image.Read(file));
    ASSERT_EQ(image.GetWidth(), testing::kWideWidth);
    // A machine with 4 GB to give; a raster that was asked for at all would show its own message.
    const testing::ScopedMemoryBudget budget(uint64_t{4} << 30);
    core::FailWorkImageAllocationAt(1);
    EXPECT_EQ(Detect(image), 0);
    core::FailWorkImageAllocationAt(0);
    EXPECT_EQ(platform.TextsOf(Event::MessageBox),
              std::vector<std::string>{"There is not enough memory to do Canny Edge Detection"});
    // Position 1 alone and no pump show that the refusal comes before the filling, based on size
    // and budget and not on a failed request.
    EXPECT_EQ(Positions(), std::vector<int64_t>{1});
    EXPECT_EQ(platform.PumpCount(), 0);
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
    EXPECT_EQ(image.GetWidth(), testing::kWideWidth);
    const uint8_t* bits = image.GetBits();
    EXPECT_TRUE(std::all_of(bits, bits + image.GetBitsSize(), [](uint8_t b) { return b == 0; }));
}

TEST_P(CannyEngine, MemoryBudgetDecidesWhetherARunStarts) {
    {
        // The picture exists before the budget shrinks: making it needs memory too.
        core::DibImage image = BarPicture();
        // Saved ahead of the small budget for the same reason as the picture; the budget ends with
        // this block, so the second run below starts under normal conditions.
        const std::vector<uint8_t> before = Bytes(image);
        const testing::ScopedMemoryBudget tiny(1024);
        EXPECT_EQ(Detect(image), 0);
        EXPECT_EQ(Bytes(image), before);
        EXPECT_EQ(platform.TextsOf(Event::MessageBox),
                  std::vector<std::string>{"There is not enough memory to do Canny Edge Detection"});
    }
    platform.ClearEvents();
    core::DibImage image = BarPicture();
    EXPECT_EQ(Detect(image), 1);
    EXPECT_TRUE(platform.TextsOf(Event::MessageBox).empty());
    // The bar's edge near the top proves that the second run really detected something and did not
    // merely return 1.
    EXPECT_TRUE(IsBlack(image, 25, 6));
}

// The smallest memory budget under which a run of the variant starts.
uint64_t SmallestBudget(const core::DibImage& picture, core::Variant variant) {
    // A platform of its own collects the messages of the many refused runs, and lets the function
    // work in tests without the fixture.
    HeadlessPlatform quiet;
    core::ScopedPlatform installed(quiet);
    // The search keeps refused below the answer and started at or above it. The upper end, 2^40
    // bytes, is assumed to suffice and is not tried, so it would be returned if every smaller
    // budget were refused.
    uint64_t refused = 0, started = uint64_t{1} << 40;
    // Halving ends when the two bounds are neighbours, after about 40 runs. It depends on a larger
    // budget not being refused where a smaller one was enough.
    while (started - refused > 1) {
        const uint64_t budget = refused + (started - refused) / 2;
        const testing::ScopedMemoryBudget scoped(budget);
        // Each try needs a fresh copy, since a run that starts draws its edges into the picture.
        core::DibImage image = testing::Copy(picture);
        (DetectEdges(image, kCannyMethod, {}, rastovec::testing::Window(), variant) ? started : refused) = budget;
    }
    return started;
}

TEST(CannyMemoryNeed, FastVariantNeverNeedsMoreThanThePlainOne) {
    // A picture of a few rows, where the fast core's rows would outweigh the four matrices, and
    // an ordinary one, where they are far smaller.
    const core::DibImage wide = MakeGreyPicture(3000, 3, [](int32_t x, int32_t) { return x % 7 ? 255 : 0; });
    const core::DibImage square = BarPicture();
    for (const core::DibImage* picture : {&wide, &square}) {
        const uint64_t plain = SmallestBudget(*picture, core::Variant::Plain);
        const uint64_t fast = SmallestBudget(*picture, core::Variant::Fast);
        EXPECT_LE(fast, plain) << picture->GetWidth() << " x " << picture->GetHeight();
        // The four float matrices of the plain core alone.
        const uint64_t matrices = uint64_t{16} * (picture->GetWidth() + 2) * (picture->GetHeight() + 2);
        EXPECT_GT(plain, matrices);
    }
}

// A platform on which memory runs out at the n-th message pump, as it could in any step of a run.
class RunningOutPlatform : public HeadlessPlatform {
public:
    explicit RunningOutPlatform(int64_t at) : m_nAt(at) {}
    void PumpMessages() override {
        // The base class counts the pump first, so PumpCount() already includes the current one
        // and at = 1 throws on the very first pump.
        HeadlessPlatform::PumpMessages();
        // Tests for equality, so memory runs out once: pumps made later, while the run is being
        // wound up, pass normally.
        if (PumpCount() == m_nAt) throw std::bad_alloc();
    }

private:
    int64_t m_nAt;
};

TEST_P(CannyEngine, MemoryRunningOutInsideARunEndsOnTheMemoryMessage) {
    core::DibImage full = BarPicture();
    ASSERT_EQ(Detect(full), 1);
    const int64_t total = platform.PumpCount();
    const int64_t writeChecks = 40 - 6;
    struct Case {
        const char* stage;
        int64_t at;
    } cases[] = {{"filling", 1}, {"suppression", 40}, {"hysteresis", total - writeChecks - 3},
                 {"write-back", total - writeChecks + 10}};
    for (const Case& c : cases) {
        RunningOutPlatform running(c.at);
        // Replaces the fixture's platform for this case. Events and pumps of the run therefore
        // land in running, which is what the checks below must read.
        core::ScopedPlatform scoped(running);
        core::DibImage image = BarPicture();
        const int result = Detect(image);
        // Decides the expected result below. A changed picture cannot be reported as untouched, so
        // the run has to return 1 in spite of the memory message.
        const bool changed = Bytes(image) != Bytes(BarPicture());
        EXPECT_EQ(running.TextsOf(Event::MessageBox),
                  std::vector<std::string>{"There is not enough memory to do Canny Edge Detection"})
            << c.stage;
        EXPECT_EQ(running.OpenProgressWindows(), 0) << c.stage;
        EXPECT_EQ(running.EventsOf(Event::ProgressDestroy).size(), 1u) << c.stage;
        // Failure leaves the picture as it was; a picture the write-back has changed counts as done.
        EXPECT_EQ(result, changed ? 1 : 0) << c.stage;
        if (std::string(c.stage) != "write-back") {
            EXPECT_EQ(result, 0) << c.stage;
        } else if (GetParam() == core::Variant::Plain) {
            // The exception comes at the tenth row check, when the plain core has written rows 3
            // ... 11 and the solid bar there has been replaced. For the fast core either outcome
            // is accepted, as long as result and picture agree.
            EXPECT_EQ(result, 1) << "the plain write-back changes row by row";
        }
    }
}

TEST_P(CannyEngine, PictureWithoutPixelsFailsAtOnce) {
    core::DibImage empty;
    EXPECT_EQ(Detect(empty), 0);
    // The return comes before any progress window or message box, so the caller sees nothing but
    // the 0.
    EXPECT_TRUE(platform.Events().empty());
}

// Without this the parameterised tests would not run. The names Plain and Fast become the suffix
// of each test, so a failure shows which core it concerns.
INSTANTIATE_TEST_SUITE_P(Variants, CannyEngine, ::testing::Values(core::Variant::Plain, core::Variant::Fast),
                         [](const auto& info) { return info.param == core::Variant::Plain ? "Plain" : "Fast"; });

}  // namespace
}  // namespace rastovec::skeleton

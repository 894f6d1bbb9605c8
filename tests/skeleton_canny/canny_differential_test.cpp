// The fast Canny variant against the plain one: the same pictures, the same magnitudes and the
// same checkpoints, on a few hundred random small pictures (1 to 3 pixels wide or high, flat,
// noise, shapes; every depth; many sigmas and thresholds; cancels anywhere), on small 1-bit
// drawings with near-ties (where both must follow the double sums of a reference written here),
// on the BMP Suite's pictures, the sample drawing and one larger generated drawing, with one
// worker thread and with several.
#include "tests/support/window_progress.h"
#include "skeleton/canny.h"

#include "canny_near_ties.h"
#include "canny_test_support.h"
#include "skeleton/canny_bit_raster.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "core/parallel.h"
#include "tests/support/event_record.h"
#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace rastovec::skeleton {
namespace {

using testing::Bytes;
using testing::Dice;

// The order matters, because some tests draw only from the front of the table. The cancel test
// takes one of the first six (0.5 to 4.0) and the test against the double reference one of the
// first eight (up to 5.4). The values 6.0, 0.1 and 0.0, with which the detector finds no edge at
// all, stand behind those eight, so a new value placed earlier changes what those tests run.
constexpr float kSigmas[] = {0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 5.4f, 6.0f, 0.1f, 0.0f, 2.7f};

struct Thresholds {
    int32_t high, low;
};
// In {3, 5} the high threshold is below the low one, which makes the detector estimate both from
// the picture. With {0, 0} a magnitude of 0 is already enough for an edge.
constexpr Thresholds kThresholds[] = {{5, 3}, {0, 0}, {3, 5}, {12, 2}, {1, 1}, {40, 20}};

// A picture of one of several kinds: flat, noise, rectangles and strokes, a gradient.
core::DibImage RandomPicture(Dice& dice, int32_t width, int32_t height) {
    // Kind, flat level and boxes are drawn for every picture, whichever of them the kind then
    // uses. Moving or dropping a draw shifts everything the same dice deliver afterwards, and with
    // it all later pictures of the test.
    const int kind = dice.Below(4);
    const uint8_t flat = static_cast<uint8_t>(dice.Below(256));
    struct Box {
        int32_t x0, y0, x1, y1;
        uint8_t v;
    } boxes[4];
    for (Box& b : boxes) {
        b.x0 = dice.Between(1, width);
        b.y0 = dice.Between(1, height);
        // A picture 1 pixel wide gives width / 2 = 0, so the bound is raised to 1 and the box
        // keeps a single column. A box may reach past the right or lower border; that does no
        // harm, since it is only compared with coordinates inside the picture.
        b.x1 = b.x0 + dice.Below(std::max(1, width / 2));
        b.y1 = b.y0 + dice.Below(std::max(1, height / 2));
        b.v = static_cast<uint8_t>(dice.Below(256));
    }
    return testing::MakePicture(width, height, [&](int32_t x, int32_t y) {
        uint8_t r = 255;
        switch (kind) {
            case 0: r = flat; break;
            case 1: r = static_cast<uint8_t>(dice.Below(256)); break;
            case 2:
                for (const Box& b : boxes)
                    if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) r = b.v;
                break;
            default: r = static_cast<uint8_t>(((x * 255) / std::max(1, width)) ^ (y * 7)); break;
        }
        // Green and blue are noise whatever the kind. The detector reads red alone, so a variant
        // that let another channel in would part from the other here.
        return testing::Rgb{r, static_cast<uint8_t>(dice.Below(256)), static_cast<uint8_t>(dice.Below(256))};
    });
}

// The same picture at another depth: grey levels through a table (or quantised for 1 and 4 bits).
core::DibImage AtDepth(const core::DibImage& colour, uint16_t depth) {
    if (depth == 24) return testing::Copy(colour);
    core::DibImage image;
    image.Create(colour.GetWidth(), colour.GetHeight(), depth);
    const int entries = 1 << depth;
    for (int i = 0; i < entries; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 255 / (entries - 1));
        // Red rises with the index while green falls, so no two entries are equal. At 4 bits the
        // levels are 17 apart: index 3 gives red 51 and green 204.
        image.SetColorTableEntry(i, v, static_cast<uint8_t>(255 - v), v);
    }
    for (int32_t y = 1; y <= colour.GetHeight(); ++y)
        for (int32_t x = 1; x <= colour.GetWidth(); ++x) {
            // The division truncates. At 4 bits red 200 gives 200 * 15 / 255 = 11, which the next
            // line turns back into level 187; at 1 bit only red 255 reaches index 1 and 254 still
            // becomes black. Level and green are computed as for the table, so SetPixel is handed
            // a colour that the table holds exactly.
            const int i = testing::PixelAt(colour, x, y).r * (entries - 1) / 255;
            const uint8_t v = static_cast<uint8_t>(i * 255 / (entries - 1));
            image.SetPixel(x, y, v, static_cast<uint8_t>(255 - v), v);
        }
    return image;
}

struct Outcome {
    int result = 0;
    std::vector<uint8_t> bytes;
    int64_t pumps = 0;
    std::vector<int64_t> positions;
    int64_t beforeHysteresis = 0;   // checkpoints made before position 4
    int64_t throughHysteresis = 0;  // checkpoints made before position 5, or in all when it never came
};

Outcome RunOnce(const core::DibImage& picture, CannyParams params, core::Variant variant, int64_t cancelAt) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    core::DibImage image = testing::Copy(picture);
    if (cancelAt > 0) platform.CancelAtCheck(cancelAt);
    Outcome out;
    out.result = DetectEdges(image, kCannyMethod, params, rastovec::testing::Window(), variant);
    out.bytes = Bytes(image);
    out.pumps = platform.PumpCount();
    out.positions = rastovec::testing::ProgressPositions(platform);
    out.throughHysteresis = out.pumps;
    int64_t pumps = 0;
    for (const auto& e : platform.Events()) {
        if (e.type == core::HeadlessPlatform::EventType::Pump) ++pumps;
        if (e.type == core::HeadlessPlatform::EventType::ProgressPos && e.value1 == 4) out.beforeHysteresis = pumps;
        if (e.type == core::HeadlessPlatform::EventType::ProgressPos && e.value1 == 5) out.throughHysteresis = pumps;
    }
    return out;
}

// The fast variant against the plain one. Both give the same result, picture and positions and
// make the same checkpoints before and after the hysteresis; in the hysteresis the fast one makes
// no more than the plain one. A cancel (cancelAt > 0) at the plain variant's checkpoint cancelAt
// is compared with one at the fast variant's checkpoint in the same stage: the same checkpoint
// outside the hysteresis, inside it one as far through the fast variant's.
void ExpectSame(const core::DibImage& picture, CannyParams params, int64_t cancelAt, const std::string& what) {
    const Outcome plainFull = RunOnce(picture, params, core::Variant::Plain, 0);
    const Outcome fastFull = RunOnce(picture, params, core::Variant::Fast, 0);
    EXPECT_EQ(plainFull.result, fastFull.result) << what;
    EXPECT_TRUE(plainFull.bytes == fastFull.bytes) << what;
    EXPECT_EQ(plainFull.positions, fastFull.positions) << what;
    EXPECT_EQ(plainFull.beforeHysteresis, fastFull.beforeHysteresis) << what;
    EXPECT_EQ(plainFull.pumps - plainFull.throughHysteresis, fastFull.pumps - fastFull.throughHysteresis) << what;
    const int64_t plainChecks = plainFull.throughHysteresis - plainFull.beforeHysteresis;
    const int64_t fastChecks = fastFull.throughHysteresis - fastFull.beforeHysteresis;
    EXPECT_LE(fastChecks, plainChecks) << what;
    if (cancelAt <= 0) return;
    int64_t fastAt = cancelAt;
    if (cancelAt > plainFull.throughHysteresis) {
        fastAt = cancelAt - plainFull.throughHysteresis + fastFull.throughHysteresis;
    } else if (cancelAt > plainFull.beforeHysteresis && fastChecks > 0) {
        fastAt = fastFull.beforeHysteresis + 1 + (cancelAt - plainFull.beforeHysteresis - 1) * fastChecks / plainChecks;
    }
    const std::string at = what + " (fast cancelled at " + std::to_string(fastAt) + ")";
    const Outcome plain = RunOnce(picture, params, core::Variant::Plain, cancelAt);
    const Outcome fast = RunOnce(picture, params, core::Variant::Fast, fastAt);
    EXPECT_EQ(plain.result, fast.result) << at;
    EXPECT_TRUE(plain.bytes == fast.bytes) << at;
    EXPECT_EQ(plain.positions, fast.positions) << at;
    if (cancelAt > plainFull.throughHysteresis) {
        EXPECT_EQ(plain.pumps - cancelAt, fast.pumps - fastAt) << at;
    }
}

// The rows of the fast hysteresis's bands for as long as it lives, then the default again.
class ScopedBandRows {
public:
    explicit ScopedBandRows(int32_t rows) { SetCannyBandRowsForTesting(rows); }
    ~ScopedBandRows() { SetCannyBandRowsForTesting(0); }
    ScopedBandRows(const ScopedBandRows&) = delete;
    ScopedBandRows& operator=(const ScopedBandRows&) = delete;
};

// The magnitude rasters of both cores on the picture's grey raster.
void ExpectSameMagnitudes(const core::DibImage& picture, float sigma, const std::string& what) {
    // The rasters have a ring of one cell around the picture: a 640 x 520 picture needs 522 rows
    // and 642 columns.
    const int32_t rows = picture.GetHeight() + 2, cols = picture.GetWidth() + 2;
    core::WorkImageHolder grey(core::NewWorkImage(rows, cols));
    testing::CountingDlg fillDlg;
    // One raster, filled by the plain variant, feeds both cores. A difference found below
    // therefore comes from the cores and not from the filling.
    FillGreyRaster(picture, *grey.get(), core::Variant::Plain, fillDlg);
    auto plain = testing::MakeRaster(rows, cols, 0);
    auto fast = testing::MakeRaster(rows, cols, 0);
    testing::CountingDlg plainDlg, fastDlg;
    int32_t h1 = -1, h2 = -1;
    // A failed ASSERT leaves only this helper; the calling test goes on with its next case.
    ASSERT_EQ(ComputeCannyMagnitude(*grey.get(), sigma, core::Variant::Plain, *plain.get(), &h1, plainDlg),
              CoreResult::Done);
    ASSERT_EQ(ComputeCannyMagnitude(*grey.get(), sigma, core::Variant::Fast, *fast.get(), &h2, fastDlg),
              CoreResult::Done);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(plainDlg.Checks(), fastDlg.Checks());
    // The count of cells that are not 0 goes only into the failure message, where it tells how
    // much there was to compare.
    int differ = 0, nonZero = 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            differ += plain->pRow[r][c] != fast->pRow[r][c];
            nonZero += plain->pRow[r][c] != 0;
        }
    EXPECT_EQ(differ, 0) << what << " (" << nonZero << " cells not 0)";
}

// The 1-bit picture of a drawing: index 0 black, 1 white.
core::DibImage OneBitDrawing(const std::vector<const char*>& rows) {
    // The first row sets the width, so the list must not be empty and no later row may be shorter
    // than the first, or the loop below would read past the end of a string.
    const int32_t width = static_cast<int32_t>(std::strlen(rows[0])), height = static_cast<int32_t>(rows.size());
    core::DibImage image;
    image.Create(width, height, 1);
    image.SetColorTableEntry(0, 0, 0, 0);
    image.SetColorTableEntry(1, 255, 255, 255);
    for (int32_t y = 1; y <= height; ++y)
        for (int32_t x = 1; x <= width; ++x) {
            const uint8_t v = rows[static_cast<size_t>(y - 1)][x - 1] == '#' ? 0 : 255;
            image.SetPixel(x, y, v, v, v);
        }
    return image;
}

// The magnitude raster from the reference gradients in Sum arithmetic, suppressed as the engine
// suppresses.
template <typename Sum>
testing::Raster ReferenceMagnitude(const core::WorkImage& grey, float sigma) {
    // Kernel and suppression are the engine's own, and both instances store their gradients in the
    // same matrix type. The type in which the products are summed is thus all that separates the
    // double reference from the float one.
    testing::CountingDlg dlg;
    CannyKernel kernel;
    BuildCannyKernel(sigma, kernel, dlg);
    FloatMatrix dx, dy;
    testing::ReferenceGradients<Sum>(grey, kernel, dx, dy);
    auto magnitude = testing::MakeRaster(grey.nRows, grey.nCols, 0);
    NonMaxSuppress(dx, dy, *magnitude, dlg);
    return magnitude;
}

// The edge map the hysteresis makes of a magnitude raster.
testing::Raster EdgeMapOf(const core::WorkImage& magnitude, float sigma) {
    auto edge = testing::MakeRaster(magnitude.nRows, magnitude.nCols, 255);
    testing::CountingDlg dlg;
    // The half width is derived from sigma as a run derives it, for example 2 for sigma 4. The
    // thresholds are the 5 and 3 with which the near-tie test then runs the whole detector.
    CannyHysteresis(magnitude, *edge, {5, 3}, CannyTapCount(sigma) / 2, dlg, core::Variant::Plain);
    return edge;
}

// The size is taken from the first raster, so the second must have at least as many rows and
// columns.
int CellsThatDiffer(const core::WorkImage& a, const core::WorkImage& b) {
    int differ = 0;
    for (int32_t r = 0; r < a.nRows; ++r)
        for (int32_t c = 0; c < a.nCols; ++c) differ += a.pRow[r][c] != b.pRow[r][c];
    return differ;
}

class CannyDifferential : public ::testing::TestWithParam<int> {
protected:
    // A member, so the number of workers is set before the test body starts and stays until the
    // fixture is destroyed. GetParam() can be used here because GoogleTest sets the parameter
    // before it constructs the fixture.
    const rastovec::testing::ScopedWorkerThreads m_threads{GetParam()};
};

TEST_P(CannyDifferential, SmallRandomPicturesGiveTheSameResult) {
    Dice dice(20240611u + static_cast<uint32_t>(GetParam()));
    for (int n = 0; n < 150; ++n) {
        // Every fifth picture is 1 to 3 pixels wide or high; the hysteresis's bands are of the
        // default height (taller than every picture here) or 1, 2 or 5 rows.
        const ScopedBandRows bands(std::array<int32_t, 4>{0, 1, 2, 5}[n % 4]);
        const bool thin = n % 5 == 0;
        int32_t width = dice.Between(1, 40), height = dice.Between(1, 40);
        if (thin) (dice.Below(2) ? width : height) = dice.Between(1, 3);
        const core::DibImage colour = RandomPicture(dice, width, height);
        const uint16_t depths[] = {24, 8, 4, 1};
        const core::DibImage picture = AtDepth(colour, depths[dice.Below(4)]);
        const float sigma = kSigmas[dice.Below(static_cast<int32_t>(std::size(kSigmas)))];
        const Thresholds t = kThresholds[dice.Below(static_cast<int32_t>(std::size(kThresholds)))];
        const std::string what = "picture " + std::to_string(n) + " " + std::to_string(width) + "x" +
                                 std::to_string(height) + " depth " + std::to_string(picture.GetBitCount()) +
                                 " sigma " + std::to_string(sigma);
        ExpectSame(picture, {sigma, t.high, t.low}, 0, what);
        if (n % 10 == 0) ExpectSameMagnitudes(picture, sigma, what);
    }
}

TEST_P(CannyDifferential, CoresAgreeOnArbitraryGreyRasters) {
    // Grey rasters as a run never fills them: random cells up to the ring, so that every
    // cyclic neighbour matters, down to rasters narrower than the kernel.
    Dice dice(4242u + static_cast<uint32_t>(GetParam()));
    for (int n = 0; n < 120; ++n) {
        // Every third raster has at most 5 rows and every fourth at most 5 columns. Both limits
        // meet when n is a multiple of 12, so ten of the 120 rasters are tiny in both directions.
        const int32_t rows = dice.Between(1, n % 3 ? 30 : 5), cols = dice.Between(1, n % 4 ? 30 : 5);
        auto grey = testing::MakeRaster(rows, cols, 0);
        // Two of three rasters follow a formula, which gives row 2, column 3 the value 74 + 99 =
        // 173; the third kind is noise drawn cell by cell.
        const int smooth = dice.Below(3);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c)
                grey->pRow[r][c] = static_cast<uint8_t>(smooth ? (r * 37 + c * c * 11) % 256 : dice.Below(256));
        const float sigma = kSigmas[dice.Below(static_cast<int32_t>(std::size(kSigmas)))];
        auto plain = testing::MakeRaster(rows, cols, 0);
        auto fast = testing::MakeRaster(rows, cols, 0);
        testing::CountingDlg plainDlg, fastDlg;
        int32_t h1 = -1, h2 = -1;
        ComputeCannyMagnitude(*grey, sigma, core::Variant::Plain, *plain, &h1, plainDlg);
        ComputeCannyMagnitude(*grey, sigma, core::Variant::Fast, *fast, &h2, fastDlg);
        EXPECT_EQ(h1, h2);
        EXPECT_EQ(plainDlg.Checks(), fastDlg.Checks());
        int differ = 0;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) differ += plain->pRow[r][c] != fast->pRow[r][c];
        EXPECT_EQ(differ, 0) << "raster " << n << " " << rows << "x" << cols << " sigma " << sigma;
    }
}

TEST_P(CannyDifferential, CoresSetEveryMagnitudeCellAlsoAfterACancel) {
    // The raster holds other values on entry (two different ones for the fast core); whatever
    // the core reaches or leaves, every cell ends as the plain core leaves it: suppressed rows
    // set, the ring and unreached rows 0.
    Dice dice(2718u + static_cast<uint32_t>(GetParam()));
    for (int n = 0; n < 30; ++n) {
        // At least 3 rows and columns, so that there is a cell inside the ring. Odd rounds may be
        // up to 700 rows tall, even ones stay at 40 or below.
        const int32_t rows = dice.Between(3, n % 2 ? 700 : 40), cols = dice.Between(3, 60);
        auto grey = testing::MakeRaster(rows, cols, 255);
        for (int32_t r = 1; r < rows - 1; ++r)
            for (int32_t c = 1; c < cols - 1; ++c) grey->pRow[r][c] = static_cast<uint8_t>(dice.Below(256));
        const float sigma = kSigmas[dice.Below(static_cast<int32_t>(std::size(kSigmas)))];
        // Every third raster runs to its end. The others are cancelled at a checkpoint from 1 to
        // rows + 20, which for 40 rows is 1 to 60, so the cancel can fall early or late in the
        // core.
        const int64_t cancelAt = n % 3 == 0 ? 0 : 1 + dice.Below(rows + 20);
        const std::string what = "raster " + std::to_string(n) + " " + std::to_string(rows) + "x" +
                                 std::to_string(cols) + " sigma " + std::to_string(sigma) + " cancel at " +
                                 std::to_string(cancelAt);
        // The starting values differ on purpose: a cell that neither core writes would still hold
        // 77 here and 200 in the fast raster, and so count as a difference instead of passing
        // unseen.
        auto plain = testing::MakeRaster(rows, cols, 77);
        testing::CountingDlg plainDlg(cancelAt);
        int32_t h1 = -1;
        // The result is kept and not checked for Done, because a cancelled core may report
        // something else. What counts is that the fast core reports the same.
        const CoreResult p = ComputeCannyMagnitude(*grey, sigma, core::Variant::Plain, *plain, &h1, plainDlg);
        for (const uint8_t before : {uint8_t{200}, uint8_t{0}}) {
            auto fast = testing::MakeRaster(rows, cols, before);
            testing::CountingDlg fastDlg(cancelAt);
            int32_t h2 = -1;
            EXPECT_EQ(p, ComputeCannyMagnitude(*grey, sigma, core::Variant::Fast, *fast, &h2, fastDlg)) << what;
            EXPECT_EQ(plainDlg.Checks(), fastDlg.Checks()) << what;
            EXPECT_EQ(CellsThatDiffer(*plain, *fast), 0) << what << ", cells " << int{before} << " before";
        }
    }
}

TEST_P(CannyDifferential, CancelAnywhereLeavesTheSameResult) {
    Dice dice(99u + static_cast<uint32_t>(GetParam()));
    for (int n = 0; n < 40; ++n) {
        // From 8 x 8 upwards a picture has at least one pixel inside the white frame, so the
        // result can show more than the frame.
        const core::DibImage picture = RandomPicture(dice, dice.Between(8, 36), dice.Between(8, 36));
        const CannyParams params{kSigmas[dice.Below(6)], 5, 3};
        const Outcome full = RunOnce(picture, params, core::Variant::Plain, 0);
        // The uncancelled run tells how many checkpoints there are. The cancel is drawn from 1 to
        // that number, so it hits a checkpoint that the run really reaches.
        const int64_t cancelAt = 1 + dice.Below(static_cast<int32_t>(full.pumps));
        ExpectSame(picture, params, cancelAt, "picture " + std::to_string(n) + " cancel at " + std::to_string(cancelAt));
    }
}

// A drawing of noisy paper with strokes 2 to 9 pixels wide.
core::DibImage Drawing(int32_t width, int32_t height, uint32_t seed) {
    Dice dice(seed);
    core::DibImage image = testing::MakeGreyPicture(width, height, [&](int32_t, int32_t) {
        // The paper lies between 228 and 255 and the ink further down between 10 and 59, so a
        // stroke differs from its ground by at least 169 levels in spite of the noise in both.
        return static_cast<uint8_t>(255 - dice.Below(28));
    });
    for (int s = 0; s < 60; ++s) {
        const double x0 = dice.Between(1, width), y0 = dice.Between(1, height);
        const double angle = dice.Below(628) / 100.0, length = dice.Between(10, 300);
        const double r = dice.Between(2, 9) / 2.0;
        const double x1 = x0 + length * std::cos(angle), y1 = y0 + length * std::sin(angle);
        // A stroke is at least 10 long, so len2 is about 100 or more and the division by it below
        // is defined.
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        // Only the box around the stroke is visited, cut to the picture because the far end may
        // lie outside. The extra pixel on each side makes up for the fraction that the cast drops.
        for (int32_t y = std::max(1, static_cast<int32_t>(std::min(y0, y1) - r - 1));
             y <= std::min(height, static_cast<int32_t>(std::max(y0, y1) + r + 1)); ++y)
            for (int32_t x = std::max(1, static_cast<int32_t>(std::min(x0, x1) - r - 1));
                 x <= std::min(width, static_cast<int32_t>(std::max(x0, x1) + r + 1)); ++x) {
                // The clamp takes the nearest point on the stroke itself, which rounds its ends.
                // For a stroke from (10, 10) to (30, 10) with r = 2, pixel (32, 10) has t = 440 /
                // 400, cut to 1; its distance is 2, so it is inked, while (33, 10) at distance 3
                // is not.
                const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0);
                const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
                if (ex * ex + ey * ey <= r * r) {
                    const uint8_t v = static_cast<uint8_t>(10 + dice.Below(50));
                    image.SetPixel(x, y, v, v, v);
                }
            }
    }
    return image;
}

TEST_P(CannyDifferential, LargerDrawingGivesTheSameResult) {
    const core::DibImage drawing = Drawing(640, 520, 31);
    for (float sigma : {1.5f, 4.0f}) {
        ExpectSame(drawing, {sigma, 5, 3}, 0, "drawing sigma " + std::to_string(sigma));
        ExpectSameMagnitudes(drawing, sigma, "drawing sigma " + std::to_string(sigma));
    }
    // High 20 is below low 30, so neither value is used as given and both variants must arrive at
    // the same estimate.
    ExpectSame(drawing, {2.0f, 20, 30}, 0, "drawing, estimated thresholds");
}

TEST_P(CannyDifferential, CancelAnywhereInALargerDrawing) {
    // Tall enough for the hysteresis to walk on the workers: cancels spread over the whole run
    // (filling, kernel, core rows, chains, inversion, write-back).
    const core::DibImage drawing = Drawing(240, 230, 53);
    const CannyParams params{2.0f, 5, 3};
    const Outcome full = RunOnce(drawing, params, core::Variant::Plain, 0);
    // The list below relies on this: with 150 checkpoints or fewer its third entry would not be a
    // checkpoint number, and 0 would mean no cancel at all.
    ASSERT_GT(full.pumps, 2000);
    Dice dice(61u + static_cast<uint32_t>(GetParam()));
    // The first checkpoint, the last one, and one within the write-back: that stage passes a
    // checkpoint for each of its 230 - 6 = 224 rows, so 150 before the end lies inside it.
    std::vector<int64_t> cancels = {1, full.pumps, full.pumps - 150};
    // Ten evenly spaced points that leave out both ends. With 2200 checkpoints they would be 200,
    // 400 and so on up to 2000.
    for (int k = 1; k <= 10; ++k) cancels.push_back(full.pumps * k / 11);
    for (int k = 0; k < 4; ++k) cancels.push_back(1 + dice.Below(static_cast<int32_t>(full.pumps)));
    for (const int64_t cancelAt : cancels) ExpectSame(drawing, params, cancelAt, "cancel at " + std::to_string(cancelAt));
}

TEST_P(CannyDifferential, NearTiesOnOneBitDrawingsFollowTheDoubleSums) {
    int n = 0;
    for (const testing::NearTieDrawing& drawing : testing::NearTieDrawings()) {
        const std::string what = "near-tie drawing " + std::to_string(n++);
        const core::DibImage picture = OneBitDrawing(drawing.rows);
        const int32_t rows = picture.GetHeight() + 2, cols = picture.GetWidth() + 2;
        auto grey = testing::MakeRaster(rows, cols, 0);
        testing::CountingDlg fillDlg;
        FillGreyRaster(picture, *grey, core::Variant::Plain, fillDlg);
        // Both references share kernel, grey raster and suppression. The cores are held to the
        // double one; the float one only proves that this drawing can tell the two kinds of sums
        // apart.
        const auto exact = ReferenceMagnitude<double>(*grey, drawing.fSigma);
        const auto rounded = ReferenceMagnitude<float>(*grey, drawing.fSigma);
        // The drawing is a near-tie: float sums would mark other edge pixels.
        ASSERT_GT(CellsThatDiffer(*EdgeMapOf(*exact, drawing.fSigma), *EdgeMapOf(*rounded, drawing.fSigma)), 0)
            << what;
        // Each core is measured against the reference and not just against the other core, so an
        // error that both made alike would show as well.
        for (const core::Variant variant : {core::Variant::Plain, core::Variant::Fast}) {
            auto magnitude = testing::MakeRaster(rows, cols, 0);
            testing::CountingDlg dlg;
            int32_t halfWidth = 0;
            ASSERT_EQ(ComputeCannyMagnitude(*grey, drawing.fSigma, variant, *magnitude, &halfWidth, dlg),
                      CoreResult::Done);
            EXPECT_EQ(CellsThatDiffer(*magnitude, *exact), 0)
                << what << (variant == core::Variant::Plain ? " plain" : " fast");
        }
        ExpectSame(picture, {drawing.fSigma, 5, 3}, 0, what);
        // High below low this time, so the near-tie also passes through the estimate, which is
        // made from the same magnitudes.
        ExpectSame(picture, {drawing.fSigma, 3, 5}, 0, what + ", estimated thresholds");
    }
}

TEST_P(CannyDifferential, CoresFollowTheDoubleSumsOnRandomRasters) {
    // Noise and gradients make the float and the double sums part often; the cores must give
    // the magnitudes of the double reference cell for cell.
    Dice dice(777u + static_cast<uint32_t>(GetParam()));
    // Counts the rasters on which float sums give other magnitudes than double sums. If there were
    // none, cores that summed in float would pass as well, so the test asks for at least one at
    // its end.
    int partedSomewhere = 0;
    for (int n = 0; n < 80; ++n) {
        const int32_t rows = dice.Between(3, 40), cols = dice.Between(3, 40);
        auto grey = testing::MakeRaster(rows, cols, 255);
        for (int32_t r = 1; r < rows - 1; ++r)
            for (int32_t c = 1; c < cols - 1; ++c)
                grey->pRow[r][c] = static_cast<uint8_t>(n % 2 ? dice.Below(256) : (r * 13 + c * 29) % 256);
        const float sigma = kSigmas[dice.Below(8)];
        const auto exact = ReferenceMagnitude<double>(*grey, sigma);
        partedSomewhere += CellsThatDiffer(*exact, *ReferenceMagnitude<float>(*grey, sigma)) > 0;
        for (const core::Variant variant : {core::Variant::Plain, core::Variant::Fast}) {
            auto magnitude = testing::MakeRaster(rows, cols, 0);
            testing::CountingDlg dlg;
            int32_t halfWidth = 0;
            ComputeCannyMagnitude(*grey, sigma, variant, *magnitude, &halfWidth, dlg);
            EXPECT_EQ(CellsThatDiffer(*magnitude, *exact), 0) << "raster " << n << " sigma " << sigma;
        }
    }
    EXPECT_GT(partedSomewhere, 0);
}

// A magnitude raster of wandering strokes: weak lines that run across many rows (so that the sets
// of cells a chain can take cross the borders between the workers' bands, branch and merge),
// strong cells along them, and speckle.
testing::Raster StrokeMagnitudes(Dice& dice, int32_t rows, int32_t cols) {
    auto magnitude = testing::MakeRaster(rows, cols, 0);
    // The number of strokes grows with the area: 3 for the smallest raster used here, 70 x 20, and
    // 315 for the largest, 420 x 300.
    for (int s = 0; s < rows * cols / 400; ++s) {
        int32_t r = dice.Between(0, rows - 1), c = dice.Between(0, cols - 1);
        for (int step = dice.Between(5, 4 * rows); step > 0; --step) {
            // Three of four cells are weak, 3 or 4, and the fourth is strong, 5 to 40. Under the
            // thresholds 5 and 3 a weak cell lies between the two, so its fate depends on a chain
            // that reaches it from a strong one.
            magnitude->pRow[r][c] = static_cast<uint8_t>(dice.Below(4) ? dice.Between(3, 4) : dice.Between(5, 40));
            // The step of -1 to 1 is even on average; the extra row in one of three steps makes
            // the stroke drift down by about a row every three steps. The longest strokes, 4 *
            // rows steps, can thus cross the whole height. The clamp lets them run on along the
            // last row.
            r = std::clamp(r + dice.Between(-1, 1) + (dice.Below(3) == 0), 0, rows - 1);
            c = std::clamp(c + dice.Between(-1, 1), 0, cols - 1);
        }
    }
    // Speckle falls on strokes too. A 0 there can cut a line in two, and an 8 can give a weak
    // stretch a strong cell.
    for (int k = 0; k < rows * cols / 30; ++k)
        magnitude->pRow[dice.Below(rows)][dice.Below(cols)] = static_cast<uint8_t>(dice.Below(9));
    return magnitude;
}

struct Hysteresis {
    testing::Raster edge;
    int64_t checks = 0;
};

// The hysteresis writes into the edge map it is given, so each run works on a copy of the start
// map. The same start can then serve the plain and the fast run at every cancel.
Hysteresis RunHysteresis(const core::WorkImage& magnitude, const core::WorkImage& start, CannyThresholds t,
                         core::Variant variant, int64_t cancelAt) {
    Hysteresis out{testing::MakeRaster(start.nRows, start.nCols, 0)};
    for (int32_t r = 0; r < start.nRows; ++r)
        std::memcpy(out.edge->pRow[r], start.pRow[r], static_cast<size_t>(start.nCols));
    testing::CountingDlg dlg(cancelAt);
    CannyHysteresis(magnitude, *out.edge, t, 2, dlg, variant);
    out.checks = dlg.Checks();
    return out;
}

TEST_P(CannyDifferential, ChainsOnBandsMarkWhatTheSerialWalkMarks) {
    // Rasters cut into bands of many heights, down to one row, with strokes that cross many
    // bands, branch and merge, and rasters shorter or narrower than a band (one row or column of
    // interior cells too); high thresholds above and below the low one; an edge map whose ring
    // is sometimes unmarked, so that chains may run along it. The fast hysteresis marks what the
    // plain one marks with no more checkpoints, as many with one worker thread as with several
    // on the same bands; cancelled at any of them it stops there and leaves the edge map as it
    // came.
    Dice dice(5150u + static_cast<uint32_t>(GetParam()));
    struct Shape {
        int32_t bandRows, minRows, maxRows, minCols, maxCols;
    } shapes[] = {{0, 70, 420, 20, 300}, {128, 300, 420, 20, 200}, {1, 3, 40, 3, 40}, {2, 3, 60, 3, 12}, {3, 20, 90, 3, 5},
                  {5, 3, 4, 20, 120}, {7, 30, 200, 30, 200}, {16, 3, 15, 3, 50}, {37, 100, 300, 10, 80}};
    int bandsCrossed = 0;
    for (const Shape& shape : shapes) {
        const ScopedBandRows bands(shape.bandRows);
        for (int n = 0; n < 8; ++n) {
            const int32_t rows = dice.Between(shape.minRows, shape.maxRows);
            const int32_t cols = dice.Between(shape.minCols, shape.maxCols);
            const auto magnitude = StrokeMagnitudes(dice, rows, cols);
            auto start = testing::MakeRaster(rows, cols, 255);
            if (n % 3 == 1)
                for (int32_t r = 0; r < rows; ++r)
                    for (int32_t c = 0; c < cols; ++c)
                        if (r == 0 || c == 0 || r == rows - 1 || c == cols - 1)
                            start->pRow[r][c] = dice.Below(2) ? 0 : 255;
            const CannyThresholds t = n % 4 == 3 ? CannyThresholds{3, 5} : CannyThresholds{5, 3};
            const std::string what = "bands of " + std::to_string(shape.bandRows) + ", raster " + std::to_string(n) +
                                     " " + std::to_string(rows) + "x" + std::to_string(cols);
            const Hysteresis plain = RunHysteresis(*magnitude, *start, t, core::Variant::Plain, 0);
            const Hysteresis fast = RunHysteresis(*magnitude, *start, t, core::Variant::Fast, 0);
            ASSERT_EQ(CellsThatDiffer(*plain.edge, *fast.edge), 0) << what;
            EXPECT_LE(fast.checks, plain.checks) << what;
            bandsCrossed += shape.bandRows > 0 && rows > 2 * shape.bandRows;
            if (shape.bandRows > 0) {
                const rastovec::testing::ScopedWorkerThreads one(1);
                EXPECT_EQ(RunHysteresis(*magnitude, *start, t, core::Variant::Fast, 0).checks, fast.checks) << what;
            }
            std::vector<int64_t> cancels = {1, fast.checks, fast.checks - 1};
            for (int k = 0; k < 4; ++k) cancels.push_back(1 + dice.Below(static_cast<int32_t>(fast.checks)));
            for (const int64_t cancelAt : cancels) {
                if (cancelAt < 1) continue;
                const Hysteresis f = RunHysteresis(*magnitude, *start, t, core::Variant::Fast, cancelAt);
                EXPECT_EQ(f.checks, cancelAt) << what << " cancel at " << cancelAt;
                EXPECT_EQ(CellsThatDiffer(*f.edge, *start), 0) << what << " cancel at " << cancelAt;
            }
        }
    }
    EXPECT_GT(bandsCrossed, 10);
}

TEST_P(CannyDifferential, ChainsOnBandsWithoutMemoryForTheirListsMarkWhatTheSerialWalkMarks) {
    // Memory running out for the lists of seeds of the sets that cross bands, before any of them
    // is walked or after some are: the sets no walk reached are walked serially, and the edge
    // map is the plain one still.
    struct ShortOfMemory {
        explicit ShortOfMemory(int mode) { SetCannyWalkShortOfMemoryForTesting(mode); }
        ~ShortOfMemory() { SetCannyWalkShortOfMemoryForTesting(0); }
    };
    Dice dice(6160u + static_cast<uint32_t>(GetParam()));
    for (const int mode : {1, 2}) {
        for (const int32_t bandRows : {1, 6, 40}) {
            const ScopedBandRows bands(bandRows);
            const int32_t rows = dice.Between(100, 300), cols = dice.Between(20, 120);
            const auto magnitude = StrokeMagnitudes(dice, rows, cols);
            const auto start = testing::MakeRaster(rows, cols, 255);
            const Hysteresis plain = RunHysteresis(*magnitude, *start, {5, 3}, core::Variant::Plain, 0);
            const ShortOfMemory shortOfMemory(mode);
            const Hysteresis fast = RunHysteresis(*magnitude, *start, {5, 3}, core::Variant::Fast, 0);
            EXPECT_EQ(CellsThatDiffer(*plain.edge, *fast.edge), 0) << "mode " << mode << ", bands of " << bandRows;
        }
    }
}

TEST_P(CannyDifferential, FastHysteresisMakesFewCheckpointsOnADrawing) {
    // The drawing's hysteresis: the same edge map, with far fewer checkpoints than the plain
    // one's (one or more per seed row and chain step) and the same number on one thread and on
    // several when the bands are the same.
    const core::DibImage drawing = Drawing(640, 520, 31);
    const int32_t rows = drawing.GetHeight() + 2, cols = drawing.GetWidth() + 2;
    auto grey = testing::MakeRaster(rows, cols, 255);
    testing::CountingDlg fillDlg;
    FillGreyRaster(drawing, *grey, core::Variant::Plain, fillDlg);
    auto magnitude = testing::MakeRaster(rows, cols, 0);
    testing::CountingDlg dlg;
    int32_t halfWidth = 0;
    ASSERT_EQ(ComputeCannyMagnitude(*grey, 4.0f, core::Variant::Fast, *magnitude, &halfWidth, dlg), CoreResult::Done);
    const Hysteresis plain = RunHysteresis(*magnitude, *grey, {5, 3}, core::Variant::Plain, 0);
    for (const int32_t bandRows : {0, 4, 64}) {
        const ScopedBandRows bands(bandRows);
        const Hysteresis fast = RunHysteresis(*magnitude, *grey, {5, 3}, core::Variant::Fast, 0);
        EXPECT_EQ(CellsThatDiffer(*plain.edge, *fast.edge), 0) << bandRows;
        EXPECT_GE(fast.checks, 2) << bandRows;
        EXPECT_LT(fast.checks * 50, plain.checks) << bandRows;
        if (bandRows == 0) continue;  // the default bands depend on the threads
        const rastovec::testing::ScopedWorkerThreads one(1);
        EXPECT_EQ(RunHysteresis(*magnitude, *grey, {5, 3}, core::Variant::Fast, 0).checks, fast.checks) << bandRows;
    }
}

TEST_P(CannyDifferential, BmpSuitePicturesGiveTheSameResult) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(RASTOVEC_BMPSUITE_DIR) / "g";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no BMP Suite at " << dir;
    int read = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        core::DiskFile file;
        core::DibImage picture;
        // Files that cannot be opened or read as a picture are passed over and do not count as
        // failures.
        if (!file.Open(entry.path().string(), core::DiskFile::Mode::Read) || !picture.Read(file)) continue;
        ++read;
        for (float sigma : {1.0f, 4.0f})
            ExpectSame(picture, {sigma, 5, 3}, 0, entry.path().filename().string() + " sigma " + std::to_string(sigma));
    }
    // Keeps the test from passing when hardly a file could be read and next to nothing was
    // compared.
    EXPECT_GT(read, 10);
}

TEST_P(CannyDifferential, SampleDrawingGivesTheSameResult) {
    // The repository's 8-bit sample drawing, 1400 x 1000.
    core::DiskFile file;
    core::DibImage picture;
    // The drawing belongs to the repository, so its absence is a failure here and not a reason to
    // skip.
    ASSERT_TRUE(file.Open(std::string(RASTOVEC_SAMPLES_DIR) + "/drawing.bmp", core::DiskFile::Mode::Read));
    ASSERT_TRUE(picture.Read(file));
    ExpectSame(picture, {}, 0, "sample drawing");
    ExpectSameMagnitudes(picture, 2.0f, "sample drawing sigma 2");
}

// Each instruction set the fast variant may use on this machine (the best is the one the other
// tests run), against the plain variant.
TEST(CannyInstructionSets, EachGivesThePlainResult) {
    struct Limit {
        explicit Limit(int level) { LimitCannyInstructionSetsForTesting(level); }
        // Puts the limit back to 2, the highest level of the loop, at the end of each round.
        // Otherwise the limit of the last round would carry over into whatever runs next.
        ~Limit() { LimitCannyInstructionSetsForTesting(2); }
    };
    const rastovec::testing::ScopedWorkerThreads threads(3);
    const core::DibImage drawing = Drawing(300, 260, 77);
    for (int level = 0; level <= 2; ++level) {
        const Limit limit(level);
        const std::string set = "instruction sets up to " + std::to_string(level);
        for (float sigma : {1.0f, 4.0f, 0.0f}) {
            ExpectSame(drawing, {sigma, 5, 3}, 0, set + ", sigma " + std::to_string(sigma));
            ExpectSameMagnitudes(drawing, sigma, set + ", sigma " + std::to_string(sigma));
        }
        // Seeded anew for each level, so every instruction set is given the same thirty pictures
        // and a failure at one level can be compared with the others.
        Dice dice(31337u);
        for (int n = 0; n < 30; ++n) {
            const core::DibImage picture = RandomPicture(dice, dice.Between(1, 70), dice.Between(1, 70));
            const float sigma = kSigmas[dice.Below(static_cast<int32_t>(std::size(kSigmas)))];
            ExpectSame(picture, {sigma, 5, 3}, 0, set + ", picture " + std::to_string(n));
        }
        int n = 0;
        for (const testing::NearTieDrawing& tie : testing::NearTieDrawings())
            ExpectSame(OneBitDrawing(tie.rows), {tie.fSigma, 5, 3}, 0, set + ", near tie " + std::to_string(n++));
    }
}

// The counts include 1, where nothing is divided among threads, and the odd 3 and 7, which divide
// few heights evenly. The generator makes names such as 4Threads, since GoogleTest allows only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Threads, CannyDifferential, ::testing::Values(1, 2, 3, 4, 7, 16),
                         [](const auto& info) { return std::to_string(info.param) + "Threads"; });

}  // namespace
}  // namespace rastovec::skeleton

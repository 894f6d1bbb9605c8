// The thinning chains as operations: the custom chain with only its thinning on is the plain
// thinning; the best combination on drawn pictures of known stroke widths uses the w-based
// values, leaves fewer end points than plain thinning and keeps every line longer than 3 w;
// stage texts in order; bad pictures and values refused; a Cancel anywhere changes nothing.
#include "core/dib_image.h"
#include "core/work_image.h"
#include "ops/extract_ops.h"
#include "ops/thin_chain.h"
#include "res/string_ids.h"
#include "tests/enhance_raster/raster_fixtures.h"
#include "tests/ops/ops_fixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/picture_copy.h"
#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace rastovec::ops {
namespace {

using OpsChain = testing::NoPlatform;
namespace fx = rastovec::testing;

struct Segment {
    double x0, y0, x1, y1;
    double Length() const { return std::hypot(x1 - x0, y1 - y0); }
};

// Lines of one stroke width w with one-pixel to two-pixel bumps along their edges, and a few
// specks: a frame, free lines of several lengths (the shortest just over 3 w), and stems on
// a long bar that meet it at a junction.
struct RaggedDrawing {
    core::DibImage image;
    // The centre lines as drawn, kept so that a test can check afterwards that each of them
    // survived.
    std::vector<Segment> lines;
};

// The random numbers depend on the seed alone, and the standard fixes the sequence of
// std::mt19937, so equal arguments give an equal drawing. The status test below relies on this
// when it draws its picture a second time.
RaggedDrawing Ragged(int w, uint32_t seed) {
    RaggedDrawing d;
    d.image = fx::BlankPicture(420, 320, 1);
    fx::PaintWhite(d.image);
    const double s = 3.0 * w + 3;  // just longer than 3 w
    // The first four lines are the frame. The long bar at y = 70 carries three stems that start on
    // it, and the last three lines stand free. For w = 5, s is 18, so the shortest stem runs from
    // y = 70 to 88, just over the 15 that 3 w makes.
    d.lines = {{20, 20, 400, 20},   {400, 20, 400, 300}, {400, 300, 20, 300}, {20, 300, 20, 20},
               {60, 70, 360, 70},   {100, 70, 100, 70 + s}, {200, 70, 200, 70 + 2 * s}, {300, 70, 300, 250},
               {60, 160, 60 + s, 160 + s}, {120, 260, 300, 180}, {250, 130, 250 + s, 130}};
    for (const Segment& l : d.lines) fx::DrawSegment(d.image, l.x0, l.y0, l.x1, l.y1, w);
    std::mt19937 rng(seed);
    // Bumps: a cell or two just outside a stroke's edge, every 9 pixels along each line.
    for (const Segment& l : d.lines) {
        // (ux, uy) is the unit vector along the line, and (-uy, ux) stands at a right angle to it;
        // the bumps are placed with both.
        const double len = l.Length(), ux = (l.x1 - l.x0) / len, uy = (l.y1 - l.y0) / len;
        // Bumps keep 2 w away from either end, so they roughen the sides of a stroke without
        // lengthening it.
        for (double t = 2 * w; t < len - 2 * w; t += 9) {
            // The edge lies w / 2 from the centre line, and 0.7 more puts the bump in the next
            // cell outside: 3.2 from the centre for w = 5.
            const double side = (rng() % 2) ? 1 : -1, out = w / 2.0 + 0.7;
            const double bx = l.x0 + ux * t - uy * side * out, by = l.y0 + uy * t + ux * side * out;
            const int size = 1 + static_cast<int>(rng() % 2);
            for (int k = 0; k < size; ++k)
                d.image.SetPixel(static_cast<int32_t>(std::lround(bx + k * ux)) + 1, static_cast<int32_t>(std::lround(by + k * uy)) + 1,
                                 0, 0, 0);
        }
    }
    // Specks of one to three cells in the open.
    for (int k = 0; k < 25; ++k) {
        // Specks fall in columns 30 to 389 and rows 230 to 289. Strokes pass through that area
        // too, so some specks may touch one.
        const int32_t x = 30 + static_cast<int32_t>(rng() % 360), y = 230 + static_cast<int32_t>(rng() % 60);
        // The condition draws a new number before every pass. The first pass is certain, the
        // second happens in two cases out of three, the third in one out of three, and a fourth
        // cannot happen as the remainder is at most 2.
        for (int c = 0; c <= static_cast<int>(rng() % 3); ++c) d.image.SetPixel(x + c + 1, y + 1, 0, 0, 0);
    }
    return d;
}

// Ink cells whose ink neighbours form one run around them: the end points of a thinned picture.
int EndPoints(const core::DibImage& image) {
    const std::vector<uint8_t> ink = fx::InkCells(image);
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    // Cells beyond the border count as paper, so ink on the border needs no special case.
    const auto at = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < w && y < h && ink[static_cast<size_t>(y) * w + x]; };
    // The eight neighbours in order around the cell, starting above it. Neighbouring entries must
    // stay next to each other on the ring, or the runs below would be counted wrongly.
    const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    int ends = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!at(x, y)) continue;
            int runs = 0;
            // Counts where a run starts: an ink neighbour whose predecessor on the ring is paper.
            // (k + 7) % 8 is the predecessor, which for k = 0 is entry 7. The end of a line gives
            // 1, a cell in the middle of a line gives 2, and a lone cell gives 0.
            for (int k = 0; k < 8; ++k) runs += at(x + dx[k], y + dy[k]) && !at(x + dx[(k + 7) % 8], y + dy[(k + 7) % 8]);
            // Cells on the rim of a thick stroke have a single run as well, so the count means end
            // points only for a thinned picture.
            ends += runs == 1 ? 1 : 0;
        }
    return ends;
}

// The share of points along the line (from w to its length - w) with ink within w / 2 + 1.
double Covered(const core::DibImage& image, const Segment& l, int w) {
    const std::vector<uint8_t> ink = fx::InkCells(image);
    const int32_t W = image.GetWidth(), H = image.GetHeight();
    const double len = l.Length(), reach = w / 2.0 + 1;
    int seen = 0, found = 0;
    // Leaving out w at either end allows for thinning, which shortens a stroke's ends. A line of
    // length 18 with w = 5 is tested at t = 5 to 13, which is 9 points.
    for (double t = w; t <= len - w; t += 1) {
        const double px = l.x0 + (l.x1 - l.x0) * t / len, py = l.y0 + (l.y1 - l.y0) * t / len;
        bool near = false;
        // The box is one cell wider than the reach because the cast cuts off fractions; the
        // distance test inside decides. Both loops stop at the first ink found.
        for (int32_t y = static_cast<int32_t>(py - reach - 1); y <= py + reach + 1 && !near; ++y)
            for (int32_t x = static_cast<int32_t>(px - reach - 1); x <= px + reach + 1 && !near; ++x)
                near = x >= 0 && y >= 0 && x < W && y < H && ink[static_cast<size_t>(y) * W + x] &&
                       std::hypot(x - px, y - py) <= reach;
        ++seen;
        found += near ? 1 : 0;
    }
    // A line shorter than 2 w has no test points and counts as covered, so callers must make sure
    // that their lines are longer.
    return seen ? static_cast<double>(found) / seen : 1.0;
}

TEST_F(OpsChain, BestCombinationUsesTheStrokeWidthsValuesAndPrunesWhatPlainThinningLeaves) {
    for (const int w : {3, 5, 7}) {
        RaggedDrawing drawing = Ragged(w, 40 + w);
        // The copy has to be taken before ThinBest, which changes the drawing in place. Plain
        // thinning then works on the same ragged strokes.
        core::DibImage plain = fx::ExactCopy(drawing.image);
        core::QuietProgress progress;
        ASSERT_EQ(Thin(plain, {ThinMethod::Stentiford}, progress).outcome, Outcome::Done);
        ChainReport report;
        const Result best = ThinBest(drawing.image, progress, &report);
        ASSERT_EQ(best.outcome, Outcome::Done) << best.message.Text();

        EXPECT_TRUE(report.bMeasured);
        // The width must come out exactly as drawn, in spite of the bumps and specks, because all
        // the values below follow from it.
        EXPECT_EQ(report.nStrokeWidth, w);
        EXPECT_EQ(report.used, BestChainFor(w));
        // The formulas are spelled out besides the comparison with BestChainFor, so that a change
        // there is noticed. The division is a whole-number one: w = 3, 5, 7 gives speck sizes 4,
        // 12, 24, hole areas 9, 25, 49 and prune lengths 6, 10, 14.
        EXPECT_EQ(report.used.nSpeckSize, w * w / 2);
        EXPECT_EQ(report.used.nHoleArea, w * w);
        EXPECT_EQ(report.used.nPruneLength, 2 * w);
        EXPECT_TRUE(report.used.bSnapEdges && report.used.bThin && report.used.bPrune);
        EXPECT_EQ(report.used.method, ThinMethod::Stentiford);

        const int plainEnds = EndPoints(plain), bestEnds = EndPoints(drawing.image);
        // Bumps and specks leave extra end points in the plain thinning. The chain removes them,
        // while the true ends of the lines remain in both pictures.
        EXPECT_LT(bestEnds, plainEnds) << "w " << w;
        for (const Segment& line : drawing.lines) {
            // Checks the drawing, not the chain: pruning takes branches by the length 2 w, so the
            // promise tested here is made only for lines longer than 3 w.
            ASSERT_GT(line.Length(), 3.0 * w);
            // For a short line, 0.95 means complete cover: with 9 test points a single miss
            // already gives 8 / 9 = 0.89. Only the long lines may have a small gap.
            EXPECT_GE(Covered(drawing.image, line, w), 0.95)
                << "w " << w << ": line from " << line.x0 << "," << line.y0 << " to " << line.x1 << "," << line.y1;
        }
    }
}

TEST_F(OpsChain, TheCustomChainWithOnlyItsThinningIsThePlainThinning) {
    for (const ThinMethod method : {ThinMethod::ZhangSuen, ThinMethod::Stentiford}) {
        core::DibImage chained, plain;
        ASSERT_TRUE(fx::LoadSampleDrawing(chained));
        ASSERT_TRUE(fx::LoadSampleDrawing(plain));
        ChainSettings settings;
        // Thinning is the one step not switched off here; it stays on by its default.
        settings.bDespeckle = settings.bFillHoles = settings.bSnapEdges = settings.bPrune = false;
        settings.method = method;
        core::QuietProgress progress;
        ASSERT_EQ(ThinCustom(chained, settings, progress).outcome, Outcome::Done);
        ASSERT_EQ(Thin(plain, {method}, progress).outcome, Outcome::Done);
        // On a mismatch the first differing place is printed, which says more than the bare result
        // of the comparison.
        EXPECT_TRUE(fx::SamePicture(chained, plain)) << fx::FirstDifference(chained, plain);
    }
}

TEST_F(OpsChain, StepsRunInOrderEachNamedOnTheStatusLineUnderOneDisplay) {
    core::DibImage picture = Ragged(5, 1).image;
    std::vector<std::string> statuses;
    std::vector<unsigned> titles;
    core::QuietProgress progress({}, [&](const core::QuietProgress::State& state) {
        // Titles are noted only when they change, so a single entry at the end shows that the
        // steps did not open displays of their own.
        if (titles.empty() || titles.back() != state.titleId) titles.push_back(state.titleId);
        // The empty text from the opening of the display is left out here, so the lists below
        // begin with the first named stage.
        if (!state.status.empty() && (statuses.empty() || statuses.back() != state.status)) statuses.push_back(state.status);
    });
    ChainReport report;
    ASSERT_EQ(ThinBest(picture, progress, &report).outcome, Outcome::Done);
    EXPECT_EQ(titles, (std::vector<unsigned>{res::IDS_PROGRESS_THIN_BEST}));
    // The measuring has to come first, because the values of the steps after it are derived from
    // the width it finds.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Measuring the stroke width...", "Despeckling...", "Filling holes...",
                                                  "Snapping edges...", "Thinning...", "Pruning..."}));
    EXPECT_EQ(progress.GetState().position, 100);
    // For w = 5 the values are 5 * 5 / 2 = 12, 5 * 5 = 25 and 2 * 5 = 10.
    EXPECT_EQ(BestCombinationDone(report).Text(),
              "Best Combination done: stroke width 5, despeckle 12, fill holes 25, snap edges, prune 10");

    statuses.clear();
    titles.clear();
    // The first run thinned the picture, so the same drawing is made again from the same width and
    // seed.
    picture = Ragged(5, 1).image;
    ChainSettings some;
    some.bDespeckle = false;
    some.bSnapEdges = false;
    core::QuietProgress custom({}, [&](const core::QuietProgress::State& state) {
        if (titles.empty() || titles.back() != state.titleId) titles.push_back(state.titleId);
        if (!state.status.empty() && (statuses.empty() || statuses.back() != state.status)) statuses.push_back(state.status);
    });
    ASSERT_EQ(ThinCustom(picture, some, custom).outcome, Outcome::Done);
    EXPECT_EQ(titles, (std::vector<unsigned>{res::IDS_PROGRESS_THIN_CUSTOM}));
    // The custom chain measures nothing and starts with a general text. The steps switched off
    // must not appear, not even for a moment.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Processing...", "Filling holes...", "Thinning...", "Pruning..."}));
}

TEST_F(OpsChain, BadPicturesAndValuesAreRefusedAndLeaveThePictureAlone) {
    core::DibImage sample;
    ASSERT_TRUE(fx::LoadSampleDrawing(sample));
    core::QuietProgress progress;
    core::DibImage empty;
    EXPECT_EQ(ThinBest(empty, progress).message.id, res::IDS_CLEAN_NO_PICTURE);
    EXPECT_EQ(ThinCustom(empty, {}, progress).message.id, res::IDS_CLEAN_NO_PICTURE);
    core::DibImage backup(sample);  // a palette picture's pixels without its colour table
    // Without a colour table the pixels have no colours to compare, so the raw bytes are kept and
    // compared instead.
    const std::vector<uint8_t> bits(backup.GetBits(), backup.GetBits() + backup.GetBitsSize());
    EXPECT_EQ(ThinBest(backup, progress).message.id, res::IDS_CLEAN_DEPTH_NOT_TAKEN);
    EXPECT_EQ(ThinCustom(backup, {}, progress).message.id, res::IDS_CLEAN_DEPTH_NOT_TAKEN);
    EXPECT_EQ(std::vector<uint8_t>(backup.GetBits(), backup.GetBits() + backup.GetBitsSize()), bits);

    const core::DibImage before = fx::ExactCopy(sample);
    // Each pass spoils one field and leaves the others at their defaults, so the refusal can only
    // come from that field.
    for (int field = 0; field < 4; ++field) {
        ChainSettings bad;
        if (field == 0) bad.nSpeckSize = -1;
        if (field == 1) bad.nHoleSize = -1;
        if (field == 2) bad.nHoleArea = -5;
        if (field == 3) bad.nPruneLength = -1;
        const Result result = ThinCustom(sample, bad, progress);
        EXPECT_EQ(result.outcome, Outcome::Failed) << field;
        EXPECT_EQ(result.message.id, res::IDS_CHAIN_VALUE_RANGE) << field;
    }
    // One comparison after the loop is enough, since a change made by any of the four calls would
    // still be there.
    EXPECT_TRUE(fx::SamePicture(sample, before));
}

TEST_F(OpsChain, AStepThatRunsOutOfMemoryFailsTheChainWithItsMessageAndChangesNothing) {
    core::DibImage picture;
    ASSERT_TRUE(fx::LoadSampleDrawing(picture));
    const core::DibImage before = fx::ExactCopy(picture);
    ChainSettings settings;
    // With the steps before it switched off, the thinning is the first to ask for a raster, so the
    // allocation made to fail is its own. Pruning stays on to show that the chain ends at the
    // failed step.
    settings.bDespeckle = settings.bFillHoles = settings.bSnapEdges = false;  // thinning, then prune
    core::QuietProgress progress;
    core::FailWorkImageAllocationAt(1);  // the thinning's working raster
    const Result result = ThinCustom(picture, settings, progress);
    // Switched off before the checks, since the setting outlasts the test.
    core::FailWorkImageAllocationAt(0);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message.id, res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
    EXPECT_TRUE(fx::SamePicture(picture, before));
}

TEST_F(OpsChain, ACancelAtAnyCheckpointLeavesThePictureAsItWas) {
    // Drawn once and kept const: each run below gets its own copy, and this picture is what a
    // cancelled run must still equal.
    const core::DibImage drawn = Ragged(3, 7).image;
    const struct {
        const char* name;
        std::function<Result(core::DibImage&, core::ProgressSink&)> run;
    } chains[] = {
        {"best", [](core::DibImage& i, core::ProgressSink& p) { return ThinBest(i, p); }},
        {"custom", [](core::DibImage& i, core::ProgressSink& p) { return ThinCustom(i, {}, p); }},
    };
    for (const auto& chain : chains) {
        core::DibImage counted = fx::ExactCopy(drawn);
        core::QuietProgress all;
        ASSERT_EQ(chain.run(counted, all).outcome, Outcome::Done);
        const int64_t checkpoints = all.GetState().checkpoints;
        ASSERT_GT(checkpoints, 5);
        // Every one of the first checkpoints (the measure and the clean-up steps), then a
        // spread through the thinning to the last one.
        std::vector<int64_t> stops;
        for (int64_t stop = 1; stop <= std::min<int64_t>(checkpoints, 8); ++stop) stops.push_back(stop);
        // For k = 12 this is the last checkpoint itself. With few checkpoints the division can
        // give 0, as 6 * 1 / 12 does, and a stop of 0 would only repeat a cancel at the first
        // question, so 1 is the least. Stops that occur twice merely repeat a run.
        for (int k = 1; k <= 12; ++k) stops.push_back(std::max<int64_t>(1, checkpoints * k / 12));
        for (const int64_t stop : stops) {
            core::DibImage picture = fx::ExactCopy(drawn);
            int64_t asked = 0;
            // The cancel comes at question number stop and stays on from there, so a step that
            // asks again gets the same answer.
            core::QuietProgress progress([&] { return ++asked >= stop; });
            ChainReport report;
            const Result result = chain.run(picture, progress);
            EXPECT_EQ(result.outcome, Outcome::Cancelled) << chain.name << ", stop at " << stop;
            EXPECT_TRUE(fx::SamePicture(picture, drawn)) << chain.name << ", stop at " << stop;
        }
    }
}

TEST_F(OpsChain, TheResultIsTheSameOnEveryThreadCount) {
    core::DibImage reference;
    ASSERT_TRUE(fx::LoadSampleDrawing(reference));
    {
        // The block ends the scope of the thread setting, so it is undone before the loop below
        // sets other counts.
        fx::ScopedWorkerThreads scoped(1);
        core::QuietProgress progress;
        ASSERT_EQ(ThinBest(reference, progress).outcome, Outcome::Done);
    }
    // The run on one thread is the reference. Dividing the work among 4 or 15 threads moves the
    // borders between their shares, and a result that depended on those borders would differ from
    // it.
    for (const int threads : {4, 15}) {
        fx::ScopedWorkerThreads scoped(threads);
        core::DibImage picture;
        ASSERT_TRUE(fx::LoadSampleDrawing(picture));
        core::QuietProgress progress;
        ASSERT_EQ(ThinBest(picture, progress).outcome, Outcome::Done);
        EXPECT_TRUE(fx::SamePicture(picture, reference)) << threads << " threads";
    }
}

}  // namespace
}  // namespace rastovec::ops

// Simple edges and deskew as operations: pictures they cannot work on are refused with a
// string-table message and stay as they were, a Cancel at any checkpoint leaves the picture as
// it was, and each run opens one display with its title and stage texts.
#include "core/dib_image.h"
#include "core/memory_budget.h"
#include "ops/raster_ops.h"
#include "ops/thin_chain.h"
#include "res/string_ids.h"
#include "tests/ops/ops_fixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/picture_copy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rastovec::ops {
namespace {

using OpsRaster = testing::NoPlatform;
using Operation = std::function<Result(core::DibImage&, core::ProgressSink&)>;

struct Named {
    const char* name;
    Operation run;
};

// Gives the operations one common signature, so that each test can put all of them through the
// same checks. Deskew stands here twice because it takes two paths: with empty settings it
// measures the angle itself, and with 3.0 it turns by the angle given.
std::vector<Named> Operations() {
    return {
        {"simple edges", [](core::DibImage& i, core::ProgressSink& p) { return SimpleEdges(i, {}, p); }},
        {"deskew", [](core::DibImage& i, core::ProgressSink& p) { return Deskew(i, {}, p); }},
        {"deskew by 3 degrees", [](core::DibImage& i, core::ProgressSink& p) { return Deskew(i, {3.0}, p); }},
        {"measure skew",
         [](core::DibImage& i, core::ProgressSink& p) {
             // The measured angle is dropped. The entry is here for the refusal, memory and cancel
             // checks, not for its value.
             double angle = 0;
             return MeasureSkew(i, p, &angle);
         }},
    };
}

TEST_F(OpsRaster, PicturesTheEnginesCannotReadAreRefusedWithAMessageAndLeftAlone) {
    core::DibImage eightBit;
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(eightBit));
    struct Case {
        const char* what;
        std::function<core::DibImage()> make;
        unsigned message;
    } cases[] = {
        {"no picture", [] { return core::DibImage(); }, res::IDS_CLEAN_NO_PICTURE},
        // A pixel backup of a palette picture has no colour table to read its pixels by.
        {"palette without table", [&] { return core::DibImage(eightBit); }, res::IDS_CLEAN_DEPTH_NOT_TAKEN},
    };
    for (const Named& op : Operations())
        for (const Case& c : cases) {
            // Each operation gets a newly made picture, so that one operation's changes could not
            // hide in the next one's check.
            core::DibImage picture = c.make();
            const core::DibImage before = rastovec::testing::ExactCopy(picture);
            // The raw bytes are compared because the picture without a colour table gives no
            // colours to compare.
            const std::vector<uint8_t> bits(picture.GetBits(), picture.GetBits() + picture.GetBitsSize());
            core::QuietProgress progress;
            const Result result = op.run(picture, progress);
            EXPECT_EQ(result.outcome, Outcome::Failed) << op.name << ", " << c.what;
            EXPECT_EQ(result.message.id, c.message) << op.name << ", " << c.what;
            EXPECT_FALSE(result.message.Text().empty());
            EXPECT_EQ(std::vector<uint8_t>(picture.GetBits(), picture.GetBits() + picture.GetBitsSize()), bits)
                << op.name << ", " << c.what;
            // A title id of 0 means that no display was opened: the refusal has to come before the
            // progress display, or a user would see it flash up for nothing.
            EXPECT_EQ(progress.GetState().titleId, 0u) << op.name << ": no display for a refused picture";
        }
}

TEST_F(OpsRaster, APictureTooLargeForTheMemoryLeftIsRefusedAndLeftAlone) {
    const Named more[] = {
        {"best combination", [](core::DibImage& i, core::ProgressSink& p) { return ThinBest(i, p); }},
        {"custom chain", [](core::DibImage& i, core::ProgressSink& p) { return ThinCustom(i, {}, p); }},
    };
    // The two thinning chains join the common list here, so the memory limit is tried on six
    // entries in all.
    std::vector<Named> all = Operations();
    all.insert(all.end(), std::begin(more), std::end(more));
    for (const Named& op : all) {
        core::DibImage picture;
        ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(picture));
        // ExactCopy and not the copy constructor, which leaves a palette picture without its
        // colour table and would spoil the comparison below.
        const core::DibImage before = rastovec::testing::ExactCopy(picture);
        core::QuietProgress progress;
        // The limit of 64 << 10 = 65536 is set only after the sample and its copy exist, so that
        // it meets the operation alone. It holds for the whole process and is lifted straight
        // after the run, before the next sample is loaded.
        core::SetMemoryBudgetForTesting(64 << 10);
        const Result result = op.run(picture, progress);
        core::SetMemoryBudgetForTesting(std::nullopt);
        EXPECT_EQ(result.outcome, Outcome::Failed) << op.name;
        EXPECT_EQ(result.message.id, res::IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND) << op.name;
        EXPECT_TRUE(rastovec::testing::SamePicture(picture, before)) << op.name;
    }
}

TEST_F(OpsRaster, ValuesOutsideTheirRangeAreRefused) {
    core::DibImage picture;
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(picture));
    const core::DibImage before = rastovec::testing::ExactCopy(picture);
    core::QuietProgress progress;
    // 256 and -1 lie on either side of the accepted values, and 45.5 below is too large a turn.
    // All three calls use one picture: as each refusal must leave it alone, the single comparison
    // at the end covers them together.
    const Result edges = SimpleEdges(picture, {256}, progress);
    EXPECT_EQ(edges.outcome, Outcome::Failed);
    EXPECT_EQ(edges.message.id, res::IDS_PARSE_INT_RANGE_FMT);
    EXPECT_EQ(SimpleEdges(picture, {-1}, progress).outcome, Outcome::Failed);
    const Result skew = Deskew(picture, {45.5}, progress);
    EXPECT_EQ(skew.outcome, Outcome::Failed);
    EXPECT_EQ(skew.message.id, res::IDS_DESKEW_ANGLE_RANGE);
    EXPECT_TRUE(rastovec::testing::SamePicture(picture, before));
}

// Runs each operation once to count its checkpoints, then once more for every checkpoint with the
// cancel placed there. This relies on a run asking its sink the same number of times each time it
// works on the same picture.
TEST_F(OpsRaster, ACancelAtAnyCheckpointLeavesThePictureAsItWas) {
    for (const Named& op : Operations()) {
        // The checkpoints of a whole run.
        core::DibImage counted;
        ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(counted));
        core::QuietProgress all;
        ASSERT_EQ(op.run(counted, all).outcome, Outcome::Done) << op.name;
        const int64_t checkpoints = all.GetState().checkpoints;
        // With at least three checkpoints the loop is sure to try a stop at the start, one in
        // between and one at the end.
        ASSERT_GT(checkpoints, 2) << op.name;
        for (int64_t stop = 1; stop <= checkpoints; ++stop) {
            core::DibImage picture;
            ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(picture));
            const core::DibImage before = rastovec::testing::ExactCopy(picture);
            int64_t asked = 0;
            // With stop = 3 the first two questions get false and the third gets true. The last
            // value of stop hits the final question of a whole run, so an operation must not write
            // its result into the picture before that question is answered.
            core::QuietProgress progress([&] { return ++asked >= stop; });
            const Result result = op.run(picture, progress);
            EXPECT_EQ(result.outcome, Outcome::Cancelled) << op.name << ", stop at " << stop;
            EXPECT_TRUE(rastovec::testing::SamePicture(picture, before)) << op.name << ", stop at " << stop;
        }
    }
}

TEST_F(OpsRaster, EachRunOpensItsDisplayAndNamesItsStages) {
    core::DibImage picture;
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(picture));
    std::vector<std::string> statuses;
    // The observer may see the same status many times while the position moves on, so only changes
    // are noted. The empty first argument means that nothing ever asks for a cancel.
    core::QuietProgress progress({}, [&](const core::QuietProgress::State& state) {
        if (statuses.empty() || statuses.back() != state.status) statuses.push_back(state.status);
    });
    ASSERT_EQ(SimpleEdges(picture, {}, progress).outcome, Outcome::Done);
    EXPECT_EQ(progress.GetState().titleId, res::IDS_PROGRESS_SIMPLE_EDGES);
    EXPECT_EQ(progress.GetState().position, 100);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "Finding edges...");

    statuses.clear();
    core::QuietProgress skew({}, [&](const core::QuietProgress::State& state) {
        if (statuses.empty() || statuses.back() != state.status) statuses.push_back(state.status);
    });
    DeskewInfo info;
    // The picture now holds the edges found above, not the sample. That does not matter here,
    // since the angle is given and only the display is checked.
    ASSERT_EQ(Deskew(picture, {2.0}, skew, &info).outcome, Outcome::Done);
    EXPECT_EQ(skew.GetState().titleId, res::IDS_PROGRESS_DESKEW);
    EXPECT_EQ(skew.GetState().position, 100);
    // The empty first entry is the state when the display opens, before a stage has set its text.
    // The measuring stage is named even though the angle was given and, as bMeasured shows next,
    // nothing was measured.
    EXPECT_EQ(statuses, (std::vector<std::string>{"", "Measuring the skew...", "Rotating the picture..."}));
    EXPECT_FALSE(info.bMeasured);
    // An exact comparison is right because the given angle must be handed through without any
    // arithmetic.
    EXPECT_EQ(info.fUsed, 2.0);
}

TEST_F(OpsRaster, DeskewMeasuresWhenNoAngleIsGivenAndTurnsTheSkewBack) {
    core::DibImage straight;
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(straight));
    core::QuietProgress progress;
    // Skewed by turning the sample 4 degrees clockwise: a skew of -4.
    core::DibImage skewed = rastovec::testing::ExactCopy(straight);
    ASSERT_EQ(Deskew(skewed, {4.0}, progress).outcome, Outcome::Done);
    double measured = 0;
    ASSERT_EQ(MeasureSkew(skewed, progress, &measured).outcome, Outcome::Done);
    // Turning places pixels anew on the grid, so the angle is found only to within a tenth of a
    // degree.
    EXPECT_NEAR(measured, -4.0, 0.1);
    DeskewInfo info;
    ASSERT_EQ(Deskew(skewed, {}, progress, &info).outcome, Outcome::Done);
    EXPECT_TRUE(info.bMeasured);
    // No tolerance here: Deskew has to measure the same picture in the same way as MeasureSkew did
    // just before, and then use exactly that value.
    EXPECT_EQ(info.fFound, measured);
    EXPECT_EQ(info.fUsed, measured);
    // Starts at 1 so that a call which never wrote the angle could not pass as a skew of zero.
    double after = 1;
    ASSERT_EQ(MeasureSkew(skewed, progress, &after).outcome, Outcome::Done);
    EXPECT_NEAR(after, 0.0, 0.1);
}

}  // namespace
}  // namespace rastovec::ops

// rastovec-cli edges, deskew and the thinning chains end to end: the operation's picture in
// the input's depth and colour table, the angle found and used and the best combination's
// values printed, usage errors exit 2.
#include "core/dib_image.h"
#include "ops/raster_ops.h"
#include "ops/thin_chain.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/picture_copy.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rastovec::cli {
namespace {

using testing::RunCli;
using testing::ScratchDir;

// Runs the raster commands on the sample drawing and compares each picture written with the one
// the same operation gives when the test calls it directly. The operations change their picture in
// place, so each expected picture starts as a separate copy. Both sides share the algorithm, so
// these tests show that options, defaults and files are handled rightly, not that the algorithm
// itself is right. The tables of bad values complete a partial command with input and output
// paths, then expect exit 2, a message and an empty directory.
TEST(CliEdges, WritesTheOperationsEdgeMapForEachThreshold) {
    ScratchDir dir;
    core::DibImage drawing;
    ASSERT_TRUE(testing::LoadSampleDrawing(drawing));
    for (const int threshold : {40, 90}) {
        // ExactCopy is needed because DibImage's own copy constructor makes a backup without the
        // colour table.
        core::DibImage expected = testing::ExactCopy(drawing);
        core::QuietProgress progress;
        ASSERT_EQ(ops::SimpleEdges(expected, {threshold}, progress).outcome, ops::Outcome::Done);
        std::vector<std::string> args{"edges", "--quiet", testing::SampleDrawingPath(), dir / "out.bmp"};
        // The run for 40 leaves the option out, so it also pins the default threshold; 90 is
        // passed right after the command name.
        if (threshold != 40) args.insert(args.begin() + 1, {"--threshold", std::to_string(threshold)});
        const testing::CliRun run = RunCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        core::DibImage out;
        ASSERT_TRUE(testing::LoadPicture(dir / "out.bmp", out));
        EXPECT_TRUE(testing::SamePicture(out, expected)) << testing::FirstDifference(out, expected);
    }
}

TEST(CliDeskew, PrintsTheAngleFoundAndUsedAndWritesTheStraightenedPicture) {
    ScratchDir dir;
    // Skew the sample by a given angle, then let the tool find it.
    testing::CliRun run = RunCli({"deskew", "--quiet", "--angle", "3.5", testing::SampleDrawingPath(), dir / "skewed.bmp"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With --angle the text says "corrected"; "found and corrected" is kept for an angle the tool
    // measured itself.
    EXPECT_EQ(run.out, "Deskew done: a skew of 3.5 degrees corrected\n");
    run = RunCli({"deskew", "--quiet", dir / "skewed.bmp", dir / "straight.bmp"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Correcting a skew of 3.5 that was not there turns the drawing the other way, so the search
    // finds -3.5.
    EXPECT_EQ(run.out, "Deskew done: a skew of -3.5 degrees found and corrected\n");

    core::DibImage skewed, expected, out;
    ASSERT_TRUE(testing::LoadPicture(dir / "skewed.bmp", skewed));
    // The expected picture starts from the file just written, so both sides work on the same
    // pixels.
    expected = testing::ExactCopy(skewed);
    core::QuietProgress progress;
    ASSERT_EQ(ops::Deskew(expected, {}, progress).outcome, ops::Outcome::Done);
    ASSERT_TRUE(testing::LoadPicture(dir / "straight.bmp", out));
    EXPECT_EQ(out.GetBitCount(), skewed.GetBitCount());
    // The sizes must agree first: std::equal takes its length from out alone and would read past a
    // shorter expected block.
    ASSERT_EQ(out.GetBitsSize(), expected.GetBitsSize());
    EXPECT_TRUE(std::equal(out.GetBits(), out.GetBits() + out.GetBitsSize(), expected.GetBits()));
}

TEST(CliRaster, MalformedValuesAreUsageErrors) {
    ScratchDir dir;
    // 256 and 46 lie just past their ranges. "1,5" must be refused as a whole, not read as 1 up to
    // the comma.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"edges", "--threshold", "256"}, "--threshold takes a whole number from 0 to 255"},
        {{"edges", "--threshold", "x"}, "--threshold takes a whole number from 0 to 255"},
        {{"deskew", "--angle", "46"}, "--angle takes a number of degrees from -45 to 45"},
        {{"deskew", "--angle", "1,5"}, "--angle takes a number of degrees from -45 to 45"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(testing::SampleDrawingPath());
        args.push_back(dir / "out.bmp");
        const testing::CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // All the runs shared this directory, so one check at the end covers them all.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(CliThinChain, BestPrintsItsValuesAndCustomRunsTheStepsItsOptionsName) {
    ScratchDir dir;
    core::DibImage drawing;
    ASSERT_TRUE(testing::LoadSampleDrawing(drawing));

    core::DibImage best = testing::ExactCopy(drawing);
    core::QuietProgress progress;
    ops::ChainReport report;
    // The report holds the values of the chosen combination; the text expected from the CLI is
    // built from it, so no numbers are fixed here.
    ASSERT_EQ(ops::ThinBest(best, progress, &report).outcome, ops::Outcome::Done);
    testing::CliRun run = RunCli({"thin", "--quiet", "--method", "best", testing::SampleDrawingPath(), dir / "best.bmp"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ops::BestCombinationDone(report).Text() + "\n");
    core::DibImage out;
    ASSERT_TRUE(testing::LoadPicture(dir / "best.bmp", out));
    EXPECT_TRUE(testing::SamePicture(out, best)) << testing::FirstDifference(out, best);

    // These settings mirror the command below: 6 for --despeckle, 2 for --holes, bSnapEdges for
    // --snap-edges, 12 for --prune and ZhangSuen for --thin-method. Change one side and the other
    // has to follow.
    ops::ChainSettings chain;
    chain.nSpeckSize = 6;
    chain.nHoleSize = 2;
    chain.bFillHoles = false;
    chain.bSnapEdges = true;
    chain.method = ops::ThinMethod::ZhangSuen;
    chain.nPruneLength = 12;
    core::DibImage custom = testing::ExactCopy(drawing);
    ASSERT_EQ(ops::ThinCustom(custom, chain, progress).outcome, ops::Outcome::Done);
    run = RunCli({"thin", "--quiet", "--method", "custom", "--despeckle", "6", "--holes", "2", "--snap-edges", "--prune",
                  "12", "--thin-method", "zhang-suen", testing::SampleDrawingPath(), dir / "custom.bmp"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Unlike best, which prints its values even with --quiet, the custom chain has nothing to
    // report.
    EXPECT_EQ(run.out, "");
    ASSERT_TRUE(testing::LoadPicture(dir / "custom.bmp", out));
    EXPECT_TRUE(testing::SamePicture(out, custom)) << testing::FirstDifference(out, custom);
}

TEST(CliThinChain, ChainOptionsGoOnlyWithTheCustomMethod) {
    ScratchDir dir;
    // The first two rows are valid options paired with the wrong method; the other three are
    // values that their option does not take.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"thin", "--method", "best", "--prune", "3"}, "--method best chooses its own values"},
        {{"thin", "--method", "stentiford", "--snap-edges"}, "the chain's options go with --method custom"},
        {{"thin", "--method", "custom", "--thin-method", "canny"}, "--thin-method takes zhang-suen or stentiford"},
        {{"thin", "--method", "custom", "--despeckle", "-1"}, "--despeckle takes a whole number of pixels, 0 or more"},
        {{"thin", "--method", "median"}, "--method takes zhang-suen, stentiford, custom or best"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(testing::SampleDrawingPath());
        args.push_back(dir / "out.bmp");
        const testing::CliRun run = RunCli(args);
        // The third argument is the method's name, used as a label if the check fails.
        EXPECT_EQ(run.status, 2) << c.args[2];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace rastovec::cli

// rastovec-cli vectorise end to end: the polylines it writes (read back from the ARC file), the
// line-output options, the crowded-pixel stop (exit 1, message on stderr, no output file),
// usage errors and --help.
#include "core/binary_file.h"
#include "vectorio/arc_reader.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"
#include "tests/vector_trace/trace_fixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace rastovec::vector::testing {
namespace {

namespace fs = std::filesystem;

using rastovec::testing::CliRun;

// Runs the vectorise command on small pictures drawn as rows of text, then checks the exit status,
// both output streams and the polylines written. Save turns the rows into a bitmap, Cli runs a
// command line joined from strings, and ReadOut or ReadRaw looks at what landed in Out(). Input
// and output live in one scratch directory per test. A second run within a test writes to the same
// output path, so each result has to be checked before the next run.
class VectoriseCli : public ::testing::Test {
protected:
    std::string Save(const std::vector<std::string>& rows, const std::string& name = "in.bmp") {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(rastovec::testing::SavePicture(Picture(rows), path));
        return path;
    }
    std::string Out() const { return (dir / "out.arc").string(); }
    // The polylines of the output, one a line: "ID COUNT x,y x,y ..." in file order (reading
    // a file back builds each polyline from its points, so its vertex list runs the other way).
    std::string ReadOut() const {
        core::DiskFile file;
        // A failure comes back as text, not as an assertion, so the comparison with the expected
        // listing fails and shows which step went wrong.
        if (!file.Open(Out(), core::DiskFile::Mode::Read)) return "(no output)";
        PolylineArray polylines;
        if (!vectorio::ReadArcRecords(file, polylines)) return "(malformed output)";
        std::string text;
        // %g drops trailing zeros: 4.0 prints as "4" and 0.5 stays "0.5", which keeps the expected
        // strings short.
        auto number = [](double v) {
            char b[32];
            std::snprintf(b, sizeof b, "%g", v);
            return std::string(b);
        };
        for (const auto& p : polylines) {
            text += std::to_string(p->m_nID) + ' ' + std::to_string(p->Vertices().size());
            for (auto v = p->Vertices().rbegin(); v != p->Vertices().rend(); ++v)
                text += ' ' + number(v->x) + ',' + number(v->y);
            text += '\n';
        }
        return text;
    }
    std::string ReadRaw() const {
        std::ifstream in(Out());
        return {std::istreambuf_iterator<char>(in), {}};
    }
    CliRun Cli(const std::string& args) const { return rastovec::testing::RunCliShell(args); }

    // Must stay declared before dir: members are initialised in this order, and dir takes its path
    // from scratch.
    const rastovec::testing::ScratchDir scratch;
    const fs::path dir = scratch.Path();
};

// Two strokes that a blank row keeps apart: five pixels along the top that step down to (5,1), and
// a vertical run at x 0 from y 3 to 5.
const std::vector<std::string> kDrawing = {"#####.", ".....#", "......", "#.....", "#.....", "#....."};

TEST_F(VectoriseCli, WritesThePolylinesOfTheDefaultLineOutput) {
    const CliRun r = Cli("vectorise --quiet " + Save(kDrawing) + " " + Out());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadOut(), "1 2 0,0 5,1\n2 2 0,3 0,5\n");
    // The counts are of segments. Unreduced, the strokes have 2 + 1 = 3; dropping the corner (4,0)
    // leaves 1 + 1 = 2, so one is saved.
    EXPECT_EQ(r.out, "output: " + Out() + "\npolylines: 2\nlines remaining: 2\nlines saved: 1\n");
}

TEST_F(VectoriseCli, OptionsSwitchSmoothingAndReductionAndSetTheTolerance) {
    const std::string in = Save(kDrawing);
    ASSERT_EQ(Cli("vectorise --quiet --no-reduce " + in + " " + Out()).status, 0);
    EXPECT_EQ(ReadOut(), "1 3 0,0 4,0 5,1\n2 2 0,3 0,5\n");
    // The corner (4,0) lies about 0.78 (4/√26) from the straight line between (0,0) and (5,1).
    // That is more than 0.5, so it survives as it does with no reduction at all.
    ASSERT_EQ(Cli("vectorise --quiet --tolerance 0.5 " + in + " " + Out()).status, 0);
    EXPECT_EQ(ReadOut(), "1 3 0,0 4,0 5,1\n2 2 0,3 0,5\n");
    // A zig-zag, completed by a join: listed from its right end. Smoothing pulls its spikes
    // halfway back.
    const std::string zig = Save({"#.#.#", ".#.#."}, "zig.bmp");
    ASSERT_EQ(Cli("vectorise --quiet --no-reduce " + zig + " " + Out()).status, 0);
    // The ends stay put and each inner vertex goes halfway to the midpoint of its original
    // neighbours: (1,1) has neighbours at y 0 and becomes y 0.5, (2,0) has neighbours at y 1 and
    // becomes y 0.5 too.
    EXPECT_EQ(ReadOut(), "1 5 4,0 3,0.5 2,0.5 1,0.5 0,0\n");
    ASSERT_EQ(Cli("vectorise --quiet --no-reduce --no-smooth " + zig + " " + Out()).status, 0);
    EXPECT_EQ(ReadOut(), "1 5 4,0 3,1 2,0 1,1 0,0\n");
}

TEST_F(VectoriseCli, CrowdedPixelExitsOneWithItsMessageAndKeepsTheOldOutput) {
    { std::ofstream(Out()) << "old\n"; }
    const CliRun r = Cli("vectorise --quiet " + Save({"###", "###", "###"}) + " " + Out());
    EXPECT_EQ(r.status, 1);
    // The middle of the full 3 x 3 block has all 8 neighbours. The message counts from 1, so pixel
    // (1,1) of the polyline coordinates is reported as (2,2).
    EXPECT_NE(r.err.find("Crowded pixel. 8 neighbours found at (X 2,Y 2).\nImage is not thinned properly.\n"
                         "Please run Image-Thinning function.\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Error: Vectorisation failed."), std::string::npos);
    EXPECT_EQ(ReadRaw(), "old\n");
}

// The newline searched for in front of the message proves that it starts on a line of its own, not
// at the end of the bar.
TEST_F(VectoriseCli, ProgressBarLineEndsBeforeAMessage) {
    const CliRun r = Cli("vectorise --progress " + Save({"###", "###", "###"}) + " " + Out());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\nCrowded pixel."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(VectoriseCli, BadUsageAndUnreadableInputExitTwo) {
    const std::string in = Save(kDrawing);
    // Exit 2 stands for a command or input that is refused, against exit 1 for a tracing that
    // fails. The cases are no output, a tolerance that is no number, a negative one, one without
    // its value, an unsupported extension and a missing input.
    for (const std::string& args : {"vectorise " + in, "vectorise --tolerance abc " + in + " " + Out(),
                                    "vectorise --tolerance -1 " + in + " " + Out(), "vectorise " + in + " --tolerance",
                                    "vectorise " + in + " " + (dir / "out.png").string(),
                                    "vectorise " + (dir / "missing.bmp").string() + " " + Out()}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(Out())) << args;
    }
}

TEST_F(VectoriseCli, HelpNamesTheOptions) {
    const CliRun r = Cli("vectorise --help");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"--no-smooth", "--no-reduce", "--tolerance", "--straighten", "--spline", "dxf"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace rastovec::vector::testing

// rastovec-cli convert to SVG end to end, checked by outside tools: Python's XML parser reads
// the file and compares every element with the ARC file of the same conversion, and
// rsvg-convert renders it so that the ink can be held against the traced lines (the checks
// are in svg_check.py beside this file). Each test is skipped when its tool is not installed.
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rastovec::testing::ProgramRun;
using rastovec::testing::RunProgram;

// Runs a program found on the path with these arguments.
ProgramRun RunOnPath(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> shellArgs{"-c", "exec \"$0\" \"$@\"", program};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return RunProgram("/bin/sh", shellArgs);
}

bool OnPath(const std::string& program) {
    return RunProgram("/bin/sh", {"-c", "command -v \"$0\" >/dev/null", program}).status == 0;
}

class SvgCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("python3")) GTEST_SKIP() << "python3 is not installed";
        // The sample drawing is 1400 x 1000 pixels; the same conversion is written twice.
        for (const char* name : {"drawing.svg", "drawing.arc"}) {
            const ProgramRun r = rastovec::testing::RunCli(
                {"convert", "--quiet", rastovec::testing::SampleDrawingPath(), m_dir / name});
            ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        }
    }
    ProgramRun Check(std::vector<std::string> extra) const {
        std::vector<std::string> args{RASTOVEC_SVG_CHECK, m_dir / "drawing.svg", m_dir / "drawing.arc", "1400", "1000"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunOnPath("python3", args);
    }
    rastovec::testing::ScratchDir m_dir;
};

TEST_F(SvgCli, AnXmlParserFindsEveryTracedPolylineOnThePictureCanvas) {
    const ProgramRun r = Check({});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "ok\n");
}

TEST_F(SvgCli, RenderedInkLiesOnTheTracedLines) {
    if (!OnPath("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const ProgramRun render = RunOnPath("rsvg-convert", {"-o", m_dir / "drawing.png", m_dir / "drawing.svg"});
    ASSERT_EQ(render.status, 0) << render.err;
    const ProgramRun r = Check({m_dir / "drawing.png"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "ok\n");
}

}  // namespace

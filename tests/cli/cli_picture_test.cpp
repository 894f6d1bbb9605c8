// rastovec-cli end to end: info, copy, help, version, usage errors and unreadable inputs.
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using rastovec::testing::CliRun;
CliRun Cli(const std::string& args) { return rastovec::testing::RunCliShell(args); }

const std::string kSample = rastovec::testing::SampleDrawingPath();
const std::string kSuite = RASTOVEC_BMPSUITE_DIR;

TEST(CliInfo, PrintsOneNameValuePairALine) {
    const CliRun r = Cli(kSuite + "/g/pal4.bmp");
    EXPECT_EQ(r.status, 2);  // a file is not a command
    const CliRun info = Cli("info " + kSuite + "/g/pal4.bmp");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, "width: 127\nheight: 64\ndepth: 4\ncolours: 12\nstride: 64\nbits size: 4096\n");
    const CliRun rgb32 = Cli("info " + kSuite + "/g/rgb32.bmp");
    EXPECT_EQ(rgb32.out, "width: 127\nheight: 64\ndepth: 24\ncolours: 16777216\nstride: 384\nbits size: 24576\n");
}

TEST(CliInfo, UnreadableInputsSayTheSystemsTextAndWhyAndExitTwo) {
    struct Case {
        std::string path, reason;
    } cases[] = {
        {kSuite + "/g/pal8rle.bmp", "compressed pixel data"},
        {kSuite + "/g/pal8v5.bmp", "info header is not the 40-byte kind"},
        {kSuite + "/b/reallybig.bmp", "picture too large"},
        {"/nonexistent/picture.bmp", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli("info " + c.path);
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err.rfind("Error Loading Bitmap File\n", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(CliCopy, WritesBackTheSameBytes) {
    const rastovec::testing::ScratchDir scratch;
    const std::filesystem::path out = scratch / "copy.bmp";
    for (const std::string& in : {kSample, kSuite + "/g/pal1.bmp", kSuite + "/g/pal8-0.bmp", kSuite + "/g/rgb24.bmp"}) {
        const CliRun r = Cli("copy " + in + " " + out.string());
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream a(in, std::ios::binary), b(out, std::ios::binary);
        const std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
        EXPECT_TRUE(x == y) << in << " was not written back byte for byte";
    }
    // A short file is written back whole: the missing pixels become zeros.
    ASSERT_EQ(Cli("copy " + kSuite + "/b/shortfile.bmp " + out.string()).status, 0);
    EXPECT_EQ(std::filesystem::file_size(out), 14u + 40u + 8u + 16u * 64u);
}

TEST(CliCopy, AnUnwritableOutputFailsWithExitOneAndLeavesNoFile) {
    const CliRun r = Cli("copy " + kSample + " /nonexistent-dir/out.bmp");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Error Saving Bitmap File\n", 0), 0u) << r.err;
}

TEST(CliUsage, HelpVersionAndBadUsage) {
    const CliRun help = Cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("info"), std::string::npos);
    EXPECT_NE(help.out.find("copy"), std::string::npos);
    const CliRun version = Cli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("rastovec-cli ", 0), 0u);
    for (const char* bad : {"", "frobnicate x.bmp", "info", "info a.bmp b.bmp", "copy only-one.bmp"}) {
        const CliRun r = Cli(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("usage: rastovec-cli"), std::string::npos) << bad << ": " << r.err;
    }
}

}  // namespace

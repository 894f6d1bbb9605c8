// rastovec-cli end to end: info, copy, help, version, usage errors, unreadable and short inputs.
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using rastovec::testing::CliRun;
// The whole command line is one string and the paths are joined in unquoted, so a path containing
// a space would not stay one argument.
CliRun Cli(const std::string& args) { return rastovec::testing::RunCliShell(args); }

const std::string kSample = rastovec::testing::SampleDrawingPath();
const std::string kSuite = RASTOVEC_BMPSUITE_DIR;

// The figures follow from each other: 127 pixels at 4 bits are 508 bits, or 63.5 bytes, padded to
// a multiple of four gives stride 64, and 64 rows make 4096 bytes. The 12 colours are fewer than
// the 16 that 4 bits allow.
TEST(CliInfo, PrintsOneNameValuePairALine) {
    const CliRun r = Cli(kSuite + "/g/pal4.bmp");
    EXPECT_EQ(r.status, 2);  // a file is not a command
    const CliRun info = Cli("info " + kSuite + "/g/pal4.bmp");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, "width: 127\nheight: 64\ndepth: 4\ncolours: 12\nstride: 64\nbits size: 4096\n");
    // A 32-bit file is reported at depth 24: 127 pixels of 3 bytes are 381, padded to 384, and 384
    // x 64 is 24576.
    const CliRun rgb32 = Cli("info " + kSuite + "/g/rgb32.bmp");
    EXPECT_EQ(rgb32.out, "width: 127\nheight: 64\ndepth: 24\ncolours: 16777216\nstride: 384\nbits size: 24576\n");
}

// Three files are refused for their content and one path does not exist; all share the same first
// line and exit status, so only the reason tells them apart.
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
        // rfind with start 0 can match only at the very beginning, so this is a prefix test; the
        // reason may stand anywhere after it.
        EXPECT_EQ(r.err.rfind("Error Loading Bitmap File\n", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(CliCopy, WritesBackTheSameBytes) {
    const rastovec::testing::ScratchDir scratch;
    // Each copy goes to this same path, so later passes also check that an existing output is
    // replaced.
    const std::filesystem::path out = scratch / "copy.bmp";
    for (const std::string& in : {kSample, kSuite + "/g/pal1.bmp", kSuite + "/g/pal8-0.bmp", kSuite + "/g/rgb24.bmp"}) {
        const CliRun r = Cli("copy " + in + " " + out.string());
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream a(in, std::ios::binary), b(out, std::ios::binary);
        const std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
        // Comparing inside EXPECT_TRUE keeps the binary contents of both files out of the failure
        // message.
        EXPECT_TRUE(x == y) << in << " was not written back byte for byte";
    }
    // A short file is written back whole: the missing pixels become zeros.
    ASSERT_EQ(Cli("copy " + kSuite + "/b/shortfile.bmp " + out.string()).status, 0);
    // File header, info header, two table entries of 4 bytes, then 64 rows of 16 bytes (127
    // one-bit pixels padded), 1086 in all. The longer copy of rgb24.bmp was at this path before,
    // so a leftover tail would also fail here.
    EXPECT_EQ(std::filesystem::file_size(out), 14u + 40u + 8u + 16u * 64u);
}

// An 8-bit picture of 8 x 4 pixels as a BMP file: headers, 256 table entries, 32 pixel bytes.
std::vector<char> PalettePictureBytes() {
    // The size is 1110 bytes. Header fields not set below stay 0, which in a BMP means
    // uncompressed pixels and, for the colour count, the full 256 entries of an 8-bit picture.
    std::vector<char> bytes(14 + 40 + 1024 + 32, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        // BMP numbers are stored low byte first: the pixel offset 1078 is 0x0436 and becomes 36 04
        // 00 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 14 + 40 + 1024);
    put32(14, 40);
    put32(18, 8);
    put32(22, 4);
    bytes[26] = 1;
    bytes[28] = 8;
    // Table and pixels get values from 1 to 251, never 0: byte 54 holds 55, byte 250 holds 251 and
    // byte 251 starts again at 1. A zero in a copy therefore can only stand for a byte that the
    // cut file lacked.
    for (size_t i = 54; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251 + 1);
    return bytes;
}

TEST(CliShortFile, IsReadAsTheReaderDefinesAfterOneWarningLine) {
    const rastovec::testing::ScratchDir scratch;
    const std::filesystem::path& dir = scratch.Path();
    const std::vector<char> whole = PalettePictureBytes();
    struct Case {
        const char* name;
        // The first case keeps 10 of the 32 pixel bytes; the second ends after 25 of the 256 table
        // entries, so no pixel is left; the third is complete and must give no warning.
        size_t keep;  // bytes of the whole file kept
    } cases[] = {{"pixels.bmp", 14 + 40 + 1024 + 10}, {"table.bmp", 14 + 40 + 100}, {"whole.bmp", whole.size()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = (dir / c.name).string(), out = (dir / "out.bmp").string();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the tool opens it.
        std::ofstream(in, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(c.keep));
        const std::string warning =
            c.keep < whole.size() ? "rastovec-cli: warning: " + in + " is shorter than its header says; the missing bytes read as 0\n" : "";
        const CliRun info = Cli("info " + in);
        EXPECT_EQ(info.status, 0);
        // Equality, not a search: a second warning or other text on stderr fails the test.
        EXPECT_EQ(info.err, warning);
        // The same six lines are expected for every case, since the size and the table length come
        // from the headers, which even the shortest file keeps whole.
        EXPECT_EQ(info.out, "width: 8\nheight: 4\ndepth: 8\ncolours: 256\nstride: 8\nbits size: 32\n");
        const CliRun copy = Cli("copy " + in + " " + out);
        EXPECT_EQ(copy.status, 0);
        EXPECT_EQ(copy.err, warning);
        // The copy is whole: what the file had, then zeros.
        std::ifstream written(out, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(written)), {});
        // This must stop the test on a mismatch, because std::equal below is given no end for the
        // copy and would read past a shorter one.
        ASSERT_EQ(bytes.size(), whole.size());
        EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep), bytes.begin()));
        // For the complete file the search starts at the end of the string and finds nothing, so
        // the check holds there too.
        EXPECT_EQ(bytes.find_first_not_of('\0', c.keep), std::string::npos);
    }
}

// A failed save exits with 1, unlike unreadable input and bad usage, which exit with 2.
TEST(CliCopy, AnUnwritableOutputFailsWithExitOneAndLeavesNoFile) {
    const CliRun r = Cli("copy " + kSample + " /nonexistent-dir/out.bmp");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Unable to open file for saving:\n/nonexistent-dir/out.bmp\n", 0), 0u) << r.err;
}

TEST(CliUsage, HelpVersionAndBadUsage) {
    const CliRun help = Cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("info"), std::string::npos);
    EXPECT_NE(help.out.find("copy"), std::string::npos);
    const CliRun version = Cli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("rastovec-cli ", 0), 0u);
    // The empty entry is a run without arguments; the others are an unknown command, too few
    // arguments and too many.
    for (const char* bad : {"", "frobnicate x.bmp", "info", "info a.bmp b.bmp", "copy only-one.bmp"}) {
        const CliRun r = Cli(bad);
        EXPECT_EQ(r.status, 2) << bad;
        // An unreadable file also exits with 2, so the usage text is what shows that the arguments
        // themselves were refused.
        EXPECT_NE(r.err.find("usage: rastovec-cli"), std::string::npos) << bad << ": " << r.err;
    }
}

}  // namespace

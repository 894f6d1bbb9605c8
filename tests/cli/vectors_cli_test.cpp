// rastovec-cli vectors end to end: ARC in, any format out, the exit codes, and Ctrl-C, which
// must end with 130 and leave no half-written output behind.
#include "tests/support/cli_run.h"
#include "tests/vectorio/vector_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rastovec::testing {
namespace {

namespace fs = std::filesystem;

// Runs the vectors command on ARC text that the tests write themselves and checks the exit code,
// stderr and the files left behind. Conversion and error tests go through Run and get the finished
// result; the two Ctrl-C tests spawn the process and use a named pipe to hold it at a known point
// before signalling. The sample here has an ID line, three points, an END that closes the polyline
// and a last END that closes the file.
const char* const kSmallArc = "3\r\n3.00,0.00\r\n3.00,4.00\r\n0.00,0.00\r\nEND\r\nEND";

class VectorsCliTest : public ::testing::Test {
protected:
    CliRun Run(const std::vector<std::string>& args) { return RunCli(args); }
    // GoogleTest builds a new fixture for each test, so the directory starts empty and a test can
    // compare its whole listing.
    ScratchDir m_dir;
};

// The length of 9 is 5 from (0,0) to (3,4) plus 4 from there to (3,0); the MBR holds the lowest x
// and y, then the highest.
TEST_F(VectorsCliTest, ArcToTxtDescribesEveryPolyline) {
    WriteFileText(m_dir / "in.arc", kSmallArc);
    const CliRun r = Run({"vectors", "--quiet", m_dir / "in.arc", m_dir / "out.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Read from the file, the points (3,0), (3,4), (0,0) become the vertex list (0,0), (3,4), (3,0).
    EXPECT_EQ(ReadFileText(m_dir / "out.txt"),
              CrLfLines({"ID=3, Length=9.000000, Nodes=3, MBR=(0.000000,0.000000,3.000000,4.000000)",
                         "Direction: Begin=143.000000 deg (Sector 4); End=0.000000 deg (Sector 1)", "0.00,0.00",
                         "3.00,4.00", "3.00,0.00", "", ""}));
}

TEST_F(VectorsCliTest, EveryFormatIsChosenByTheOutputExtension) {
    WriteFileText(m_dir / "in.arc", kSmallArc);
    struct Case {
        const char* name;
        const char* starts;
    };
    // The mixed case in o.MIF, o.Arc and o.Svg shows that the extension is matched without regard
    // to case. The o.Arc row also shows the turned vertex order: a file that starts at (3,0) is
    // written back starting at (0,0).
    const Case cases[] = {
        {"o.dxf", "0\r\nSECTION\r\n2\r\nHEADER\r\n"}, {"o.MIF", "VERSION 300\r\n"},
        {"o.di", "3    LINE      3.000000 "},         {"o.asc", "1,0.000000,0.000000,0.000000,3\r\n"},
        {"o.txt", "ID=3, "},                          {"o.Arc", "3\r\n0.00,0.00\r\n3.00,4.00\r\n3.00,0.00\r\nEND\r\nEND"},
        {"o.Svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3\" "
                  "height=\"4\" viewBox=\"0 0 3 4\">\r\n<polyline id=\"line-3\" points=\"0,0 3,4 3,0\""},
    };
    for (const Case& c : cases) {
        const CliRun r = Run({"vectors", "--quiet", m_dir / "in.arc", m_dir / c.name});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_TRUE(ReadFileText(m_dir / c.name).starts_with(c.starts)) << c.name;
    }
    // Without a picture the DXF extents are 0 wide and -0 high.
    EXPECT_NE(ReadFileText(m_dir / "o.dxf").find("$EXTMIN\r\n10\r\n0.000\r\n20\r\n-0.000\r\n"), std::string::npos);
}

// An ARC file's elevation column reaches every format that has a place for a height.
TEST_F(VectorsCliTest, ElevationsFromTheArcFileAreWrittenWhereTheFormatHasAPlace) {
    WriteFileText(m_dir / "in.arc", "3\r\n3.00,0.00,250.000\r\n0.00,0.00,250.000\r\nEND\r\nEND");
    // The vertex (0,0) stands last in the input and so comes first in the output. In the DXF its y
    // is written as -0.000, and the expected text has to carry that sign.
    const std::pair<const char*, const char*> cases[] = {
        {"z.dxf", "0\r\nVERTEX\r\n8\r\n0\r\n10\r\n0.000\r\n20\r\n-0.000\r\n30\r\n250.000\r\n"},
        {"z.asc", "1,0.000000,0.000000,250.000000,3\r\n"},
        {"z.di", "0.000000 0.000000 250.000000\r\n"},
        {"z.arc", "3\r\n0.00,0.00,250.000\r\n3.00,0.00,250.000\r\nEND\r\nEND"},
    };
    for (const auto& [name, holds] : cases) {
        const CliRun r = Run({"vectors", "--quiet", m_dir / "in.arc", m_dir / name});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(ReadFileText(m_dir / name).find(holds), std::string::npos) << name << "\n" << ReadFileText(m_dir / name);
    }
}

TEST_F(VectorsCliTest, BadInputsAndUsageExitWithTwoAndWriteNothing) {
    WriteFileText(m_dir / "bad.arc", "1\n1,1\nEND\n1.5,\nEND");
    WriteFileText(m_dir / "in.arc", kSmallArc);
    // The content is valid ARC text, so it is the extension alone that gets this file refused.
    WriteFileText(m_dir / "in.txt", kSmallArc);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"vectors", m_dir / "bad.arc", m_dir / "out.dxf"}, "line 4: nothing after the comma"},
        {{"vectors", m_dir / "missing.arc", m_dir / "out.dxf"}, "Unable to open file for Loading:"},
        {{"vectors", m_dir / "in.txt", m_dir / "out.dxf"}, "the input must be an .arc file"},
        {{"vectors", m_dir / "in.arc", m_dir / "out.xyz"}, "OUT must end in"},
        {{"vectors", m_dir / "in.arc", m_dir.Path().string() + "/noextension"}, "OUT must end in"},
        {{"vectors", m_dir / "in.arc"}, "usage: rastovec-cli vectors"},
        {{"vectors", "--threads", "0", m_dir / "in.arc", m_dir / "out.dxf"}, "--threads"},
    };
    for (const Case& c : cases) {
        const CliRun r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The listing holds just the three inputs, which shows that none of the cases left an output
    // or a temporary file.
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"bad.arc", "in.arc", "in.txt"}));
}

TEST_F(VectorsCliTest, FailedWritesExitWithOne) {
    WriteFileText(m_dir / "in.arc", kSmallArc);
    // A polyline with an ID but no points: the file reads without error, yet there is nothing to
    // save.
    WriteFileText(m_dir / "empty.arc", "5\nEND\nEND");
    // /dev/full can be opened for writing but fails each write with "no space left", so this
    // reaches the write error, not the open error.
    fs::create_symlink("/dev/full", m_dir / "full.dxf");
    struct Case {
        std::string in, out;
        const char* message;
    };
    const Case cases[] = {
        {m_dir / "in.arc", m_dir / "missing/out.dxf", "Unable to open file for saving:"},
        {m_dir / "in.arc", m_dir / "full.dxf", "No space left on device"},
        {m_dir / "empty.arc", m_dir / "out.dxf", "No vector data found."},
    };
    for (const Case& c : cases) {
        const CliRun r = Run({"vectors", c.in, c.out});
        EXPECT_EQ(r.status, 1) << c.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(m_dir / "out.dxf"));
    // The output path is a link to a device, and tidying up after the failed write must not remove
    // or replace what the link points to.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(VectorsCliTest, ForcedProgressBarEndsWithANewline) {
    WriteFileText(m_dir / "in.arc", kSmallArc);
    // The test captures stderr, so it is no terminal; --progress asks for the bar all the same.
    const CliRun r = Run({"vectors", "--progress", m_dir / "in.arc", m_dir / "out.dxf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Save Vector..."), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
}

// Ctrl-C while the input is still coming: the CLI reads on (blocked on a pipe), then stops
// before writing, and the output that was there stays. The pipe opens only once the CLI has
// its Ctrl-C handler.
TEST_F(VectorsCliTest, InterruptWhileReadingExitsWith130AndLeavesTheOutput) {
    WriteFileText(m_dir / "out.dxf", "old drawing");
    const std::string in = m_dir / "in.arc";
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    const pid_t pid = SpawnProgram(RASTOVEC_CLI, {"vectors", "--quiet", in, m_dir / "out.dxf"}, "", "");
    ASSERT_GT(pid, 0);
    // Opening a FIFO for writing blocks until a reader has it open, so from here on the CLI is
    // known to be at its input.
    const int fd = ::open(in.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string first = "1\n1,1\n2,2\nEND\n";
    ASSERT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    // The remainder completes the input. The file is then well formed, and the exit code can come
    // only from the signal, not from a truncated file.
    const std::string rest = "2\n3,3\n4,4\nEND\nEND";
    ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(fd);
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EQ(WaitExit(pid), 130);
    EXPECT_EQ(ReadFileText(m_dir / "out.dxf"), "old drawing");
    // in.arc is the FIFO itself; a leftover temporary file would show up as a third entry.
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"in.arc", "out.dxf"}));
}

// Ctrl-C in the middle of the output: the output is a pipe the test drains, so the CLI is
// still writing when the signal comes; it stops at its next checkpoint.
TEST_F(VectorsCliTest, InterruptWhileWritingStopsTheOutputAndExitsWith130) {
    // 3000 horizontal lines of 10 points make 30,000 DXF vertices, over a megabyte of text. That
    // is far more than a pipe buffers, so the CLI cannot finish before the signal.
    std::string arc;
    for (int id = 1; id <= 3000; ++id) {
        const std::string y = std::to_string(id);
        arc.append(y).append("\n");
        for (int k = 0; k < 10; ++k) arc.append(std::to_string(k)).append(",").append(y).append("\n");
        arc.append("END\n");
    }
    WriteFileText(m_dir / "big.arc", arc);
    // An undisturbed run to an ordinary file gives the full size to measure the interrupted one
    // against.
    const CliRun whole = Run({"vectors", "--quiet", m_dir / "big.arc", m_dir / "whole.dxf"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const size_t wholeSize = fs::file_size(m_dir / "whole.dxf");

    const std::string out = m_dir / "out.dxf";
    ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
    const pid_t pid = SpawnProgram(RASTOVEC_CLI, {"vectors", "--quiet", m_dir / "big.arc", out}, "", "");
    ASSERT_GT(pid, 0);
    const int fd = ::open(out.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[4096];
    // Getting bytes back proves that the output has begun; a signal sent earlier could hit the
    // reading phase instead.
    ASSERT_GT(::read(fd, buffer, sizeof buffer), 0);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    size_t total = 0;
    // The pipe has to be drained, or the CLI could block on a full pipe and never reach its
    // checkpoint. The loop ends when the writer closes its end.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(n);
    ::close(fd);
    EXPECT_EQ(WaitExit(pid), 130);
    // A quarter leaves room for what was already in the pipe and what was written up to the
    // checkpoint.
    EXPECT_LT(total, wholeSize / 4);
}

}  // namespace
}  // namespace rastovec::testing

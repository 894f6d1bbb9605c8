// rastovec-cli grey, threshold and histogram end to end: outputs, exit codes, failure texts,
// the progress bar's closing newline, and Ctrl-C leaving the output unwritten.
#include "core/binary_file.h"
#include "enhance/grey_threshold.h"
#include "tests/enhance/enhance_fixtures.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace rastovec::enhance {
namespace {

namespace fs = std::filesystem;
using testing::PixelAt;
using testing::Rgb;
using testing::TableEntry;

using testing::CliRun;

// Runs the command line tool as a separate process on small pictures built in code, then judges it
// by its exit status, its captured text and the pixels of any file it wrote. A test saves an input
// in the scratch folder, runs a command on it and loads the result back, with Path giving the full
// name at each step. The checks expect exit status 0 for success, 1 for an operation that failed,
// 2 for bad arguments or unreadable input, and 130 for an interrupt.
struct CliEnhance : ::testing::Test {
    testing::ScratchDir dir;

    std::string Path(const std::string& name) const { return dir / name; }

    // A failed ASSERT leaves only this helper, so the calling test still runs on after a failed
    // save.
    void Save(const core::DibImage& image, const std::string& name) const {
        ASSERT_TRUE(testing::SavePicture(image, Path(name)));
    }
    // The picture in the file; an empty one (and a failure) when it cannot be read.
    core::DibImage Load(const std::string& name) const {
        // ASSERT needs a function that returns void, so a failed read is recorded with EXPECT and
        // the image is returned as it stands.
        core::DibImage image;
        EXPECT_TRUE(testing::LoadPicture(Path(name), image));
        return image;
    }

    // Runs rastovec-cli with stdout and stderr in files (stderr is no terminal: no bar by default).
    CliRun Run(const std::vector<std::string>& args) const { return testing::RunCli(args); }
};

TEST_F(CliEnhance, GreyConvertsA24BitPictureAndKeepsItsDepth) {
    Save(testing::Picture24({{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {128, 128, 128}}}), "in.bmp");
    const CliRun r = Run({"grey", "--threads", "2", Path("in.bmp"), Path("out.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    const core::DibImage out = Load("out.bmp");
    ASSERT_EQ(out.GetBitCount(), 24);
    // The expected greys fit the usual weights 0.299, 0.587 and 0.114 with the fraction dropped:
    // 255 × 0.587 = 149.7 gives 149, not 150.
    EXPECT_EQ(PixelAt(out, 1, 1), (Rgb{76, 76, 76}));
    EXPECT_EQ(PixelAt(out, 2, 1), (Rgb{149, 149, 149}));
    EXPECT_EQ(PixelAt(out, 1, 2), (Rgb{29, 29, 29}));
    // Mid grey comes out one lower, 127 for 128, so rounding to the nearest value would break this
    // check too.
    EXPECT_EQ(PixelAt(out, 2, 2), (Rgb{127, 127, 127}));
    EXPECT_EQ(r.err, "");
}

TEST_F(CliEnhance, GreyOfAnEightBitPictureWritesTheRampTable) {
    core::DibImage in = testing::PalettePicture(8, {{255, 0, 0}, {0, 0, 255}}, 3, 1);
    // At 8 bits a byte is one pixel: pixel 0 keeps index 0, red, and pixel 1 now points at entry
    // 1, blue.
    in.RowBits(1)[1] = 1;
    Save(in, "in.bmp");
    ASSERT_EQ(Run({"grey", Path("in.bmp"), Path("out.bmp")}).status, 0);
    const core::DibImage out = Load("out.bmp");
    ASSERT_EQ(out.GetBitCount(), 8);
    // The pixel bytes become the grey values themselves, which works only if entry n of the new
    // table is grey n. Entry 200 lies beyond the two input colours, so it tests the ramp and not a
    // recoloured old table.
    EXPECT_EQ(out.RowBits(1)[0], 76);
    EXPECT_EQ(out.RowBits(1)[1], 29);
    EXPECT_EQ(TableEntry(out, 200), (Rgb{200, 200, 200}));
}

TEST_F(CliEnhance, GreyOfAOneBitPictureFailsWithItsTexts) {
    Save(testing::PalettePicture(1, {{0, 0, 0}, {255, 255, 255}}, 8, 2), "in.bmp");
    const CliRun r = Run({"grey", "--progress", Path("in.bmp"), Path("out.bmp")});
    EXPECT_EQ(r.status, 1);
    // The whole of stderr is compared, so even with --progress nothing of the bar may appear
    // before the depth is refused.
    EXPECT_EQ(r.err, "Image depth must be greater than 8 bits.\nError: Grey Scale failed.\n");
    EXPECT_FALSE(fs::exists(Path("out.bmp")));
}

TEST_F(CliEnhance, ProgressBarEndsWithANewline) {
    Save(testing::Picture24(std::vector<std::vector<Rgb>>(5, {{9, 9, 9}})), "in.bmp");
    const CliRun r = Run({"grey", "--progress", Path("in.bmp"), Path("out.bmp")});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Grey Scale"), std::string::npos);
    EXPECT_NE(r.err.find("100%"), std::string::npos);
    // Calling back() on an empty string is undefined, so an empty stderr has to end the test here.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.back(), '\n');
}

TEST_F(CliEnhance, ThresholdWhitensOutsideTheRange) {
    Save(testing::Picture24({{{200, 50, 50}, {0, 0, 129}, {128, 128, 128}, {255, 255, 128}}}), "in.bmp");
    // One bound is given as a separate word and the other after an equals sign; both forms must
    // parse.
    const CliRun r =
        Run({"threshold", "--lower", "0,0,0", "--upper=128,128,128", "--quiet", Path("in.bmp"), Path("out.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    const core::DibImage out = Load("out.bmp");
    // This pixel is kept though its red exceeds 128, so the bounds are not tested channel by
    // channel. The results fit comparing each colour as one number with blue as the highest byte:
    // 0x3232C8 is below 0x808080, while (0,0,129) is 0x810000 and lies above it. The third pixel
    // equals the upper bound and stays, so that bound is inclusive.
    EXPECT_EQ(PixelAt(out, 1, 1), (Rgb{200, 50, 50}));
    EXPECT_EQ(PixelAt(out, 2, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(out, 3, 1), (Rgb{128, 128, 128}));
    EXPECT_EQ(PixelAt(out, 4, 1), (Rgb{255, 255, 255}));
}

TEST_F(CliEnhance, ThresholdOfAPalettePictureChangesOnlyItsTable) {
    core::DibImage in = testing::PalettePicture(4, {{10, 10, 10}, {200, 200, 200}}, 5, 2);
    // At 4 bits the high half of a byte is the left pixel, so 0x01 means index 0 followed by index
    // 1.
    in.RowBits(1)[0] = 0x01;
    Save(in, "in.bmp");
    ASSERT_EQ(Run({"threshold", "--lower", "20,20,20", "--upper", "255,255,255", Path("in.bmp"), Path("out.bmp")})
                  .status,
              0);
    const core::DibImage out = Load("out.bmp");
    ASSERT_EQ(out.GetBitCount(), 4);
    // Entry 0, at 10, lies below the lower bound of 20 and turns white; entry 1, at 200, is inside
    // and stays. The row byte must survive unchanged, because only the table is edited.
    EXPECT_EQ(TableEntry(out, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(TableEntry(out, 1), (Rgb{200, 200, 200}));
    EXPECT_EQ(out.RowBits(1)[0], 0x01);
}

TEST_F(CliEnhance, ThresholdRefusesMissingOrMalformedBounds) {
    Save(testing::Picture24({{{1, 2, 3}}}), "in.bmp");
    // In order: no upper bound, two numbers, four numbers, a number above 255, and no output file.
    const std::vector<std::vector<std::string>> bad = {
        {"threshold", "--lower", "0,0,0", Path("in.bmp"), Path("out.bmp")},
        {"threshold", "--lower", "0,0", "--upper", "1,1,1", Path("in.bmp"), Path("out.bmp")},
        {"threshold", "--lower", "0,0,0,0", "--upper", "1,1,1", Path("in.bmp"), Path("out.bmp")},
        {"threshold", "--lower", "0,0,256", "--upper", "1,1,1", Path("in.bmp"), Path("out.bmp")},
        {"threshold", "--lower", "0,0,0", "--upper", "1,1,1", Path("in.bmp")},
    };
    for (const auto& args : bad) {
        const CliRun r = Run(args);
        // The label is the word after --lower, so a new row needs at least three words.
        EXPECT_EQ(r.status, 2) << args[2];
        EXPECT_NE(r.err.find("usage: rastovec-cli threshold"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(Path("out.bmp")));
}

TEST_F(CliEnhance, HistogramPrintsThreeLinesOf256Counts) {
    Save(testing::Picture24({{{255, 255, 255}, {255, 255, 255}}, {{255, 0, 7}, {255, 255, 255}}}), "in.bmp");
    const CliRun r = Run({"histogram", Path("in.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::vector<long>> counts;
    while (std::getline(lines, line)) {
        std::istringstream numbers(line);
        // A line of output opens a new channel even when it is blank, so a stray empty line fails
        // the count of three below.
        counts.emplace_back();
        for (long n; numbers >> n;) counts.back().push_back(n);
    }
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& channel : counts) ASSERT_EQ(channel.size(), 256u);
    // The lines come in the order red, green, blue: all four pixels have red 255, while the one
    // odd pixel puts a single count at green 0 and at blue 7.
    EXPECT_EQ(counts[0][255], 4);
    EXPECT_EQ(counts[1][255], 3);
    EXPECT_EQ(counts[1][0], 1);
    EXPECT_EQ(counts[2][7], 1);
    EXPECT_EQ(counts[2][255], 3);
    EXPECT_EQ(r.out.find("  "), std::string::npos);
}

TEST_F(CliEnhance, UnreadableInputIsAUsageFailure) {
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the tool reads it.
    std::ofstream(Path("bad.bmp")) << "not a picture";
    EXPECT_EQ(Run({"grey", Path("bad.bmp"), Path("out.bmp")}).status, 2);
    EXPECT_EQ(Run({"histogram", Path("missing.bmp")}).status, 2);
    EXPECT_EQ(Run({"grey", Path("bad.bmp")}).status, 2);
    EXPECT_FALSE(fs::exists(Path("out.bmp")));
}

TEST_F(CliEnhance, InterruptCancelsAndLeavesTheOutputUnwritten) {
    // A tall picture draws far more progress output than a pipe holds. The test reads the first
    // byte (the handler is installed before the bar starts) and then sends Ctrl-C while the tool
    // waits on the full pipe, so the interrupt always lands before the last row.
    Save(testing::Picture24(std::vector<std::vector<Rgb>>(6000, {{1, 2, 3}})), "in.bmp");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string in = Path("in.bmp"), out = Path("out.bmp");
    const pid_t child = testing::SpawnProgramErrTo(RASTOVEC_CLI, {"grey", "--progress", in, out}, pipeFds[1], pipeFds[0]);
    ASSERT_GT(child, 0);
    ::close(pipeFds[1]);

    char first = 0;
    // This read blocks until the tool has drawn something, which is what makes it right to send
    // the signal next.
    ASSERT_EQ(::read(pipeFds[0], &first, 1), 1);
    ASSERT_EQ(::kill(child, SIGINT), 0);
    std::string err(1, first);
    char buffer[4096];
    // Draining the pipe frees the tool if it is stuck writing, so this must come before waitpid or
    // both could wait on each other. The loop ends at end of file, which can come only because the
    // test closed its own write end after the spawn.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The tool must exit by itself with 130, which is 128 plus signal number 2, and not die of the
    // signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(err.find("100%"), std::string::npos);
    EXPECT_NE(err.find("was not written"), std::string::npos);
}

}  // namespace
}  // namespace rastovec::enhance

// rastovec-cli canny end to end: the edge map of the in-process detector, depth and colour
// table kept, options, usage errors, failures, and Ctrl-C as Cancel with no output written.
#include "tests/support/window_progress.h"
#include "tests/skeleton_canny/canny_test_support.h"
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/headless_platform.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"
#include "skeleton/canny.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace rastovec::skeleton {
namespace {

namespace fs = std::filesystem;

// Runs the command-line tool as a child process and compares its exit code, error text and output
// picture with what the detector gives inside the test process. A test saves a picture to a
// scratch directory, starts the child with its error stream sent to a file, waits for it and then
// reads that file. Starting and waiting are separate steps, so that a test can act on the child
// while it runs, as the interrupt test does. The remaining tests use the fixture's combined call,
// in some cases under an address-space limit.
struct CliResult {
    int exitCode = -1;
    std::string err;
};

// Starts rastovec-cli with the arguments, stderr to a file; the child may get an address-space
// limit. Returns the child's pid.
pid_t StartCli(const std::vector<std::string>& args, const fs::path& errFile, rlim_t addressSpace = 0) {
    std::vector<std::string> argv{RASTOVEC_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers borrow the strings' buffers, so they are taken only after argv has its final
    // size; a later insertion could move the strings. execv needs the closing null pointer.
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child leaves this branch only through execv or _exit. _exit skips the exit handlers and
    // stream buffers inherited from the test process, and 127 is the shell's customary code for a
    // command that could not be run.
    if (pid == 0) {
        const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) ::dup2(fd, STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
        // The limit is set in the child, so the test process keeps its own address space, and it
        // stays in force across execv. Zero means no limit is set.
        if (addressSpace) {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    return pid;
}

CliResult Finish(pid_t pid, const fs::path& errFile) {
    CliResult r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal is reported the way a shell does it, as 128 plus the signal
    // number, so death by SIGINT (2) gives 130. The file is read after the wait, when the child
    // has written all its error text.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    r.err = text.str();
    return r;
}

class CannyCli : public ::testing::Test {
protected:
    const rastovec::testing::ScratchDir scratch;
    const fs::path dir = scratch.Path();

    // Each run truncates the same stderr.txt, so a result holds the text of its own run alone. Two
    // children must not run at once through this file.
    CliResult Run(const std::vector<std::string>& args, rlim_t addressSpace = 0) {
        return Finish(StartCli(args, dir / "stderr.txt", addressSpace), dir / "stderr.txt");
    }
    std::string Save(const core::DibImage& image, const std::string& name) {
        const fs::path path = dir / name;
        EXPECT_TRUE(rastovec::testing::SavePicture(image, path.string()));
        return path.string();
    }
    static core::DibImage Load(const std::string& path) {
        core::DibImage image;
        EXPECT_TRUE(rastovec::testing::LoadPicture(path, image));
        return image;
    }
};

// A dark bar on a 240 background, with one column of 128 on either side to soften its edges.
// Inside, the grey is y * 2, at most 72 over 36 rows, so the contrast weakens down the bar and the
// edge strength is not the same in all rows.
core::DibImage SoftBar() {
    return testing::MakeGreyPicture(50, 36, [](int32_t x, int32_t y) -> uint8_t {
        if (x == 18 || x == 31) return 128;
        return (x > 18 && x < 31) ? static_cast<uint8_t>(y * 2) : 240;
    });
}

// What DetectEdges makes of a picture in this process.
core::DibImage Expected(const core::DibImage& picture, CannyParams params) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    // The detector works in place, so it gets a copy and the caller's picture can serve for
    // further comparisons.
    core::DibImage copy = testing::Copy(picture);
    DetectEdges(copy, kCannyMethod, params, rastovec::testing::Window());
    return copy;
}

TEST_F(CannyCli, WritesTheEdgeMapOfTheDetector) {
    const core::DibImage picture = SoftBar();
    const std::string in = Save(picture, "in.bmp");
    const std::string out = (dir / "out.bmp").string();
    const CliResult r = Run({"canny", "--quiet", in, out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const core::DibImage result = Load(out);
    const core::DibImage expected = Expected(picture, {});
    // Without this check two edge maps with no edges in them would also compare equal.
    EXPECT_GT(testing::CountBlack(expected), 20);
    EXPECT_EQ(testing::Bytes(result), testing::Bytes(expected));
    EXPECT_EQ(result.GetBitCount(), 24);
}

TEST_F(CannyCli, OptionsSetSigmaAndThresholds) {
    const core::DibImage picture = SoftBar();
    const std::string in = Save(picture, "in.bmp");
    // Each case pairs options with the full parameter set they must lead to, so values not given
    // show the tool's defaults: "--sigma 2" alone leaves 5 and 3 for the thresholds, and the cases
    // without a sigma expect 4. The last case has a low threshold above the high one, which is
    // accepted, and two threads, which must not change the result.
    struct Case {
        std::vector<std::string> options;
        CannyParams params;
    } cases[] = {
        {{"--sigma", "2"}, {2.0f, 5, 3}},
        {{"--sigma=1.5", "--high", "9", "--low=4"}, {1.5f, 9, 4}},
        {{"--high", "0", "--low", "0"}, {4.0f, 0, 0}},
        {{"--high", "3", "--low", "5", "--threads", "2"}, {4.0f, 3, 5}},
    };
    for (const Case& c : cases) {
        const std::string out = (dir / "out.bmp").string();
        std::vector<std::string> args{"canny", "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(in);
        args.push_back(out);
        const CliResult r = Run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(testing::Bytes(Load(out)), testing::Bytes(Expected(picture, c.params))) << c.options[0];
    }
}

TEST_F(CannyCli, PalettePictureKeepsDepthAndColourTable) {
    core::DibImage picture;
    picture.Create(40, 30, 8);
    // No entry made here is black or white, since green is 0 throughout and red and blue add up to
    // 255. The two colours are then placed at 7 and 9, away from the ends of the table, where an
    // edge map written as plain 0 and 255 would show red and blue.
    for (int i = 0; i < 256; ++i) picture.SetColorTableEntry(i, static_cast<uint8_t>(255 - i), 0, static_cast<uint8_t>(i));
    picture.SetColorTableEntry(7, 0, 0, 0);
    picture.SetColorTableEntry(9, 255, 255, 255);
    for (int32_t y = 1; y <= 30; ++y)
        for (int32_t x = 1; x <= 40; ++x) picture.RowBits(y)[x - 1] = static_cast<uint8_t>(x > 12 && x < 28 ? 200 : 20);
    const std::string in = Save(picture, "in.bmp");
    const std::string out = (dir / "out.bmp").string();
    const CliResult r = Run({"canny", "--quiet", in, out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const core::DibImage result = Load(out);
    EXPECT_EQ(result.GetBitCount(), 8);
    ASSERT_EQ(result.GetInfoSize(), picture.GetInfoSize());
    // 256 entries of 4 bytes make 1024.
    EXPECT_EQ(std::memcmp(result.GetColorTable(), picture.GetColorTable(), 1024), 0);
    EXPECT_EQ(testing::Bytes(result), testing::Bytes(Expected(picture, {})));
}

TEST_F(CannyCli, BadUsageExitsWithTwo) {
    const std::string in = Save(SoftBar(), "in.bmp");
    const std::string out = (dir / "out.bmp").string();
    const std::vector<std::string> cases[] = {
        {"canny", "--sigma", "abc", in, out}, {"canny", "--high", "1.5", in, out}, {"canny", in, out, "--low"},
        {"canny", in},                         {"canny", "--bogus", in, out},     {"canny", in, out, "extra"},
        {"canny", "--threads", "0", in, out},
    };
    for (const auto& args : cases) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args[1] << " " << r.err;
        EXPECT_NE(r.err.find("usage: rastovec-cli canny"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // An input that cannot be loaded shares exit code 2 with bad usage, but is told by the
    // loader's message.
    const CliResult missing = Run({"canny", (dir / "missing.bmp").string(), out});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Error Loading Bitmap File"), std::string::npos) << missing.err;
}

TEST_F(CannyCli, FailuresExitWithOne) {
    const std::string in = Save(SoftBar(), "in.bmp");
    const CliResult unwritable = Run({"canny", "--quiet", in, (dir / "no" / "such" / "out.bmp").string()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("Unable to open file for saving:"), std::string::npos) << unwritable.err;
}

TEST_F(CannyCli, OutOfMemoryExitsWithOneAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit stops the sanitizer itself";
#else
    // A 12000 x 12000 one-bit picture is 18 MB; its two working rasters alone would be 288 MB,
    // and the run is refused before it asks for them.
    core::DibImage picture;
    ASSERT_TRUE(picture.Create(12000, 12000, 1));
    picture.SetColorTableEntry(1, 255, 255, 255);
    const std::string in = Save(picture, "big.bmp");
    const std::string out = (dir / "out.bmp").string();
    // 200 << 20 is about 210 million bytes: enough for the 18 MB picture, too little for the 288
    // MB of rasters. One thread keeps further thread stacks from using up address space.
    const CliResult r = Run({"canny", "--quiet", "--threads", "1", in, out}, rlim_t{200} << 20);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("There is not enough memory to do Canny Edge Detection"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error: Edge Detection failed."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
#endif
}

TEST_F(CannyCli, PictureTooWideForTheMachineExitsWithOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit stops the sanitizer itself";
#else
    // 118 bytes declaring 178956971 x 1 pixels; on a machine that can give 4 GB the run is
    // refused before it allocates anything of the picture's size.
    const fs::path in = dir / "wide.bmp";
    {
        const std::vector<uint8_t> bytes = testing::WideEmptyBmp();
        // The stream is closed at the end of this block, so the bytes are in the file before its
        // size is checked and the tool reads it.
        std::ofstream file(in, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(fs::file_size(in), 118u);
    const std::string out = (dir / "out.bmp").string();
    // The shift is done in rlim_t because 4 << 30 does not fit a 32-bit int.
    const CliResult r = Run({"canny", "--quiet", in.string(), out}, rlim_t{4} << 30);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("There is not enough memory to do Canny Edge Detection"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error: Edge Detection failed."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
#endif
}

TEST_F(CannyCli, InterruptCancelsAndLeavesNoOutput) {
    // The input is a pipe: the tool opens it, then waits for the picture; Ctrl-C arrives
    // before the first byte, so the run's first checkpoint sees Cancel.
    const fs::path fifo = dir / "in.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = (dir / "out.bmp").string();
    // The child is started without waiting, because it blocks on the pipe until this process opens
    // the other end and writes.
    const pid_t pid = StartCli({"canny", "--progress", fifo.string(), out}, dir / "stderr.txt");
    const int fd = ::open(fifo.c_str(), O_WRONLY);  // returns once the tool has opened it
    ASSERT_GE(fd, 0);
    // The tool must have its signal handler in place by the time it opens the input; otherwise the
    // signal would kill it and the message checked below would be missing.
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    // The file is built in memory first so that it can go out in one write. At 24 bits, 36 rows of
    // 152 bytes are 5472 bytes plus headers, well within the usual 64 KB of a Linux pipe.
    core::MemoryFile bytes;
    ASSERT_TRUE(SoftBar().Write(bytes));
    // The signal is pending before the first byte is there, so the tool's read is interrupted
    // (and resumed) before it has anything to work on.
    ASSERT_EQ(::write(fd, bytes.Bytes().data(), bytes.Bytes().size()), static_cast<ssize_t>(bytes.Bytes().size()));
    ::close(fd);
    // The write end is closed before this wait, as a reader of a pipe sees the end of the file
    // only when no writer is left.
    const CliResult r = Finish(pid, dir / "stderr.txt");
    // Death by the signal would give 130 here as well; the message checked below is what shows
    // that the tool ended by itself.
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    // The progress bar was ended with a newline before the message.
    EXPECT_NE(r.err.find("\nrastovec-cli: interrupted"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace rastovec::skeleton

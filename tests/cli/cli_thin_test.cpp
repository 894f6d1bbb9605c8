// rastovec-cli thin end to end: both methods give the engine's picture in the input's depth
// and colour table, usage errors exit 2, and Ctrl-C during the run leaves no output and
// exits 130.
#include "tests/support/window_progress.h"
#include "core/binary_file.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"
#include "tests/skeleton_thin/thin_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace rastovec::thin_testing {
namespace {

namespace fs = std::filesystem;

using TempDir = testing::ScratchDir;

// Runs the batch tool with these arguments; returns its exit status, stderr into err.
int Cli(const std::vector<std::string>& args, const TempDir&, std::string* err = nullptr) {
    const testing::CliRun run = testing::RunCli(args);
    if (err) *err = run.err;
    return run.status;
}

constexpr auto Save = &testing::SavePicture;
constexpr auto Load = &testing::LoadPicture;

// The engine's result for the same picture, in this process.
core::DibImage ThinInProcess(const core::DibImage& input, int16_t method) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    core::DibImage out = Copy(input);
    skeleton::Thin(out, method, rastovec::testing::Window());
    return out;
}

TEST(CliThin, BothMethodsWriteTheEnginesPictureInTheInputsDepthAndTable) {
    TempDir dir;
    core::DibImage drawing;
    ASSERT_TRUE(testing::LoadSampleDrawing(drawing));
    std::mt19937 rng(5);
    const core::DibImage inputs[] = {std::move(drawing), RandomPicture(rng, Kind::Strokes, 90, 40)};
    for (const core::DibImage& input : inputs) {
        ASSERT_TRUE(Save(input, dir / "in.bmp"));
        for (const auto& [name, method] : {std::pair{"zhang-suen", skeleton::kThinZhangSuen},
                                           std::pair{"stentiford", skeleton::kThinStentiford}}) {
            std::string err;
            ASSERT_EQ(Cli({"thin", "--quiet", "--method", name, dir / "in.bmp", dir / "out.bmp"}, dir, &err), 0) << err;
            core::DibImage out;
            ASSERT_TRUE(Load(dir / "out.bmp", out));
            EXPECT_EQ(out.GetBitCount(), input.GetBitCount());
            EXPECT_TRUE(SamePicture(out, ThinInProcess(input, method))) << name;
            EXPECT_FALSE(SamePicture(out, input)) << name;
        }
    }
}

TEST(CliThin, UsageErrorsAndUnreadableInputExitTwoWithoutOutput) {
    TempDir dir;
    ASSERT_TRUE(Save(FromArt({"...", ".#.", "..."}), dir / "in.bmp"));
    std::ofstream(dir / "bad.bmp") << "not a picture";
    const std::vector<std::vector<std::string>> cases = {
        {"thin", dir / "in.bmp", dir / "out.bmp"},                                   // no method
        {"thin", "--method", "holt", dir / "in.bmp", dir / "out.bmp"},               // unknown method
        {"thin", "--method", "stentiford", dir / "in.bmp"},                          // no output
        {"thin", "--method", "zhang-suen", "--threads", "0", dir / "in.bmp", dir / "out.bmp"},
        {"thin", "--method", "zhang-suen", dir / "bad.bmp", dir / "out.bmp"},        // unreadable
        {"thin", "--method", "zhang-suen", dir / "missing.bmp", dir / "out.bmp"},    // missing
    };
    for (const auto& args : cases) {
        std::string err;
        EXPECT_EQ(Cli(args, dir, &err), 2) << args[1];
        EXPECT_FALSE(err.empty());
        EXPECT_FALSE(fs::exists(dir / "out.bmp"));
    }
}

TEST(CliThin, ThreadsOptionGivesTheSamePicture) {
    TempDir dir;
    std::mt19937 rng(8);
    ASSERT_TRUE(Save(RandomPicture(rng, Kind::Blobs, 300, 200), dir / "in.bmp"));
    ASSERT_EQ(Cli({"thin", "--threads", "1", "--method", "zhang-suen", dir / "in.bmp", dir / "one.bmp"}, dir), 0);
    ASSERT_EQ(Cli({"thin", "--threads", "7", "--method", "zhang-suen", dir / "in.bmp", dir / "many.bmp"}, dir), 0);
    core::DibImage one, many;
    ASSERT_TRUE(Load(dir / "one.bmp", one));
    ASSERT_TRUE(Load(dir / "many.bmp", many));
    EXPECT_TRUE(SamePicture(one, many));
}

// Whether the process sleeps in a write to a pipe (its first progress line, into a full pipe).
bool BlockedInPipeWrite(pid_t pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(wchan, where);
    if (where.find("pipe_write") != std::string::npos) return true;
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    syscall >> number;
    return number == "1";  // write, on x86-64
}

// Ctrl-C is the Cancel button. The tool's stderr is a pipe filled to the brim beforehand, so
// its first progress line blocks; by then the interrupt handler is installed. The interrupt
// arrives there, the pipe is drained, and the run ends cancelled.
TEST(CliThin, InterruptLeavesNoOutputAndExits130) {
    TempDir dir;
    std::mt19937 rng(3);
    ASSERT_TRUE(Save(RandomPicture(rng, Kind::Blobs, 60, 40), dir / "in.bmp"));
    for (const char* method : {"zhang-suen", "stentiford"}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string fill(4096, 'x');
        while (::write(fds[1], fill.data(), fill.size()) > 0) {
        }
        while (::write(fds[1], fill.data(), 1) > 0) {
        }
        ::fcntl(fds[1], F_SETFL, 0);
        std::string out = dir / "out.bmp";
        const pid_t pid = testing::SpawnProgramErrTo(
            RASTOVEC_CLI, {"thin", "--progress", "--method", method, dir / "in.bmp", out}, fds[1], fds[0]);
        ASSERT_GT(pid, 0);
        ::close(fds[1]);
        bool blocked = false;
        for (int i = 0; i < 20000 && !blocked; ++i) {
            blocked = BlockedInPipeWrite(pid);
            if (!blocked) ::usleep(500);
        }
        ::kill(pid, SIGINT);
        char buffer[65536];
        while (::read(fds[0], buffer, sizeof buffer) > 0) {
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(blocked) << method;
        ASSERT_TRUE(WIFEXITED(status)) << method;
        EXPECT_EQ(WEXITSTATUS(status), 130) << method;
        EXPECT_FALSE(fs::exists(out)) << method;
    }
}

}  // namespace
}  // namespace rastovec::thin_testing

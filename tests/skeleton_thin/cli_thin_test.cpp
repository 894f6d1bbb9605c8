// rastovec-cli thin end to end: both methods give the engine's picture in the input's depth
// and colour table, usage errors exit 2, and Ctrl-C during the run leaves no output and
// exits 130.
#include "core/binary_file.h"
#include "thin_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

extern char** environ;

namespace rastovec::thin_testing {
namespace {

namespace fs = std::filesystem;

// A scratch folder of this test program, removed at the end.
class TempDir {
public:
    TempDir() : m_path(fs::temp_directory_path() / ("rastovec-thin-cli-" + std::to_string(::getpid()))) {
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// Runs the batch tool with these arguments; stdout and stderr go to files. Returns the exit
// status, or -1 when it did not exit normally.
int Cli(const std::vector<std::string>& args, const TempDir& dir, std::string* err = nullptr) {
    std::vector<std::string> all = {RASTOVEC_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errPath = dir / "stderr.txt";
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (err) {
        std::ifstream in(errPath);
        err->assign(std::istreambuf_iterator<char>(in), {});
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Save(const core::DibImage& image, const std::string& path) {
    core::DiskFile file;
    return file.Open(path, core::DiskFile::Mode::Write) && image.Write(file) && file.Close();
}

bool Load(const std::string& path, core::DibImage& image) {
    core::DiskFile file;
    return file.Open(path, core::DiskFile::Mode::Read) && image.Read(file);
}

// The engine's result for the same picture, in this process.
core::DibImage ThinInProcess(const core::DibImage& input, int16_t method) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    core::DibImage out = Copy(input);
    skeleton::Thin(out, method);
    return out;
}

TEST(CliThin, BothMethodsWriteTheEnginesPictureInTheInputsDepthAndTable) {
    TempDir dir;
    core::DibImage drawing;
    ASSERT_TRUE(Load(std::string(RASTOVEC_SAMPLES_DIR) + "/drawing.bmp", drawing));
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
        std::vector<std::string> all = {RASTOVEC_CLI, "thin", "--progress", "--method", method, dir / "in.bmp", out};
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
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

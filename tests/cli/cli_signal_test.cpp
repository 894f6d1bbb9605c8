// rastovec-cli and its signals: SIGINT, SIGTERM and SIGHUP each press Cancel, for every
// command and from before its first read; the run exits with 128 + the signal's number, says
// what it left, and never leaves a temporary file, also when the signal comes during the save.
// The tests wait on pipes and on the files the tool makes, never on the clock.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace rastovec;

struct Signal {
    int number;
    const char* name;
};
const Signal kSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// Starts rastovec-cli; stdout goes to outPath, stderr to errPath or, when errPipe is given, to
// a pipe whose reading end is stored there (holding pipeBytes when given, else the system's
// default). The signals' actions are the default ones, whatever the test runner set for
// itself, except SIGHUP when hangUpIgnored (as nohup starts a program).
pid_t StartCli(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath,
               int* errPipe = nullptr, bool hangUpIgnored = false, int pipeBytes = 0) {
    std::vector<std::string> all{RASTOVEC_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (errPipe && ::pipe(fds) != 0) return -1;
    if (errPipe && pipeBytes > 0 && ::fcntl(fds[1], F_SETPIPE_SZ, pipeBytes) != pipeBytes) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errPipe) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const Signal& s : kSignals)
        if (!(hangUpIgnored && s.number == SIGHUP)) sigaddset(&defaults, s.number);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    // An ignored signal stays ignored in the program started.
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    if (hangUpIgnored) ::sigaction(SIGHUP, &ignore, &before);
    pid_t pid = -1;
    if (posix_spawn(&pid, RASTOVEC_CLI, &actions, &attr, argv.data(), environ) != 0) pid = -1;
    if (hangUpIgnored) ::sigaction(SIGHUP, &before, nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (errPipe) {
        ::close(fds[1]);
        *errPipe = fds[0];
    }
    return pid;
}

// The exit status of a finished child; -1 when it did not exit by itself (a signal killed it).
int WaitExit(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the pipe until text has come (true) or the pipe ended (false); what came is in *got.
bool ReadUntil(int fd, const std::string& text, std::string* got) {
    char buffer[4096];
    while (got->find(text) == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        got->append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void ReadToEnd(int fd, std::string* got) {
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got->append(buffer, static_cast<size_t>(n));
    ::close(fd);
}

// A file's text; "" for one that cannot be read, such as the /proc files of a process that
// ended while they were being read (the read fails with "No such process").
std::string FileText(const fs::path& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// The exit status of a child that must end by itself; one still running after 20 s (a wait the
// tool could not leave) is killed and counts as -2. The limit only keeps a fault from hanging
// the suite: nothing here waits for it to pass.
int WaitExitOrKill(pid_t pid) {
    for (int tenths = 0; tenths < 200; ++tenths) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        ::usleep(100'000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -2;
}

// The signals a process catches, from its status in /proc ("SigCgt"); 0 when it is gone.
uint64_t CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:")) return std::strtoull(line.c_str() + 7, nullptr, 16);
    return 0;
}

// Waits until the process has its handlers for SIGINT, SIGTERM and SIGHUP, so that a signal
// sent from then on is its Cancel; false when it ended first.
bool WaitUntilCatching(pid_t pid) {
    const uint64_t all = (uint64_t{1} << (SIGINT - 1)) | (uint64_t{1} << (SIGTERM - 1)) | (uint64_t{1} << (SIGHUP - 1));
    for (;;) {
        if ((CaughtSignals(pid) & all) == all) return true;
        if (::kill(pid, 0) != 0) return false;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        ::sched_yield();
    }
}

// Waits until the process has its handlers and its main thread sleeps in a wait (state S in
// /proc), which in the runs below is only the wait for a FIFO's other end; false when it
// ended first.
bool WaitUntilWaiting(pid_t pid) {
    if (!WaitUntilCatching(pid)) return false;
    for (;;) {
        const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
        const size_t end = stat.rfind(')');
        if (end == std::string::npos) return false;
        if (stat.compare(end, 4, ") S ") == 0) return true;
        if (stat.compare(end, 4, ") Z ") == 0) return false;
        ::sched_yield();
    }
}

// The children of a process, from /proc.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; list >> child;) children.push_back(child);
    return children;
}

std::string CommandLineOf(pid_t pid) {
    std::string text = FileText("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

class CliSignals : public ::testing::Test {
protected:
    rastovec::testing::ScratchDir m_scratch;
    const fs::path& dir = m_scratch.Path();
    std::string Path(const char* name) const { return (dir / name).string(); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void SavePicture(const core::DibImage& picture, const char* name) const {
        core::DiskFile file;
        ASSERT_TRUE(file.Open(Path(name), core::DiskFile::Mode::Write));
        ASSERT_TRUE(picture.Write(file));
        ASSERT_TRUE(file.Close());
    }
};

// Grey scale of a picture 6000 rows tall draws far more progress lines than a pipe holds: the
// test reads up to the first one and then lets the pipe fill, so the tool is still at work
// (or blocked on its stderr) when the signal comes, and stops at the next row.
TEST_F(CliSignals, EachSignalStopsTheRunAndSaysWhatItLeft) {
    core::DibImage tall;
    ASSERT_TRUE(tall.Create(1, 6000, 24));
    SavePicture(tall, "in.bmp");
    for (const Signal& s : kSignals) {
        SCOPED_TRACE(s.name);
        // SIGHUP finds an older output, which stays as it was.
        const bool oldOutput = s.number == SIGHUP;
        if (oldOutput) std::ofstream(Path("out.bmp")) << "old picture";
        int errFd = -1;
        const pid_t pid = StartCli({"grey", "--progress", Path("in.bmp"), Path("out.bmp")}, "/dev/null", "", &errFd);
        ASSERT_GT(pid, 0);
        std::string err;
        const bool started = ReadUntil(errFd, "Grey Scale", &err);
        ::kill(pid, s.number);
        ReadToEnd(errFd, &err);
        ASSERT_TRUE(started) << err;
        EXPECT_EQ(WaitExit(pid), 128 + s.number) << err;
        const std::string left = oldOutput ? " left as it was\n" : " was not written\n";
        EXPECT_NE(err.find("\nrastovec-cli: interrupted; " + Path("out.bmp") + left), std::string::npos) << err;
        EXPECT_EQ(err.find("100%"), std::string::npos) << "the run went to its end";
        if (oldOutput) {
            EXPECT_EQ(FileText(Path("out.bmp")), "old picture");
            fs::remove(Path("out.bmp"));
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{"in.bmp"});
    }
}

// Started with SIGHUP ignored (nohup), the tool leaves it ignored and runs to its end.
TEST_F(CliSignals, AHangUpIgnoredAtStartStaysIgnored) {
    core::DibImage tall;
    ASSERT_TRUE(tall.Create(1, 6000, 24));
    SavePicture(tall, "in.bmp");
    int errFd = -1;
    const pid_t pid = StartCli({"grey", "--progress", Path("in.bmp"), Path("out.bmp")}, "/dev/null", "", &errFd, true);
    ASSERT_GT(pid, 0);
    std::string err;
    const bool started = ReadUntil(errFd, "Grey Scale", &err);
    ::kill(pid, SIGHUP);
    ReadToEnd(errFd, &err);
    ASSERT_TRUE(started) << err;
    EXPECT_EQ(WaitExit(pid), 0) << err;
    EXPECT_NE(err.find("100%"), std::string::npos);
    EXPECT_EQ(err.find("interrupted"), std::string::npos) << err;
    EXPECT_EQ(fs::file_size(Path("out.bmp")), fs::file_size(Path("in.bmp")));
}

// The input is a pipe that the tool opens and then waits on; the signal comes before the first
// byte. Commands without a checkpoint of their own stop once the picture is read; the others at
// their first checkpoint. Either way nothing is printed or written.
TEST_F(CliSignals, ASignalBeforeTheFirstByteStopsEveryKindOfCommand) {
    core::DibImage small;
    ASSERT_TRUE(small.Create(40, 30, 24));
    core::MemoryFile bytes;
    ASSERT_TRUE(small.Write(bytes));
    const std::string in = Path("in.bmp"), out = Path("out.bmp");
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int signal;
        std::string left;
    } cases[] = {
        {{"info", in}, SIGHUP, "nothing printed"},
        {{"histogram", "--quiet", in}, SIGINT, "nothing printed"},
        {{"copy", in, out}, SIGTERM, out + " was not written"},
        {{"thin", "--quiet", "--method", "stentiford", in, out}, SIGTERM, out + " was not written"},
        {{"convert", "--quiet", in, Path("out.dxf")}, SIGHUP, Path("out.dxf") + " was not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const pid_t pid = StartCli(c.args, Path("stdout.txt"), Path("stderr.txt"));
        ASSERT_GT(pid, 0);
        const int fd = ::open(in.c_str(), O_WRONLY);  // returns once the tool has opened its end
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::kill(pid, c.signal), 0);
        ASSERT_EQ(::write(fd, bytes.Bytes().data(), bytes.Bytes().size()), static_cast<ssize_t>(bytes.Bytes().size()));
        ::close(fd);
        const int status = WaitExit(pid);
        const std::string err = FileText(Path("stderr.txt"));
        EXPECT_EQ(status, 128 + c.signal) << err;
        EXPECT_EQ(FileText(Path("stdout.txt")), "");
        EXPECT_NE(err.find("rastovec-cli: interrupted; " + c.left + "\n"), std::string::npos) << err;
        EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bmp", "stderr.txt", "stdout.txt"}));
    }
}

// A copy of a picture of 144 MB: the signal is sent as soon as the temporary file beside OUT
// is there, so it lands during the save. The save then ends as a whole: OUT complete and said
// to be written, or OUT absent; never a temporary file left.
TEST_F(CliSignals, ASignalDuringTheSaveLeavesNoTemporaryFile) {
    {
        core::DibImage big;
        ASSERT_TRUE(big.Create(8000, 6000, 24));
        SavePicture(big, "in.bmp");
    }
    const auto size = fs::file_size(Path("in.bmp"));
    const std::string errPath = dir.string() + ".err";
    for (const Signal& s : kSignals) {
        SCOPED_TRACE(s.name);
        bool caught = false;
        // A fast machine may save before the test sees the temporary file, or end before the
        // signal arrives; a few tries catch it.
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            const pid_t pid = StartCli({"copy", Path("in.bmp"), Path("out.bmp")}, "/dev/null", errPath);
            ASSERT_GT(pid, 0);
            bool sent = false;
            int status = -1;
            for (;;) {
                const auto names = Entries();
                if (std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("out.bmp."); })) {
                    ::kill(pid, s.number);
                    sent = true;
                    status = WaitExit(pid);
                    break;
                }
                int raw = 0;
                if (::waitpid(pid, &raw, WNOHANG) == pid) {
                    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                    break;
                }
                ::usleep(100);  // leaves the tool the processor on a busy machine
            }
            const std::string err = FileText(errPath);
            fs::remove(errPath);
            const bool written = fs::exists(Path("out.bmp"));
            if (written) {
                EXPECT_EQ(fs::file_size(Path("out.bmp")), size);
            }
            if (!sent || status == 0) {
                // The copy was done before the signal could stop anything.
                EXPECT_EQ(status, 0) << err;
                EXPECT_TRUE(written);
            } else {
                caught = true;
                EXPECT_EQ(status, 128 + s.number) << err;
                const std::string left = written ? " was written\n" : " was not written\n";
                EXPECT_NE(err.find("rastovec-cli: interrupted; " + Path("out.bmp") + left), std::string::npos) << err;
            }
            fs::remove(Path("out.bmp"));
            EXPECT_EQ(Entries(), std::vector<std::string>{"in.bmp"}) << "a temporary file stayed";
        }
        EXPECT_TRUE(caught) << "the save never outlasted a look at the folder";
    }
}

// An interrupted `vectors` says what it left, as the picture commands do.
TEST_F(CliSignals, VectorsSaysWhatItLeft) {
    std::ofstream(Path("out.dxf")) << "old drawing";
    const std::string in = Path("in.arc");
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    const pid_t pid = StartCli({"vectors", "--quiet", in, Path("out.dxf")}, Path("stdout.txt"), Path("stderr.txt"));
    ASSERT_GT(pid, 0);
    const int fd = ::open(in.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const std::string arc = "1\n1,1\n2,2\nEND\nEND";
    ASSERT_EQ(::write(fd, arc.data(), arc.size()), static_cast<ssize_t>(arc.size()));
    ::close(fd);
    EXPECT_EQ(WaitExit(pid), 143);
    EXPECT_EQ(FileText(Path("stderr.txt")), "rastovec-cli: interrupted; " + Path("out.dxf") + " left as it was\n");
    EXPECT_EQ(FileText(Path("out.dxf")), "old drawing");
}

// Straightening every polyline of a picture of 10,000 short stepped strokes, the program
// deciding: every stroke is a candidate. Straightening asks nothing; with --progress its bar
// is redrawn at each of its 101 percentages, 92 bytes a time. stderr is a pipe of one page
// (4096 bytes): the test reads up to the bar's first line and then reads no more, so the tool
// can write at most what the test took in that last read and what the pipe holds, both less
// than a page of the bar (less than 9292 bytes), before it blocks inside the straightening,
// where the signal comes. It stops at its next polyline, before the bar's 100%, goes on to no
// other edit, says nothing of what it edited, and writes nothing.
TEST_F(CliSignals, ASignalInsideStraighteningStopsItThere) {
    constexpr int kColumns = 100, kRows = 100;  // strokes in cells of 12 x 4 pixels
    core::DibImage strokes;
    ASSERT_TRUE(strokes.Create(12 * kColumns, 4 * kRows, 24));
    for (int32_t y = 0; y < 4 * kRows; ++y)
        for (int32_t x = 0; x < 12 * kColumns; ++x) {
            // Columns 1 ... 5 of the cell on its row 1, then 6 ... 10 one row lower: a stroke
            // that traces to more than two vertices lying almost on its chord.
            const int32_t cx = x % 12, cy = y % 4;
            const bool ink = (cy == 1 && cx >= 1 && cx <= 5) || (cy == 2 && cx >= 6 && cx <= 10);
            const uint8_t v = ink ? 0 : 255;
            ASSERT_TRUE(strokes.SetPixel(x + 1, y + 1, v, v, v));
        }
    SavePicture(strokes, "in.bmp");
    const std::string out = Path("out.arc");
    int errFd = -1;
    const pid_t pid = StartCli({"vectorise", "--progress", "--no-reduce", "--straighten", "--spline", Path("in.bmp"), out},
                               "/dev/null", "", &errFd, false, 4096);
    ASSERT_GT(pid, 0);
    const std::string caption = "Polyline to Straight Line";
    std::string err;
    const bool started = ReadUntil(errFd, caption, &err);
    ::kill(pid, SIGINT);
    ReadToEnd(errFd, &err);
    ASSERT_TRUE(started) << err;
    EXPECT_EQ(WaitExit(pid), 130) << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
    const size_t bar = err.find(caption);
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(err.find("100%", bar), std::string::npos) << "the straightening went to its end";
    EXPECT_EQ(err.find("Spline/Smooth Polyline"), std::string::npos) << "the edits went on";
    EXPECT_EQ(err.find("polylines straightened"), std::string::npos);
    EXPECT_EQ(err.find("could be a straight line"), std::string::npos) << "a question was asked";
    EXPECT_NE(err.find("\nrastovec-cli: interrupted; " + out + " was not written\n"), std::string::npos)
        << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"in.bmp"});
}

// A FIFO with nobody at its other end, as input or as output: the tool waits for it as any
// reader or writer does, and each signal ends the wait at once, with 128 + its number and what
// was left said in one line, nothing else.
TEST_F(CliSignals, EachSignalEndsTheWaitForAFifosOtherEnd) {
    core::DibImage small;
    ASSERT_TRUE(small.Create(40, 30, 24));
    SavePicture(small, "in.bmp");
    std::ofstream(Path("in.arc")) << "1\n1,1\n2,2\nEND\nEND";
    for (const char* name : {"fifo.bmp", "fifo.arc", "fifo.dxf"}) ASSERT_EQ(::mkfifo(Path(name).c_str(), 0600), 0);
    const std::vector<std::string> before = Entries();
    struct Case {
        std::vector<std::string> args;
        std::string left;
    } cases[] = {
        {{"info", Path("fifo.bmp")}, "nothing printed"},
        {{"convert", "--quiet", Path("fifo.bmp"), Path("out.dxf")}, Path("out.dxf") + " was not written"},
        {{"vectors", "--quiet", Path("fifo.arc"), Path("out.dxf")}, Path("out.dxf") + " was not written"},
        {{"copy", Path("in.bmp"), Path("fifo.bmp")}, Path("fifo.bmp") + " left as it was"},
        {{"vectors", "--quiet", Path("in.arc"), Path("fifo.dxf")}, Path("fifo.dxf") + " left as it was"},
    };
    const std::string outPath = dir.string() + ".out", errPath = dir.string() + ".err";
    for (const Case& c : cases) {
        for (const Signal& s : kSignals) {
            SCOPED_TRACE(c.args[0] + " " + c.args.back() + " " + s.name);
            const pid_t pid = StartCli(c.args, outPath, errPath);
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(WaitUntilWaiting(pid)) << FileText(errPath);
            ASSERT_EQ(::kill(pid, s.number), 0);
            const int status = WaitExitOrKill(pid);
            EXPECT_EQ(status, 128 + s.number) << (status == -2 ? "still waiting after 20 s" : FileText(errPath));
            EXPECT_EQ(FileText(errPath), "rastovec-cli: interrupted; " + c.left + "\n");
            EXPECT_EQ(FileText(outPath), "");
            EXPECT_EQ(Entries(), before);
        }
    }
    fs::remove(outPath);
    fs::remove(errPath);
}

// A batch one of whose inputs is a FIFO without a writer: the other file is converted, the
// FIFO's conversion waits, and each signal to the batch ends it, with the batch's own account.
TEST_F(CliSignals, EachSignalEndsABatchWaitingOnAFifo) {
    core::DibImage small;
    ASSERT_TRUE(small.Create(40, 30, 24));
    for (int32_t x = 5; x < 35; ++x) ASSERT_TRUE(small.SetPixel(x, 15, 0, 0, 0));
    SavePicture(small, "a.bmp");
    ASSERT_EQ(::mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
    const std::string errPath = dir.string() + ".err";
    for (const Signal& s : kSignals) {
        SCOPED_TRACE(s.name);
        fs::remove_all(Path("out"));
        const pid_t pid = StartCli({"convert", "--quiet", "--jobs", "2", "--out-dir", Path("out"), Path("a.bmp"),
                                    Path("pipe.bmp")},
                                   "/dev/null", errPath);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitUntilCatching(pid));
        // The FIFO's conversion has its handlers, and the other file is done.
        pid_t waiting = -1;
        while (waiting < 0 || !fs::exists(Path("out") + "/a.dxf")) {
            for (const pid_t child : ChildrenOf(pid))
                if (CommandLineOf(child).find("pipe.bmp") != std::string::npos && WaitUntilWaiting(child)) waiting = child;
            int raw = 0;
            ASSERT_NE(::waitpid(pid, &raw, WNOHANG), pid) << FileText(errPath);
            ::sched_yield();
        }
        ASSERT_EQ(::kill(pid, s.number), 0);
        const int status = WaitExitOrKill(pid);
        EXPECT_EQ(status, 128 + s.number) << (status == -2 ? "still waiting after 20 s" : FileText(errPath));
        EXPECT_EQ(FileText(errPath), "rastovec-cli: interrupted; 1 of 2 files written, the others were not\n");
        EXPECT_EQ(fs::exists(Path("out") + "/pipe.dxf"), false);
        if (status == -2) ::kill(waiting, SIGKILL);
    }
    fs::remove(errPath);
}

// Starts rastovec-cli as a user without privileges (nobody, when the test runs as root) with
// TMPDIR set; stderr goes to a pipe of pipeBytes whose reading end is stored in *errPipe.
pid_t StartUnprivilegedCli(const std::vector<std::string>& args, const std::string& tmpdir, int* errPipe,
                           int pipeBytes) {
    std::vector<std::string> all{RASTOVEC_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0 || ::fcntl(fds[1], F_SETPIPE_SZ, pipeBytes) != pipeBytes) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        for (const Signal& s : kSignals) ::signal(s.number, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!rastovec::testing::DropRoot().empty()) ::_exit(126);
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        ::execv(RASTOVEC_CLI, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    *errPipe = fds[0];
    return pid;
}

// A DXF file in a folder that refuses new files, which the user may write: saved in place.
// The signal comes while the tool is writing it (its progress bar fills the stderr pipe,
// which the test stops reading once the save has begun), and the file is then left exactly
// as it was, as the tool says; a run without a signal leaves exactly the new drawing, in the
// same file. Nothing stays in the temporary folder. As root the tool runs as nobody, for
// whom the folder's mode counts.
TEST_F(CliSignals, ASignalDuringASaveInPlaceLeavesTheFileAsItWas) {
    std::string arc;
    for (int id = 1; id <= 5000; ++id) {
        const std::string y = std::to_string(id);
        arc.append(y).append("\n");
        for (int k = 0; k < 4; ++k) arc.append(std::to_string(k)).append(",").append(y).append("\n");
        arc.append("END\n");
    }
    arc.append("END");
    std::ofstream(Path("in.arc")) << arc;
    int errFd = -1;
    {
        // The whole drawing, written in a folder of its own as usual.
        const pid_t pid = StartCli({"vectors", "--quiet", Path("in.arc"), Path("whole.dxf")}, "/dev/null", "", &errFd);
        std::string err;
        ReadToEnd(errFd, &err);
        ASSERT_EQ(WaitExit(pid), 0) << err;
    }
    const std::string whole = FileText(Path("whole.dxf"));
    const bool root = ::geteuid() == 0;
    const fs::path locked = dir / "locked", spare = dir / "spare";
    fs::create_directory(locked);
    fs::create_directory(spare);
    const std::string target = (locked / "plan.dxf").string();
    const std::string old = "0\r\nSECTION\r\n" + std::string(2000000, '#') + "0\r\nEOF";  // longer than the new one
    ASSERT_LT(whole.size(), old.size());
    std::ofstream(target) << old;
    if (root) {
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        ASSERT_EQ(::chown(target.c_str(), rastovec::testing::kNobody, rastovec::testing::kNobody), 0);
        ASSERT_EQ(::chown(spare.c_str(), rastovec::testing::kNobody, rastovec::testing::kNobody), 0);
    } else {
        ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    const auto spareEntries = [&] { return std::distance(fs::directory_iterator(spare), fs::directory_iterator()); };
    for (const Signal& s : kSignals) {
        SCOPED_TRACE(s.name);
        const pid_t pid = StartUnprivilegedCli({"vectors", "--progress", Path("in.arc"), target}, spare.string(), &errFd, 4096);
        ASSERT_GT(pid, 0);
        std::string err;
        const bool started = ReadUntil(errFd, "Save Vector", &err);
        ::kill(pid, s.number);
        ReadToEnd(errFd, &err);
        const int status = WaitExit(pid);
        if (status == 126) GTEST_SKIP() << "cannot run the tool as a user without privileges";
        ASSERT_TRUE(started) << err;
        EXPECT_EQ(status, 128 + s.number) << err;
        EXPECT_NE(err.find("\nrastovec-cli: interrupted; " + target + " left as it was\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("100%"), std::string::npos) << "the save went to its end";
        EXPECT_TRUE(FileText(target) == old) << "the file holds " << fs::file_size(target) << " bytes, not the old ones";
        EXPECT_EQ(spareEntries(), 0);
    }
    const pid_t pid = StartUnprivilegedCli({"vectors", "--quiet", Path("in.arc"), target}, spare.string(), &errFd, 65536);
    ASSERT_GT(pid, 0);
    std::string err;
    ReadToEnd(errFd, &err);
    ASSERT_EQ(WaitExit(pid), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(FileText(target) == whole);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file itself was written";
    EXPECT_EQ(spareEntries(), 0);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.arc", "locked", "spare", "whole.dxf"}));
    ::chmod(locked.c_str(), 0755);
}

}  // namespace


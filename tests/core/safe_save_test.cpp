// The save layer: links written through to the file they name, devices and pipes written
// directly, the old file's permissions kept, the system's reason for every failure, and no
// temporary file left behind on any path.
#include "core/binary_file.h"
#include "tests/support/device_nodes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rastovec::core {
namespace {

namespace fs = std::filesystem;

using testing::ScratchDir;

// Names of everything in a folder, sorted: a temporary file left behind shows here.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Saves text to path through the layer; "" on success, else the layer's reason.
std::string Save(const std::string& path, const std::string& text) {
    SafeSaveFile file;
    if (!file.Open(path)) return file.LastError();
    if (!file.Write(text.data(), text.size()) || !file.Commit()) return file.LastError();
    return "";
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs body in a child process and hands back what it returned. The child is where a test
// may change what the whole process is (its user, its mount namespace) without touching the
// test program itself.
std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "skip: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "skip: no fork";
    if (pid == 0) {
        ::close(fds[0]);
        const std::string result = body();
        const ssize_t n = ::write(fds[1], result.data(), result.size());
        ::_exit(n == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed";
}

void WriteProcFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// For a user who may not mount: a user namespace of one's own, where one is root and so may
// mount in the mount namespace that comes with it.
bool EnterOwnUserAndMountNamespace() {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    return true;
}

struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link path -> link text, in the folder
    std::string saved;                                         // the path saved to
    std::string written;                                       // the file that must get the bytes
};

TEST(SafeSave, LinksAreWrittenThroughToTheFileTheyName) {
    const LinkCase cases[] = {
        {"absolute", {{"link.bmp", "@/real.bmp"}}, "link.bmp", "real.bmp"},
        {"relative", {{"a/link.bmp", "../b/real.bmp"}}, "a/link.bmp", "b/real.bmp"},
        {"chain", {{"first.bmp", "a/second.bmp"}, {"a/second.bmp", "../b/real.bmp"}}, "first.bmp", "b/real.bmp"},
        {"dangling", {{"a/link.bmp", "../b/new.bmp"}}, "a/link.bmp", "b/new.bmp"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        fs::create_directory(dir.Path() / "a");
        fs::create_directory(dir.Path() / "b");
        if (c.name != std::string("dangling")) WriteText(dir / c.written, "old");
        for (const auto& [link, text] : c.links) {
            // "@" stands for the scratch folder, for links that must be absolute.
            const std::string target = text.starts_with("@") ? dir.Path().string() + text.substr(1) : text;
            fs::create_symlink(target, dir / link);
        }
        SafeSaveFile file;
        ASSERT_TRUE(file.Open(dir / c.saved)) << file.LastError();
        EXPECT_FALSE(file.IsDirect());
        EXPECT_EQ(fs::weakly_canonical(file.ResolvedTarget()), fs::weakly_canonical(dir / c.written));
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit()) << file.LastError();
        EXPECT_EQ(ReadText(dir / c.written), "new");
        for (const auto& [link, text] : c.links) EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / c.written)));
        for (const char* folder : {"", "a", "b"}) {
            for (const std::string& name : Entries(dir.Path() / folder))
                EXPECT_EQ(name.find(".bmp."), std::string::npos) << "temporary file left: " << name;
        }
    }
}

TEST(SafeSave, ALinkLoopIsRefusedWithTheSystemsReason) {
    ScratchDir dir;
    fs::create_symlink("b.bmp", dir / "a.bmp");
    fs::create_symlink("a.bmp", dir / "b.bmp");
    EXPECT_EQ(Save(dir / "a.bmp", "x"), std::strerror(ELOOP));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"a.bmp", "b.bmp"}));
}

TEST(SafeSave, DevicesAndPipesAreWrittenDirectly) {
    ScratchDir dir;
    const std::string null = testing::DeviceNode(dir.Path(), "null.bmp", 1, 3, "/dev/null");
    if (null.empty()) GTEST_SKIP() << "no null device to write";
    {
        SafeSaveFile file;
        ASSERT_TRUE(file.Open(null)) << file.LastError();
        EXPECT_TRUE(file.IsDirect());
        EXPECT_TRUE(file.Write("bytes", 5));
        EXPECT_TRUE(file.Commit()) << file.LastError();
    }
    EXPECT_TRUE(fs::is_character_file(null));

    const std::string fifo = dir / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    fs::create_symlink("pipe.bmp", dir / "link.bmp");
    std::string received;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        received = ReadText(fifo);
        done = true;
    });
    const std::string picture(100000, 'p');  // more than a pipe holds at once
    EXPECT_EQ(Save(dir / "link.bmp", picture), "");
    // Should the save have missed the pipe, writers of our own end the reader's wait.
    while (!done) {
        if (const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); unblock >= 0) ::close(unblock);
        std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(received, picture);
    EXPECT_TRUE(fs::is_fifo(fifo));
    std::vector<std::string> expected{"link.bmp", "pipe.bmp"};
    if (null.starts_with(dir.Path().string())) expected.insert(expected.begin() + 1, "null.bmp");
    EXPECT_EQ(Entries(dir.Path()), expected);
}

TEST(SafeSave, APipeWhoseReaderLeavesFailsTheSaveAndNotTheProgram) {
    ScratchDir dir;
    const std::string fifo = dir / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    std::thread reader([&] { ::close(::open(fifo.c_str(), O_RDONLY)); });  // reads nothing
    SafeSaveFile file;
    const bool opened = file.Open(fifo);
    reader.join();
    ASSERT_TRUE(opened) << file.LastError();
    const std::string picture(1 << 20, 'p');  // more than the pipe holds, so the write must meet the gone reader
    EXPECT_FALSE(file.Write(picture.data(), picture.size()));
    EXPECT_EQ(file.LastError(), std::strerror(EPIPE));
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "the signal of the write is taken back";
}

TEST(SafeSave, AFullDeviceNamesTheReason) {
    ScratchDir dir;
    const std::string full = testing::DeviceNode(dir.Path(), "device", 1, 7, "/dev/full");
    if (full.empty()) GTEST_SKIP() << "no full device to write";
    fs::create_symlink(full, dir / "full.bmp");
    for (const std::string& path : {full, dir / "full.bmp"}) {
        SafeSaveFile file;
        ASSERT_TRUE(file.Open(path)) << path << ": " << file.LastError();
        EXPECT_TRUE(file.IsDirect()) << path;
        EXPECT_FALSE(file.Write("x", 1)) << path;
        EXPECT_EQ(file.LastError(), "No space left on device") << path;
    }
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_TRUE(fs::is_symlink(dir / "full.bmp"));
}

TEST(SafeSave, ReplacedFilesKeepTheirPermissionsAndNewFilesFollowTheUmask) {
    ScratchDir dir;
    for (mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0755}}) {
        const std::string path = dir / "kept.bmp";
        WriteText(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const ino_t before = Inode(path);
        EXPECT_EQ(Save(path, "new"), "");
        EXPECT_EQ(Mode(path), mode);
        EXPECT_NE(Inode(path), before) << "replaced through a temporary file";
        EXPECT_EQ(ReadText(path), "new");
    }
    const mode_t saved = ::umask(027);
    EXPECT_EQ(Save(dir / "new.bmp", "new"), "");
    ::umask(saved);
    EXPECT_EQ(Mode(dir / "new.bmp"), 0640u);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"kept.bmp", "new.bmp"}));
}

TEST(SafeSave, TheLongestFileNameStillGetsATemporaryFileBesideIt) {
    ScratchDir dir;
    const std::string name = std::string(251, 'n') + ".bmp";  // 255 bytes, the most a name holds
    WriteText(dir / name, "old");
    EXPECT_EQ(Save(dir / name, "new"), "");
    EXPECT_EQ(ReadText(dir / name), "new");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{name});
}

TEST(SafeSave, UnwritableTargetsNameTheReasonAndCreateNothing) {
    ScratchDir dir;
    fs::create_directory(dir.Path() / "folder.bmp");
    EXPECT_EQ(Save(dir / "folder.bmp", "x"), std::strerror(EISDIR));
    EXPECT_EQ(Save(dir / "missing/new.bmp", "x"), std::strerror(ENOENT));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"folder.bmp"});
}

TEST(SafeSave, AnUncommittedOrFailedSaveLeavesTheOldFileAndNoTemporary) {
    ScratchDir dir;
    const std::string path = dir / "old.bmp";
    WriteText(path, "old contents");
    {
        SafeSaveFile discarded;
        ASSERT_TRUE(discarded.Open(path));
        ASSERT_TRUE(discarded.Write("half", 4));
        discarded.Discard();
        EXPECT_FALSE(discarded.Commit());
    }
    {
        SafeSaveFile dropped;  // never committed: its destructor cleans up
        ASSERT_TRUE(dropped.Open(path));
        ASSERT_TRUE(dropped.Write("half", 4));
    }
    EXPECT_EQ(ReadText(path), "old contents");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"old.bmp"});
    {
        SafeSaveFile late;  // the final rename fails: a folder took the new file's name
        ASSERT_TRUE(late.Open(dir / "taken.bmp"));
        ASSERT_TRUE(late.Write("new", 3));
        fs::create_directory(dir.Path() / "taken.bmp");
        EXPECT_FALSE(late.Commit());
        EXPECT_EQ(late.LastError(), std::strerror(EISDIR));
    }
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"old.bmp", "taken.bmp"}));
}

// A real full file system: a 64 KiB tmpfs mounted in a private mount namespace of a child
// process, so nothing outside the child ever sees it.
TEST(SafeSave, AFullFileSystemKeepsTheOldFileAndNamesTheReason) {
    ScratchDir dir;
    const std::string mountPoint = dir.Path().string();
    const std::string result = InChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 && !EnterOwnUserAndMountNamespace())
            return std::string("skip: no mount namespace: ") + std::strerror(errno);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("skip: cannot make mounts private: ") + std::strerror(errno);
        if (::mount("none", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            return std::string("skip: cannot mount tmpfs: ") + std::strerror(errno);
        const std::string path = mountPoint + "/old.bmp";
        const std::string old(40000, 'o');
        WriteText(path, old);
        if (ReadText(path) != old) return "skip: tmpfs too small for the old file";
        const std::string reason = Save(path, std::string(40000, 'n'));
        std::string entries;
        for (const std::string& name : Entries(mountPoint)) entries += name + ";";
        return reason + "|" + (ReadText(path) == old ? "old kept" : "old lost") + "|" + entries;
    });
    if (result.starts_with("skip: ")) GTEST_SKIP() << result.substr(6);
    EXPECT_EQ(result, "No space left on device|old kept|old.bmp;");
}

// Writes text to a file in a folder that refuses new files, as a user other than root (root
// may create files anywhere, so a root test program drops to nobody in a child first).
TEST(SafeSave, AFolderThatRefusesNewFilesGetsTheFileWrittenInPlace) {
    const std::string result = testing::AsUnprivilegedChild([]() -> std::string {
        // The temporary folder may not let nobody in.
        std::unique_ptr<ScratchDir> made;
        try {
            made = std::make_unique<ScratchDir>();
        } catch (const std::exception& e) {
            return std::string("skip: no scratch folder: ") + e.what();
        }
        const ScratchDir& dir = *made;
        fs::create_directory(dir.Path() / "spare");
        ::setenv("TMPDIR", (dir / "spare").c_str(), 1);
        const std::string path = dir / "plan.bmp";
        WriteText(path, "old contents, longer than the new");
        const std::string locked = dir / "locked.bmp";
        WriteText(locked, "locked");
        ::chmod(locked.c_str(), 0444);
        ::chmod(dir.Path().c_str(), 0555);
        const ino_t before = Inode(path);
        std::vector<std::string> parts;
        {
            SafeSaveFile file;
            if (!file.Open(path)) parts.push_back("refused: " + file.LastError());
            else if (!file.IsInPlace()) parts.push_back(file.IsDirect() ? "written directly" : "replaced");
            else parts.push_back(file.Write("new", 3) && file.Commit() ? "written in place" : file.LastError());
        }
        parts.push_back(ReadText(path));
        parts.push_back(Inode(path) == before ? "same file" : "replaced");
        parts.push_back(Save(locked, "x"));
        parts.push_back(ReadText(locked));
        for (const std::string& name : Entries(dir.Path())) parts.push_back(name);
        parts.push_back(std::to_string(Entries(dir.Path() / "spare").size()) + " in the temporary folder");
        ::chmod(dir.Path().c_str(), 0755);
        std::string joined;
        for (const std::string& part : parts) joined.append(part).append(";");
        return joined;
    });
    if (result.starts_with("skip: ")) GTEST_SKIP() << result.substr(6);
    EXPECT_EQ(result,
              "written in place;new;same file;Permission denied;locked;locked.bmp;plan.bmp;spare;"
              "0 in the temporary folder;");
}

// What a file saved in place holds at each step, in a folder that refuses new files: until
// Commit its old content, whatever was written and however the save ends (a Discard, as a
// Cancel does, or the destructor); the new content goes to a file of the user's own in the
// temporary folder, gone afterwards.
TEST(SafeSave, AFileSavedInPlaceKeepsItsOldContentUntilTheCommit) {
    const std::string result = testing::AsUnprivilegedChild([]() -> std::string {
        std::unique_ptr<ScratchDir> made;
        try {
            made = std::make_unique<ScratchDir>();
        } catch (const std::exception& e) {
            return std::string("skip: no scratch folder: ") + e.what();
        }
        const ScratchDir& dir = *made;
        const fs::path spare = dir.Path() / "spare", folder = dir.Path() / "locked";
        fs::create_directory(spare);
        fs::create_directory(folder);
        ::setenv("TMPDIR", spare.c_str(), 1);
        const std::string path = (folder / "plan.dxf").string();
        const std::string old(70000, 'o'), longer(150000, 'n'), shorter = "short";
        WriteText(path, old);
        ::chmod(folder.c_str(), 0555);
        std::vector<std::string> steps;
        const auto note = [&](const std::string& what) {
            const std::string text = ReadText(path);
            // The temporary file is named after the target and is the user's alone.
            std::string spareFiles;
            for (const std::string& name : Entries(spare)) {
                struct stat st {};
                ::stat((spare / name).c_str(), &st);
                spareFiles += std::string(" ") + (name.starts_with("plan.dxf.") ? "plan.dxf.*" : name) +
                              ((st.st_mode & 07777) == 0600 ? "" : " (not 0600)");
            }
            steps.push_back(what + ": " + (text == old ? "old" : text == longer ? "longer" : text == shorter ? "shorter" : "other") +
                            ", spare:" + spareFiles);
        };
        {
            SafeSaveFile file;
            if (!file.Open(path)) return "skip: refused: " + file.LastError();
            steps.push_back(file.IsInPlace() ? "in place" : "not in place");
            file.Write(longer.data(), 100000);
            note("half written");
            file.Discard();
            note("discarded");
            steps.push_back(file.TargetHolds() == TargetContent::Old ? "holds old" : "holds other");
        }
        {
            SafeSaveFile file;
            file.Open(path);
            file.Write(longer.data(), longer.size());
        }
        note("dropped");
        for (const std::string* content : {&longer, &shorter}) {
            SafeSaveFile file;
            file.Open(path);
            file.Write(content->data(), content->size());
            steps.push_back(file.Commit() && file.TargetHolds() == TargetContent::New ? "committed" : file.LastError());
            note("after the commit");
        }
        ::chmod(folder.c_str(), 0755);
        std::string joined;
        for (const std::string& step : steps) joined.append(step).append(";");
        return joined;
    });
    if (result.starts_with("skip: ")) GTEST_SKIP() << result.substr(6);
    EXPECT_EQ(result,
              "in place;half written: old, spare: plan.dxf.*;discarded: old, spare:;holds old;dropped: old, spare:;"
              "committed;after the commit: longer, spare:;committed;after the commit: shorter, spare:;");
}

// The ways a save in place can fail, each with what the file then holds: a full temporary
// folder (the file as it was), a full disk under the file itself (found by the reservation,
// the file as it was), a copy stopped part way (a limit on file sizes: part of the new content,
// the whole of it kept in the temporary folder), no temporary folder at all (the file written
// directly, part of it after a Discard). Real tmpfs mounts in a private mount namespace of a
// child, which then gives up root.
TEST(SafeSave, AFailedSaveInPlaceSaysWhatTheFileHolds) {
    ScratchDir dir;
    const std::string base = dir.Path().string();
    const std::string result = InChild([&]() -> std::string {
        const bool root = ::geteuid() == 0;
        if (!root) return "skip: mounting the full file systems needs root";
        if (::unshare(CLONE_NEWNS) != 0) return std::string("skip: no mount namespace: ") + std::strerror(errno);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("skip: cannot make mounts private: ") + std::strerror(errno);
        ::chmod(base.c_str(), 0755);
        const std::string fullSpare = base + "/full-spare", fullDisk = base + "/full-disk", spare = base + "/spare",
                          locked = base + "/locked";
        for (const std::string& folder : {fullSpare, fullDisk, spare, locked}) fs::create_directory(folder);
        for (const std::string& folder : {fullSpare, fullDisk})
            if (::mount("none", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
                return std::string("skip: cannot mount tmpfs: ") + std::strerror(errno);
        const std::string old = "old content";
        for (const std::string& folder : {fullDisk, locked}) {
            WriteText(folder + "/plan.dxf", old);
            if (::chown((folder + "/plan.dxf").c_str(), testing::kNobody, testing::kNobody) != 0) return "skip: no chown";
            ::chmod(folder.c_str(), 0555);
        }
        for (const std::string& folder : {fullSpare, spare})
            if (::chown(folder.c_str(), testing::kNobody, testing::kNobody) != 0) return "skip: no chown";
        if (const std::string dropped = testing::DropRoot(); !dropped.empty()) return "skip: " + dropped;
        ::signal(SIGXFSZ, SIG_IGN);
        const std::string content(100000, 'n');
        struct Case {
            const char* name;
            std::string target, temporaryFolder;
            rlim_t sizeLimit;  // set between the writes and Commit
            bool bCancel;      // half the content written, then Discard
        } cases[] = {
            {"full temporary folder", locked + "/plan.dxf", fullSpare, RLIM_INFINITY, false},
            {"full disk", fullDisk + "/plan.dxf", spare, RLIM_INFINITY, false},
            {"copy stopped", locked + "/plan.dxf", spare, 30000, false},
            {"no temporary folder", locked + "/plan.dxf", base + "/missing", RLIM_INFINITY, true},
        };
        std::string out;
        for (const Case& c : cases) {
            ::setenv("TMPDIR", c.temporaryFolder.c_str(), 1);
            SafeSaveFile file;
            if (!file.Open(c.target)) return std::string("skip: refused: ") + file.LastError();
            const bool written = file.Write(content.data(), c.bCancel ? content.size() / 2 : content.size());
            struct rlimit limit {c.sizeLimit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            bool committed = false;
            if (written && !c.bCancel) committed = file.Commit();
            else file.Discard();
            limit.rlim_cur = RLIM_INFINITY;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const std::string text = ReadText(c.target);
            const char* holds = file.TargetHolds() == TargetContent::Old   ? "old"
                                : file.TargetHolds() == TargetContent::New ? "new"
                                                                           : "part";
            const std::string kept = file.KeptCopy();
            const std::string how = committed ? "committed" : c.bCancel ? "discarded" : file.LastError();
            out += std::string(c.name) + ": " + how + ", holds " + holds +
                   ", file " + (text == old ? "old" : text == content ? "new" : content.starts_with(text) ? "new in part" : "other") +
                   ", kept " + (kept.empty() ? "nothing" : ReadText(kept) == content ? "the whole" : "other") + ";";
            if (!kept.empty()) ::unlink(kept.c_str());
            WriteText(c.target, old);
            for (const std::string& folder : {fullSpare, spare})
                if (!Entries(folder).empty()) out += "left in " + folder.substr(base.size()) + ";";
        }
        return out;
    });
    if (result.starts_with("skip: ")) GTEST_SKIP() << result.substr(6);
    EXPECT_EQ(result,
              "full temporary folder: No space left on device, holds old, file old, kept nothing;"
              "full disk: No space left on device, holds old, file old, kept nothing;"
              "copy stopped: File too large, holds part, file new in part, kept the whole;"
              "no temporary folder: discarded, holds part, file new in part, kept nothing;");
}

}  // namespace
}  // namespace rastovec::core

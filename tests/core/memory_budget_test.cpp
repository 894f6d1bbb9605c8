// The control groups' share of the memory budget, read from fake file-system trees: the
// process's own group as /proc/self/cgroup names it (unified hierarchy and the v1 memory
// controller), every parent's limit up to the hierarchy's root, each less what that group
// already uses, the least room winning; "max", v1's huge "no limit" numbers, unreadable text and
// missing files count as no limit. The share of the room a batch hands each of its conversions,
// and whether the share alone refused a request.
#include "core/headless_platform.h"
#include "core/memory_budget.h"
#include "core/work_image.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::core {
namespace {

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kMiB = uint64_t{1} << 20;
// What v1 reports for a group without a limit (LONG_MAX rounded down to a page).
const std::string kV1NoLimit = "9223372036854771712";

std::string MiB(uint64_t n) { return std::to_string(n * kMiB); }

struct TreeCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under the root, text
    uint64_t room;
};

// A hybrid machine's /proc/self/cgroup: the v1 memory controller beside the unified hierarchy.
const std::string kHybridGroups =
    "12:pids:/user.slice\n4:memory:/batch/job7\n3:cpu,cpuacct:/batch\n1:name=systemd:/batch/job7\n0::/batch/job7\n";
// The mounts of such a machine.
const std::string kHybridMounts =
    "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

const TreeCase kTreeCases[] = {
    {"v2 nested: the parent's limit less the parent's use",
     {{"proc/self/cgroup", "0::/a/b\n"},
      {"sys/fs/cgroup/cgroup.controllers", "cpu memory\n"},
      {"sys/fs/cgroup/a/memory.max", MiB(300) + "\n"},
      {"sys/fs/cgroup/a/memory.current", MiB(100) + "\n"},
      {"sys/fs/cgroup/a/b/memory.max", "max\n"},
      {"sys/fs/cgroup/a/b/memory.current", MiB(10) + "\n"}},
     200 * kMiB},
    {"v2 nested: the own group's limit when it leaves less",
     {{"proc/self/cgroup", "0::/a/b\n"},
      {"sys/fs/cgroup/cgroup.controllers", "cpu memory\n"},
      {"sys/fs/cgroup/a/memory.max", MiB(300) + "\n"},
      {"sys/fs/cgroup/a/memory.current", MiB(100) + "\n"},
      {"sys/fs/cgroup/a/b/memory.max", MiB(64) + "\n"},
      {"sys/fs/cgroup/a/b/memory.current", MiB(10) + "\n"}},
     54 * kMiB},
    {"v2: memory.high below memory.max",
     {{"proc/self/cgroup", "0::/svc\n"},
      {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
      {"sys/fs/cgroup/svc/memory.max", MiB(512) + "\n"},
      {"sys/fs/cgroup/svc/memory.high", MiB(150) + "\n"},
      {"sys/fs/cgroup/svc/memory.current", MiB(50) + "\n"}},
     100 * kMiB},
    {"v2: every level says max",
     {{"proc/self/cgroup", "0::/a/b/c\n"},
      {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
      {"sys/fs/cgroup/a/memory.max", "max\n"},
      {"sys/fs/cgroup/a/memory.high", "max\n"},
      {"sys/fs/cgroup/a/b/memory.max", "max\n"},
      {"sys/fs/cgroup/a/b/c/memory.max", "max\n"},
      {"sys/fs/cgroup/a/b/c/memory.current", MiB(10) + "\n"}},
     kNoLimit},
    {"v2: the root's own figures (no limit files there) do not limit",
     {{"proc/self/cgroup", "0::/\n"},
      {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
      {"sys/fs/cgroup/memory.stat", "anon 1000\n"}},
     kNoLimit},
    {"v2: clean file cache the kernel can drop does not count as used, unwritten pages do",
     {{"proc/self/cgroup", "0::/job\n"},
      {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
      {"sys/fs/cgroup/job/memory.max", MiB(200) + "\n"},
      {"sys/fs/cgroup/job/memory.current", MiB(150) + "\n"},
      {"sys/fs/cgroup/job/memory.stat", "anon 1000\nfile 90000000\nactive_file " + MiB(30) + "\ninactive_file " +
                                            MiB(50) + "\nfile_dirty " + MiB(10) + "\nfile_writeback " + MiB(5) +
                                            "\nshmem " + MiB(7) + "\n"}},
     115 * kMiB},
    {"v2: more pages to write than the cache (figures read at different moments)",
     {{"proc/self/cgroup", "0::/job\n"},
      {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
      {"sys/fs/cgroup/job/memory.max", MiB(200) + "\n"},
      {"sys/fs/cgroup/job/memory.current", MiB(150) + "\n"},
      {"sys/fs/cgroup/job/memory.stat", "active_file " + MiB(1) + "\ninactive_file " + MiB(1) + "\nfile_dirty " +
                                            MiB(3) + "\n"}},
     50 * kMiB},
    {"v2: a group over its limit has no room",
     {{"proc/self/cgroup", "0::/full\n"},
      {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
      {"sys/fs/cgroup/full/memory.max", MiB(100) + "\n"},
      {"sys/fs/cgroup/full/memory.current", MiB(120) + "\n"}},
     0},
    {"v2: without a use figure the process's own resident size counts",
     {{"proc/self/cgroup", "0::/job\n"},
      {"proc/self/statm", "5000 1000 300 10 0 900 0\n"},  // 1000 resident pages
      {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
      {"sys/fs/cgroup/job/memory.max", "8192000\n"}},
     8192000 - 1000 * 4096},
    {"v2: unreadable limits and a missing group folder",
     {{"proc/self/cgroup", "0::/gone/away\n"},
      {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
      {"sys/fs/cgroup/gone/memory.max", "lots\n"},
      {"sys/fs/cgroup/gone/memory.high", "\n"}},
     kNoLimit},
    {"v1 nested: huge no-limit numbers, the parent's limit counts",
     {{"proc/self/cgroup", "5:devices:/\n4:memory:/x/y\n1:name=systemd:/\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1NoLimit + "\n"},
      {"sys/fs/cgroup/memory/memory.usage_in_bytes", MiB(9000) + "\n"},
      {"sys/fs/cgroup/memory/x/memory.limit_in_bytes", MiB(256) + "\n"},
      {"sys/fs/cgroup/memory/x/memory.usage_in_bytes", MiB(56) + "\n"},
      {"sys/fs/cgroup/memory/x/y/memory.limit_in_bytes", kV1NoLimit + "\n"},
      {"sys/fs/cgroup/memory/x/y/memory.usage_in_bytes", MiB(5) + "\n"}},
     200 * kMiB},
    {"v1: the memory controller named among others, the hierarchy's totals of the cache",
     {{"proc/self/cgroup", "3:cpu,memory,pids:/j\n"},
      {"sys/fs/cgroup/memory/j/memory.limit_in_bytes", MiB(192) + "\n"},
      {"sys/fs/cgroup/memory/j/memory.usage_in_bytes", MiB(100) + "\n"},
      {"sys/fs/cgroup/memory/j/memory.stat", "cache 1\ninactive_file 999\nactive_file 999\ntotal_inactive_file " +
                                                 MiB(40) + "\ntotal_active_file " + MiB(8) + "\ntotal_dirty " +
                                                 MiB(6) + "\ntotal_writeback 0\n"}},
     134 * kMiB},
    {"v1: only no-limit numbers",
     {{"proc/self/cgroup", "4:memory:/x\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1NoLimit + "\n"},
      {"sys/fs/cgroup/memory/x/memory.limit_in_bytes", kV1NoLimit + "\n"},
      {"sys/fs/cgroup/memory/x/memory.usage_in_bytes", MiB(5) + "\n"}},
     kNoLimit},
    {"hybrid: the v1 limit beside a unified hierarchy without the memory controller",
     {{"proc/self/cgroup", kHybridGroups},
      {"proc/self/mountinfo", kHybridMounts},
      {"sys/fs/cgroup/unified/cgroup.controllers", "\n"},
      {"sys/fs/cgroup/unified/batch/job7/cgroup.procs", "1\n"},
      {"sys/fs/cgroup/memory/batch/memory.limit_in_bytes", MiB(320) + "\n"},
      {"sys/fs/cgroup/memory/batch/memory.usage_in_bytes", MiB(20) + "\n"},
      {"sys/fs/cgroup/memory/batch/job7/memory.limit_in_bytes", kV1NoLimit + "\n"},
      {"sys/fs/cgroup/memory/batch/job7/memory.usage_in_bytes", MiB(20) + "\n"}},
     300 * kMiB},
    {"hybrid: both hierarchies limit, the least room wins",
     {{"proc/self/cgroup", kHybridGroups},
      {"proc/self/mountinfo", kHybridMounts},
      {"sys/fs/cgroup/unified/batch/job7/memory.max", MiB(128) + "\n"},
      {"sys/fs/cgroup/unified/batch/job7/memory.current", MiB(8) + "\n"},
      {"sys/fs/cgroup/memory/batch/job7/memory.limit_in_bytes", MiB(320) + "\n"},
      {"sys/fs/cgroup/memory/batch/job7/memory.usage_in_bytes", MiB(20) + "\n"}},
     120 * kMiB},
    {"a container's mount whose root is the process's own group",
     {{"proc/self/cgroup", "0::/system.slice/docker-1f.scope\n"},
      {"proc/self/mountinfo",
       "30 25 0:26 /system.slice/docker-1f.scope /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n"},
      {"sys/fs/cgroup/memory.max", MiB(256) + "\n"},
      {"sys/fs/cgroup/memory.current", MiB(6) + "\n"}},
     250 * kMiB},
    {"a v1 container's mount at its own group, in a folder whose name has a space",
     {{"proc/self/cgroup", "7:memory:/docker/ab\n"},
      {"proc/self/mountinfo", "40 36 0:36 /docker/ab /cg\\040mem rw,relatime - cgroup cgroup rw,memory\n"},
      {"cg mem/memory.limit_in_bytes", MiB(64) + "\n"},
      {"cg mem/memory.usage_in_bytes", MiB(4) + "\n"}},
     60 * kMiB},
    {"a group path outside the mount's root (another namespace) reads the mount point",
     {{"proc/self/cgroup", "0::/../../elsewhere\n"},
      {"proc/self/mountinfo", "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
      {"sys/fs/cgroup/memory.max", MiB(96) + "\n"},
      {"sys/fs/cgroup/memory.current", MiB(32) + "\n"}},
     64 * kMiB},
    {"no /proc/self/cgroup at all",
     {{"sys/fs/cgroup/memory.max", MiB(1) + "\n"}},
     kNoLimit},
    {"an empty /proc/self/cgroup and empty files",
     {{"proc/self/cgroup", ""},
      {"proc/self/mountinfo", ""},
      {"sys/fs/cgroup/memory.max", ""}},
     kNoLimit},
};

TEST(ControlGroupRoom, FakeTrees) {
    for (const TreeCase& c : kTreeCases) {
        const testing::ScratchDir root;
        for (const auto& [path, text] : c.files) {
            const std::filesystem::path file = root.Path() / path;
            std::filesystem::create_directories(file.parent_path());
            testing::WriteFileText(file, text);
        }
        EXPECT_EQ(ControlGroupRoom(root.Path()), c.room) << c.name;
    }
}

TEST(ControlGroupRoom, AMissingRootHasNoLimits) {
    const testing::ScratchDir scratch;
    EXPECT_EQ(ControlGroupRoom(scratch.Path() / "nothing-here"), kNoLimit);
}

// A share of the room: the budget is at most the share less what the process holds, and a
// refusal is told apart by whether the room without the share would have held the request.
class SharedBudget : public ::testing::Test {
protected:
    void TearDown() override {
        SetMemoryShare(std::nullopt);
        SetMemoryBudgetForTesting(std::nullopt);
    }
};

TEST_F(SharedBudget, TheShareCapsTheBudgetAndSaysWhenTheWholeRoomMightHoldARefusal) {
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    SetMemoryBudgetForTesting(kGiB);
    SetMemoryShare(MemoryShare{uint64_t{1} << 50, uint64_t{1} << 51});  // the machine's room counts
    EXPECT_EQ(AvailableMemory(), kGiB);

    SetMemoryShare(MemoryShare{0, 600 * kMiB});  // less than the process holds: no room at all
    EXPECT_EQ(AvailableMemory(), 0u);
    EXPECT_FALSE(MemoryShareRefused());
    EXPECT_FALSE(FitsInMemory(100));
    EXPECT_TRUE(MemoryShareRefused());  // alone, with the whole 600 MiB, it may fit

    SetMemoryShare(MemoryShare{0, 600 * kMiB});  // a new share starts afresh
    EXPECT_FALSE(MemoryShareRefused());
    EXPECT_FALSE(FitsInMemory(kNoLimit));        // an overflowed size fits nowhere
    EXPECT_FALSE(FitsInMemory(600 * kMiB + 1));  // more than the whole room
    EXPECT_FALSE(MemoryShareRefused());
    EXPECT_FALSE(FitsInMemory(600 * kMiB));
    EXPECT_TRUE(MemoryShareRefused());

    SetMemoryShare(MemoryShare{0, kNoLimit});  // a whole room beyond counting
    EXPECT_FALSE(FitsInMemory(kNoLimit));
    EXPECT_FALSE(MemoryShareRefused());
    NoteMemoryRefused(4096);  // a caller's own refusal
    EXPECT_TRUE(MemoryShareRefused());

    SetMemoryShare(std::nullopt);
    EXPECT_EQ(AvailableMemory(), kGiB);
    EXPECT_FALSE(FitsInMemory(kGiB + 1));
    NoteMemoryRefused(4096);
    EXPECT_FALSE(MemoryShareRefused());  // without a share there is nothing to run alone
}

TEST_F(SharedBudget, AWorkImageRefusedUnderAShareSaysSo) {
    // 100 rows of 100 columns: 12800 bytes of rows and 800 of the row table.
    SetMemoryBudgetForTesting(uint64_t{1} << 30);
    SetMemoryShare(MemoryShare{0, 13600});
    HeadlessPlatform platform;
    ScopedPlatform installed{platform};
    EXPECT_EQ(NewWorkImage(100, 100), nullptr);
    EXPECT_TRUE(MemoryShareRefused());
    SetMemoryShare(MemoryShare{0, 13599});  // the whole room is short of it too
    EXPECT_EQ(NewWorkImage(100, 100), nullptr);
    EXPECT_FALSE(MemoryShareRefused());
}

}  // namespace
}  // namespace rastovec::core

// The memory budget: /proc/meminfo's MemAvailable, the address-space limit and the control
// group's memory limit, whichever leaves the least.
#include "core/memory_budget.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <string>

namespace rastovec::core {

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

std::atomic<bool> g_bTestBudget{false};
std::atomic<uint64_t> g_nTestBudget{0};

// MemAvailable in bytes, or unlimited when the kernel does not say.
uint64_t SystemAvailable() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kib = 0;
    std::string unit;
    while (in >> key >> kib) {
        std::getline(in, unit);
        if (key == "MemAvailable:") return MulSize(kib, 1024);
    }
    return kUnlimited;
}

// One number from a file (a control group limit), or unlimited for "max" or no file.
uint64_t NumberInFile(const char* path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text == "max") return kUnlimited;
    try {
        return std::stoull(text);
    } catch (...) {
        return kUnlimited;
    }
}

// The process's resident size in bytes (what counts against a control group limit).
uint64_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    uint64_t pages = 0, resident = 0;
    if (!(in >> pages >> resident)) return 0;
    return MulSize(resident, 4096);
}

// The process's address-space size in bytes (what counts against RLIMIT_AS).
uint64_t VirtualBytes() {
    std::ifstream in("/proc/self/statm");
    uint64_t pages = 0;
    if (!(in >> pages)) return 0;
    return MulSize(pages, 4096);
}

uint64_t RoomUnder(uint64_t limit, uint64_t used) {
    if (limit == kUnlimited) return kUnlimited;
    return limit > used ? limit - used : 0;
}

}  // namespace

uint64_t MulSize(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return kUnlimited;
    return product;
}

uint64_t MulSize(uint64_t a, uint64_t b, uint64_t c) { return MulSize(MulSize(a, b), c); }

uint64_t AvailableMemory() {
    if (g_bTestBudget.load()) return g_nTestBudget.load();
    uint64_t room = SystemAvailable();
    rlimit as{};
    if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY)
        room = std::min(room, RoomUnder(static_cast<uint64_t>(as.rlim_cur), VirtualBytes()));
    // Control group v2, then v1.
    uint64_t group = NumberInFile("/sys/fs/cgroup/memory.max");
    if (group == kUnlimited) group = NumberInFile("/sys/fs/cgroup/memory/memory.limit_in_bytes");
    // v1 reports "no limit" as a huge number near 2^63.
    if (group != kUnlimited && group < (uint64_t{1} << 62)) room = std::min(room, RoomUnder(group, ResidentBytes()));
    return room;
}

bool FitsInMemory(uint64_t bytes) {
    if (bytes == kUnlimited) return false;
    return bytes <= AvailableMemory();
}

void SetMemoryBudgetForTesting(std::optional<uint64_t> bytes) {
    g_nTestBudget.store(bytes.value_or(0));
    g_bTestBudget.store(bytes.has_value());
}

}  // namespace rastovec::core

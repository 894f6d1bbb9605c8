// The memory budget: /proc/meminfo's MemAvailable, the address-space limit and the limits of
// the control groups holding the process (its own and every parent), whichever leaves the least.
#include "core/memory_budget.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace rastovec::core {

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

std::atomic<bool> g_bTestBudget{false};
std::atomic<uint64_t> g_nTestBudget{0};
std::atomic<bool> g_bShare{false};
std::atomic<uint64_t> g_nShare{0};
std::atomic<uint64_t> g_nShareWhole{0};
std::atomic<bool> g_bShareRefused{false};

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

// The text of a small file (the kernel's figures), at most 64 KiB of it; "" when there is none.
// Plain reads: the budget is asked before many allocations, and a stream costs several times
// the system calls.
std::string TextOfFile(const std::filesystem::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    while (text.size() < (size_t{64} << 10)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// One number from a file's text (a control group figure), or unlimited for "max", text that
// is no number, or no file.
uint64_t NumberInText(const std::string& text) {
    const std::string word = text.substr(0, text.find_first_of(" \t\n"));
    uint64_t value = 0;
    const auto [at, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || at != word.data() + word.size()) return kUnlimited;
    return value;
}

// The values of these keys in a "key value" text (memory.stat), 0 for a key it does not hold.
std::vector<uint64_t> KeyedNumbersInText(const std::string& text, const std::vector<std::string>& keys) {
    std::vector<uint64_t> values(keys.size(), 0);
    std::istringstream in(text);
    std::string name;
    uint64_t value = 0;
    while (in >> name >> value) {
        const auto at = std::find(keys.begin(), keys.end(), name);
        if (at != keys.end()) values[static_cast<size_t>(at - keys.begin())] = value;
    }
    return values;
}

// The process's resident size in bytes (what counts against a control group limit), from the
// statm file under `root`.
uint64_t ResidentBytes(const std::filesystem::path& root = "/") {
    std::ifstream in(root / "proc/self/statm");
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

// v1 reports "no limit" as a huge number near 2^63 (LONG_MAX rounded down to a page).
constexpr uint64_t kV1NoLimitFrom = uint64_t{1} << 62;

enum class Hierarchy { kUnified, kV1Memory };

// A control group hierarchy's mount: where it is (under the root handed in) and which group of
// the hierarchy it shows there (a container's mount may show its own group as the top).
struct GroupMount {
    std::filesystem::path point;
    std::string groupRoot = "/";
};

// mountinfo's octal escapes (a space is "\040") decoded.
std::string Unescape(const std::string& text) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) &&
            octal(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The mount of the hierarchy from root/proc/self/mountinfo, or the usual place when it does
// not say: /sys/fs/cgroup for the unified hierarchy (/sys/fs/cgroup/unified on a hybrid
// machine), /sys/fs/cgroup/memory for the v1 memory controller.
GroupMount FindMount(const std::filesystem::path& root, Hierarchy hierarchy) {
    std::ifstream in(root / "proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || words.end() - dash < 4) continue;
        const std::string& type = dash[1];
        std::string options(1, ',');
        options.append(dash[3]).push_back(',');
        const bool match = hierarchy == Hierarchy::kUnified
                               ? type == "cgroup2"
                               : type == "cgroup" && options.find(",memory,") != std::string::npos;
        if (!match) continue;
        GroupMount mount;
        mount.point = root / std::filesystem::path(Unescape(words[4])).relative_path();
        mount.groupRoot = Unescape(words[3]);
        return mount;
    }
    GroupMount mount;
    if (hierarchy == Hierarchy::kV1Memory) {
        mount.point = root / "sys/fs/cgroup/memory";
    } else {
        mount.point = root / "sys/fs/cgroup";
        std::error_code ec;
        if (!std::filesystem::exists(mount.point / "cgroup.controllers", ec)) mount.point /= "unified";
    }
    return mount;
}

// The process's group in the hierarchy, as the text of /proc/self/cgroup names it ("0::/path"
// for the unified hierarchy, "N:a,memory,b:/path" for the v1 memory controller), or nothing.
std::optional<std::string> OwnGroup(const std::string& groups, Hierarchy hierarchy) {
    std::istringstream in(groups);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string id = line.substr(0, first);
        // Between commas, so that "memory" is found as a whole name.
        std::string controllers(1, ',');
        controllers.append(line, first + 1, second - first - 1).push_back(',');
        const bool match = hierarchy == Hierarchy::kUnified
                               ? id == "0" && controllers == ",,"
                               : controllers.find(",memory,") != std::string::npos;
        if (match) return line.substr(second + 1);
    }
    return std::nullopt;
}

// The room one group leaves: its limits less what it holds. The clean file cache the group holds
// (active_file and inactive_file less the pages still to be written, dirty or under writeback)
// is the kernel's to drop before it ends a process, and is not counted as held.
// `read` gives the text of one of the group's files by name ("" when there is none).
template <class Read>
uint64_t RoomInGroup(const std::filesystem::path& root, Read read, Hierarchy hierarchy) {
    uint64_t limit = kUnlimited;
    const char* usage = nullptr;
    std::vector<std::string> cacheKeys;
    if (hierarchy == Hierarchy::kUnified) {
        limit = std::min(NumberInText(read("memory.max")), NumberInText(read("memory.high")));
        usage = "memory.current";
        cacheKeys = {"active_file", "inactive_file", "file_dirty", "file_writeback"};
    } else {
        limit = NumberInText(read("memory.limit_in_bytes"));
        if (limit >= kV1NoLimitFrom) limit = kUnlimited;
        usage = "memory.usage_in_bytes";
        cacheKeys = {"total_active_file", "total_inactive_file", "total_dirty", "total_writeback"};
    }
    if (limit == kUnlimited) return kUnlimited;
    uint64_t used = NumberInText(read(usage));
    if (used == kUnlimited) {
        used = ResidentBytes(root);
    } else {
        const std::vector<uint64_t> v = KeyedNumbersInText(read("memory.stat"), cacheKeys);
        const uint64_t cache = v[0] + v[1], unwritten = v[2] + v[3];
        const uint64_t droppable = cache > unwritten ? cache - unwritten : 0;
        used = used > droppable ? used - droppable : 0;
    }
    return RoomUnder(limit, used);
}

// One group whose limits count: its folder and its hierarchy.
struct GroupFolder {
    std::filesystem::path folder;
    Hierarchy hierarchy;
};

// The folders of the process's group in each hierarchy and of every parent up to the top the
// hierarchy's mount shows, from the text of /proc/self/cgroup and the mounts under root.
std::vector<GroupFolder> GroupFolders(const std::filesystem::path& root, const std::string& groups) {
    std::vector<GroupFolder> folders;
    for (const Hierarchy hierarchy : {Hierarchy::kUnified, Hierarchy::kV1Memory}) {
        const std::optional<std::string> group = OwnGroup(groups, hierarchy);
        if (!group) continue;
        const GroupMount mount = FindMount(root, hierarchy);
        // The group's path below what the mount shows; a path outside it (a group of another
        // namespace, "/.." and the like) is taken to be the mount's top.
        std::filesystem::path below;
        const std::string& top = mount.groupRoot;
        const bool inside =
            top == "/" ? group->starts_with("/")
                       : group->starts_with(top) && (group->size() == top.size() || (*group)[top.size()] == '/');
        if (inside) below = std::filesystem::path(group->substr(top == "/" ? 0 : top.size())).relative_path();
        for (const std::filesystem::path& part : below) {
            if (part == ".." || part == ".") {
                below.clear();
                break;
            }
        }
        while (true) {
            folders.push_back({mount.point / below, hierarchy});
            if (below.empty()) break;
            below = below.parent_path();
        }
    }
    return folders;
}

// One of a group's figure files kept open, each read one pread from its start (a new open and
// close of a control group file costs ten times that, and the budget is asked before many
// allocations). A file that cannot be opened is taken to be missing until the groups are
// found again.
class FigureFile {
public:
    explicit FigureFile(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FigureFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FigureFile(const FigureFile&) = delete;
    FigureFile& operator=(const FigureFile&) = delete;
    std::string Text() const {
        std::string text;
        if (m_fd < 0) return text;
        char buffer[4096];
        for (off_t at = 0; text.size() < (size_t{64} << 10);) {
            const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
            at += n;
        }
        return text;
    }

private:
    int m_fd;
};

// The machine's own groups with their files, found again only when /proc/self/cgroup says
// something else (the process was moved); the mounts are read then. Every budget question
// reads the figures afresh.
struct OpenGroup {
    GroupFolder group;
    std::map<std::string, std::unique_ptr<FigureFile>> files;
    std::string Read(const std::string& name) {
        auto& file = files[name];
        if (!file) file = std::make_unique<FigureFile>(group.folder / name);
        return file->Text();
    }
};

uint64_t OwnGroupsRoom() {
    static std::mutex mutex;
    static std::string seen;
    static std::vector<OpenGroup> groups;
    static bool found = false;
    const std::string text = TextOfFile("/proc/self/cgroup");
    const std::lock_guard<std::mutex> lock(mutex);
    if (!found || text != seen) {
        groups.clear();
        for (const GroupFolder& g : GroupFolders("/", text)) groups.push_back(OpenGroup{g, {}});
        seen = text;
        found = true;
    }
    uint64_t room = kUnlimited;
    for (OpenGroup& g : groups) {
        const auto read = [&g](const char* name) { return g.Read(name); };
        room = std::min(room, RoomInGroup("/", read, g.group.hierarchy));
    }
    return room;
}

}  // namespace

uint64_t MulSize(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return kUnlimited;
    return product;
}

uint64_t MulSize(uint64_t a, uint64_t b, uint64_t c) { return MulSize(MulSize(a, b), c); }

uint64_t ControlGroupRoom(const std::filesystem::path& root) {
    if (root == "/") return OwnGroupsRoom();
    uint64_t room = kUnlimited;
    for (const GroupFolder& g : GroupFolders(root, TextOfFile(root / "proc/self/cgroup"))) {
        const auto read = [&g](const char* name) { return TextOfFile(g.folder / name); };
        room = std::min(room, RoomInGroup(root, read, g.hierarchy));
    }
    return room;
}

namespace {

// The room the machine leaves, without the share.
uint64_t MachineRoom() {
    if (g_bTestBudget.load()) return g_nTestBudget.load();
    uint64_t room = SystemAvailable();
    rlimit as{};
    if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY)
        room = std::min(room, RoomUnder(static_cast<uint64_t>(as.rlim_cur), VirtualBytes()));
    return std::min(room, ControlGroupRoom("/"));
}

uint64_t ShareRoom() { return g_bShare.load() ? RoomUnder(g_nShare.load(), ResidentBytes()) : kUnlimited; }

}  // namespace

uint64_t AvailableMemory() { return std::min(MachineRoom(), ShareRoom()); }

bool FitsInMemory(uint64_t bytes) {
    if (bytes == kUnlimited) return false;
    if (bytes <= AvailableMemory()) return true;
    NoteMemoryRefused(bytes);
    return false;
}

void NoteMemoryRefused(uint64_t bytes) {
    // Beyond the whole room (a size that overflowed among them) no run alone fits either.
    if (g_bShare.load() && bytes <= g_nShareWhole.load()) g_bShareRefused.store(true);
}

bool MemoryShareRefused() { return g_bShareRefused.load(); }

void SetMemoryShare(std::optional<MemoryShare> share) {
    g_nShare.store(share ? share->bytes : 0);
    g_nShareWhole.store(share ? std::min(share->whole, kUnlimited - 1) : 0);
    g_bShare.store(share.has_value());
    g_bShareRefused.store(false);
}

void SetMemoryBudgetForTesting(std::optional<uint64_t> bytes) {
    g_nTestBudget.store(bytes.value_or(0));
    g_bTestBudget.store(bytes.has_value());
}

}  // namespace rastovec::core

// rastovec-cli inside a real memory control group nested under the test's own: an A0 drawing
// converted, edge-detected and thinned under limits of 192 to 512 MB is either done or refused
// with the operation's message, never ended by the kernel; so is each of six conversions run at
// once under one limit, and each that fits alone is written. Needs a control group folder this
// process may make groups in (the v1 memory controller, or a unified hierarchy with the memory
// controller delegated) or a systemd user manager for transient scopes; skipped otherwise, with
// the reason.
#include "core/memory_budget.h"
#include "tests/support/cli_run.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rastovec::testing::CliRun;
using rastovec::testing::ProgramRun;
using rastovec::testing::ReadFileText;
using rastovec::testing::RunProgram;
using rastovec::testing::ScratchDir;

constexpr int kKilled = 128 + 9;

// An A0 sheet at 300 dots per inch.
constexpr int32_t kA0Width = 14043, kA0Height = 9933;

// Writes a bottom-up BMP of an A0 drawing: a frame, a grid of walls 5 pixels wide, diagonals
// 3 wide and rings, black on white, at 1 or 8 bits a pixel; row by row, so the test itself
// never holds the picture.
bool WriteA0Drawing(const std::string& path, int depth) {
    const uint32_t stride = ((static_cast<uint32_t>(kA0Width) * depth + 31) / 32) * 4;
    const uint32_t colours = depth == 1 ? 2 : 256;
    const uint32_t offset = 14 + 40 + 4 * colours;
    const uint64_t fileSize = offset + static_cast<uint64_t>(stride) * kA0Height;
    std::ofstream out(path, std::ios::binary);
    const auto put16 = [&](uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); };
    const auto put32 = [&](uint32_t v) {
        put16(static_cast<uint16_t>(v & 0xffff));
        put16(static_cast<uint16_t>(v >> 16));
    };
    out.write("BM", 2);
    put32(static_cast<uint32_t>(fileSize));
    put32(0);
    put32(offset);
    put32(40);
    put32(static_cast<uint32_t>(kA0Width));
    put32(static_cast<uint32_t>(kA0Height));
    put16(1);
    put16(static_cast<uint16_t>(depth));
    put32(0);
    put32(stride * static_cast<uint32_t>(kA0Height));
    put32(11811);
    put32(11811);
    put32(colours);
    put32(0);
    for (uint32_t i = 0; i < colours; ++i) {
        // 1 bit: index 0 black, 1 white; 8 bits: a grey ramp.
        const auto v = static_cast<uint8_t>(depth == 1 ? i * 255 : i);
        put32(v | v << 8 | static_cast<uint32_t>(v) << 16);
    }
    std::vector<uint8_t> row(stride);
    for (int32_t y = kA0Height - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0xff);  // white
        for (int32_t x = 0; x < kA0Width; ++x) {
            const bool frame = x >= 40 && y >= 40 && x < kA0Width - 40 && y < kA0Height - 40 &&
                               (x < 48 || y < 48 || x >= kA0Width - 48 || y >= kA0Height - 48);
            const bool walls = x > 60 && y > 60 && x < kA0Width - 60 && y < kA0Height - 60 &&
                               ((x % 420) < 5 || (y % 350) < 5);
            const bool diagonal = ((x + 2 * y) % 1300) < 3;
            const int32_t dx = x % 700 - 350, dy = y % 700 - 350;
            const int64_t r2 = int64_t{dx} * dx + int64_t{dy} * dy;
            const bool ring = r2 >= 200 * 200 && r2 < 204 * 204;
            if (!(frame || walls || diagonal || ring)) continue;
            if (depth == 1)
                row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
            else
                row[x] = 0;
        }
        out.write(reinterpret_cast<const char*>(row.data()), stride);
    }
    return static_cast<bool>(out);
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// The field after the second colon of the /proc/self/cgroup line that `match` picks.
template <class Match>
std::optional<std::string> OwnGroup(Match match) {
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        std::string controllers(1, ',');  // between commas, so that a name is found whole
        controllers.append(line, a + 1, b - a - 1).push_back(',');
        if (match(line.substr(0, a), controllers)) return line.substr(b + 1);
    }
    return std::nullopt;
}

// The mount point of the cgroup hierarchy of this file-system type ("cgroup2", or "cgroup"
// with the memory controller) when it shows the whole hierarchy.
std::optional<fs::path> MountOf(bool unified) {
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        const auto dash = std::find(w.begin(), w.end(), "-");
        if (w.size() < 5 || dash == w.end() || w.end() - dash < 4) continue;
        std::string options(1, ',');
        options.append(dash[3]).push_back(',');
        const bool match = unified ? dash[1] == "cgroup2"
                                   : dash[1] == "cgroup" && options.find(",memory,") != std::string::npos;
        if (match && w[3] == "/") return fs::path(w[4]);
    }
    return std::nullopt;
}

// A memory control group of the test's own, a child of the group the test runs in, and how to
// run a program inside it with a given limit; removed at the end of its scope.
class NestedGroup {
public:
    // Empty when the machine lets this process make no such group; `why` then says why.
    static std::optional<NestedGroup> Make(std::string& why) {
        const std::string name = "rastovec-test-" + std::to_string(::getpid());
        std::vector<std::string> reasons;
        // The unified hierarchy, the memory controller delegated to the test's own group.
        if (const auto mount = MountOf(true)) {
            const auto own =
                OwnGroup([](const std::string& id, const std::string& c) { return id == "0" && c == ",,"; });
            if (own) {
                const fs::path folder = *mount / fs::path(*own).relative_path() / name;
                std::error_code ec;
                if (fs::create_directory(folder, ec) && fs::exists(folder / "memory.max"))
                    return NestedGroup(folder, true);
                reasons.push_back(ec ? "cannot make a group under " + folder.parent_path().string() + " (" +
                                           ec.message() + ")"
                                     : "the unified hierarchy does not delegate the memory controller to " + *own);
                fs::remove(folder, ec);
            }
        }
        // The v1 memory controller.
        if (const auto mount = MountOf(false)) {
            const auto own = OwnGroup(
                [](const std::string&, const std::string& c) { return c.find(",memory,") != std::string::npos; });
            if (own) {
                const fs::path folder = *mount / fs::path(*own).relative_path() / name;
                std::error_code ec;
                if (fs::create_directory(folder, ec) && fs::exists(folder / "memory.limit_in_bytes"))
                    return NestedGroup(folder, false);
                reasons.push_back("cannot make a v1 memory group under " + folder.parent_path().string() +
                                  (ec ? " (" + ec.message() + ")" : ""));
                fs::remove(folder, ec);
            }
        }
        // A transient scope of the systemd user manager.
        const ProgramRun probe =
            RunProgram("/bin/sh", {"-c", "exec systemd-run --user --scope --quiet -p MemoryMax=64M true"});
        if (probe.status == 0) return NestedGroup({}, true);
        reasons.push_back("no systemd user manager gives a transient scope (" +
                          (probe.err.empty() ? "exit status " + std::to_string(probe.status)
                                             : probe.err.substr(0, probe.err.find('\n'))) +
                          ")");
        why.clear();
        for (const std::string& r : reasons) why += (why.empty() ? "" : "; ") + r;
        if (why.empty()) why = "no memory control group hierarchy is mounted";
        return std::nullopt;
    }

    NestedGroup(NestedGroup&& other) noexcept : m_folder(std::move(other.m_folder)), m_bUnified(other.m_bUnified) {
        other.m_folder.clear();
    }
    NestedGroup& operator=(NestedGroup&& other) noexcept {
        std::swap(m_folder, other.m_folder);
        std::swap(m_bUnified, other.m_bUnified);
        return *this;
    }
    ~NestedGroup() {
        std::error_code ec;
        if (!m_folder.empty()) fs::remove(m_folder, ec);  // empty once its programs ended
    }

    // Runs the shell command line (its words quoted by the caller) in the group under `limit`.
    ProgramRun Run(uint64_t limit, const std::string& commandLine) const {
        if (m_folder.empty()) {
            return RunProgram("/bin/sh", {"-c", "exec systemd-run --user --scope --quiet -p MemoryMax=" +
                                                    std::to_string(limit) + " -p MemorySwapMax=0 " + commandLine});
        }
        if (ProgramRun failed; !SetLimit(limit, failed.err)) return failed;
        if (m_bUnified) WriteText(m_folder / "memory.swap.max", "0");
        // The shell enters the group, then becomes the program.
        const std::string procs = (m_folder / "cgroup.procs").string();
        return RunProgram("/bin/sh", {"-c", "echo $$ > '" + procs + "' && exec " + commandLine});
    }

    // The group's folder; empty for a systemd scope, which only a program started in it joins.
    const fs::path& Folder() const { return m_folder; }
    // Sets the group's limit; false (with the reason in why) when the system refuses it.
    bool SetLimit(uint64_t limit, std::string& why) const {
        const fs::path limitFile = m_folder / (m_bUnified ? "memory.max" : "memory.limit_in_bytes");
        if (WriteText(limitFile, std::to_string(limit))) return true;
        why = "cannot set " + limitFile.string() + ": " + std::strerror(errno);
        return false;
    }

    // Where the group is, for the test's messages.
    std::string Describe() const {
        if (m_folder.empty()) return "a systemd user scope";
        return m_folder.string();
    }

private:
    NestedGroup(fs::path folder, bool unified) : m_folder(std::move(folder)), m_bUnified(unified) {}
    fs::path m_folder;
    bool m_bUnified;
};

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

// Whether the text holds an operation's out-of-memory message: the working raster's "Out of
// storage", the reader's "out of memory", Canny's "not enough memory".
bool SaysOutOfMemory(const std::string& text) {
    return text.find("Out of storage") != std::string::npos || text.find("out of memory") != std::string::npos ||
           text.find("not enough memory") != std::string::npos;
}

// The operation's own refusal: its out-of-memory message on stderr, and the exit status of a
// failed operation or an unreadable input.
bool IsRefusal(const ProgramRun& r) { return (r.status == 1 || r.status == 2) && SaysOutOfMemory(r.err); }

class MemoryGroupCli : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitizer's own memory (shadow memory, freed blocks held back to catch their use)
        // counts against the group but is no allocation the program can weigh.
        GTEST_SKIP() << "a sanitizer build cannot keep within a memory limit";
#endif
        std::string why;
        m_group = NestedGroup::Make(why);
        if (!m_group) GTEST_SKIP() << "no nested memory control group can be made here: " << why;
    }
    const ScratchDir m_scratch;
    std::optional<NestedGroup> m_group;
};

// The budget of a process that moves into another group follows it there, and back.
TEST_F(MemoryGroupCli, TheBudgetFollowsTheProcessIntoAnotherGroupAndBack) {
    if (m_group->Folder().empty()) GTEST_SKIP() << "a systemd scope takes only the programs started in it";
    const fs::path home = m_group->Folder().parent_path();  // the group this test runs in
    const uint64_t before = rastovec::core::ControlGroupRoom("/");
    std::string why;
    ASSERT_TRUE(m_group->SetLimit(uint64_t{900} << 20, why)) << why;
    ASSERT_TRUE(WriteText(m_group->Folder() / "cgroup.procs", std::to_string(::getpid())));
    const uint64_t inside = rastovec::core::ControlGroupRoom("/");
    const uint64_t budget = rastovec::core::AvailableMemory();
    // Back home before anything can fail.
    const bool back = WriteText(home / "cgroup.procs", std::to_string(::getpid()));
    ASSERT_TRUE(back) << "cannot move back to " << home;
    EXPECT_LE(inside, uint64_t{900} << 20);
    EXPECT_GT(inside, 0u);
    EXPECT_LE(budget, inside);
    EXPECT_LT(inside, before);
    EXPECT_EQ(rastovec::core::ControlGroupRoom("/") > (uint64_t{900} << 20), before > (uint64_t{900} << 20));
}

TEST_F(MemoryGroupCli, AnA0DrawingUnderALimitIsDoneOrRefusedNeverKilled) {
    const std::string bilevel = m_scratch / "a0-1bit.bmp", grey = m_scratch / "a0-8bit.bmp";
    ASSERT_TRUE(WriteA0Drawing(bilevel, 1));
    ASSERT_TRUE(WriteA0Drawing(grey, 8));
    const std::string cli = Quoted(RASTOVEC_CLI);
    const std::string dxf = Quoted(m_scratch / "out.dxf"), bmp = Quoted(m_scratch / "out.bmp");
    struct Run {
        std::string input;
        bool vectors;  // writes a DXF (else a BMP)
        const char* command;
    };
    const std::vector<Run> runs = {
        {bilevel, true, "convert"},
        {bilevel, true, "convert --method canny"},
        {bilevel, false, "thin --method zhang-suen"},
        {bilevel, false, "canny"},
        {grey, true, "convert"},
    };
    int done = 0, refused = 0;
    // 208 and 440 MB were limits where a raster counted while its pages were still untouched
    // let a later request through that the group could not hold.
    for (const uint64_t mib : {192, 208, 256, 320, 440, 512}) {
        for (const Run& run : runs) {
            const std::string line = cli + " " + run.command + " --threads 4 " + Quoted(run.input) + " " +
                                     (run.vectors ? dxf : bmp);
            const ProgramRun r = m_group->Run(mib << 20, line);
            const std::string what = std::string(run.command) + " " + fs::path(run.input).filename().string() +
                                     " under " + std::to_string(mib) + " MB in " + m_group->Describe();
            ASSERT_NE(r.status, -1) << what << ": " << r.err;
            EXPECT_NE(r.status, kKilled) << what << " was killed";
            if (r.status == 0) {
                ++done;
            } else {
                EXPECT_TRUE(IsRefusal(r)) << what << ": exit status " << r.status << ", stderr:\n" << r.err;
                ++refused;
            }
        }
    }
    // The limits are chosen so that both outcomes occur: the bilevel drawing converts under
    // 512 MB, the grey one cannot be thinned under 192 MB.
    EXPECT_GT(done, 0);
    EXPECT_GT(refused, 0);
}

// A black-and-white A0 sheet is thinned on its bits, without a byte a pixel: converted or
// thinned by either method, it fits in 128 MB, well under twice the picture's 17 MB and the
// bit planes of the thinning.
TEST_F(MemoryGroupCli, AnA0BilevelDrawingIsThinnedAndConvertedIn128MB) {
    const std::string bilevel = m_scratch / "a0-1bit.bmp";
    ASSERT_TRUE(WriteA0Drawing(bilevel, 1));
    const std::string dxf = Quoted(m_scratch / "out.dxf"), bmp = Quoted(m_scratch / "out.bmp");
    const struct {
        const char* command;
        bool vectors;
    } runs[] = {{"convert", true}, {"convert --method zhang-suen", true}, {"thin --method stentiford", false},
                {"thin --method zhang-suen", false}};
    for (const auto& run : runs) {
        const std::string line = Quoted(RASTOVEC_CLI) + " " + run.command + " " + Quoted(bilevel) + " " + (run.vectors ? dxf : bmp);
        const ProgramRun r = m_group->Run(uint64_t{128} << 20, line);
        EXPECT_EQ(r.status, 0) << run.command << " under 128 MB in " << m_group->Describe() << ":\n" << r.err;
    }
}

// Six conversions at once under one limit: they share the room, and a file refused for its
// share is converted again alone at the end. Each conversion alone peaks near 100 MB: under
// 64 MB every file is refused with its operation's message, from 320 MB on all six are
// written, and under 1600 MB all six fit at once.
TEST_F(MemoryGroupCli, ConversionsRunAtOnceShareTheLimit) {
    const std::string first = m_scratch / "d1.bmp";
    ASSERT_TRUE(WriteA0Drawing(first, 1));
    std::string inputs = Quoted(first);
    for (int i = 2; i <= 6; ++i) {
        const std::string copy = m_scratch / ("d" + std::to_string(i) + ".bmp");
        fs::create_hard_link(first, copy);
        inputs += " " + Quoted(copy);
    }
    const std::string outDir = m_scratch / "out";
    for (const uint64_t mib : {64, 320, 400, 1000, 1600}) {
        fs::remove_all(outDir);
        const ProgramRun r = m_group->Run(mib << 20, Quoted(RASTOVEC_CLI) + " convert --jobs 6 --out-dir " +
                                                         Quoted(outDir) + " " + inputs);
        const std::string what = "six A0 conversions at once under " + std::to_string(mib) + " MB";
        ASSERT_NE(r.status, -1) << what << ": " << r.err;
        EXPECT_NE(r.status, kKilled) << what;
        EXPECT_EQ(r.err.find("stopped by signal"), std::string::npos) << what << ":\n" << r.err;
        EXPECT_EQ(r.err.find("failed with exit status"), std::string::npos) << what << ":\n" << r.err;
        int written = 0;
        for (size_t at = r.out.find("output: "); at != std::string::npos; at = r.out.find("output: ", at + 1))
            ++written;
        if (mib == 64) {
            EXPECT_EQ(r.status, 1) << what << ":\n" << r.err;
            EXPECT_EQ(written, 0) << what;
            // Each file once, with its operation's message.
            for (int i = 1; i <= 6; ++i) {
                const std::string input = m_scratch / ("d" + std::to_string(i) + ".bmp");
                const std::string name = "rastovec-cli convert: " + input + ": ";
                int said = 0;
                std::istringstream lines(r.err);
                for (std::string l; std::getline(lines, l);)
                    if (l.starts_with(name) && SaysOutOfMemory(l)) ++said;
                EXPECT_EQ(said, 1) << what << ", d" << i << ":\n" << r.err;
            }
        } else {
            EXPECT_EQ(r.status, 0) << what << ":\n" << r.err;
            EXPECT_EQ(written, 6) << what << ":\n" << r.err;
        }
    }
}

}  // namespace

// rastovec-cli: converting many pictures, each by a child rastovec-cli. One process per file
// keeps every conversion apart (its own document, settings and worker threads), so a file
// that fails or crashes takes no other with it.
#include "cli/batch.h"

#include "cli/signals.h"
#include "cli/vector_output.h"
#include "core/memory_budget.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace rastovec::cli {

namespace fs = std::filesystem;

namespace {

// The environment variable that hands a conversion its share of the memory (TakeMemoryShare).
constexpr const char* kShareVariable = "RASTOVEC_MEMORY_SHARE";

// The children's environment: this process's own, and with several conversions at once the
// share of the memory each may take, the room there is now divided among them, so that
// together they stay within it.
std::vector<std::string> ChildEnvironment(size_t atOnce) {
    const std::string prefix = std::string(kShareVariable) + "=";
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with(prefix)) entries.emplace_back(*e);
    if (atOnce > 1) {
        const uint64_t room = core::AvailableMemory();
        entries.push_back(prefix + std::to_string(room / atOnce) + "/" + std::to_string(room));
    }
    return entries;
}

// The options that belong to the batch itself and are not handed to each file's conversion.
const std::set<std::string> kBatchOnly = {"out-dir", "format", "jobs", "threads", "progress", "quiet", "skip-existing"};

bool Refuse(const Command& self, const std::string& problem) {
    UsageError(self, problem);
    return false;
}

// Whether writing out would replace the file at in (the same name, or a link to it).
bool SameFile(const fs::path& out, const fs::path& in) {
    std::error_code outError, inError;
    const fs::path outPath = fs::weakly_canonical(out, outError), inPath = fs::weakly_canonical(in, inError);
    if (!outError && !inError && outPath == inPath) return true;
    std::error_code ec;
    return fs::exists(out, ec) && fs::equivalent(out, in, ec) && !ec;
}

std::vector<std::string> PerFileOptions(const Command& self, const ParsedArgs& parsed) {
    std::vector<std::string> options;
    for (const OptionSpec& option : self.options) {
        if (kBatchOnly.count(option.name) || !parsed.Has(option.name)) continue;
        const std::string* value = parsed.Value(option.name);
        options.push_back(std::string("--") + option.name + (value ? "=" + *value : ""));
    }
    return options;
}

// One file's conversion in progress: the child and the memory files its output goes to.
struct Child {
    pid_t pid = -1;
    size_t index = 0;
    std::string output;  // DIR/stem.ext
    int out = -1;
    int err = -1;
    bool bAlone = false;  // converted alone, with all the room
};

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Where input index is written: DIR/stem.ext.
std::string OutputOf(const BatchRequest& request, size_t index) {
    return (fs::path(request.outDir) / fs::path(request.inputs[index]).stem()).string() + "." + request.extension;
}

// Whether the output exists and was written after its input last changed.
bool IsCurrent(const std::string& out, const std::string& in) {
    std::error_code outError, inError;
    const auto outTime = fs::last_write_time(out, outError), inTime = fs::last_write_time(in, inError);
    return !outError && !inError && outTime > inTime;
}

// Starts the child that converts input index, with the environment env; 0, or the error that
// kept it from starting.
int Start(const BatchRequest& request, size_t index, char* const* env, Child& child) {
    const std::string& in = request.inputs[index];
    const std::string out = OutputOf(request, index);
    std::vector<std::string> args{"rastovec-cli", "convert", "--quiet"};
    if (request.nJobs > 1) args.insert(args.end(), {"--threads", "1"});
    args.insert(args.end(), request.perFile.begin(), request.perFile.end());
    // An input named like an option stays an operand: "./-x.bmp".
    args.push_back(in.starts_with("-") ? "./" + in : in);
    args.push_back(out.starts_with("-") ? "./" + out : out);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    child.index = index;
    child.output = out;
    child.out = ::memfd_create("rastovec-batch-out", MFD_CLOEXEC);
    child.err = ::memfd_create("rastovec-batch-err", MFD_CLOEXEC);
    if (child.out < 0 || child.err < 0) return errno;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, child.out, 1);
    posix_spawn_file_actions_adddup2(&actions, child.err, 2);
    const int spawned = ::posix_spawn(&child.pid, "/proc/self/exe", &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) child.pid = -1;
    return spawned;
}

// The batch's own line, "k/N files", redrawn in place.
class FilesLine {
public:
    FilesLine(bool bShown, size_t total) : m_bShown(bShown), m_total(total) { Draw(); }
    void Done() {
        ++m_done;
        Draw();
    }
    void End() {
        if (m_bShown) std::fputc('\n', stderr);
        m_bShown = false;
    }
    // A message takes the line's place; Done draws the line again below it.
    template <class F>
    void Around(F print) {
        if (m_bShown) std::fprintf(stderr, "\r%*s\r", 40, "");
        print();
        std::fflush(stdout);
    }
    size_t done() const { return m_done; }

private:
    void Draw() const {
        if (!m_bShown) return;
        std::fprintf(stderr, "\r%zu/%zu files", m_done, m_total);
        std::fflush(stderr);
    }
    bool m_bShown;
    size_t m_total;
    size_t m_done = 0;
};

// Prints each line of a file's messages (a failure's reason, a warning) after its name; how
// the conversion failed is said when there is none.
void ReportFailure(const std::string& in, const std::string& messages, const std::string& how);
size_t ReportMessages(const std::string& in, const std::string& messages) {
    size_t from = 0, lines = 0;
    while (from < messages.size()) {
        size_t end = messages.find('\n', from);
        if (end == std::string::npos) end = messages.size();
        const std::string line = messages.substr(from, end - from);
        // The child's own progress or blank lines carry no reason. A line the child began with
        // the file's name already says which file it is about.
        if (!line.empty() && line.find('\r') == std::string::npos) {
            if (line.starts_with(in + ": "))
                std::fprintf(stderr, "rastovec-cli convert: %s\n", line.c_str());
            else
                std::fprintf(stderr, "rastovec-cli convert: %s: %s\n", in.c_str(), line.c_str());
            ++lines;
        }
        from = end + 1;
    }
    return lines;
}

void ReportFailure(const std::string& in, const std::string& messages, const std::string& how) {
    if (ReportMessages(in, messages) == 0) std::fprintf(stderr, "rastovec-cli convert: %s: %s\n", in.c_str(), how.c_str());
}

}  // namespace

std::vector<OptionSpec> BatchOptions() {
    return {{"out-dir", OptionSpec::Kind::Value, "DIR"},
            {"format", OptionSpec::Kind::Value, "dxf|mif|di|asc|txt|arc|svg|gpkg|geojson|shp|fgb"},
            {"jobs", OptionSpec::Kind::Value, "N"},
            {"skip-existing"}};
}

bool IsBatch(const ParsedArgs& parsed) { return parsed.Has("out-dir"); }

bool ReadBatchRequest(const Command& self, const ParsedArgs& parsed, BatchRequest& request) {
    request.outDir = *parsed.Value("out-dir");
    if (request.outDir.empty()) return Refuse(self, "--out-dir needs a folder");
    if (parsed.Has("keep-processed")) return Refuse(self, "--keep-processed names one file; it does not go with --out-dir");
    if (parsed.Has("world-file")) return Refuse(self, "--world-file names one file; it does not go with --out-dir");
    if (const std::string* format = parsed.Value("format")) {
        if (!HasVectorFormatExtension("x." + *format) || format->find('.') != std::string::npos)
            return Refuse(self, "--format takes dxf, mif, di, asc, txt, arc, svg, gpkg, geojson, shp or fgb");
        request.extension = *format;
    }
    if (const std::string* jobs = parsed.Value("jobs")) {
        const auto [end, error] = std::from_chars(jobs->data(), jobs->data() + jobs->size(), request.nJobs);
        if (jobs->empty() || error != std::errc() || end != jobs->data() + jobs->size() || request.nJobs < 1 ||
            request.nJobs > 1024)
            return Refuse(self, "--jobs takes a whole number from 1 to 1024");
    }
    if (parsed.operands.empty()) return Refuse(self, "expects one or more input pictures with --out-dir");
    request.inputs = parsed.operands;
    std::map<std::string, std::string> stems;
    for (const std::string& in : request.inputs) {
        const std::string stem = fs::path(in).stem().string();
        if (stem.empty()) return Refuse(self, "'" + in + "' has no file name to name its output by");
        if (const auto [at, added] = stems.emplace(stem, in); !added)
            return Refuse(self, "'" + at->second + "' and '" + in + "' would both be written to " + stem + "." +
                                    request.extension);
        const fs::path out = fs::path(request.outDir) / (stem + "." + request.extension);
        for (const std::string& other : request.inputs)
            if (SameFile(out, other)) return Refuse(self, out.string() + " would overwrite the input '" + other + "'");
    }
    std::error_code ec;
    fs::create_directories(request.outDir, ec);
    if (ec || !fs::is_directory(request.outDir, ec))
        return Refuse(self, "--out-dir: cannot make the folder " + request.outDir);
    request.bProgress = parsed.Has("progress") || (!parsed.Has("quiet") && ::isatty(STDERR_FILENO));
    request.bSkipExisting = parsed.Has("skip-existing");
    request.perFile = PerFileOptions(self, parsed);
    if (const std::string* threads = parsed.Value("threads"); threads && request.nJobs == 1)
        request.perFile.push_back("--threads=" + *threads);
    return true;
}

void TakeMemoryShare() {
    const char* text = std::getenv(kShareVariable);
    if (!text) return;
    // "SHARE/WHOLE", in bytes.
    const char* end = text + std::strlen(text);
    core::MemoryShare share;
    const auto [slash, error] = std::from_chars(text, end, share.bytes);
    if (error == std::errc() && slash != text && slash != end && *slash == '/') {
        const auto [at, wholeError] = std::from_chars(slash + 1, end, share.whole);
        if (wholeError == std::errc() && at == end && at != slash + 1) core::SetMemoryShare(share);
    }
    ::unsetenv(kShareVariable);  // the conversion's own programs start with all of theirs
}

int ExitOfCommand(int code) {
    return code == kExitFailed && core::MemoryShareRefused() ? kExitNeedsItsShareAlone : code;
}

int RunBatch(const BatchRequest& request) {
    FilesLine line(request.bProgress, request.inputs.size());
    // The conversions run at once share the room; one that needed more than its share is
    // converted again at the end, alone, with all of it.
    std::vector<std::string> shared =
        ChildEnvironment(std::min(request.inputs.size(), static_cast<size_t>(request.nJobs)));
    std::vector<std::string> whole = ChildEnvironment(1);
    const auto pointers = [](std::vector<std::string>& entries) {
        std::vector<char*> env;
        for (std::string& e : entries) env.push_back(e.data());
        env.push_back(nullptr);
        return env;
    };
    std::vector<char*> sharedEnv = pointers(shared), wholeEnv = pointers(whole);
    std::vector<Child> running;
    std::vector<size_t> alone;  // the inputs to convert again, one at a time
    size_t next = 0, failed = 0, written = 0;
    bool bForwarded = false;
    const auto start = [&](size_t index, bool bAlone) {
        if (request.bSkipExisting && !bAlone && IsCurrent(OutputOf(request, index), request.inputs[index])) {
            ++written;
            line.Around([&] { std::printf("skipped: %s\n", OutputOf(request, index).c_str()); });
            line.Done();
            return;
        }
        Child child;
        child.bAlone = bAlone;
        if (const int error = Start(request, index, bAlone ? wholeEnv.data() : sharedEnv.data(), child); error != 0) {
            const std::string why = std::string("cannot start a conversion: ") + std::strerror(error);
            line.Around([&] { ReportFailure(request.inputs[index], why, why); });
            if (child.out >= 0) ::close(child.out);
            if (child.err >= 0) ::close(child.err);
            ++failed;
            line.Done();
        } else {
            running.push_back(child);
        }
    };
    while (next < request.inputs.size() || !running.empty() || !alone.empty()) {
        while (!WasInterrupted() && next < request.inputs.size() && running.size() < static_cast<size_t>(request.nJobs))
            start(next++, false);
        if (!WasInterrupted() && next == request.inputs.size() && running.empty() && !alone.empty()) {
            const size_t index = alone.front();
            alone.erase(alone.begin());
            start(index, true);
            continue;
        }
        if (WasInterrupted()) {
            next = request.inputs.size();  // no other file starts
            alone.clear();
            // A signal sent to this process alone reaches the children too; one from the
            // terminal reached them already, and a second one changes nothing.
            if (!bForwarded)
                for (const Child& child : running) ::kill(child.pid, InterruptedExitCode() - kExitSignalBase);
            bForwarded = true;
        }
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == ECHILD) {
            // No child is left to wait for, though some were counted as running.
            for (const Child& child : running) {
                ++failed;
                line.Around([&] { ReportFailure(request.inputs[child.index], "", "its conversion was lost"); });
                ::close(child.out);
                ::close(child.err);
                line.Done();
            }
            running.clear();
            continue;
        }
        if (pid <= 0) {
            const timespec pause{0, 20'000'000};  // a signal ends it early
            ::nanosleep(&pause, nullptr);
            continue;
        }
        const auto it = std::find_if(running.begin(), running.end(), [&](const Child& c) { return c.pid == pid; });
        if (it == running.end()) continue;
        const Child child = *it;
        running.erase(it);
        const std::string out = ReadAll(child.out), err = ReadAll(child.err);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kExitSignalBase + WTERMSIG(status);
        const std::string how = WIFEXITED(status) ? "failed with exit status " + std::to_string(code)
                                                  : std::string("stopped by signal ") + ::strsignal(WTERMSIG(status));
        const std::string& in = request.inputs[child.index];
        if (code == kExitNeedsItsShareAlone && !child.bAlone && !WasInterrupted()) {
            alone.push_back(child.index);  // its messages were of the share, not of the file
            continue;
        }
        if (code == kExitOk) {
            ++written;
            line.Around([&] {
                ReportMessages(in, err);  // warnings of a file that was converted
                std::fputs(out.c_str(), stdout);
            });
        } else if (WasInterrupted() && code > kExitSignalBase) {
            // A signal that came once the output was complete leaves it written, and says so.
            if (err.find(" " + child.output + " was written\n") != std::string::npos) ++written;
        } else {
            ++failed;
            line.Around([&] { ReportFailure(in, err, how); });
        }
        line.Done();
    }
    line.End();
    if (WasInterrupted())
        return ReportInterrupted(std::to_string(written) + " of " + std::to_string(request.inputs.size()) +
                                 " files written, the others were not");
    if (failed) std::fprintf(stderr, "rastovec-cli convert: %zu of %zu files failed\n", failed, request.inputs.size());
    return failed ? kExitFailed : kExitOk;
}

}  // namespace rastovec::cli

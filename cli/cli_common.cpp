// rastovec-cli: loading, saving and usage messages.
#include "cli/cli_common.h"

#include "core/binary_file.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <cstdio>

namespace rastovec::cli {

// The problem is printed through a length and pointer because a string_view need not end in a zero
// byte. The return value is always kExitUsage, so a command can report and leave in one statement,
// as in return UsageError(self, problem).
int UsageError(const Command& command, std::string_view problem) {
    std::fprintf(stderr, "rastovec-cli %s: %.*s\n", command.name, static_cast<int>(problem.size()), problem.data());
    std::fprintf(stderr, "usage: rastovec-cli %s %s\n", command.name, command.synopsis);
    return kExitUsage;
}

// Matches the whole name, case included, and gives null when nothing matches. The pointer leads
// into the cached list behind Commands(), so it stays valid only until another CommandRegistrar
// clears that list.
const Command* FindCommand(std::string_view name) {
    for (const Command& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

bool LoadPicture(const std::string& path, core::DibImage& image) {
    core::DiskFile file;
    const char* title = core::LoadResString(res::IDS_ERROR_LOADING_BITMAP);
    if (!file.Open(path, core::DiskFile::Mode::Read)) {
        std::fprintf(stderr, "%s\n%s: %s\n", title, path.c_str(), file.LastError().c_str());
        return false;
    }
    // A failed open is explained by the file, a failed read by the image, which is why the two
    // messages take their reason from different objects.
    if (!image.Read(file)) {
        std::fprintf(stderr, "%s\n%s: %s\n", title, path.c_str(), image.GetReadError());
        return false;
    }
    return true;
}

bool SavePicture(const std::string& path, const core::DibImage& image) {
    core::SafeSaveFile file;
    const char* title = core::LoadResString(res::IDS_ERROR_SAVING_BITMAP);
    if (!file.Open(path)) {
        std::fprintf(stderr, "%s\n%s: %s\n", title, path.c_str(), file.LastError().c_str());
        return false;
    }
    // Commit runs only after a complete write, so a failed Write never reaches it. The image can
    // fail without the file recording an error, hence the fallback text below.
    if (!image.Write(file) || !file.Commit()) {
        std::fprintf(stderr, "%s\n%s: %s\n", title, path.c_str(),
                     file.LastError().empty() ? "write failed" : file.LastError().c_str());
        return false;
    }
    return true;
}

}  // namespace rastovec::cli

#include "app/rasto_view.h"
#include "app/vector_file_commands.h"
#include "vectorio/vector_format.h"
#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace rastovec::cli {

namespace {
struct Registered {
    int order;
    Command command;
};
// A function-local static is built on first use. Registrars are static objects in several source
// files whose initialisation order is not fixed, so a plain global here might not exist yet when
// the first one runs.
std::vector<Registered>& Registry() {
    static std::vector<Registered> registry;
    return registry;
}
std::vector<Command>& SortedCommands() {
    static std::vector<Command> sorted;
    return sorted;
}

// Written by the signal handler and read by the cancel poll, hence atomic. Nothing here sets it
// back to false, so one Ctrl-C holds for the rest of the process.
std::atomic<bool> g_bInterrupted{false};
extern "C" void OnInterrupt(int) { g_bInterrupted.store(true); }

bool g_bProgressDrawn = false;

// The progress bar: one line on stderr, redrawn in place.
void DrawProgress(const core::HeadlessPlatform::ProgressState& s) {
    g_bProgressDrawn = true;
    const int span = s.upper - s.lower;
    // Widened to 64 bits before multiplying by 100, so large positions do not overflow; an empty
    // range counts as 0%. With lower 0, upper 200 and position 50 this gives 25, and 25 * 30 / 100
    // fills 7 of the 30 cells.
    int percent = span > 0 ? static_cast<int>((static_cast<int64_t>(s.position - s.lower) * 100) / span) : 0;
    percent = std::clamp(percent, 0, 100);
    const int filled = percent * 30 / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(30 - filled), '.');
    // The carriage return goes back to the line's start, and the padded, truncated fields keep the
    // width constant, so a shorter caption or status overwrites all of a longer one.
    std::fprintf(stderr, "\r%-28.28s [%s] %3d%% %-24.24s", s.caption.c_str(), bar.c_str(), percent, s.status.c_str());
    std::fflush(stderr);
}
}  // namespace

CommandRegistrar::CommandRegistrar(int order, Command command) {
    Registry().push_back({order, command});
    // Drops the sorted cache so that the next Commands() call includes this entry. Spans and
    // command pointers obtained earlier become invalid.
    SortedCommands().clear();
}

std::span<const Command> Commands() {
    auto& sorted = SortedCommands();
    if (sorted.empty()) {
        auto registry = Registry();
        // Sorts a copy, leaving the registry in registration order; commands with equal keys keep
        // that order. Keys 90, 70 and 80 come out as 70, 80, 90.
        std::stable_sort(registry.begin(), registry.end(),
                         [](const Registered& a, const Registered& b) { return a.order < b.order; });
        for (const auto& r : registry) sorted.push_back(r.command);
    }
    return sorted;
}

// Handles the first occurrence only and removes what it consumed from args. *bad is set but never
// cleared, so the caller must start it at false; value is untouched when the result is false.
bool TakeOption(std::vector<std::string>& args, std::string_view name, std::string& value, bool* bad) {
    const std::string flag = "--" + std::string(name);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            if (i + 1 >= args.size()) {
                if (bad) *bad = true;
                args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
                return false;
            }
            // The next argument is taken as the value whatever it looks like, even if it begins
            // with two dashes.
            value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return true;
        }
        // The equals sign is part of the comparison, so --threadsafe=1 is not taken for --threads.
        // An option ending in the equals sign counts as present with an empty value.
        if (args[i].starts_with(flag + "=")) {
            value = args[i].substr(flag.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool TakeFlag(std::vector<std::string>& args, std::string_view name) {
    const std::string flag = "--" + std::string(name);
    auto it = std::find(args.begin(), args.end(), flag);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

bool TakeCommonOptions(const Command& command, CommandContext& ctx) {
    std::string value;
    bool bad = false;
    if (TakeOption(ctx.args, "threads", value, &bad)) {
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        // The end pointer rejects trailing text such as 4x, and the empty test is needed because
        // strtol leaves the end at the terminator there too. A number too large for long is
        // clamped by strtol and then fails the upper bound.
        if (value.empty() || *end != '\0' || n < 1 || n > 1024) {
            UsageError(command, "--threads takes a whole number from 1 to 1024");
            return false;
        }
        core::SetWorkerThreads(static_cast<int>(n));
    }
    // Tested outside the branch above because TakeOption returns false for a missing value as well
    // as for an absent option; only bad tells them apart.
    if (bad) {
        UsageError(command, "--threads needs a value");
        return false;
    }
    const bool progress = TakeFlag(ctx.args, "progress");
    const bool quiet = TakeFlag(ctx.args, "quiet");
    if (progress && quiet) {
        UsageError(command, "--progress and --quiet exclude each other");
        return false;
    }
    const bool show = progress || (!quiet && ::isatty(STDERR_FILENO));
    if (show) ctx.platform.SetProgressListener(DrawProgress);
    return true;
}

void InstallInterruptAsCancel(core::HeadlessPlatform& platform) {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    // The handler only sets a flag; the actual stopping happens in ordinary code when the platform
    // polls it.
    platform.SetCancelPoll([] { return g_bInterrupted.load(); });
}

bool WasInterrupted() { return g_bInterrupted.load(); }

int RunPictureCommand(CommandContext& ctx, const std::string& in, const std::string& out,
                      const std::function<void(app::CRastoView&)>& command) {
    // Ctrl-C presses Cancel from here on, reading the picture included.
    InstallInterruptAsCancel(ctx.platform);
    app::CRastoDoc doc;
    if (!LoadPicture(in, doc.m_dibImage)) return kExitUsage;
    app::CRastoView view(doc);
    command(view);
    EndProgressLine();
    // A cancel leaves the picture unchanged or half changed; neither is the result.
    if (WasInterrupted()) {
        std::clearerr(stderr);  // a progress line cut short by the signal must not silence this
        std::fprintf(stderr, "rastovec-cli: interrupted; %s was not written\n", out.c_str());
        return kExitInterrupted;
    }
    if (!view.m_nLastResult) {
        std::fprintf(stderr, "%s\n", ctx.platform.StatusText(core::StatusPane::Message).c_str());
        return kExitFailed;
    }
    return SavePicture(out, doc.m_dibImage) ? kExitOk : kExitFailed;
}

bool HasVectorFormatExtension(const std::string& path) {
    const auto extension = vectorio::ExtensionOf(path);
    // The extension is upper-cased before the lookup, which makes the match independent of case; a
    // path without an extension gives false.
    return extension && vectorio::FindVectorFormat(vectorio::UpperAscii(*extension));
}

int WriteVectors(const app::CRastoDoc& doc, const std::string& out) {
    vectorio::VectorWriteOptions options;
    // A cancelled write must not leave a partial file, which the interruption message below relies
    // on.
    options.bKeepPartialOnCancel = false;
    vectorio::VectorWriteReport report;
    const int written = app::WriteVectorFile(doc, out, options, &report);
    EndProgressLine();
    // Only a result of exactly 1 is success; for anything else the report separates a cancel from
    // a failure.
    if (written == 1) return kExitOk;
    if (report.status == vectorio::VectorWriteStatus::Cancelled) {
        std::fprintf(stderr, "rastovec-cli: interrupted; %s left as it was\n", out.c_str());
        return kExitInterrupted;
    }
    std::fprintf(stderr, "%s\n", core::LoadResString(res::IDS_ERROR_SAVING_VECTOR_FILE));
    if (!report.error.empty()) std::fprintf(stderr, "%s: %s\n", out.c_str(), report.error.c_str());
    return kExitFailed;
}

void EndProgressLine() {
    if (!g_bProgressDrawn) return;
    std::fputc('\n', stderr);
    // Clearing the flag makes a repeated call harmless until another bar is drawn.
    g_bProgressDrawn = false;
}

}  // namespace rastovec::cli

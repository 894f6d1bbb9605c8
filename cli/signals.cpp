// rastovec-cli: signals as the Cancel button.
#include "cli/signals.h"

#include "cli/command.h"
#include "cli/progress.h"
#include "core/binary_file.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>

namespace rastovec::cli {

namespace {
std::atomic<int> g_nSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler stores into it");

// Keeps the first signal: a second Ctrl-C during the cleanup changes nothing.
extern "C" void OnSignal(int number) {
    int none = 0;
    g_nSignal.compare_exchange_strong(none, number);
}

void Install(int number, bool keepIgnored) {
    struct sigaction sa {};
    if (keepIgnored && ::sigaction(number, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) return;
    sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaddset(&sa.sa_mask, SIGHUP);
    // Reads and writes resume after the handler: a signal must not turn into a failed write.
    sa.sa_flags = SA_RESTART;
    ::sigaction(number, &sa, nullptr);
}
}  // namespace

void InstallInterruptHandlers() {
    Install(SIGINT, false);
    Install(SIGTERM, false);
    Install(SIGHUP, true);
}

bool WasInterrupted() { return g_nSignal.load() != 0; }

int InterruptedExitCode() { return kExitSignalBase + g_nSignal.load(); }

int ReportInterrupted(std::string_view left) {
    EndProgressLine();
    std::fprintf(stderr, "rastovec-cli: interrupted; %.*s\n", static_cast<int>(left.size()), left.data());
    return InterruptedExitCode();
}

std::string NotWritten(const std::string& path) {
    std::error_code ec;
    return path + (std::filesystem::exists(path, ec) ? " left as it was" : " was not written");
}

std::string WhatIsLeft(const std::string& path, core::TargetContent holds, const std::string& kept) {
    switch (holds) {
    case core::TargetContent::Old: return NotWritten(path);
    case core::TargetContent::New: return path + " was written";
    case core::TargetContent::Part: break;
    }
    return path + " holds only part of the output" + (kept.empty() ? "" : "; the whole of it is in " + kept);
}

}  // namespace rastovec::cli

// rastovec-cli: signals as the Cancel button.
#include "cli/signals.h"

#include "cli/command.h"
#include "cli/progress.h"
#include "core/binary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

namespace rastovec::cli {

namespace {
std::atomic<int> g_nSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler stores into it");
// The pipe the handler writes a byte into: its reading end, never read, stays readable from
// the first signal on, which ends every wait of an open for a FIFO's other end (in whatever
// thread the signal lands), where a restarted system call would wait on.
int g_nWakeWrite = -1;

// Keeps the first signal: a second Ctrl-C during the cleanup changes nothing.
extern "C" void OnSignal(int number) {
    int none = 0;
    g_nSignal.compare_exchange_strong(none, number);
    if (g_nWakeWrite >= 0) {
        const int saved = errno;
        const char byte = 1;
        (void)!::write(g_nWakeWrite, &byte, 1);  // a full pipe is awake already
        errno = saved;
    }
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
    if (int fds[2]; g_nWakeWrite < 0 && ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_nWakeWrite = fds[1];
        core::SetOpenCancelDescriptor(fds[0]);
    }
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

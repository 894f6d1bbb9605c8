// Test helper: runs a test body in a child process as a user without privileges, for what
// root is never refused (a folder whose mode forbids new files lets root make them anyway).
// Under root the child becomes nobody (65534); a test program run by another user stays that
// user. The body's text comes back to the test; "skip: why" when the child could not be made
// or could not give up root, which the test turns into a skip with that reason.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace rastovec::testing {

constexpr uid_t kNobody = 65534;

// Gives up root for good in this process; "" when done (or not root), else the reason.
inline std::string DropRoot() {
    if (::geteuid() != 0) return "";
    if (::setgroups(0, nullptr) != 0 && errno != EPERM) return std::string("setgroups: ") + std::strerror(errno);
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return std::string("cannot become nobody: ") + std::strerror(errno);
    if (::geteuid() == 0 || ::setuid(0) == 0) return "still root";
    return "";
}

// Runs body in a child process that first gives up root, and hands back what it returned.
inline std::string AsUnprivilegedChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "skip: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "skip: no fork";
    if (pid == 0) {
        ::close(fds[0]);
        const std::string dropped = DropRoot();
        const std::string result = dropped.empty() ? body() : "skip: " + dropped;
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
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed: " + result;
}

}  // namespace rastovec::testing

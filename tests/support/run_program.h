// Test helper: starts a program without a shell, with its output in files or its stderr on a
// descriptor of the test's, waits for it, and runs it to its end collecting exit status,
// standard output and standard error.
#pragma once

#include "tests/support/scratch_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace rastovec::testing {

// The program's path from the folders of PATH (the outside tools a test may use when they are
// installed); empty when no folder holds it.
inline std::string ProgramOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= folders.size();) {
        const size_t end = std::min(folders.find(':', from), folders.size());
        const std::string candidate = folders.substr(from, end - from) + "/" + program;
        if (end > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = end + 1;
    }
    return {};
}

struct ProgramRun {
    int status = -1;  // the exit status; 128 + signal when a signal ended it; -1 when it did not run
    std::string out;
    std::string err;
};

namespace detail {
inline std::vector<char*> Argv(std::vector<std::string>& all) {
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts program with args, stdin from /dev/null; stdout and stderr as set up by redirect on the
// spawn's file actions. Returns the child's pid, or -1 when it could not be started.
template <typename Redirect>
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, Redirect redirect) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = Argv(all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    redirect(actions);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
}  // namespace detail

// Starts program with args, stdin from /dev/null and stdout and stderr going to the given files
// (an empty path: /dev/null). Returns its pid, or -1 when it could not be started.
inline pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
                          const std::string& errPath) {
    return detail::Spawn(program, args, [&](posix_spawn_file_actions_t& actions) {
        const int flags = O_WRONLY | O_CREAT | O_TRUNC;
        posix_spawn_file_actions_addopen(&actions, 1, outPath.empty() ? "/dev/null" : outPath.c_str(), flags, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.empty() ? "/dev/null" : errPath.c_str(), flags, 0644);
    });
}

// Starts program with args, stdout to /dev/null and stderr onto errFd (the write end of a pipe,
// say); the child closes both ends of that pipe (errFd and otherFd) after taking stderr over.
inline pid_t SpawnProgramErrTo(const std::string& program, const std::vector<std::string>& args, int errFd,
                               int otherFd) {
    return detail::Spawn(program, args, [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
        posix_spawn_file_actions_addclose(&actions, errFd);
        if (otherFd >= 0) posix_spawn_file_actions_addclose(&actions, otherFd);
    });
}

// The exit status of a finished child; 128 + signal when a signal ended it, -1 on error.
inline int WaitExit(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Runs program with args to its end; its output goes through files in a scratch folder.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    const ScratchDir scratch;
    ProgramRun run;
    const std::string outPath = scratch / "stdout", errPath = scratch / "stderr";
    run.status = WaitExit(SpawnProgram(program, args, outPath, errPath));
    run.out = ReadFileText(outPath);
    run.err = ReadFileText(errPath);
    return run;
}

}  // namespace rastovec::testing

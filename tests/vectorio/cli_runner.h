// Runs rastovec-cli (or any program) from a test: with its output in files, or in the
// background for tests that send it signals.
#pragma once

#include "tests/vectorio/vector_fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace rastovec::testing {

// Starts program with args, stdout and stderr going to the given files; returns its pid or -1.
inline pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
                          const std::string& errPath) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code of a finished child; 128 + signal when a signal ended it, -1 on error.
inline int WaitExit(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs rastovec-cli with args to its end; its output is kept in files inside dir.
inline CliResult RunCli(const ScratchDir& dir, const std::vector<std::string>& args) {
    const std::string outPath = dir.Path().parent_path() / (dir.Path().filename().string() + ".out");
    const std::string errPath = dir.Path().parent_path() / (dir.Path().filename().string() + ".err");
    CliResult r;
    r.exitCode = WaitExit(SpawnProgram(RASTOVEC_CLI, args, outPath, errPath));
    r.out = ReadFileText(outPath);
    r.err = ReadFileText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return r;
}

}  // namespace rastovec::testing

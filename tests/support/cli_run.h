// Runs rastovec-cli from an end-to-end test through the shell (arguments quoted by the caller)
// and collects its exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace rastovec::testing {

struct CliRun {
    int status = -1;  // the exit status, -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

inline CliRun RunCliShell(const std::string& args) {
    static int serial = 0;
    const auto errPath = std::filesystem::temp_directory_path() /
                         ("rastovec-cli-err-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    CliRun run;
    FILE* pipe = ::popen((std::string(RASTOVEC_CLI) + " " + args + " 2>" + errPath.string()).c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) run.out.append(buf.data(), n);
    const int st = ::pclose(pipe);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream err(errPath);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace rastovec::testing

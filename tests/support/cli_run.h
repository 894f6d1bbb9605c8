// Test helper for the tests of the batch front end: runs rastovec-cli to its end, without a
// shell or with an argument line the shell splits, collecting exit status, standard output and
// standard error.
#pragma once

#ifndef RASTOVEC_CLI
#error "tests/support/cli_run.h serves test programs of layer cli (rastovec_test(... LAYER cli ...))"
#endif

#include "tests/support/run_program.h"

#include <string>
#include <vector>

namespace rastovec::testing {

using CliRun = ProgramRun;

// Runs rastovec-cli with these arguments (stderr is a file, so no progress bar by default).
inline CliRun RunCli(const std::vector<std::string>& args) { return RunProgram(RASTOVEC_CLI, args); }

// Runs rastovec-cli with an argument line the shell splits (the caller quotes what needs it).
inline CliRun RunCliShell(const std::string& args) {
    return RunProgram("/bin/sh", {"-c", std::string("exec '") + RASTOVEC_CLI + "' " + args});
}

}  // namespace rastovec::testing

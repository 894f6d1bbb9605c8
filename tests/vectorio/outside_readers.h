// The outside programs that read our vector files back in the tests: a shell command's output
// and exit status, and a Python that has ezdxf. A test skips itself when its program is missing.
#pragma once

#include "tests/support/run_program.h"

#include <string>

namespace rastovec::testing {

// Runs a shell command and returns its standard output; exitCode gets its exit status.
inline std::string Capture(const std::string& command, int& exitCode) {
    const ProgramRun run = RunProgram("/bin/sh", {"-c", command});
    exitCode = run.status;
    return run.out;
}

// A Python that has ezdxf: the first on the path, else the system's own; empty when none has.
inline std::string PythonWithEzdxf() {
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        int code = -1;
        Capture(std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1", code);
        if (code == 0) return python;
    }
    return {};
}

}  // namespace rastovec::testing

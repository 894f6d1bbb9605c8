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

// Whether GDAL's ogrinfo can be run.
inline bool HasOgrinfo() {
    int code = -1;
    Capture("ogrinfo --version >/dev/null 2>&1", code);
    return code == 0;
}

// ogrinfo's full listing of every layer of the file at path (stderr too); exitCode its status.
inline std::string OgrinfoListing(const std::string& path, int& exitCode) {
    return Capture("ogrinfo -ro -al " + path + " 2>&1", exitCode);
}

// Runs a Python script (no double quotes in it) with the file at path as its first argument.
inline std::string RunPythonScript(const std::string& python, const std::string& script, const std::string& path,
                                   int& exitCode) {
    return Capture(python + " -c \"" + script + "\" " + path, exitCode);
}

// An ezdxf script: reads the DXF file named by its first argument into `doc`, runs body, then
// prints "errors N", the error count of ezdxf's audit after its recovering read.
inline std::string EzdxfAudited(const std::string& body) {
    return "import sys, ezdxf\nfrom ezdxf import recover\ndoc = ezdxf.readfile(sys.argv[1])\n" + body +
           "doc, auditor = recover.readfile(sys.argv[1])\nprint('errors', len(auditor.errors))\n";
}

}  // namespace rastovec::testing

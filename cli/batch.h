// rastovec-cli convert of many pictures: every input converted into one folder as DIR/stem.ext,
// N files at a time, each by a rastovec-cli process of its own.
#pragma once

#include "cli/command.h"
#include "cli/options.h"

#include <string>
#include <vector>

namespace rastovec::cli {

// What a batch converts and how; perFile are the options every file's conversion takes.
struct BatchRequest {
    std::vector<std::string> inputs;
    std::string outDir;
    std::string extension = "dxf";  // without the dot
    int nJobs = 1;
    bool bProgress = false;          // "k/N files" on stderr
    bool bSkipExisting = false;      // an output newer than its input is kept, not converted again
    std::vector<std::string> perFile;
};

// The options of the batch form (--out-dir, --format, --jobs, --skip-existing), and whether
// the arguments use it.
std::vector<OptionSpec> BatchOptions();
bool IsBatch(const ParsedArgs& parsed);

// Reads the batch form: the options, the output names (DIR/stem.ext) and their checks, all
// before any work. False after a usage message for two inputs of the same stem, an output that
// would overwrite an input, a bad --format or --jobs, or an option that names one file.
bool ReadBatchRequest(const Command& self, const ParsedArgs& parsed, BatchRequest& request);

// A conversion that a batch started takes the share of the memory the batch handed it (each
// of several at once a part of the room there was); a process no batch started keeps to all of
// it. Called once at the start of every command.
void TakeMemoryShare();

// The exit status of a conversion that failed because its share of the memory was too small
// where all the room would have done: the batch converts that file again at the end, alone.
// Only a batch's own conversions use it.
constexpr int kExitNeedsItsShareAlone = 3;
// The exit status a command ends the process with: its own, or kExitNeedsItsShareAlone.
int ExitOfCommand(int code);

// Converts every input by a child rastovec-cli (convert IN OUT --quiet and the per-file
// options; --threads 1 and a share of the memory when more than one runs at a time; a file
// refused for its share is converted again at the end, alone with all the room). A file
// that fails is reported with its name and the child's messages, and the others go on. With
// bSkipExisting, an input whose output is newer than it is not converted ("skipped: OUT" on
// stdout), so that a run stopped part way can be started again. kExitOk;
// kExitFailed when any failed; after a signal, the files in progress are cancelled (none leaves
// a partial output), no other starts, and 128 + the signal's number.
int RunBatch(const BatchRequest& request);

}  // namespace rastovec::cli

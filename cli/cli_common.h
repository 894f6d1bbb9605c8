// Shared pieces of rastovec-cli's commands: exit codes, usage errors, the headless platform
// set up for a batch run, and loading and saving pictures.
#pragma once

#include "core/dib_image.h"
#include "core/headless_platform.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rastovec::app {
class CRastoDoc;
class CRastoView;
}

namespace rastovec::cli {

enum ExitCode : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

struct CommandContext {
    std::vector<std::string> args;  // the command's own arguments, options included
    core::HeadlessPlatform& platform;
};

struct Command {
    const char* name;
    const char* synopsis;  // what follows the name in the usage line
    const char* summary;
    int (*run)(CommandContext&);
};

// Every command, sorted by its order key, as --help lists them. Commands register themselves
// from their own source files with a static CommandRegistrar.
std::span<const Command> Commands();
struct CommandRegistrar {
    CommandRegistrar(int order, Command command);
};

// Options every image command takes, taken out of ctx.args by TakeCommonOptions:
//   --threads N   worker threads (default: all cores; 1 = none)
//   --progress / --quiet   force the progress bar on stderr on or off (default: when stderr
//                 is a terminal)
// Returns false (after a usage message) when an option is malformed.
bool TakeCommonOptions(const Command& command, CommandContext& ctx);

// Takes "--name VALUE" or "--name=VALUE" out of args; false when absent. *bad is set when the
// option is present without a value.
bool TakeOption(std::vector<std::string>& args, std::string_view name, std::string& value, bool* bad);
// Takes a flag "--name" out of args; true when it was there.
bool TakeFlag(std::vector<std::string>& args, std::string_view name);

// The common course of the picture commands: loads IN into a document, runs one view command
// on it (Ctrl-C is its Cancel button), and writes the changed picture to OUT with the input's
// depth and colour table. Exit 130 (OUT not written) after Ctrl-C, 1 with the command's status
// text when it failed, 2 when IN cannot be read.
int RunPictureCommand(CommandContext& ctx, const std::string& in, const std::string& out,
                      const std::function<void(app::CRastoView&)>& command);

// Whether a path ends in the extension of one of the vector formats (.dxf, .mif, .di, .asc,
// .txt, .arc, in any case).
bool HasVectorFormatExtension(const std::string& path);

// Writes the document's polylines to OUT in the format its extension names; a Ctrl-C leaves OUT
// as it was. kExitOk, kExitInterrupted, or kExitFailed after "Error Saving Vector File" and why.
int WriteVectors(const app::CRastoDoc& doc, const std::string& out);

// Ends the progress bar's line on stderr when a bar was drawn, so what follows starts on a line
// of its own; does nothing otherwise.
void EndProgressLine();

// Ctrl-C presses Cancel of the running operation (the platform polls it at every checkpoint).
void InstallInterruptAsCancel(core::HeadlessPlatform& platform);
bool WasInterrupted();

// Prints "usage: rastovec-cli NAME SYNOPSIS" and a hint on stderr; returns kExitUsage.
int UsageError(const Command& command, std::string_view problem);
const Command* FindCommand(std::string_view name);

// Reads a BMP; on failure prints "Error Loading Bitmap File" and the reason on stderr.
bool LoadPicture(const std::string& path, core::DibImage& image);
// Writes a BMP through a temporary file; on failure prints "Error Saving Bitmap File" and why.
bool SavePicture(const std::string& path, const core::DibImage& image);

}  // namespace rastovec::cli

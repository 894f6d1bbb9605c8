// rastovec-cli's commands: exit codes, what a command declares (name, options, operands,
// summary), the registry every cmd_*.cpp file adds itself to, and the usage messages.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rastovec::cli {

// 128 + the signal's number is what an interrupted run exits with (130 after Ctrl-C).
enum ExitCode : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitSignalBase = 128 };

// One option a command takes: "--name", "--name VALUE" (also "--name=VALUE"), or
// "--name[=VALUE]" where only the joined form carries a value.
struct OptionSpec {
    enum class Kind { Flag, Value, OptionalValue };
    const char* name;       // without the dashes
    Kind kind = Kind::Flag;
    const char* value = ""; // how the usage line calls the value ("N", "zhang-suen|stentiford")
    bool bRequired = false; // shown without brackets; the command itself says when it is missing
};

struct CommandContext {
    std::vector<std::string> args;  // the command's own arguments, options included
};

struct Command {
    const char* name;
    std::vector<OptionSpec> options;  // every option the command takes, in usage order
    const char* operands;             // what follows the options in the usage line
    const char* summary;
    int (*run)(CommandContext&);
};

// Every command, sorted by its order key, as --help lists them. Commands register themselves
// from their own source files with a static CommandRegistrar.
std::span<const Command> Commands();
struct CommandRegistrar {
    CommandRegistrar(int order, Command command);
};
const Command* FindCommand(std::string_view name);

// The options every image command takes: --threads N, --progress, --quiet.
std::vector<OptionSpec> RunOptions(std::vector<OptionSpec> own = {});

// What follows "rastovec-cli NAME" in the usage line: the options, then the operands.
std::string Synopsis(const Command& command);

// Prints "rastovec-cli NAME: PROBLEM" and "usage: rastovec-cli NAME SYNOPSIS" on stderr;
// returns kExitUsage.
int UsageError(const Command& command, std::string_view problem);

}  // namespace rastovec::cli

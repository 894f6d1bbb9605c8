// rastovec-cli's argument parsing: a command's arguments split into the options it declares
// and its operands, every other option refused by name, and the run options (worker threads,
// the progress bar) applied.
#pragma once

#include "cli/command.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rastovec::cli {

class ParsedArgs {
public:
    bool Has(std::string_view name) const;
    // The option's value, or null when the option is absent or was given without one.
    const std::string* Value(std::string_view name) const;
    void Add(std::string name, std::optional<std::string> value) { m_given.emplace_back(std::move(name), std::move(value)); }

    std::vector<std::string> operands;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_given;
};

// Splits args by the command's options: "--name VALUE" and "--name=VALUE" for an option with
// a value, "--name" for a flag, "--name=VALUE" for an optional value; everything not starting
// with '-' (and "-" alone) is an operand. False after a usage message for an option the command
// does not take ("unknown option --bogus"), a value missing or given to a flag, or an option
// given twice.
bool ParseArguments(const Command& command, const std::vector<std::string>& args, ParsedArgs& parsed);

// False after a usage message ("expects ...") unless there are exactly count operands.
bool CheckOperands(const Command& command, const ParsedArgs& parsed, size_t count, std::string_view what);

// Applies --threads N (worker threads; default all cores) and --progress / --quiet (the
// progress bar on stderr forced on or off; default: when stderr is a terminal). False after a
// usage message when they are malformed.
bool ApplyRunOptions(const Command& command, const ParsedArgs& parsed);

}  // namespace rastovec::cli

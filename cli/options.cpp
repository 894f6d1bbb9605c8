// rastovec-cli: splitting a command's arguments into options and operands.
#include "cli/options.h"

#include "cli/progress.h"
#include "core/parallel.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace rastovec::cli {

namespace {
// Turns a command's raw arguments into a ParsedArgs and checks them against what the command
// declares. ParseArguments fills the object first; CheckOperands and ApplyRunOptions then only
// read it, the latter passing its results to the worker pool and the progress bar. A failed step
// reports through UsageError and returns false, so the caller has only to stop.
const OptionSpec* FindOption(const Command& command, std::string_view name) {
    for (const OptionSpec& option : command.options)
        if (name == option.name) return &option;
    return nullptr;
}

bool Refused(const Command& command, const std::string& problem) {
    UsageError(command, problem);
    return false;
}
}  // namespace

bool ParsedArgs::Has(std::string_view name) const {
    return std::any_of(m_given.begin(), m_given.end(), [&](const auto& g) { return g.first == name; });
}

const std::string* ParsedArgs::Value(std::string_view name) const {
    // The pointer returned leads into m_given, so a later Add may leave it dangling.
    for (const auto& g : m_given)
        if (g.first == name) return g.second ? &*g.second : nullptr;
    return nullptr;
}

bool ParseArguments(const Command& command, const std::vector<std::string>& args, ParsedArgs& parsed) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        const size_t equals = arg.find('=');
        // Without '=' equals is npos and substr takes the whole argument; "--threads=4" gives the
        // flag "--threads" and, below, the value "4".
        const std::string flag = arg.substr(0, equals);
        const OptionSpec* option = arg.starts_with("--") ? FindOption(command, std::string_view(flag).substr(2)) : nullptr;
        if (!option) return Refused(command, "unknown option " + flag);
        if (parsed.Has(option->name)) return Refused(command, flag + " given twice");
        std::optional<std::string> value;
        // "--name=" yields a value that is present but empty: a Flag refuses it, and a Value
        // option accepts it without taking the next argument.
        if (equals != std::string::npos) value = arg.substr(equals + 1);
        switch (option->kind) {
            case OptionSpec::Kind::Flag:
                if (value) return Refused(command, flag + " takes no value");
                break;
            case OptionSpec::Kind::Value:
                // The next argument is taken whatever it looks like, even with a leading '-'; ++i
                // keeps the loop from reading it again.
                if (!value && i + 1 < args.size()) value = args[++i];
                if (!value) return Refused(command, flag + " needs a value");
                break;
            // The next argument is left alone here, so in "--name x" the x becomes an operand.
            case OptionSpec::Kind::OptionalValue: break;
        }
        parsed.Add(option->name, std::move(value));
    }
    return true;
}

bool CheckOperands(const Command& command, const ParsedArgs& parsed, size_t count, std::string_view what) {
    if (parsed.operands.size() == count) return true;
    UsageError(command, "expects " + std::string(what));
    return false;
}

bool ApplyRunOptions(const Command& command, const ParsedArgs& parsed) {
    if (const std::string* value = parsed.Value("threads")) {
        char* end = nullptr;
        const long n = std::strtol(value->c_str(), &end, 10);
        // The empty test is needed because strtol leaves end on the terminator for "" too. "8x"
        // stops at the x, and an overflowing number comes back as LONG_MAX or LONG_MIN, which the
        // range refuses.
        if (value->empty() || *end != '\0' || n < 1 || n > 1024) {
            UsageError(command, "--threads takes a whole number from 1 to 1024");
            return false;
        }
        core::SetWorkerThreads(static_cast<int>(n));
    }
    const bool progress = parsed.Has("progress");
    const bool quiet = parsed.Has("quiet");
    if (progress && quiet) {
        UsageError(command, "--progress and --quiet exclude each other");
        return false;
    }
    ShowProgressBar(progress || (!quiet && ::isatty(STDERR_FILENO)));
    return true;
}

}  // namespace rastovec::cli

// rastovec-cli: the command registry and the usage messages.
#include "cli/command.h"

#include <algorithm>
#include <cstdio>

namespace rastovec::cli {

namespace {
// Collects commands from static registrars and serves them in the order of their keys.
// Registration appends to one list; the first call of Commands() afterwards builds a second,
// sorted list, which lookup by name and the help read. The usage text is put together from the
// same option declarations that the parser checks against.
struct Registered {
    int order;
    Command command;
};
std::vector<Registered>& Registry() {
    // Built on first use, so registrars in other source files can run in any order of static
    // initialisation.
    static std::vector<Registered> registry;
    return registry;
}
std::vector<Command>& SortedCommands() {
    static std::vector<Command> sorted;
    return sorted;
}

std::string OptionUsage(const OptionSpec& option) {
    std::string text = std::string("--") + option.name;
    if (option.kind == OptionSpec::Kind::Value) text += std::string(" ") + option.value;
    if (option.kind == OptionSpec::Kind::OptionalValue) text += std::string("[=") + option.value + "]";
    return option.bRequired ? text : "[" + text + "]";
}
}  // namespace

CommandRegistrar::CommandRegistrar(int order, Command command) {
    Registry().push_back({order, std::move(command)});
    // Forces a new sort on the next call; spans and pointers taken from the old list are no longer
    // valid.
    SortedCommands().clear();
}

std::span<const Command> Commands() {
    auto& sorted = SortedCommands();
    if (sorted.empty()) {
        auto registry = Registry();
        // Equal keys keep the order of registration.
        std::stable_sort(registry.begin(), registry.end(),
                         [](const Registered& a, const Registered& b) { return a.order < b.order; });
        for (const auto& r : registry) sorted.push_back(r.command);
    }
    return sorted;
}

const Command* FindCommand(std::string_view name) {
    for (const Command& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

std::vector<OptionSpec> RunOptions(std::vector<OptionSpec> own) {
    std::vector<OptionSpec> all = {{"threads", OptionSpec::Kind::Value, "N"}, {"progress"}, {"quiet"}};
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

std::string Synopsis(const Command& command) {
    std::string text;
    for (const OptionSpec& option : command.options) text += OptionUsage(option) + " ";
    return text + command.operands;
}

int UsageError(const Command& command, std::string_view problem) {
    // A string_view need not end in a null, so its length is passed along.
    std::fprintf(stderr, "rastovec-cli %s: %.*s\n", command.name, static_cast<int>(problem.size()), problem.data());
    std::fprintf(stderr, "usage: rastovec-cli %s %s\n", command.name, Synopsis(command).c_str());
    return kExitUsage;
}

}  // namespace rastovec::cli

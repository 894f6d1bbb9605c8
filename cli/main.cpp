// rastovec-cli: the batch front end. It runs the operations the desktop's commands run, with
// the messages they report on stderr and the exit codes 0 (done), 1 (the operation failed),
// 2 (bad usage or an unreadable input) and 128 + the signal's number when SIGINT (Ctrl-C),
// SIGTERM or SIGHUP stopped it.
#include "cli/batch.h"
#include "cli/command.h"
#include "cli/signals.h"

#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {
void PrintHelp(std::FILE* out) {
    std::fprintf(out, "usage: rastovec-cli COMMAND [OPTIONS] OPERANDS...\n"
                      "       rastovec-cli --help | --version | COMMAND --help\n\n"
                      "Rastovec turns scanned line drawings (BMP, PNG, TIFF) into vector polylines.\n\nCommands:\n");
    for (const Command& c : Commands())
        std::fprintf(out, "  %s %s\n      %s\n", c.name, Synopsis(c).c_str(), c.summary);
    std::fprintf(out, "\nExit status: 0 done, 1 the operation failed, 2 bad usage or unreadable input, "
                      "128 + the signal's number when interrupted (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).\n");
}
}  // namespace

}  // namespace rastovec::cli

int main(int argc, char** argv) {
    using namespace rastovec;
    if (argc < 2) {
        std::fprintf(stderr, "usage: rastovec-cli COMMAND [OPTIONS] OPERANDS... (try --help)\n");
        return cli::kExitUsage;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        cli::PrintHelp(stdout);
        return cli::kExitOk;
    }
    if (first == "--version") {
        std::printf("rastovec-cli %s\n", RASTOVEC_VERSION);
        return cli::kExitOk;
    }
    const cli::Command* command = cli::FindCommand(first);
    if (!command) {
        if (first.size() > 1 && first[0] == '-')
            std::fprintf(stderr, "rastovec-cli: unknown option %s\n", first.substr(0, first.find('=')).c_str());
        else
            std::fprintf(stderr, "rastovec-cli: unknown command '%s'\n", first.c_str());
        std::fprintf(stderr, "usage: rastovec-cli COMMAND [OPTIONS] OPERANDS... (try --help)\n");
        return cli::kExitUsage;
    }
    cli::CommandContext ctx{{argv + 2, argv + argc}};
    for (const std::string& a : ctx.args)
        if (a == "--help") {
            std::printf("usage: rastovec-cli %s %s\n  %s\n", command->name, cli::Synopsis(*command).c_str(),
                        command->summary);
            return cli::kExitOk;
        }
    cli::TakeMemoryShare();
    // From here on a signal is the Cancel button, for every command and before its first read.
    cli::InstallInterruptHandlers();
    return cli::ExitOfCommand(command->run(ctx));
}

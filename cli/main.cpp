// rastovec-cli: the batch front end. It runs the same model as the desktop, headless, with
// warnings on stderr and the exit codes 0 (done), 1 (the operation failed), 2 (bad usage or an
// unreadable input) and 130 (interrupted).
#include "cli/cli_common.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace rastovec::cli {

namespace {
void PrintHelp(std::FILE* out) {
    std::fprintf(out, "usage: rastovec-cli COMMAND [OPTIONS] FILES...\n"
                      "       rastovec-cli --help | --version\n\n"
                      "Rastovec turns scanned line drawings (BMP) into vector polylines.\n\nCommands:\n");
    for (const Command& c : Commands()) std::fprintf(out, "  %-10s %s\n             %s\n", c.name, c.synopsis, c.summary);
    std::fprintf(out, "\nImage commands also take --threads N, --progress and --quiet.\n"
                      "Exit status: 0 done, 1 the operation failed, 2 bad usage or unreadable input, "
                      "130 interrupted.\n");
}
}  // namespace

}  // namespace rastovec::cli

int main(int argc, char** argv) {
    using namespace rastovec;
    if (argc < 2) {
        std::fprintf(stderr, "usage: rastovec-cli COMMAND [OPTIONS] FILES... (try --help)\n");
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
        std::fprintf(stderr, "rastovec-cli: unknown command '%s'\n", first.c_str());
        std::fprintf(stderr, "usage: rastovec-cli COMMAND [OPTIONS] FILES... (try --help)\n");
        return cli::kExitUsage;
    }
    core::HeadlessPlatform platform;
    platform.SetEcho(stderr, false);
    platform.SetRecording(false);
    platform.SetBeforeEcho(cli::EndProgressLine);  // a message starts on a line of its own
    platform.SetDefaultAnswer(core::MessageBoxAnswer::Yes);
    core::ScopedPlatform installed(platform);
    cli::CommandContext ctx{{argv + 2, argv + argc}, platform};
    for (const std::string& a : ctx.args)
        if (a == "--help") {
            std::printf("usage: rastovec-cli %s %s\n  %s\n", command->name, command->synopsis, command->summary);
            return cli::kExitOk;
        }
    return command->run(ctx);
}

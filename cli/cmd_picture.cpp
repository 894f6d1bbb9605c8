// rastovec-cli commands on whole pictures: info and copy.
#include "cli/cli_common.h"

#include <cstdio>

namespace rastovec::cli {

int RunInfo(CommandContext& ctx) {
    const Command& self = *FindCommand("info");
    if (ctx.args.size() != 1 || ctx.args[0].starts_with("-")) return UsageError(self, "expects one BMP file");
    core::DibImage image;
    if (!LoadPicture(ctx.args[0], image)) return kExitUsage;
    std::printf("width: %d\n", image.GetWidth());
    std::printf("height: %d\n", image.GetHeight());
    std::printf("depth: %u\n", unsigned{image.GetBitCount()});
    std::printf("colours: %u\n", image.GetColorCount());
    std::printf("stride: %d\n", image.GetStride());
    std::printf("bits size: %d\n", image.GetBitsSize());
    return kExitOk;
}

int RunCopy(CommandContext& ctx) {
    const Command& self = *FindCommand("copy");
    if (ctx.args.size() != 2 || ctx.args[0].starts_with("-") || ctx.args[1].starts_with("-"))
        return UsageError(self, "expects an input and an output file");
    core::DibImage image;
    if (!LoadPicture(ctx.args[0], image)) return kExitUsage;
    return SavePicture(ctx.args[1], image) ? kExitOk : kExitFailed;
}

namespace {
CommandRegistrar info(10, {"info", "FILE.bmp", "print a picture's width, height, depth, colours, stride and bits size",
                           RunInfo});
CommandRegistrar copy(20, {"copy", "IN.bmp OUT.bmp", "read a picture and write it back as a BMP file", RunCopy});
}  // namespace

}  // namespace rastovec::cli

// rastovec-cli commands on whole pictures: info and copy. Both read the picture as the desktop
// opens a document; copy saves it back as the desktop's Save Image As does.
#include "cli/georef_options.h"
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/signals.h"

#include <cstdio>

namespace rastovec::cli {

namespace {

// Checks the arguments, then the georeferencing options, then opens the picture, and prints one
// "name: value" line per property. The operand count has to be checked before operands[0] is used.
int RunInfo(CommandContext& ctx) {
    const Command& self = *FindCommand("info");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !CheckOperands(self, parsed, 1, "one BMP file")) return kExitUsage;
    GeorefChoice georef;
    // A status of 0 or more is an exit code and ends the run; a negative one means go on.
    if (const int status = ReadGeorefOptions(self, parsed, parsed.operands[0], georef); status >= 0) return status;
    core::DibImage image;
    if (!OpenPicture(parsed.operands[0], image)) return NotRead("nothing printed");
    // The last look at the signal before printing starts, so that "nothing printed" is true.
    if (WasInterrupted()) return ReportInterrupted("nothing printed");
    std::printf("width: %d\n", image.GetWidth());
    std::printf("height: %d\n", image.GetHeight());
    // The braces widen the bit count to the unsigned that %u expects, and would not compile if the
    // conversion could lose value.
    std::printf("depth: %u\n", unsigned{image.GetBitCount()});
    std::printf("colours: %u\n", image.GetColorCount());
    std::printf("stride: %d\n", image.GetStride());
    std::printf("bits size: %d\n", image.GetBitsSize());
    PrintGeoreferencing(georef, image);
    // Pushes out what stdout still buffers, so that a write failing here, on a full disk for
    // instance, shows in the exit code.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

// Skips ApplyRunOptions, as the command is registered below with an empty option list. The picture
// goes from OpenPicture to FinishWithPicture with no operation between.
int RunCopy(CommandContext& ctx) {
    const Command& self = *FindCommand("copy");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !CheckOperands(self, parsed, 2, "an input and an output file"))
        return kExitUsage;
    core::DibImage image;
    // NotWritten words the consequence for the output path, and NotRead turns it into the exit
    // status.
    if (!OpenPicture(parsed.operands[0], image)) return NotRead(NotWritten(parsed.operands[1]));
    return FinishWithPicture(image, parsed.operands[1]);
}

CommandRegistrar info(10, {"info", GeorefOptions(false), "FILE.bmp", "print a picture's width, height, depth, colours, stride and bits size, and its georeferencing (GeoTIFF tags, a world file beside it, or the options')",
                           RunInfo});
CommandRegistrar copy(20, {"copy", {}, "IN.bmp OUT.bmp", "read a picture and write it back (as PNG or TIFF when OUT ends in .png, .tif or .tiff, else BMP)", RunCopy});

}  // namespace

}  // namespace rastovec::cli

// rastovec-cli edges and deskew: simple edge detection (black edges one pixel wide on white)
// and the straightening of a skewed picture, by the raster operations the desktop's commands
// run; the output keeps the input's depth and colour table.
#include "app/data_exchange.h"
#include "cli/options.h"
#include "cli/picture_io.h"
#include "core/message.h"
#include "core/number_text.h"
#include "ops/raster_ops.h"
#include "res/string_ids.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace rastovec::cli {

namespace {

// Options are read first, then the operands are counted, and only then does RunPictureCommand open
// files, so a bad threshold is reported before any picture is read.
int RunEdges(CommandContext& ctx) {
    const Command& self = *FindCommand("edges");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed)) return kExitUsage;
    // Starts with the default threshold, which stays in force when --threshold is not given.
    ops::SimpleEdgeSettings settings;
    if (const std::string* text = parsed.Value("threshold")) {
        double value = 0;
        // The rule accepts whole numbers from 0 to 255, both ends included. The number arrives as
        // a double, and in that range the cast to int32_t below is exact.
        if (app::ReadField(*text, app::FieldRule{app::FieldKind::Int, true, 0, 255}, &value) != 0)
            return UsageError(self, "--threshold takes a whole number from 0 to 255");
        settings.nThreshold = static_cast<int32_t>(value);
    }
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    return RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_EDGE_DETECTION_FAILED,
                             [settings](core::DibImage& image, core::ProgressSink& progress) {
                                 return ops::SimpleEdges(image, settings, progress);
                             });
}

// An angle as the user reads it: to the hundredth of a degree, never "-0".
std::string AngleText(double degrees) { return core::FormatGeneral(std::round(degrees * 100.0) / 100.0 + 0.0, 8); }

// Works like RunEdges up to the operation, then also prints the angle used. That line needs facts
// from inside the callback, which the exit status does not carry.
int RunDeskew(CommandContext& ctx) {
    const Command& self = *FindCommand("deskew");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed)) return kExitUsage;
    // Without --angle the settings keep their default, and the operation looks for the skew
    // itself.
    ops::DeskewSettings settings;
    if (const std::string* text = parsed.Value("angle")) {
        double value = 0;
        if (app::ReadField(*text, app::FieldRule{app::FieldKind::Double, true, -45, 45}, &value) != 0)
            return UsageError(self, "--angle takes a number of degrees from -45 to 45");
        settings.angle = value;
    }
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    // Both variables live outside the callback, which captures them by reference, so they can be
    // read after RunPictureCommand returns.
    ops::DeskewInfo info;
    bool done = false;
    const int status = RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_DESKEW_FAILED,
                                         [&](core::DibImage& image, core::ProgressSink& progress) {
                                             const ops::Result result = ops::Deskew(image, settings, progress, &info);
                                             // Any outcome other than Done leaves the flag false
                                             // and so suppresses the angle line.
                                             done = result.outcome == ops::Outcome::Done;
                                             return result;
                                         });
    // Both tests are needed: done speaks for the operation alone, status for the whole command
    // including the saving of the output.
    if (status == kExitOk && done) {
        // Rounded for reading: 1.23456 becomes 1.23, and -0.004 becomes a plain zero. The named
        // string also keeps the pointer passed below valid while the message is in use.
        const std::string angle = AngleText(info.fUsed);
        const core::Message message = core::FormattedMessage(
            info.bMeasured ? res::IDS_DESKEW_DONE_FMT : res::IDS_DESKEW_GIVEN_DONE_FMT, angle.c_str());
        std::printf("%s\n", message.Text().c_str());
        std::fflush(stdout);
    }
    return status;
}

// The 40 in this help text repeats the default held in SimpleEdgeSettings, so the two must change
// together.
CommandRegistrar edges(72, {"edges", RunOptions({{"threshold", OptionSpec::Kind::Value, "T"}}), "IN.bmp OUT.bmp",
                            "outline regions by the Sobel gradient: black edges one pixel wide on white "
                            "(a grey step of at least T, 40 unless given)",
                            RunEdges});

// The 15 degrees are the reach of the search; an angle given by hand may go from -45 to 45, as
// RunDeskew checks.
CommandRegistrar deskew(74, {"deskew", RunOptions({{"angle", OptionSpec::Kind::Value, "DEG"}}), "IN.bmp OUT.bmp",
                             "straighten a skewed picture: the skew of its line work found within 15 degrees "
                             "(or the one given, counter-clockwise positive), turned back about the centre",
                             RunDeskew});

}  // namespace

}  // namespace rastovec::cli

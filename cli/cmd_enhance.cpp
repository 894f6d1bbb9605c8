// rastovec-cli commands of image enhancement: grey, threshold and histogram, by the picture
// operations the desktop's commands run.
#include "app/data_exchange.h"
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/signals.h"
#include "enhance/grey_threshold.h"
#include "ops/picture_ops.h"
#include "res/string_ids.h"

#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {

// "R,G,B": exactly three integers from 0 to 255, each as the threshold dialog's edit boxes
// take it; packed as the dialog packs its bounds.
bool ParseColourTriple(const std::string& text, uint32_t* packed) {
    // The loop takes one number per turn and must find a comma after the first two and none after
    // the third. So "1,2" fails on its second turn, "1,2,3,4" on its third, and "10,20,30" passes.
    uint8_t bytes[3] = {};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i == 2;
        if (last != (comma == std::string::npos)) return false;
        const size_t end = last ? text.size() : comma;
        double value = 0;
        // ReadField returns 0 when it accepts the text. The Byte rule has to refuse anything
        // outside 0 to 255, because the cast to uint8_t below makes no range check of its own.
        if (app::ReadField(text.substr(start, end - start), app::FieldRule{app::FieldKind::Byte}, &value) != 0)
            return false;
        bytes[i] = static_cast<uint8_t>(value);
        // Steps over the comma. After the third number this lies past the end of the text, but the
        // loop is over and start is not read again.
        start = end + 1;
    }
    *packed = enhance::PackColour(bytes[0], bytes[1], bytes[2]);
    // *packed is written only on this path, so a refused text leaves the caller's bound as it was.
    return true;
}

// Arguments, run options and operand count are settled before any file is touched.
// RunPictureCommand then gets the two paths, the message for a failure and the operation as a
// callback, and its result is the exit status.
int RunGrey(CommandContext& ctx) {
    const Command& self = *FindCommand("grey");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed) ||
        !CheckOperands(self, parsed, 2, "an input and an output file"))
        return kExitUsage;
    return RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_GREY_SCALE_FAILED,
                             [](core::DibImage& image, core::ProgressSink& progress) { return ops::Grey(image, progress); });
}

// Reads --lower or --upper; false after a usage message when it is missing or malformed.
bool ReadBound(const Command& self, const ParsedArgs& parsed, const char* name, uint32_t* packed) {
    const std::string* value = parsed.Value(name);
    // The null test comes first, since a missing option has no string to parse. Missing and
    // malformed values share one message.
    if (!value || !ParseColourTriple(*value, packed)) {
        UsageError(self, std::string("--") + name + " takes R,G,B with three integers from 0 to 255");
        return false;
    }
    return true;
}

int RunThreshold(CommandContext& ctx) {
    const Command& self = *FindCommand("threshold");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed)) return kExitUsage;
    ops::ThresholdSettings settings;
    // The bounds are read in this order and || stops at the first bad one, so a run with two bad
    // bounds gets one message, about --lower.
    if (!ReadBound(self, parsed, "lower", &settings.lower) || !ReadBound(self, parsed, "upper", &settings.upper))
        return kExitUsage;
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    return RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_THRESHOLDING_FAILED,
                             [settings](core::DibImage& image, core::ProgressSink& progress) {
                                 return ops::Threshold(image, settings, progress);
                             });
}

// Opens the picture itself instead of going through RunPictureCommand, because the result is text
// on stdout and there is no output file.
int RunHistogram(CommandContext& ctx) {
    const Command& self = *FindCommand("histogram");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed) ||
        !CheckOperands(self, parsed, 1, "one BMP file"))
        return kExitUsage;
    core::DibImage image;
    if (!OpenPicture(parsed.operands[0], image)) return NotRead("nothing printed");
    ops::Histograms histograms{};  // a picture without pixels counts nothing
    ops::CountHistograms(image, histograms);
    // Asked after the counting and before the first printf, so a run interrupted by then leaves
    // stdout empty, as its message says.
    if (WasInterrupted()) return ReportInterrupted("nothing printed");
    for (const auto& channel : histograms) {
        // The space goes before each count but the first, so a line neither starts nor ends with
        // one: counts 5, 0, 7 print as "5 0 7".
        for (size_t v = 0; v < channel.size(); ++v) std::printf(v ? " %d" : "%d", channel[v]);
        std::printf("\n");
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

// The name must stay equal to the one RunGrey passes to FindCommand, whose result is dereferenced
// at once.
CommandRegistrar grey(30, {"grey", RunOptions(), "IN.bmp OUT.bmp", "convert a picture of 8 or 24 bits to grey scale",
                           RunGrey});
CommandRegistrar threshold(40, {"threshold",
                                RunOptions({{"lower", OptionSpec::Kind::Value, "R,G,B", true},
                                            {"upper", OptionSpec::Kind::Value, "R,G,B", true}}),
                                "IN.bmp OUT.bmp",
                                "turn white every colour outside the range (palette pictures: their colour table)",
                                RunThreshold});
CommandRegistrar histogram(50, {"histogram", RunOptions(), "IN.bmp",
                                "print the red, green and blue histograms: three lines of 256 counts", RunHistogram});

}  // namespace

}  // namespace rastovec::cli

// rastovec-cli canny: Canny edge detection, the outlines of a picture's regions as black lines
// one pixel wide on white. The three settings come from the options, each read as the
// desktop's parameter dialog reads its field (defaults: the desktop's, sigma 4, high 5, low
// 3), and the edge detection is the operation the desktop's command runs; the output keeps
// the input's depth and colour table.
#include "app/data_exchange.h"
#include "cli/options.h"
#include "cli/picture_io.h"
#include "ops/extract_ops.h"
#include "res/string_ids.h"

#include <string>

namespace rastovec::cli {

namespace {

// Reads --sigma, --high and --low as the parameter dialog's fields take them; a message names
// what is wrong.
bool ReadCannyOptions(const ParsedArgs& parsed, ops::CannySettings& settings, std::string& problem) {
    // Each value as the parameter dialog's edit box of that kind takes it.
    const auto read = [&parsed](const char* name, app::FieldKind kind, double* value) {
        const std::string* text = parsed.Value(name);
        return !text || app::ReadField(*text, app::FieldRule{kind}, value) == 0;
    };
    double sigma = settings.fSigma, high = settings.nHigh, low = settings.nLow;
    if (!read("sigma", app::FieldKind::Float, &sigma)) {
        problem = "--sigma takes a number";
        return false;
    }
    if (!read("high", app::FieldKind::Int, &high)) {
        problem = "--high takes a whole number";
        return false;
    }
    if (!read("low", app::FieldKind::Int, &low)) {
        problem = "--low takes a whole number";
        return false;
    }
    settings.fSigma = static_cast<float>(sigma);
    settings.nHigh = static_cast<int32_t>(high);
    settings.nLow = static_cast<int32_t>(low);
    return true;
}

int RunCanny(CommandContext& ctx) {
    const Command& self = *FindCommand("canny");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed)) return kExitUsage;
    ops::CannySettings settings;
    std::string problem;
    if (!ReadCannyOptions(parsed, settings, problem)) return UsageError(self, problem);
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    return RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_EDGE_DETECTION_FAILED,
                             [settings](core::DibImage& image, core::ProgressSink& progress) {
                                 return ops::Canny(image, settings, progress);
                             });
}

CommandRegistrar canny(70, {"canny",
                            RunOptions({{"sigma", OptionSpec::Kind::Value, "S"},
                                        {"high", OptionSpec::Kind::Value, "H"},
                                        {"low", OptionSpec::Kind::Value, "L"}}),
                            "IN.bmp OUT.bmp",
                            "outline regions with Canny edge detection: black edges one pixel wide on white "
                            "(sigma 4, high 5, low 3 unless given; high below low estimates both)",
                            RunCanny});

}  // namespace

}  // namespace rastovec::cli

// rastovec-cli canny: Canny edge detection, the outlines of a picture's regions as black lines
// one pixel wide on white. It sets the three Canny settings from the options (defaults: the
// application's, sigma 4, high 5, low 3) and runs the view's command on a headless document,
// so the batch tool does exactly what the desktop does; the output keeps the input's depth and
// colour table.
#include "app/data_exchange.h"
#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "cli/options.h"
#include "cli/picture_io.h"

#include <string>

namespace rastovec::cli {

namespace {

// Reads --sigma, --high and --low as the parameter dialog's fields take them; a message names
// what is wrong.
bool ReadCannyOptions(const ParsedArgs& parsed, app::CRastoApp& settings, std::string& problem) {
    // Each value as the parameter dialog's edit box of that kind takes it.
    const auto read = [&parsed](const char* name, app::FieldKind kind, double* value) {
        const std::string* text = parsed.Value(name);
        return !text || app::ReadField(*text, app::FieldRule{kind}, value) == 0;
    };
    double sigma = settings.m_fCannySigma, high = settings.m_nCannyHigh, low = settings.m_nCannyLow;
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
    settings.m_fCannySigma = static_cast<float>(sigma);
    settings.m_nCannyHigh = static_cast<int32_t>(high);
    settings.m_nCannyLow = static_cast<int32_t>(low);
    return true;
}

int RunCanny(CommandContext& ctx) {
    const Command& self = *FindCommand("canny");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed, ctx.platform)) return kExitUsage;
    std::string problem;
    if (!ReadCannyOptions(parsed, *app::AfxGetApp(), problem)) return UsageError(self, problem);
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    return RunPictureCommand(ctx, parsed.operands[0], parsed.operands[1],
                             [](app::CRastoView& view) { view.OnImageCanny(); });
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

// rastovec-cli canny: Canny edge detection, the outlines of a picture's regions as black lines
// one pixel wide on white. It sets the three Canny settings from the options (defaults: the
// application's, sigma 4, high 5, low 3) and runs the view's command on a headless document,
// so the batch tool does exactly what the desktop does; the output keeps the input's depth and
// colour table.
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "app/data_exchange.h"
#include "cli/cli_common.h"

#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {

bool IsFileArgument(const std::string& arg) { return !arg.empty() && !arg.starts_with("-"); }

struct CannyOptions {
    float fSigma;
    int32_t nHigh;
    int32_t nLow;
};

// Takes option name out of the arguments and, when it is there, reads it as the dialog's edit
// box of that kind would; false when the option is malformed or its value refused.
bool TakeField(std::vector<std::string>& args, const char* name, app::FieldKind kind, double* value) {
    std::string text;
    bool bad = false;
    if (TakeOption(args, name, text, &bad) && !bad) bad = app::ReadField(text, app::FieldRule{kind}, value) != 0;
    return !bad;
}

// Takes --sigma, --high and --low out of the arguments; a message names what is wrong.
bool TakeCannyOptions(std::vector<std::string>& args, CannyOptions& options, std::string& problem) {
    double sigma = options.fSigma, high = options.nHigh, low = options.nLow;
    if (!TakeField(args, "sigma", app::FieldKind::Float, &sigma)) {
        problem = "--sigma takes a number";
        return false;
    }
    if (!TakeField(args, "high", app::FieldKind::Int, &high)) {
        problem = "--high takes a whole number";
        return false;
    }
    if (!TakeField(args, "low", app::FieldKind::Int, &low)) {
        problem = "--low takes a whole number";
        return false;
    }
    options.fSigma = static_cast<float>(sigma);
    options.nHigh = static_cast<int32_t>(high);
    options.nLow = static_cast<int32_t>(low);
    return true;
}

int RunCanny(CommandContext& ctx) {
    const Command& self = *FindCommand("canny");
    if (!TakeCommonOptions(self, ctx)) return kExitUsage;
    app::CRastoApp& settings = *app::AfxGetApp();
    CannyOptions options{settings.m_fCannySigma, settings.m_nCannyHigh, settings.m_nCannyLow};
    std::string problem;
    if (!TakeCannyOptions(ctx.args, options, problem)) return UsageError(self, problem);
    if (ctx.args.size() != 2 || !IsFileArgument(ctx.args[0]) || !IsFileArgument(ctx.args[1]))
        return UsageError(self, "expects an input and an output file");
    const std::string& in = ctx.args[0];
    const std::string& out = ctx.args[1];
    settings.m_fCannySigma = options.fSigma;
    settings.m_nCannyHigh = options.nHigh;
    settings.m_nCannyLow = options.nLow;

    return RunPictureCommand(ctx, in, out, [](app::CRastoView& view) { view.OnImageCanny(); });
}

CommandRegistrar canny(70, {"canny", "[--sigma S] [--high H] [--low L] IN.bmp OUT.bmp",
                            "outline regions with Canny edge detection: black edges one pixel wide on white "
                            "(sigma 4, high 5, low 3 unless given; high below low estimates both)",
                            RunCanny});

}  // namespace

}  // namespace rastovec::cli

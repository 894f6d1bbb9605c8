// rastovec-cli thin: thinning of a picture to centre lines one pixel wide by the Zhang-Suen or
// the Stentiford method. It runs the view's command on a headless document, so the batch tool
// does exactly what the desktop does; the output keeps the input's depth and colour table.
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "cli/cli_common.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {

// Whether TakeCommonOptions will draw the progress bar (decided from the same flags, looked at
// before it takes them out).
bool IsFileArgument(const std::string& arg) { return !arg.empty() && !arg.starts_with("-"); }

int RunThin(CommandContext& ctx) {
    const Command& self = *FindCommand("thin");
    if (!TakeCommonOptions(self, ctx)) return kExitUsage;
    std::string method;
    bool bad = false;
    const bool given = TakeOption(ctx.args, "method", method, &bad);
    if (!given || bad || (method != "zhang-suen" && method != "stentiford"))
        return UsageError(self, "--method takes zhang-suen or stentiford");
    if (ctx.args.size() != 2 || !IsFileArgument(ctx.args[0]) || !IsFileArgument(ctx.args[1]))
        return UsageError(self, "expects an input and an output file");
    const std::string& in = ctx.args[0];
    const std::string& out = ctx.args[1];

    return RunPictureCommand(ctx, in, out, [&method](app::CRastoView& view) {
        if (method == "zhang-suen") view.OnImageThinZhangSuen();
        else view.OnImageThinStentiford();
    });
}

CommandRegistrar thin(60, {"thin", "--method zhang-suen|stentiford IN.bmp OUT.bmp",
                           "thin dark regions to black centre lines one pixel wide on white", RunThin});

}  // namespace

}  // namespace rastovec::cli

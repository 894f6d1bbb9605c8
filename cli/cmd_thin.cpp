// rastovec-cli thin: thinning of a picture to centre lines one pixel wide by the Zhang-Suen or
// the Stentiford method. It runs the view's command on a headless document, so the batch tool
// does exactly what the desktop does; the output keeps the input's depth and colour table.
#include "app/rasto_view.h"
#include "cli/options.h"
#include "cli/picture_io.h"

#include <string>

namespace rastovec::cli {

namespace {

int RunThin(CommandContext& ctx) {
    const Command& self = *FindCommand("thin");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed, ctx.platform)) return kExitUsage;
    const std::string* method = parsed.Value("method");
    if (!method || (*method != "zhang-suen" && *method != "stentiford"))
        return UsageError(self, "--method takes zhang-suen or stentiford");
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    const bool zhangSuen = *method == "zhang-suen";
    return RunPictureCommand(ctx, parsed.operands[0], parsed.operands[1], [zhangSuen](app::CRastoView& view) {
        if (zhangSuen) view.OnImageThinZhangSuen();
        else view.OnImageThinStentiford();
    });
}

CommandRegistrar thin(60, {"thin", RunOptions({{"method", OptionSpec::Kind::Value, "zhang-suen|stentiford", true}}),
                           "IN.bmp OUT.bmp", "thin dark regions to black centre lines one pixel wide on white",
                           RunThin});

}  // namespace

}  // namespace rastovec::cli

// rastovec-cli thin: thinning of a picture to centre lines one pixel wide by the Zhang-Suen or
// the Stentiford method, by the thinning operation the desktop's commands run; the output
// keeps the input's depth and colour table.
#include "cli/options.h"
#include "cli/picture_io.h"
#include "ops/extract_ops.h"
#include "res/string_ids.h"

#include <string>

namespace rastovec::cli {

namespace {

int RunThin(CommandContext& ctx) {
    const Command& self = *FindCommand("thin");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed)) return kExitUsage;
    const std::string* method = parsed.Value("method");
    if (!method || (*method != "zhang-suen" && *method != "stentiford"))
        return UsageError(self, "--method takes zhang-suen or stentiford");
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    const ops::ThinSettings settings{*method == "zhang-suen" ? ops::ThinMethod::ZhangSuen : ops::ThinMethod::Stentiford};
    return RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_THINNING_FAILED,
                             [settings](core::DibImage& image, core::ProgressSink& progress) {
                                 return ops::Thin(image, settings, progress);
                             });
}

CommandRegistrar thin(60, {"thin", RunOptions({{"method", OptionSpec::Kind::Value, "zhang-suen|stentiford", true}}),
                           "IN.bmp OUT.bmp", "thin dark regions to black centre lines one pixel wide on white",
                           RunThin});

}  // namespace

}  // namespace rastovec::cli

// rastovec-cli thin: thinning of a picture to centre lines one pixel wide by the Zhang-Suen or
// the Stentiford method, by the thinning operation the desktop's commands run; the output
// keeps the input's depth and colour table.
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/thin_chain_command.h"
#include "ops/extract_ops.h"
#include "res/string_ids.h"

#include <string>
#include <vector>

namespace rastovec::cli {

namespace {

int RunThin(CommandContext& ctx) {
    const Command& self = *FindCommand("thin");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed)) return kExitUsage;
    const std::string* method = parsed.Value("method");
    if (method && (*method == "custom" || *method == "best")) return RunThinChain(self, parsed, *method == "best");
    if (!method || (*method != "zhang-suen" && *method != "stentiford"))
        return UsageError(self, "--method takes zhang-suen, stentiford, custom or best");
    if (HasThinChainOption(parsed)) return UsageError(self, "the chain's options go with --method custom");
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    const ops::ThinSettings settings{*method == "zhang-suen" ? ops::ThinMethod::ZhangSuen : ops::ThinMethod::Stentiford};
    return RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_THINNING_FAILED,
                             [settings](core::DibImage& image, core::ProgressSink& progress) {
                                 return ops::Thin(image, settings, progress);
                             });
}

// The chain's options follow the method in the usage line.
std::vector<OptionSpec> ThinOptions() {
    std::vector<OptionSpec> options{{"method", OptionSpec::Kind::Value, "zhang-suen|stentiford|custom|best", true}};
    for (const OptionSpec& option : ThinChainOptions()) options.push_back(option);
    return RunOptions(options);
}

CommandRegistrar thin(60, {"thin", ThinOptions(), "IN.bmp OUT.bmp",
                           "thin dark regions to black centre lines one pixel wide on white; custom runs the "
                           "clean-up steps whose options are given around the thinning, best chooses them from "
                           "the picture's stroke width",
                           RunThin});

}  // namespace

}  // namespace rastovec::cli

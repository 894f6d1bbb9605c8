// rastovec-cli thin --method custom and --method best: the custom chain from its options (a
// step is on when its option is given, the thinning always, Stentiford unless --thin-method
// says otherwise) and the best combination from the picture's stroke width, by the chain
// operations the desktop's commands run.
#include "app/data_exchange.h"
#include "cli/picture_io.h"
#include "cli/thin_chain_command.h"
#include "ops/thin_chain.h"
#include "res/string_ids.h"

#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {

constexpr const char* kChainOptionNames[] = {"despeckle", "holes", "fill-holes", "snap-edges", "prune", "thin-method"};

// Reads a count option into *value; false after a usage message when it is malformed.
bool ReadCount(const Command& self, const ParsedArgs& parsed, const char* name, int64_t* value) {
    const std::string* text = parsed.Value(name);
    if (!text) return true;
    double read = 0;
    if (app::ReadField(*text, app::FieldRule{app::FieldKind::Int, true, 0, 2147483647}, &read) != 0) {
        UsageError(self, std::string("--") + name + " takes a whole number of pixels, 0 or more");
        return false;
    }
    *value = static_cast<int64_t>(read);
    return true;
}

// The custom chain from the options; false after a usage message.
bool ReadChain(const Command& self, const ParsedArgs& parsed, ops::ChainSettings& chain) {
    chain = ops::ChainSettings{};
    chain.bDespeckle = parsed.Has("despeckle") || parsed.Has("holes");
    chain.nSpeckSize = 0;
    chain.nHoleSize = 0;
    chain.bFillHoles = parsed.Has("fill-holes");
    chain.bSnapEdges = parsed.Has("snap-edges");
    chain.bPrune = parsed.Has("prune");
    int64_t prune = chain.nPruneLength;
    if (!ReadCount(self, parsed, "despeckle", &chain.nSpeckSize) || !ReadCount(self, parsed, "holes", &chain.nHoleSize) ||
        !ReadCount(self, parsed, "fill-holes", &chain.nHoleArea) || !ReadCount(self, parsed, "prune", &prune))
        return false;
    chain.nPruneLength = static_cast<int32_t>(prune);
    if (const std::string* method = parsed.Value("thin-method")) {
        if (*method == "zhang-suen") chain.method = ops::ThinMethod::ZhangSuen;
        else if (*method == "stentiford") chain.method = ops::ThinMethod::Stentiford;
        else {
            UsageError(self, "--thin-method takes zhang-suen or stentiford");
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<OptionSpec> ThinChainOptions() {
    return {{"despeckle", OptionSpec::Kind::Value, "N"},   {"holes", OptionSpec::Kind::Value, "M"},
            {"fill-holes", OptionSpec::Kind::Value, "A"},  {"snap-edges", OptionSpec::Kind::Flag},
            {"prune", OptionSpec::Kind::Value, "L"},       {"thin-method", OptionSpec::Kind::Value, "zhang-suen|stentiford"}};
}

bool HasThinChainOption(const ParsedArgs& parsed) {
    for (const char* name : kChainOptionNames)
        if (parsed.Has(name)) return true;
    return false;
}

int RunThinChain(const Command& self, const ParsedArgs& parsed, bool best) {
    ops::ChainSettings chain;
    if (best && HasThinChainOption(parsed))
        return UsageError(self, "--method best chooses its own values: the chain's options go with --method custom");
    if (!best && !ReadChain(self, parsed, chain)) return kExitUsage;
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;
    ops::ChainReport report;
    bool done = false;
    const int status = RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_THINNING_FAILED,
                                         [&](core::DibImage& image, core::ProgressSink& progress) {
                                             const ops::Result result = best ? ops::ThinBest(image, progress, &report)
                                                                             : ops::ThinCustom(image, chain, progress, &report);
                                             done = result.outcome == ops::Outcome::Done;
                                             return result;
                                         });
    if (status == kExitOk && done && best) {
        std::printf("%s\n", ops::BestCombinationDone(report).Text().c_str());
        std::fflush(stdout);
    }
    return status;
}

}  // namespace rastovec::cli

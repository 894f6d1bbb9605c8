// rastovec-cli thin --method custom|best: the thinning chains, their options and their run.
#pragma once

#include "cli/command.h"
#include "cli/options.h"

#include <vector>

namespace rastovec::cli {

// The options of the custom chain, as `thin` declares them after its own.
std::vector<OptionSpec> ThinChainOptions();

// Whether any option of the custom chain was given.
bool HasThinChainOption(const ParsedArgs& parsed);

// Runs thin with method "custom" or "best" on parsed arguments whose run options are applied:
// reads the chain's options (best takes none), checks the operands, runs the chain, and for the
// best combination prints the values it used on stdout.
int RunThinChain(const Command& self, const ParsedArgs& parsed, bool best);

}  // namespace rastovec::cli

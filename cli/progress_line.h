// rastovec-cli's progress bar, one line on stderr redrawn in place, and the rule that every
// message starts on a line of its own.
#pragma once

#include "core/headless_platform.h"

namespace rastovec::cli {

// Draws the state of the newest progress window ("Caption  [####....]  42% status").
void DrawProgressLine(const core::HeadlessPlatform::ProgressState& state);

// Ends the progress bar's line when a bar was drawn, so what follows starts on a line of its
// own; does nothing otherwise. Also clears an error that a signal left on stderr, so the
// messages after an interrupt still appear.
void EndProgressLine();

// Called by the platform before it echoes a message box to stderr: ends the bar's line.
void BeforeMessage();

}  // namespace rastovec::cli

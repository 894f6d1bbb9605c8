// The clean-up steps a thinning chain runs, each on the chain's working picture: one bit a
// pixel, entry 0 black (ink) and entry 1 white, changed in place, by the engines of the
// clean-up commands (enhance/morphology.h), so a chain's step does what the command does.
//
// Each step may open its own display on `progress` (a sink of the chain's own that keeps the
// chain's display and stage text: a step's titles, status lines and closing are dropped, its
// bar fills the step's slot), poll it and report to it; after a Cancel it may leave the picture
// part done, which the chain then drops. False when it failed, after reporting why (or without
// a message when memory ran out): the chain fails with that message and the document's picture
// stays as it was.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"

#include <cstdint>

namespace rastovec::ops::chain {

// Ink components (8-connected) of at most maxSpeck pixels removed, then holes (4-connected
// background components inside ink) of at most maxHole pixels filled; 0 leaves either alone.
bool Despeckle(core::DibImage& work, int64_t maxSpeck, int64_t maxHole, core::ProgressSink& progress);
// Background regions (4-connected) not touching the border with at most maxArea pixels filled.
bool FillHoles(core::DibImage& work, int64_t maxArea, core::ProgressSink& progress);
// One pass smoothing the ink's edges (bumps and notches of one pixel).
bool SnapEdges(core::DibImage& work, core::ProgressSink& progress);
// End branches shorter than minLength pixels removed from the thinned picture until none is left.
bool Prune(core::DibImage& work, int32_t minLength, core::ProgressSink& progress);

}  // namespace rastovec::ops::chain

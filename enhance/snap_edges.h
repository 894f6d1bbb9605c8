// Snap Edges: one pass over the ink's edges, every pixel decided from the picture as it was
// before the pass.
//   - A background pixel with at least 6 of its 8 neighbours ink becomes ink (notches and
//     pinholes close).
//   - An ink pixel with at most 2 ink neighbours becomes background (bumps and lone pixels go)
//     unless it is part of a one-pixel line: a pixel whose two ink neighbours do not touch each
//     other joins them, so it stays; an end (one neighbour, or two that touch) stays when none
//     of its neighbours is thick, thick meaning inside some 2 x 2 block of ink, which a line of
//     a thinned picture never is. A lone pixel (no ink neighbour) is no line and goes.
// Outside the picture is background.
#pragma once

#include "enhance/ink_bits.h"

namespace rastovec::enhance {

// after = the pass applied to before (a raster of the same size, filled here); the rows are
// shared among the worker threads. Returns the pixels changed.
int64_t SnapEdgesBits(const InkBits& before, InkBits& after);

}  // namespace rastovec::enhance

// Connected components of the ink and of the background, labelled in linear time from the runs
// of each row (a union-find over runs, bands of rows labelled on the worker threads and joined
// at their borders), and the two clean-ups built on them: small ink components removed, small
// holes filled.
//
// Ink components are 8-connected (a diagonal step joins two pixels), background components
// 4-connected (only a side does), so that a diagonal line of ink separates the background on
// either side of it, as it looks.
#pragma once

#include "enhance/ink_bits.h"

#include <cstdint>

namespace rastovec::enhance {

// Clears every ink component of at most maxArea pixels; a larger one stays whatever its
// shape. Returns how many components were cleared. Throws std::bad_alloc when the labelling
// does not fit in memory (nothing is changed then).
int64_t RemoveSmallInk(InkBits& bits, int64_t maxArea);

// Makes ink of every background component of at most maxArea pixels that does not touch the
// border of the picture (a hole inside ink). Returns how many were filled; throws as above.
int64_t FillSmallHoles(InkBits& bits, int64_t maxArea);

}  // namespace rastovec::enhance

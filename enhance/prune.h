// Prune: removes the end branches of a thinned picture, a branch being the pixels from an end
// to the first junction, when it is shorter than the length given, the shortest first: once a
// branch is gone its junction may be an ordinary line pixel, and the branches that met there
// are one longer piece, measured again. It goes on until no branch shorter than the length is
// left. A line with two ends and no junction is not a branch and stays whatever its length;
// lone pixels and closed loops stay. So of the three short branches of a T the shortest goes
// and the other two stay as one line, and a line with a short spur near its end keeps its end.
//
// How a pixel's eight neighbours (N, NE, E, SE, S, SW, W, NW, a ring) decide:
//   - An end is an ink pixel whose ink neighbours form one unbroken stretch of the ring, at
//     most three of them, and not three that close a 2 x 2 block of ink with it (the corner
//     of a thick stroke, which pruning leaves alone).
//   - The walk from an end goes from pixel to pixel. At each, the candidates are its ink
//     neighbours not yet walked (the last four pixels walked are looked at, which is all a
//     one-pixel line can touch). One candidate: the walk goes on to it. Two that touch (a
//     staircase step): it goes on to the one beside it, not the corner. More than one in one
//     unbroken stretch: the pixel is the stem's last, touching a line, which is the junction;
//     it is counted in the branch and the walk ends. Candidates in separate stretches: the
//     pixel is the junction itself, not counted. None: the walk met another end, so this is a
//     line and not a branch.
//   - A branch walked for L pixels without meeting its junction is long enough and stays.
//   - The branch that goes next is the shortest of the picture as it stands; of branches of
//     one length, the one whose end comes first in the rows (top row first, then left to
//     right). The result is the same on any number of threads.
#pragma once

#include "core/progress_sink.h"
#include "enhance/ink_bits.h"

#include <cstdint>

namespace rastovec::enhance {

// Prunes the bits in place with branches shorter than `length` pixels removed (length 1 or
// less removes nothing). Checks for a cancel before the work and after every few hundred
// branches (progress may be null); returns the branches removed, or -1 after a cancel (the
// bits then hold the removals done so far). Throws std::bad_alloc when its working memory (a
// bit a pixel, the queue) cannot be had, the bits then as after a cancel.
int64_t PruneBits(InkBits& bits, int64_t length, core::ProgressSink* progress = nullptr);

}  // namespace rastovec::enhance

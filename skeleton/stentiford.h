// The Stentiford thinning step: four directional template passes per iteration (top, left,
// bottom, right borders), marks kept in the raster itself, deletion at the end of the
// iteration. ThinStentiford reads like its definition; ThinStentifordFast visits only the
// cells a template can match, after the first iteration only those near the cells the
// iteration before changed, shares the stages of busy iterations among the worker threads (a
// pass by zones that wait for each other only where the plain order makes a cell depend on a
// neighbour's mark) and runs the thin ones as one zone, or, once a tall solid region is left to
// peel a layer at a time, on copies of the raster by rows and by columns that test 64 cells at
// once (stentiford_frontier.h); it gives the same raster and the same checkpoints.
//
// Inside the step a cell holds 0 = ink, 1 = background, 2 = ink marked for removal. A mark
// counts as not background for the template tests (they compare with 1) and as not ink for the
// two helpers below (they count only the value 0 as ink).
//
//   NW(4)  N(3)  NE(2)      neighbour numbers of the connectivity number, counter-clockwise
//   W(5)   C0    E(1)       from the east
//   SW(6)  S(7)  SE(8)
#pragma once

#include "core/progress_sink.h"
#include "core/work_image.h"

#include <cstdint>

namespace rastovec::skeleton {

// Number of the eight neighbours of (r, c) whose value is exactly 0.
int CountInkNeighbours(const core::WorkImage& P, int32_t r, int32_t c);

// b1 (1 - b2 b3) + b3 (1 - b4 b5) + b5 (1 - b6 b7) + b7 (1 - b8 b1), with b_k = 1 when
// neighbour k is non-zero. With 0 = ink this is the 8-connectivity number of the cell: 0 for
// an isolated or an inner cell, 1 where removal keeps the ink neighbours connected, 2 or more
// where the cell joins separate ink parts. The cell's own value is not read.
int ConnectivityNumber(const core::WorkImage& P, int32_t r, int32_t c);

// The thinning step on the filled working raster (0 = ink, 255 = background, margin
// background): kStepDone with the thinned raster in the same coding, kStepCancelled when the
// progress window reported Cancel (the raster is then left in no defined state), and for the
// fast version kStepNoMemory when its bit planes could not be created (the raster is
// untouched). Polls once per row or column of every recoding, pass and deletion; a null
// window is never cancelled.
int ThinStentiford(core::WorkImage& P, core::ProgressSink* progress);
int ThinStentifordFast(core::WorkImage& P, core::ProgressSink* progress);
// The fast step shares an iteration among its zones when it is the first or when the deletion
// before it turned at least turnedPerStep cells per row and column of the raster; the other
// iterations run as one zone on one thread. Tests pass 0 to share every iteration.
constexpr int64_t kStentifordTurnedPerStep = 4;
// Once a tall solid part is left to peel (past the first frontierFrom iterations, or past the
// first few when the deletions stay about the same size; see TakeCopies), the first iteration
// that is not shared and every one after it run on copies of the raster by rows and by columns,
// testing 64 cells at a time near the cells the iteration before turned (a solid region peeled
// a layer at a time costs the cells it loses). Tests pass 0 to take every iteration after the
// first there, whatever is left.
constexpr int64_t kStentifordFrontierFrom = 16;
int ThinStentifordFast(core::WorkImage& P, core::ProgressSink* progress, int64_t turnedPerStep,
                       int64_t frontierFrom = kStentifordFrontierFrom);

}  // namespace rastovec::skeleton

// The Zhang-Suen thinning step: the one-pass parallel form whose deletion test also looks at
// the edge status of the east, south and south-east neighbours, followed by two staircase
// removal passes. ThinZhangSuen reads like its definition; ThinZhangSuenFast evaluates the
// same tests on 64 cells per word and gives the same raster and the same checkpoints.
//
// Neighbourhood of cell (r, c), as the edge test walks its ring:
//
//   NW  N  NE        ring: NW -> N -> NE -> E -> SE -> S -> SW -> W -> NW
//   W   C0  E        triples checked: (NW, N, NE) (NE, E, SE) (SE, S, SW) (SW, W, NW)
//   SW  S  SE
//
// The survival test of (r, c) reads rows r - 1 ... r + 2 and columns c - 1 ... c + 2. Both
// versions assume the outer ring of the raster (row 0, row R - 1, column 0, column C - 1) is
// background, which the engine's margin guarantees.
#pragma once

#include "core/progress_sink.h"
#include "core/work_image.h"
#include "skeleton/worker_team.h"

#include <cstdint>

namespace rastovec::skeleton {

// The edge test's scratch, cleared at the start of every test of an ink cell: a background
// side beside a background corner was seen; a 0-to-1 step was seen; an ink side beside an ink
// corner was seen; a second 0-to-1 step was seen.
struct EdgeTestFlags {
    int32_t fBgPair = 0;
    int32_t fStep = 0;
    int32_t fInkPair = 0;
    int32_t fSecondStep = 0;
};

// Edge test on a raster with 1 (or any non-zero value) = ink and 0 = background: 1 when the
// cell is ink, has a background side beside a background corner and an ink side beside an ink
// corner, and its ring has at most one background-to-ink step; otherwise 0. A background cell
// gives 0 without reading its neighbours.
int IsEdgePixel(const core::WorkImage& P, int32_t r, int32_t c, EdgeTestFlags& flags);
int IsEdgePixel(const core::WorkImage& P, int32_t r, int32_t c);

// True when ink cell (r, c) of a 0/1 raster survives the parallel scan.
bool SurvivesScan(const core::WorkImage& P, int32_t r, int32_t c, EdgeTestFlags& flags);

enum class StaircaseDirection { North, South };

// Sets the marker of every cell of rows 1 ... R - 2, columns 1 ... C - 2, to 1 where the cell
// is a staircase corner of the given direction and to 0 elsewhere. Decides on P as it stands;
// changes only the marker.
void RemoveStaircase(const core::WorkImage& P, core::WorkImage& marker, StaircaseDirection direction);

// Where the marker is 1 (rows 1 ... R - 2, columns 1 ... C - 2): P <- 0 and the marker <- 0.
void DeleteMarked(core::WorkImage& P, core::WorkImage& marker);

// The thinning step on the filled working raster (0 = ink, 255 = background, margin
// background): kStepDone with the thinned raster in the same coding, kStepCancelled when the
// progress window reported Cancel (the raster is then left in no defined state), kStepNoMemory
// when the marker raster could not be created (the raster is untouched). Polls the progress
// window once per row of every recoding and scan, and between stages; a null window is
// never cancelled.
int ThinZhangSuen(core::WorkImage& P, core::ProgressSink* progress);

// The fast version shares among the members of a worker team every pass (recoding, scan,
// staircase) with at least twice wordsPerThread words of work; smaller passes run on one
// thread. Waking the team costs about as much as testing a few thousand words. With a progress
// window and a team of two or more, the work runs on a thread of its own ahead of the polls,
// which stay on the calling thread, the same polls in the same order as ThinZhangSuen's. The
// first form starts a team of ZhangSuenTeamSize threads for the step; the second uses the
// caller's, which nothing else may use meanwhile. Tests pass small values of wordsPerThread to
// run small rasters on several threads.
// Once a tall solid part is left to thin (past the first frontierFrom scans, or past the first
// few when the removals stay about the same size; see TakeCopies), the rest of the scans run on
// copies of the raster by rows and by columns, testing only the words near the last scan's
// removals, 64 cells at a time (a solid region's outer ring costs the cells it loses). Tests
// pass 0 to take every scan after the first there, whatever is left.
constexpr int64_t kZhangSuenWordsPerThread = int64_t{1} << 12;
constexpr int64_t kZhangSuenFrontierFrom = 16;
int ThinZhangSuenFast(core::WorkImage& P, core::ProgressSink* progress,
                      int64_t wordsPerThread = kZhangSuenWordsPerThread, int64_t frontierFrom = kZhangSuenFrontierFrom);
int ThinZhangSuenFast(core::WorkImage& P, core::ProgressSink* progress, WorkerTeam& team,
                      int64_t wordsPerThread = kZhangSuenWordsPerThread, int64_t frontierFrom = kZhangSuenFrontierFrom);
// Up to core::WorkerThreads(), no more than a raster of rows x cols has wordsPerThread words.
int ZhangSuenTeamSize(int32_t rows, int32_t cols, int64_t wordsPerThread = kZhangSuenWordsPerThread);

}  // namespace rastovec::skeleton

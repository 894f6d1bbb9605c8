// The stages of Canny edge detection between the grey raster and the edge map: smoothing,
// derivatives and non-maximum suppression (the detection core, in a plain version that reads
// like its definition and a fast one with identical results), then threshold estimation and
// hysteresis with edge following.
//
// All rasters and matrices are R x C with a one-cell ring around the interior rows 1 ... R - 2
// and columns 1 ... C - 2:
//
//     ring   ring   ring          grey raster: 255 on the ring
//     ring   cell   ring          A, B, Dx, Dy: 0 on the ring
//     ring   ring   ring          magnitude: 0 on the ring
//
// Smoothing and derivatives take their neighbours with cyclic indices (row modulo R, column
// modulo C), so a cell near one side of the raster sees the other side.
#pragma once

#include "core/progress_sink.h"
#include "core/variant.h"
#include "core/work_image.h"
#include "skeleton/canny_kernel.h"

#include <cstdint>

namespace rastovec::skeleton {

// The plain and the fast variant (core::Variant) of the core, the hysteresis and the picture
// access give the same pictures and magnitudes, and the same checkpoints except in the
// hysteresis, where the fast one makes fewer.
enum class CoreResult { Done, Cancelled, NoMemory };

// --- the plain detection core, stage by stage ---
// Each cell of A, B, Dx and Dy is one sum over the taps, formed in double in increasing tap
// order, g_0 I + g_1 (I[-1] + I[+1]) + ... and d_1 (A[-1] - A[+1]) + ..., with the float weights
// and cells widened; only the finished sum is rounded to the float the matrix holds.
// A: grey smoothed along rows, B: along columns, for the interior cells; the ring stays 0.
void SmoothPlain(const core::WorkImage& grey, const CannyKernel& kernel, FloatMatrix& a, FloatMatrix& b);
// Dx from A along rows, Dy from B along columns, for the interior cells; the ring stays 0.
void DifferentiatePlain(const CannyKernel& kernel, const FloatMatrix& a, const FloatMatrix& b, FloatMatrix& dx,
                        FloatMatrix& dy);
// Fills the interior of the magnitude raster with the suppressed gradient magnitude times 20,
// clamped to 255 (a side equal to the centre suppresses). Polls CheckCancel before each row;
// false when Cancel was seen (later rows are left as they were).
bool NonMaxSuppress(const FloatMatrix& dx, const FloatMatrix& dy, core::WorkImage& magnitude,
                    core::ProgressSink& dlg);

// The whole core: kernel (polled per tap), smoothing, derivatives and suppression into
// `magnitude`, every cell of which it sets: the rows a cancel leaves unreached are 0, as is the
// ring, since the threshold estimate still reads them. *halfWidth gets the tap count / 2. When the
// float matrices cannot be had it shows "There is not enough memory to do Canny Edge
// Detection" and returns NoMemory without touching `magnitude`.
CoreResult ComputeCannyMagnitude(const core::WorkImage& grey, float sigma, core::Variant variant,
                                 core::WorkImage& magnitude, int32_t* halfWidth, core::ProgressSink& dlg);
// Bytes the core asks for on an R x C grey raster with the kernel of sigma: the plain core's
// four float matrices, or the rows the fast core keeps for each worker it will use. The fast
// variant runs the plain core where that takes less (rasters of very few rows), so it never
// asks for more than the plain one.
uint64_t CannyCoreBytes(int32_t rows, int32_t cols, float sigma, core::Variant variant);
// Sets rows [from, to) of the magnitude raster to 0.
void ClearMagnitudeRows(core::WorkImage& magnitude, int32_t from, int32_t to);
uint64_t PlainCannyCoreBytes(int32_t rows, int32_t cols);
uint64_t FastCannyCoreBytes(int32_t rows, int32_t cols, int32_t taps);
CoreResult PlainCannyCore(const core::WorkImage& grey, const CannyKernel& kernel, core::WorkImage& magnitude,
                          core::ProgressSink& dlg);
CoreResult FastCannyCore(const core::WorkImage& grey, const CannyKernel& kernel, core::WorkImage& magnitude,
                         core::ProgressSink& dlg);

// Test hook: the instruction sets the fast variant may use, 0 the base set of the processor
// family only, 1 up to AVX2, 2 (the default) the best the processor has; each gives the same
// results, and a test runs each that the machine has.
void LimitCannyInstructionSetsForTesting(int level);
int CannyInstructionSetLimit();

// --- hysteresis ---
// Bytes the hysteresis may ask for on an R x C raster: the fast variant's bit rasters and its
// walk's, which it takes only when they fit (see CannyHysteresis).
uint64_t CannyHysteresisBytes(int32_t rows, int32_t cols, core::Variant variant);

struct CannyThresholds {
    int32_t nHigh = 0;
    int32_t nLow = 0;
};

// Thresholds from the histogram of the magnitude raster over rows h ... R - h - 1 and columns
// h ... C - h - 1: high is the largest k whose bins k ... 255 hold at least 0.9 max(R, C) cells
// (-1 when the whole histogram holds fewer), low is (high + the smallest value present) / 2.
// A histogram without any cell has no smallest value; 0 stands in for it.
CannyThresholds EstimateThresholds(const core::WorkImage& magnitude, int32_t halfWidth);

// Follows one chain from (r, c) in the edge map (0 = unmarked, non-zero = marked or ring):
// marks the cell, then moves to the first of its eight neighbours, in reading order, that is
// inside the raster, has magnitude >= low and is unmarked, and so on until no neighbour
// qualifies. Side branches are not explored. Polls CheckCancel before each row of three
// neighbours; a cancel ends the chain. Iterative: a chain may be as long as the raster.
void TraceEdge(const core::WorkImage& magnitude, core::WorkImage& edge, int32_t r, int32_t c, int32_t low,
               core::ProgressSink& dlg);

// The hysteresis on the grey raster, which becomes the edge map: interior cleared, thresholds
// estimated when high < low, chains traced from every cell >= high (rows polled), then the
// interior inverted (rows polled): edge cells 0, all others 255. Loops stop at a cancel. The
// fast variant follows the same chains on bit rasters of the seeds, the cells that can continue
// a chain and the marked cells, on all worker threads (canny_bit_raster.h), and writes the edge
// map once at the end: the same edge map, with far fewer checkpoints (one before the bit rasters
// are built, a number fixed by the rasters during the chains, one before the edge map is
// written); after a cancel it leaves the edge map as it came. When the bit rasters do not fit in
// memory or cannot be had it runs the loops above, with their checkpoints, passing over blocks of
// a row that hold no seed.
//
// With `marks` given, a fast run that finishes on its bit rasters leaves the edge map's interior
// as it came and hands its marked cells to *marks instead, for the write-back to read row by
// row (WriteEdgeMap): the edge map is then never written whole and read again. Every other run
// writes the edge map as above and leaves *marks empty.
class CannyMarks;
void CannyHysteresis(const core::WorkImage& magnitude, core::WorkImage& edge, CannyThresholds thresholds,
                     int32_t halfWidth, core::ProgressSink& dlg, core::Variant variant = core::Variant::Fast,
                     CannyMarks* marks = nullptr);

class BitRaster;
// The marked cells of a finished fast hysteresis (see CannyHysteresis).
class CannyMarks {
public:
    CannyMarks();
    ~CannyMarks();
    CannyMarks(const CannyMarks&) = delete;
    CannyMarks& operator=(const CannyMarks&) = delete;
    bool Empty() const { return m_pMarks == nullptr; }
    // The interior cells of edge map row r as the hysteresis would have written them: cells[c]
    // = 0 where marked, 255 elsewhere, for c = 0 ... count - 1 (count at most the raster's columns).
    void SpreadRow(int32_t r, int32_t count, uint8_t* cells) const;
    // Takes over the raster's bits; false (the raster untouched) when there is no memory for it.
    bool Take(BitRaster& marks);

private:
    BitRaster* m_pMarks = nullptr;
};

}  // namespace rastovec::skeleton

// The fast Canny detection core. Instead of four R x C float matrices it keeps, per worker, a
// rolling window of rows: the grey rows as floats that the column smoothing of one row needs
// (2w - 1 of them, padded cyclically for the row smoothing), the column-smoothed rows B that the
// y derivative of one row needs (2w - 1 of them), the row-smoothed A of the current row (held
// widened to double), and three rows of Dx, Dy and magnitude for the suppression of the middle
// one. Every value is computed with the same operations in the same order as the plain core, so
// the results are identical: each smoothing and derivative sum runs in double over the taps in
// increasing order and is rounded to float only when its row is stored. The row kernels
// (canny_row_kernels.h) work on a vector of columns at a time, in a copy for each instruction set
// chosen when first used; bands of rows go to worker threads. Checkpoints stay
// on the calling thread: the rows of a band are polled before the band is computed, so a cancel
// leaves exactly the rows before it suppressed.
#include "skeleton/canny_core.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/shell.h"
#include "core/thread_pool.h"
#include "res/string_ids.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace rastovec::skeleton::canny_kernels {
// The kernels once for the processors of every x86-64 machine, and on x86-64 once more for AVX2
// and once for x86-64-v4 (AVX-512).
#define RASTOVEC_KERNEL_NS base
#define RASTOVEC_KERNEL_TARGET
#define RASTOVEC_KERNEL_LANES 2
#define RASTOVEC_KERNEL_AVX512 0
#include "skeleton/canny_row_kernels.h"
#undef RASTOVEC_KERNEL_NS
#undef RASTOVEC_KERNEL_TARGET
#undef RASTOVEC_KERNEL_LANES
#if defined(__GNUC__) && defined(__x86_64__)
#define RASTOVEC_KERNEL_SETS 1
#define RASTOVEC_KERNEL_NS avx2
#define RASTOVEC_KERNEL_TARGET __attribute__((target("avx2")))
#define RASTOVEC_KERNEL_LANES 4
#include "skeleton/canny_row_kernels.h"
#undef RASTOVEC_KERNEL_NS
#undef RASTOVEC_KERNEL_TARGET
#undef RASTOVEC_KERNEL_LANES
#define RASTOVEC_KERNEL_NS v4
#define RASTOVEC_KERNEL_TARGET __attribute__((target("arch=x86-64-v4")))
#define RASTOVEC_KERNEL_LANES 8
#undef RASTOVEC_KERNEL_AVX512
#define RASTOVEC_KERNEL_AVX512 1
#include "skeleton/canny_row_kernels.h"
#undef RASTOVEC_KERNEL_NS
#undef RASTOVEC_KERNEL_TARGET
#undef RASTOVEC_KERNEL_LANES
#undef RASTOVEC_KERNEL_AVX512
#else
#define RASTOVEC_KERNEL_SETS 0
#undef RASTOVEC_KERNEL_AVX512
#endif
}  // namespace rastovec::skeleton::canny_kernels

namespace rastovec::skeleton {

namespace {
constexpr int32_t kMinRowsPerPart = 16;
constexpr int32_t kRowsPerPart = 256;
constexpr int32_t kMinRowsPerBand = 512;
constexpr int64_t kPartsPerWorker = 4;

// Every row buffer has this many spare cells after its last column, so that the last vector of
// a row may run past the row's end; the lanes there are never used.
constexpr int32_t kSlack = 16;

int32_t Cyclic(int64_t index, int32_t count) {
    const int64_t m = index % count;
    return static_cast<int32_t>(m < 0 ? m + count : m);
}

// Workers the core can use on a raster of `rows` rows: one part of a band per worker, and a
// part has at least kMinRowsPerPart rows.
int WorkspacesFor(int32_t rows, int threads) {
    const int32_t interior = std::max(0, rows - 2);
    const int32_t band = std::max(kMinRowsPerBand, kRowsPerPart * threads);
    return std::clamp(std::min(interior, band) / kMinRowsPerPart, 1, threads);
}

// The row kernels for the instruction set of this processor, chosen once.
struct RowKernels {
    void (*widen)(const uint8_t*, float*, int32_t);
    void (*smoothAlongColumn)(const float* const*, const float*, const float* const*, const double*, int32_t,
                              int32_t, int32_t, float*);
    void (*smoothAlongRow)(const float*, const double*, int32_t, int32_t, int32_t, double*);
    void (*gradient)(const double*, const float* const*, const float* const*, const double*, int32_t, int32_t,
                     int32_t, float*, float*, double*);
    void (*suppress)(const float*, const float*, const double*, const double*, const double*, int32_t, int32_t,
                     uint8_t*);
};

// The five kernels of one instruction set's copy.
#define RASTOVEC_ROW_KERNELS(ns)                                                                        \
    RowKernels {                                                                                        \
        canny_kernels::ns::WidenRow, canny_kernels::ns::SmoothAlongColumn, canny_kernels::ns::SmoothAlongRow, \
            canny_kernels::ns::GradientRow, canny_kernels::ns::SuppressRow                              \
    }

int g_nInstructionSets = 2;  // see LimitCannyInstructionSetsForTesting

const RowKernels& Kernels() {
    static const RowKernels base = RASTOVEC_ROW_KERNELS(base);
#if RASTOVEC_KERNEL_SETS
    static const bool hasV4 = [] {
        __builtin_cpu_init();
#if defined(__clang__)
        // clang knows no level names here: the level's vector and bit features one by one
        // (every processor with them has the level's remaining ones, such as MOVBE and LZCNT).
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
               __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512cd") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
#else
        return __builtin_cpu_supports("x86-64-v4") != 0;
#endif
    }();
    static const bool hasAvx2 = __builtin_cpu_supports("avx2") != 0;
    static const RowKernels v4 = RASTOVEC_ROW_KERNELS(v4);
    static const RowKernels avx2 = RASTOVEC_ROW_KERNELS(avx2);
    if (g_nInstructionSets >= 2 && hasV4) return v4;
    if (g_nInstructionSets >= 1 && hasAvx2) return avx2;
#endif
    return base;
}

// One worker's rolling window. Every row has room for its padding and the slack.
struct Workspace {
    FloatBuffer grey;  // 2w - 1 grey rows as floats, each padded cyclically by w - 1 on both sides
    FloatBuffer b;     // 2w - 1 rows of B, slot = virtual row modulo 2w - 1
    DoubleBuffer a;     // the A row of the current row, padded like the grey rows
    FloatBuffer dx, dy;  // 3 rows each, slot = row modulo 3
    DoubleBuffer m;      // 3 rows of sqrt(Dx^2 + Dy^2)
    ByteBuffer out;      // one suppressed row
    int64_t nextGrey = 0, nextB = 0;  // the next virtual rows to widen and to smooth
};

class FastCore {
public:
    FastCore(const core::WorkImage& grey, const CannyKernel& kernel, core::WorkImage& magnitude)
        : m_grey(grey), m_mag(magnitude), m_nRows(grey.nRows), m_nCols(grey.nCols),
          m_nTaps(kernel.nTaps), m_nPad(std::max(0, kernel.nTaps - 1)), m_nRing(std::max(1, 2 * kernel.nTaps - 1)),
          m_nStride(PaddedStride(grey.nCols, kernel.nTaps)), m_nPlainStride(PlainStride(grey.nCols)) {
        // The weights widened once, as the plain core widens each.
        for (int k = 0; k < kCannyMaxTaps; ++k) {
            m_g[k] = kernel.g[k];
            m_d[k] = kernel.d[k];
        }
    }

    // A padded row: w - 1 cells, the row, w - 1 cells, the slack.
    static int64_t PaddedStride(int32_t cols, int32_t taps) {
        return int64_t{cols} + 2 * int64_t{std::max(0, taps - 1)} + kSlack;
    }
    static int64_t PlainStride(int32_t cols) { return int64_t{cols} + kSlack; }

    bool AllocateWorkspaces(int count);
    int WorkspaceCount() const { return static_cast<int>(m_workspaces.size()); }
    Workspace& WorkspaceAt(int64_t index) { return m_workspaces[static_cast<size_t>(index)]; }
    // Suppresses rows [first, end) with one workspace.
    void SuppressRows(int32_t first, int32_t end, Workspace& ws) const;

private:
    // Row x = 0 of a padded grey row or of the padded A row.
    float* GreyRow(Workspace& ws, int64_t v) const { return ws.grey.get() + Cyclic(v, m_nRing) * m_nStride + m_nPad; }
    float* BRow(Workspace& ws, int64_t v) const { return ws.b.get() + Cyclic(v, m_nRing) * m_nPlainStride; }
    void WidenGrey(int64_t v, Workspace& ws) const;
    void ComputeB(int64_t q, Workspace& ws) const;
    void ComputeGradientRow(int32_t r, Workspace& ws) const;
    void Suppress(int32_t i, Workspace& ws) const;
    template <typename T>
    void PadCyclically(T* row) const;

    const core::WorkImage& m_grey;
    core::WorkImage& m_mag;
    const int32_t m_nRows, m_nCols, m_nTaps, m_nPad, m_nRing;
    const int64_t m_nStride, m_nPlainStride;
    double m_g[kCannyMaxTaps], m_d[kCannyMaxTaps];
    std::vector<Workspace> m_workspaces;
};

bool FastCore::AllocateWorkspaces(int count) {
    m_workspaces.resize(static_cast<size_t>(count));
    for (Workspace& ws : m_workspaces) {
        ws.grey = AllocateFloatBuffer(m_nRing * m_nStride);
        if (!ws.grey) return false;
        ws.b = AllocateFloatBuffer(m_nRing * m_nPlainStride);
        if (!ws.b) return false;
        ws.a = AllocateDoubleBuffer(m_nStride);
        if (!ws.a) return false;
        ws.dx = AllocateFloatBuffer(3 * m_nPlainStride);
        if (!ws.dx) return false;
        ws.dy = AllocateFloatBuffer(3 * m_nPlainStride);
        if (!ws.dy) return false;
        ws.m = AllocateDoubleBuffer(3 * m_nPlainStride);
        if (!ws.m) return false;
        ws.out = AllocateByteBuffer(m_nPlainStride);
        if (!ws.out) return false;
    }
    return true;
}

// Cells -pad ... -1 and C ... C + pad - 1 of a padded row take the cells of the row's other end.
template <typename T>
void FastCore::PadCyclically(T* row) const {
    for (int32_t p = -m_nPad; p < 0; ++p) row[p] = row[Cyclic(p, m_nCols)];
    for (int32_t p = m_nCols; p < m_nCols + m_nPad; ++p) row[p] = row[Cyclic(p, m_nCols)];
}

// Grey row v (taken modulo R), widened and padded, into the ring.
void FastCore::WidenGrey(int64_t v, Workspace& ws) const {
    float* row = GreyRow(ws, v);
    Kernels().widen(m_grey.pRow[Cyclic(v, m_nRows)], row, m_nCols);
    PadCyclically(row);
}

// B of virtual row q (taken modulo R): the grey raster smoothed along its column, 0 on the ring.
// The grey rows q - w + 1 ... q + w - 1 are in the ring.
void FastCore::ComputeB(int64_t q, Workspace& ws) const {
    float* out = BRow(ws, q);
    const int32_t row = Cyclic(q, m_nRows);
    if (row == 0 || row == m_nRows - 1) {
        std::fill(out, out + m_nCols, 0.0f);
        return;
    }
    const float* up[kCannyMaxTaps] = {};
    const float* down[kCannyMaxTaps] = {};
    for (int32_t k = 1; k < m_nTaps; ++k) {
        up[k] = GreyRow(ws, q - k);
        down[k] = GreyRow(ws, q + k);
    }
    Kernels().smoothAlongColumn(up, GreyRow(ws, q), down, m_g, m_nTaps, 1, m_nCols - 1, out);
    out[0] = 0.0f;
    out[m_nCols - 1] = 0.0f;
}

// Dx, Dy and the magnitude of row r (0 on the ring), into slot r modulo 3. The grey row r and
// the B rows r - w + 1 ... r + w - 1 are in the rings.
void FastCore::ComputeGradientRow(int32_t r, Workspace& ws) const {
    const int64_t offset = int64_t{r % 3} * m_nPlainStride;
    float* dx = ws.dx.get() + offset;
    float* dy = ws.dy.get() + offset;
    double* m = ws.m.get() + offset;
    if (r == 0 || r == m_nRows - 1) {
        std::fill(dx, dx + m_nCols, 0.0f);
        std::fill(dy, dy + m_nCols, 0.0f);
        std::fill(m, m + m_nCols, 0.0);
        return;
    }
    double* a = ws.a.get() + m_nPad;  // a[x] is A[r][x]; a[-pad] ... a[C - 1 + pad] exist
    Kernels().smoothAlongRow(GreyRow(ws, r), m_g, m_nTaps, 1, m_nCols - 1, a);
    a[0] = 0.0;
    a[m_nCols - 1] = 0.0;
    PadCyclically(a);
    const float* up[kCannyMaxTaps] = {};
    const float* down[kCannyMaxTaps] = {};
    for (int32_t j = 1; j < m_nTaps; ++j) {
        up[j] = BRow(ws, int64_t{r} - j);
        down[j] = BRow(ws, int64_t{r} + j);
    }
    Kernels().gradient(a, up, down, m_d, m_nTaps, 1, m_nCols - 1, dx, dy, m);
    dx[0] = dy[0] = 0.0f;
    m[0] = 0.0;
    dx[m_nCols - 1] = dy[m_nCols - 1] = 0.0f;
    m[m_nCols - 1] = 0.0;
}

// Suppression of row i, with the gradient rows i - 1, i and i + 1 in the rings.
void FastCore::Suppress(int32_t i, Workspace& ws) const {
    const int64_t s = m_nPlainStride;
    const float* dx = ws.dx.get() + (i % 3) * s;
    const float* dy = ws.dy.get() + (i % 3) * s;
    const double* up = ws.m.get() + ((i + 2) % 3) * s;
    const double* mid = ws.m.get() + (i % 3) * s;
    const double* down = ws.m.get() + ((i + 1) % 3) * s;
    Kernels().suppress(dx, dy, up, mid, down, 1, m_nCols - 1, ws.out.get());
    uint8_t* row = m_mag.pRow[i];
    std::memcpy(row + 1, ws.out.get() + 1, static_cast<size_t>(m_nCols - 2));
    row[0] = row[m_nCols - 1] = 0;  // the ring
}

void FastCore::SuppressRows(int32_t first, int32_t end, Workspace& ws) const {
    // Gradient rows first - 1 ... end feed the suppression of rows first ... end - 1; gradient
    // row r needs the B rows r - w + 1 ... r + w - 1, and B row q the grey rows q - w + 1 ...
    // q + w - 1.
    ws.nextB = int64_t{first} - 1 - m_nPad;
    ws.nextGrey = ws.nextB - m_nPad;
    for (int32_t r = first - 1; r <= end; ++r) {
        for (; ws.nextB <= int64_t{r} + m_nPad; ++ws.nextB) {
            for (; ws.nextGrey <= ws.nextB + m_nPad; ++ws.nextGrey) WidenGrey(ws.nextGrey, ws);
            ComputeB(ws.nextB, ws);
        }
        ComputeGradientRow(r, ws);
        if (r - 1 >= first) Suppress(r - 1, ws);
    }
}

// Polls the rows [first, end) in order; returns the first row not to compute (end when no
// cancel was seen).
int32_t PollRows(int32_t first, int32_t end, core::ProgressSink& dlg, bool* cancelled) {
    for (int32_t r = first; r < end; ++r) {
        if (dlg.CheckCancel()) {
            *cancelled = true;
            return r;
        }
    }
    return end;
}
}  // namespace

void LimitCannyInstructionSetsForTesting(int level) { g_nInstructionSets = std::clamp(level, 0, 2); }
int CannyInstructionSetLimit() { return g_nInstructionSets; }

uint64_t FastCannyCoreBytes(int32_t rows, int32_t cols, int32_t taps) {
    using core::MulSize;
    const uint64_t ring = static_cast<uint64_t>(std::max(1, 2 * taps - 1));
    const uint64_t padded = static_cast<uint64_t>(FastCore::PaddedStride(std::max(0, cols), taps));
    const uint64_t plain = static_cast<uint64_t>(FastCore::PlainStride(std::max(0, cols)));
    // As AllocateWorkspaces takes them: the grey ring (padded floats) and the A row (padded
    // doubles), the B ring (floats), three rows of Dx and Dy (floats) and of the magnitude
    // (doubles), one byte row.
    const uint64_t perWorker = MulSize(ring, padded, sizeof(float)) + MulSize(padded, sizeof(double)) +
                               MulSize(ring, plain, sizeof(float)) +
                               MulSize(plain, 3 * (2 * sizeof(float) + sizeof(double)) + 1) + sizeof(Workspace);
    const int threads = std::max(1, core::WorkerThreads());
    return core::MulSize(perWorker, static_cast<uint64_t>(WorkspacesFor(rows, threads)));
}

CoreResult FastCannyCore(const core::WorkImage& grey, const CannyKernel& kernel, core::WorkImage& magnitude,
                         core::ProgressSink& dlg) {
    FastCore fast(grey, kernel, magnitude);
    const int threads = std::max(1, core::WorkerThreads());
    if (!fast.AllocateWorkspaces(WorkspacesFor(magnitude.nRows, threads))) {
        dlg.Report(core::MessageOf(res::IDS_CANNY_OUT_OF_MEMORY));
        return CoreResult::NoMemory;
    }
    const int32_t lastRow = magnitude.nRows - 2;  // suppression covers rows 1 ... R - 2
    const int32_t band = std::max(kMinRowsPerBand, kRowsPerPart * threads);
    bool cancelled = false;
    // The ring rows are 0; so is every row the suppression does not reach.
    ClearMagnitudeRows(magnitude, 0, 1);
    ClearMagnitudeRows(magnitude, lastRow + 1, magnitude.nRows);
    for (int32_t first = 1; first <= lastRow; first += band) {
        const int32_t bandEnd = std::min(lastRow + 1, first + band);
        const int32_t end = cancelled ? first : PollRows(first, bandEnd, dlg, &cancelled);
        // Without derivative taps Dx = Dy = 0 and every cell is 0.
        if (end <= first || kernel.nTaps <= 1) {
            ClearMagnitudeRows(magnitude, first, bandEnd);
            continue;
        }
        ClearMagnitudeRows(magnitude, end, bandEnd);
        // A few parts per worker, taken as the workers come free: a worker held up by the rest
        // of the machine then delays the band by one part, not by its share.
        const int32_t rows = end - first;
        const int64_t workers = std::clamp(rows / kMinRowsPerPart, 1, fast.WorkspaceCount());
        const int64_t parts =
            workers == 1 ? 1 : std::clamp<int64_t>(rows / kMinRowsPerPart, 1, kPartsPerWorker * workers);
        core::ForEachItem(parts, static_cast<int>(workers), [&](int slot, int64_t p) {
            const int32_t a = first + static_cast<int32_t>(rows * p / parts);
            const int32_t b = first + static_cast<int32_t>(rows * (p + 1) / parts);
            fast.SuppressRows(a, b, fast.WorkspaceAt(slot));
        });
    }
    return cancelled ? CoreResult::Cancelled : CoreResult::Done;
}

}  // namespace rastovec::skeleton

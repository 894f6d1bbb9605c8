// The fast Canny detection core. Instead of four R x C float matrices it keeps, per worker, a
// rolling window of rows: the column-smoothed rows B that the y derivative of one row needs
// (2w - 1 of them), and three rows of Dx, Dy and magnitude for the suppression of the middle
// one. The row-smoothed A is row-local, so it lives in one padded row. Every value is computed
// with the same operations in the same order as the plain core, so the results are identical:
// each smoothing and derivative sum runs in double over the taps in increasing order and is
// rounded to float only when its row is stored. The sums work through a block of columns at a
// time whose double accumulators stay in the first-level cache, with the taps as the outer loop
// and the columns as the inner one, so that the compiler vectorises along the row in double
// lanes; bands of rows go to worker threads. Checkpoints stay on the calling thread: the rows of
// a band are polled before the band is computed, so a cancel leaves exactly the rows before it
// suppressed.
#include "skeleton/canny_core.h"

// The build rounds every sum and product on its own (no fused multiply-add), as in the plain
// core. The suppression loop selects among neighbours; GCC vectorises it only when it need not
// keep floating-point traps, which changes no value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("-fno-trapping-math")
#endif

// The row kernels are also built for AVX2 and for x86-64-v4 (AVX-512) and chosen at run time.
// Neither contracts a product and a sum (the build turns contraction off), so they perform the same
// IEEE operations on wider vectors and the results do not depend on the choice.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__AVX2__)
#define RASTOVEC_ROW_KERNEL __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define RASTOVEC_ROW_KERNEL
#endif

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if __has_include(<experimental/simd>)
#include <experimental/simd>
#define RASTOVEC_HAVE_SIMD 1
#else
#define RASTOVEC_HAVE_SIMD 0
#endif

namespace rastovec::skeleton {

namespace {
constexpr int32_t kMinRowsPerPart = 16;
constexpr int32_t kRowsPerPart = 128;
constexpr int32_t kMinRowsPerBand = 512;
// Columns whose double sums are accumulated together (2 KB of accumulators).
constexpr int32_t kBlock = 256;

// Workers the core can use on a raster of `rows` rows: one part of a band per worker, and a
// part has at least kMinRowsPerPart rows.
int WorkspacesFor(int32_t rows, int threads) {
    const int32_t interior = std::max(0, rows - 2);
    const int32_t band = std::max(kMinRowsPerBand, kRowsPerPart * threads);
    return std::clamp(std::min(interior, band) / kMinRowsPerPart, 1, threads);
}

int32_t Cyclic(int64_t index, int32_t count) {
    const int64_t m = index % count;
    return static_cast<int32_t>(m < 0 ? m + count : m);
}

// m[x] = sqrt(dx[x]^2 + dy[x]^2) in double precision. A plain loop keeps its square root
// scalar (it may set errno); the standard library's data-parallel types take whole vectors,
// and a vector square root rounds exactly like the scalar one.
void MagnitudeRow(const float* __restrict dx, const float* __restrict dy, double* __restrict m, int32_t count) {
    int32_t x = 0;
#if RASTOVEC_HAVE_SIMD
    using Lanes = std::experimental::native_simd<double>;
    constexpr int32_t kLanes = static_cast<int32_t>(Lanes::size());
    for (; x + kLanes <= count; x += kLanes) {
        const Lanes gx([&](auto lane) { return static_cast<double>(dx[x + lane]); });
        const Lanes gy([&](auto lane) { return static_cast<double>(dy[x + lane]); });
        std::experimental::sqrt(gx * gx + gy * gy).copy_to(m + x, std::experimental::element_aligned);
    }
#endif
    for (; x < count; ++x) {
        const double gx = dx[x];
        const double gy = dy[x];
        m[x] = std::sqrt(gx * gx + gy * gy);
    }
}

// One worker's rolling window.
struct Workspace {
    ByteBuffer ext;     // a grey row, padded cyclically by w - 1 on both sides
    DoubleBuffer apad;  // the A row, padded the same way: floats held widened to double
    FloatBuffer bRing;  // 2w - 1 rows of B, slot = virtual row modulo 2w - 1
    FloatBuffer dxRing, dyRing;  // 3 rows each, slot = row modulo 3
    DoubleBuffer mRing;          // 3 rows of sqrt(Dx^2 + Dy^2)
};

class FastCore {
public:
    FastCore(const core::WorkImage& grey, const CannyKernel& kernel, core::WorkImage& magnitude)
        : m_grey(grey), m_kernel(kernel), m_mag(magnitude), m_nRows(grey.nRows), m_nCols(grey.nCols),
          m_nTaps(kernel.nTaps), m_nPad(std::max(0, kernel.nTaps - 1)), m_nRing(std::max(1, 2 * kernel.nTaps - 1)) {}

    bool AllocateWorkspaces(int count);
    int WorkspaceCount() const { return static_cast<int>(m_workspaces.size()); }
    Workspace& WorkspaceAt(int64_t index) { return m_workspaces[static_cast<size_t>(index)]; }
    // Suppresses rows [first, end) with one workspace.
    void SuppressRows(int32_t first, int32_t end, Workspace& ws) const;

private:
    float* BRow(Workspace& ws, int64_t q) const { return ws.bRing.get() + Cyclic(q, m_nRing) * int64_t{m_nCols}; }
    const float* BRow(const Workspace& ws, int64_t q) const {
        return ws.bRing.get() + Cyclic(q, m_nRing) * int64_t{m_nCols};
    }
    void ComputeB(int64_t q, float* out) const;
    void ComputeDx(int32_t r, Workspace& ws, float* out) const;
    void ComputeDy(int32_t r, const Workspace& ws, float* out) const;
    void ComputeGradientRow(int32_t r, Workspace& ws) const;
    void SuppressRow(int32_t i, const Workspace& ws) const;

    const core::WorkImage& m_grey;
    const CannyKernel& m_kernel;
    core::WorkImage& m_mag;
    const int32_t m_nRows, m_nCols, m_nTaps, m_nPad, m_nRing;
    std::vector<Workspace> m_workspaces;
};

bool FastCore::AllocateWorkspaces(int count) {
    const int64_t cols = m_nCols;
    const int64_t padded = cols + 2 * int64_t{m_nPad};
    m_workspaces.resize(static_cast<size_t>(count));
    for (Workspace& ws : m_workspaces) {
        ws.ext = AllocateByteBuffer(padded);
        if (!ws.ext) return false;
        ws.apad = AllocateDoubleBuffer(padded);
        if (!ws.apad) return false;
        ws.bRing = AllocateFloatBuffer(m_nRing * cols);
        if (!ws.bRing) return false;
        ws.dxRing = AllocateFloatBuffer(3 * cols);
        if (!ws.dxRing) return false;
        ws.dyRing = AllocateFloatBuffer(3 * cols);
        if (!ws.dyRing) return false;
        ws.mRing = AllocateDoubleBuffer(3 * cols);
        if (!ws.mRing) return false;
    }
    return true;
}

// B of virtual row q (taken modulo R): the grey raster smoothed along its column.
RASTOVEC_ROW_KERNEL void FastCore::ComputeB(int64_t q, float* __restrict out) const {
    const int32_t row = Cyclic(q, m_nRows);
    std::fill(out, out + m_nCols, 0.0f);
    if (row == 0 || row == m_nRows - 1) return;
    const int32_t last = m_nCols - 1;  // columns 1 ... C - 2
    const uint8_t* above[kCannyMaxTaps] = {};
    const uint8_t* below[kCannyMaxTaps] = {};
    for (int32_t k = 1; k < m_nTaps; ++k) {
        above[k] = m_grey.pRow[Cyclic(int64_t{row} - k, m_nRows)];
        below[k] = m_grey.pRow[Cyclic(int64_t{row} + k, m_nRows)];
    }
    const uint8_t* __restrict centre = m_grey.pRow[row];
    const double g0 = m_kernel.g[0];
    double acc[kBlock];
    for (int32_t x0 = 1; x0 < last; x0 += kBlock) {
        const int32_t n = std::min(kBlock, last - x0);
        for (int32_t i = 0; i < n; ++i) acc[i] = g0 * static_cast<double>(centre[x0 + i]);
        for (int32_t k = 1; k < m_nTaps; ++k) {
            const uint8_t* __restrict up = above[k] + x0;
            const uint8_t* __restrict down = below[k] + x0;
            const double gk = m_kernel.g[k];
            // The two grey levels add exactly in an int.
            for (int32_t i = 0; i < n; ++i) acc[i] = acc[i] + gk * static_cast<double>(up[i] + down[i]);
        }
        for (int32_t i = 0; i < n; ++i) out[x0 + i] = static_cast<float>(acc[i]);
    }
}

// Dx of row r (1 ... R - 2): A along the row, then its derivative, both with cyclic columns.
RASTOVEC_ROW_KERNEL void FastCore::ComputeDx(int32_t r, Workspace& ws, float* __restrict out) const {
    const int32_t cols = m_nCols, pad = m_nPad, last = m_nCols - 1;
    const uint8_t* src = m_grey.pRow[r];
    uint8_t* __restrict ext = ws.ext.get();
    for (int32_t p = 0; p < pad; ++p) ext[p] = src[Cyclic(int64_t{p} - pad, cols)];
    std::copy(src, src + cols, ext + pad);
    for (int32_t p = pad + cols; p < cols + 2 * pad; ++p) ext[p] = src[Cyclic(int64_t{p} - pad, cols)];

    double* __restrict a = ws.apad.get() + pad;  // a[x] is A[r][x]; a[-pad] ... a[C - 1 + pad] exist
    const uint8_t* __restrict e = ext + pad;
    const double g0 = m_kernel.g[0];
    double acc[kBlock];
    for (int32_t x0 = 1; x0 < last; x0 += kBlock) {
        const int32_t n = std::min(kBlock, last - x0);
        const uint8_t* __restrict c = e + x0;
        for (int32_t i = 0; i < n; ++i) acc[i] = g0 * static_cast<double>(c[i]);
        for (int32_t k = 1; k < m_nTaps; ++k) {
            const double gk = m_kernel.g[k];
            // The two grey levels add exactly in an int.
            for (int32_t i = 0; i < n; ++i) acc[i] = acc[i] + gk * static_cast<double>(c[i - k] + c[i + k]);
        }
        for (int32_t i = 0; i < n; ++i) a[x0 + i] = static_cast<double>(static_cast<float>(acc[i]));
    }
    a[0] = 0.0;
    a[cols - 1] = 0.0;
    for (int32_t p = -pad; p < 0; ++p) a[p] = a[Cyclic(p, cols)];
    for (int32_t p = cols; p < cols + pad; ++p) a[p] = a[Cyclic(p, cols)];

    std::fill(out, out + cols, 0.0f);
    for (int32_t x0 = 1; x0 < last; x0 += kBlock) {
        const int32_t n = std::min(kBlock, last - x0);
        const double* __restrict c = a + x0;
        for (int32_t i = 0; i < n; ++i) acc[i] = 0.0;
        for (int32_t j = 1; j < m_nTaps; ++j) {
            const double dj = m_kernel.d[j];
            for (int32_t i = 0; i < n; ++i) acc[i] = acc[i] + dj * (c[i - j] - c[i + j]);
        }
        for (int32_t i = 0; i < n; ++i) out[x0 + i] = static_cast<float>(acc[i]);
    }
}

// Dy of row r (1 ... R - 2) from the B rows r - w + 1 ... r + w - 1 in the ring.
RASTOVEC_ROW_KERNEL void FastCore::ComputeDy(int32_t r, const Workspace& ws, float* __restrict out) const {
    const int32_t last = m_nCols - 1;
    const float* above[kCannyMaxTaps] = {};
    const float* below[kCannyMaxTaps] = {};
    for (int32_t j = 1; j < m_nTaps; ++j) {
        above[j] = BRow(ws, int64_t{r} - j);
        below[j] = BRow(ws, int64_t{r} + j);
    }
    std::fill(out, out + m_nCols, 0.0f);
    double acc[kBlock];
    for (int32_t x0 = 1; x0 < last; x0 += kBlock) {
        const int32_t n = std::min(kBlock, last - x0);
        for (int32_t i = 0; i < n; ++i) acc[i] = 0.0;
        for (int32_t j = 1; j < m_nTaps; ++j) {
            const float* __restrict up = above[j] + x0;
            const float* __restrict down = below[j] + x0;
            const double dj = m_kernel.d[j];
            for (int32_t i = 0; i < n; ++i)
                acc[i] = acc[i] + dj * (static_cast<double>(up[i]) - static_cast<double>(down[i]));
        }
        for (int32_t i = 0; i < n; ++i) out[x0 + i] = static_cast<float>(acc[i]);
    }
}

void FastCore::ComputeGradientRow(int32_t r, Workspace& ws) const {
    const int64_t offset = int64_t{r % 3} * m_nCols;
    float* __restrict dx = ws.dxRing.get() + offset;
    float* __restrict dy = ws.dyRing.get() + offset;
    double* __restrict m = ws.mRing.get() + offset;
    if (r == 0 || r == m_nRows - 1) {
        std::fill(dx, dx + m_nCols, 0.0f);
        std::fill(dy, dy + m_nCols, 0.0f);
        std::fill(m, m + m_nCols, 0.0);
        return;
    }
    ComputeDx(r, ws, dx);
    ComputeDy(r, ws, dy);
    MagnitudeRow(dx, dy, m, m_nCols);
}

// Suppression of row i, with the magnitudes of rows i - 1, i and i + 1 in the ring. The two
// interpolated sides are chosen by selecting among the eight neighbours rather than by
// branching, so that the loop vectorises:
//
//   |Dy| > |Dx| (mostly vertical):   side 1 from row i - 1, side 2 from row i + 1
//   otherwise   (mostly horizontal): side 1 from column j + 1, side 2 from column j - 1
//
// A flat cell (both |Dx| and |Dy| below 0.01) computes a meaningless t and is then set to 0.
RASTOVEC_ROW_KERNEL void FastCore::SuppressRow(int32_t i, const Workspace& ws) const {
    const int64_t cols = m_nCols;
    const float* __restrict dx = ws.dxRing.get() + (i % 3) * cols;
    const float* __restrict dy = ws.dyRing.get() + (i % 3) * cols;
    const double* __restrict up = ws.mRing.get() + ((i + 2) % 3) * cols;
    const double* __restrict mid = ws.mRing.get() + (i % 3) * cols;
    const double* __restrict down = ws.mRing.get() + ((i + 1) % 3) * cols;
    uint8_t* __restrict out = m_mag.pRow[i];
    const int32_t end = m_nCols - 1;
    for (int32_t j = 1; j < end; ++j) {
        const float fx = dx[j];
        const float fy = dy[j];
        const float ax = std::fabs(fx);
        const float ay = std::fabs(fy);
        const double ul = up[j - 1], uc = up[j], ur = up[j + 1];
        const double ml = mid[j - 1], g = mid[j], mr = mid[j + 1];
        const double dl = down[j - 1], dc = down[j], dr = down[j + 1];
        const bool flat = (ax < 0.01) & (ay < 0.01);
        const bool vertical = ay > ax;
        const bool same = static_cast<double>(fx) * static_cast<double>(fy) > 0.0;
        const double num = vertical ? ax : ay;
        const double den = vertical ? ay : ax;
        const double t = num / den;
        const double c1 = vertical ? uc : mr;
        const double c2 = vertical ? dc : ml;
        const double v1 = same ? ul : ur, h1 = same ? dr : ur;
        const double v2 = same ? dr : dl, h2 = same ? ul : dl;
        const double d1 = vertical ? v1 : h1;
        const double d2 = vertical ? v2 : h2;
        const double side1 = (1.0 - t) * c1 + t * d1;
        const double side2 = (1.0 - t) * c2 + t * d2;
        const double scaled = 20.0 * g;
        // Not a number (a kernel from sigma 0) gives 0, as in the plain core.
        const double clamped = scaled > 255.0 ? 255.0 : (scaled >= 0.0 ? scaled : 0.0);
        const bool zero = flat | (side1 >= g) | (side2 >= g);
        out[j] = zero ? 0 : static_cast<uint8_t>(static_cast<int32_t>(clamped));
    }
}

void FastCore::SuppressRows(int32_t first, int32_t end, Workspace& ws) const {
    // Gradient rows first - 1 ... end feed the suppression of rows first ... end - 1. Before
    // the loop: the B rows the first gradient row needs, but its last one, which the loop adds.
    for (int64_t q = int64_t{first} - 1 - m_nPad; q < int64_t{first} - 1 + m_nPad; ++q) ComputeB(q, BRow(ws, q));
    for (int32_t r = first - 1; r <= end; ++r) {
        ComputeB(int64_t{r} + m_nPad, BRow(ws, int64_t{r} + m_nPad));
        ComputeGradientRow(r, ws);
        if (r - 1 >= first) SuppressRow(r - 1, ws);
    }
}

// Polls the rows [first, end) in order; returns the first row not to compute (end when no
// cancel was seen).
int32_t PollRows(int32_t first, int32_t end, core::CProgressDlg& dlg, bool* cancelled) {
    for (int32_t r = first; r < end; ++r) {
        if (dlg.CheckCancel()) {
            *cancelled = true;
            return r;
        }
    }
    return end;
}
}  // namespace

uint64_t FastCannyCoreBytes(int32_t rows, int32_t cols, int32_t taps) {
    const uint64_t c = static_cast<uint64_t>(std::max(0, cols));
    const uint64_t pad = static_cast<uint64_t>(std::max(0, taps - 1));
    const uint64_t ring = static_cast<uint64_t>(std::max(1, 2 * taps - 1));
    const uint64_t padded = c + 2 * pad;
    // ext (bytes) and apad (double), the B ring (float), three rows of Dx and Dy (float) and
    // of the magnitude (double), as AllocateWorkspaces takes them.
    using core::MulSize;
    const uint64_t perWorker = MulSize(padded, sizeof(uint8_t) + sizeof(double)) + MulSize(ring, c, sizeof(float)) +
                               MulSize(c, 3 * (2 * sizeof(float) + sizeof(double))) + sizeof(Workspace);
    const int threads = std::max(1, core::WorkerThreads());
    return core::MulSize(perWorker, static_cast<uint64_t>(WorkspacesFor(rows, threads)));
}

CoreResult FastCannyCore(const core::WorkImage& grey, const CannyKernel& kernel, core::WorkImage& magnitude,
                         core::CProgressDlg& dlg) {
    FastCore fast(grey, kernel, magnitude);
    const int threads = std::max(1, core::WorkerThreads());
    if (!fast.AllocateWorkspaces(WorkspacesFor(magnitude.nRows, threads))) {
        core::MessageBoxString(res::IDS_CANNY_OUT_OF_MEMORY);
        return CoreResult::NoMemory;
    }
    const int32_t lastRow = magnitude.nRows - 2;  // suppression covers rows 1 ... R - 2
    const int32_t band = std::max(kMinRowsPerBand, kRowsPerPart * threads);
    bool cancelled = false;
    for (int32_t first = 1; first <= lastRow && !cancelled; first += band) {
        const int32_t end = PollRows(first, std::min(lastRow + 1, first + band), dlg, &cancelled);
        // Without derivative taps Dx = Dy = 0 and every cell stays 0.
        if (end <= first || kernel.nTaps <= 1) continue;
        const int32_t rows = end - first;
        const int parts = std::clamp(rows / kMinRowsPerPart, 1, fast.WorkspaceCount());
        core::ParallelFor(0, parts, 1, [&](int64_t from, int64_t to) {
            Workspace& ws = fast.WorkspaceAt(from);
            for (int64_t p = from; p < to; ++p) {
                const int32_t a = first + static_cast<int32_t>(rows * p / parts);
                const int32_t b = first + static_cast<int32_t>(rows * (p + 1) / parts);
                fast.SuppressRows(a, b, ws);
            }
        });
    }
    return cancelled ? CoreResult::Cancelled : CoreResult::Done;
}

}  // namespace rastovec::skeleton

// Simple edge detection: grey values, the Sobel gradient and non-maximum suppression row by row
// on rings of three rows, the edges kept as bits until the last checkpoint has passed; pieces of
// each block of rows on worker threads.
#include "enhance/simple_edges.h"

#include "core/cpu_features.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/thread_pool.h"
#include "enhance/ink_bits.h"
#include "enhance/picture_access.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace rastovec::enhance {

namespace {

// The row kernels are also built for AVX2 and chosen at run time (core/cpu_features.h); they
// are integer only.

// The four sectors of a gradient direction.
constexpr uint8_t kAcrossX = 0, kAcrossY = 1, kDiagonalDown = 2, kDiagonalUp = 3;

// The two one-row parts of the Sobel kernels for one grey row: d[x] = G[x + 1] - G[x - 1] and
// t[x] = G[x - 1] + 2 G[x] + G[x + 1] for x = 1 ... W - 2 (so that gx = d above + 2 d + d below
// and gy = t below - t above); 0 at both ends.
[[gnu::always_inline]] inline void RowPartsBody(const uint8_t* __restrict g, int32_t width, int16_t* __restrict d,
                                   int16_t* __restrict t) {
    d[0] = t[0] = 0;
    d[width - 1] = t[width - 1] = 0;
    for (int32_t x = 1; x < width - 1; ++x) {
        d[x] = static_cast<int16_t>(g[x + 1] - g[x - 1]);
        t[x] = static_cast<int16_t>(g[x - 1] + 2 * g[x] + g[x + 1]);
    }
}
#if RASTOVEC_AVX2_KERNELS
__attribute__((target("avx2"))) void RowPartsAvx2(const uint8_t* __restrict g, int32_t width, int16_t* __restrict d,
                                   int16_t* __restrict t) { RowPartsBody(g, width, d, t); }
#endif
void RowParts(const uint8_t* __restrict g, int32_t width, int16_t* __restrict d,
                                   int16_t* __restrict t) {
#if RASTOVEC_AVX2_KERNELS
    if (core::CpuHasAvx2()) return RowPartsAvx2(g, width, d, t);
#endif
    RowPartsBody(g, width, d, t);
}

// Squared magnitude and sector of cells 1 ... W - 2 of a row from the row parts of the grey rows
// above (du, tu), at (dc) and below (dd, td); cells 0 and W - 1 get magnitude 0.
[[gnu::always_inline]] inline void GradientRowBody(const int16_t* __restrict du, const int16_t* __restrict dc,
                                      const int16_t* __restrict dd, const int16_t* __restrict tu,
                                      const int16_t* __restrict td, int32_t width, int32_t* __restrict m,
                                      uint8_t* __restrict sector) {
    m[0] = 0;
    m[width - 1] = 0;
    sector[0] = sector[width - 1] = kAcrossX;
    for (int32_t x = 1; x < width - 1; ++x) {
        const int32_t gx = du[x] + 2 * dc[x] + dd[x];
        const int32_t gy = td[x] - tu[x];
        const int32_t ax = gx < 0 ? -gx : gx, ay = gy < 0 ? -gy : gy;
        const int32_t sum = ax + ay;
        const int32_t s2 = sum * sum;
        m[x] = gx * gx + gy * gy;
        const uint8_t diagonal = (gx * gy > 0) ? kDiagonalDown : kDiagonalUp;
        const uint8_t alongY = s2 < 2 * ay * ay ? kAcrossY : diagonal;
        sector[x] = s2 < 2 * ax * ax ? kAcrossX : alongY;
    }
}
#if RASTOVEC_AVX2_KERNELS
__attribute__((target("avx2"))) void GradientRowAvx2(const int16_t* __restrict du, const int16_t* __restrict dc,
                                      const int16_t* __restrict dd, const int16_t* __restrict tu,
                                      const int16_t* __restrict td, int32_t width, int32_t* __restrict m,
                                      uint8_t* __restrict sector) { GradientRowBody(du, dc, dd, tu, td, width, m, sector); }
#endif
void GradientRow(const int16_t* __restrict du, const int16_t* __restrict dc,
                                      const int16_t* __restrict dd, const int16_t* __restrict tu,
                                      const int16_t* __restrict td, int32_t width, int32_t* __restrict m,
                                      uint8_t* __restrict sector) {
#if RASTOVEC_AVX2_KERNELS
    if (core::CpuHasAvx2()) return GradientRowAvx2(du, dc, dd, tu, td, width, m, sector);
#endif
    GradientRowBody(du, dc, dd, tu, td, width, m, sector);
}

// Edge decisions of cells 1 ... W - 2 of a row from its magnitudes mc and sectors, the
// magnitudes of the rows above (mu) and below (md): 1 for an edge, else 0; cells 0 and W - 1
// are no edges. Branch-free, so that it runs on whole vectors.
[[gnu::always_inline]] inline void SuppressRowBody(const int32_t* __restrict mu, const int32_t* __restrict mc,
                                      const int32_t* __restrict md, const uint8_t* __restrict sector,
                                      int32_t width, int32_t cut, uint8_t* __restrict edges) {
    edges[0] = 0;
    edges[width - 1] = 0;
    for (int32_t x = 1; x < width - 1; ++x) {
        const int32_t v = mc[x];
        const int32_t keepX = (v > mc[x - 1]) & (v >= mc[x + 1]);
        const int32_t keepY = (v > mu[x]) & (v >= md[x]);
        const int32_t keepDown = (v > mu[x - 1]) & (v >= md[x + 1]);
        const int32_t keepUp = (v > md[x - 1]) & (v >= mu[x + 1]);
        const int32_t s = sector[x];
        const int32_t keep = ((s == kAcrossX) & keepX) | ((s == kAcrossY) & keepY) | ((s == kDiagonalDown) & keepDown) |
                             ((s == kDiagonalUp) & keepUp);
        edges[x] = static_cast<uint8_t>(keep & (v >= cut));
    }
}
#if RASTOVEC_AVX2_KERNELS
__attribute__((target("avx2"))) void SuppressRowAvx2(const int32_t* __restrict mu, const int32_t* __restrict mc,
                                      const int32_t* __restrict md, const uint8_t* __restrict sector,
                                      int32_t width, int32_t cut, uint8_t* __restrict edges) { SuppressRowBody(mu, mc, md, sector, width, cut, edges); }
#endif
void SuppressRow(const int32_t* __restrict mu, const int32_t* __restrict mc,
                                      const int32_t* __restrict md, const uint8_t* __restrict sector,
                                      int32_t width, int32_t cut, uint8_t* __restrict edges) {
#if RASTOVEC_AVX2_KERNELS
    if (core::CpuHasAvx2()) return SuppressRowAvx2(mu, mc, md, sector, width, cut, edges);
#endif
    SuppressRowBody(mu, mc, md, sector, width, cut, edges);
}

// The edge bits of picture rows [from, to) (0-based), with rings of three rows of grey values,
// magnitudes and sectors of its own; the rows just outside the range are read for the gradient.
void EdgeRows(const GreyRowReader& reader, int32_t width, int32_t height, int32_t cut, uint64_t* bits,
              int64_t wordsPerRow, int64_t from, int64_t to) {
    const auto w = static_cast<size_t>(width);
    std::vector<uint8_t> greyCells(w), scratch(3 * w), sectors(3 * w), edges(w);
    std::vector<int16_t> parts(6 * w);  // d and t of three grey rows, by r % 3
    std::vector<int32_t> magnitudes(3 * w);
    const auto slot = [](int64_t r) { return static_cast<size_t>(r % 3); };
    const auto d = [&](int64_t r) { return parts.data() + slot(r) * 2 * w; };
    const auto t = [&](int64_t r) { return parts.data() + slot(r) * 2 * w + w; };
    // The row parts of grey row r, into the slot of row r - 3.
    const auto greyRow = [&](int64_t r) {
        RowParts(reader.Row(static_cast<int32_t>(r), greyCells.data(), scratch.data()), width, d(r), t(r));
    };
    // Magnitudes and sectors of row r from the parts of grey rows r - 1 ... r + 1 (made
    // beforehand); rows 0 and H - 1 are all 0.
    const auto gradient = [&](int64_t r) {
        int32_t* m = magnitudes.data() + slot(r) * w;
        uint8_t* s = sectors.data() + slot(r) * w;
        if (r <= 0 || r >= height - 1) {
            std::fill(m, m + w, 0);
            std::fill(s, s + w, kAcrossX);
            return;
        }
        GradientRow(d(r - 1), d(r), d(r + 1), t(r - 1), t(r + 1), width, m, s);
    };
    // Grey rows from - 2 ... from + 1 pass through the ring: row from + 1 takes the slot of
    // row from - 2, so row from - 1's gradient comes first.
    for (int64_t r = std::max<int64_t>(0, from - 2); r <= from && r < height; ++r) greyRow(r);
    if (from > 0) gradient(from - 1);
    if (from + 1 < height) greyRow(from + 1);
    gradient(from);
    for (int64_t r = from; r < to; ++r) {
        uint64_t* out = bits + r * wordsPerRow;
        // Row r + 1's gradient needs grey row r + 2, which takes the slot of row r - 1.
        if (r + 2 < height) greyRow(r + 2);
        if (r + 1 < height) gradient(r + 1);
        if (r == 0 || r == height - 1) {
            std::fill(out, out + wordsPerRow, 0);
            continue;
        }
        SuppressRow(magnitudes.data() + slot(r - 1) * w, magnitudes.data() + slot(r) * w,
                    magnitudes.data() + slot(r + 1) * w, sectors.data() + slot(r) * w, width, cut, edges.data());
        PackFlags(edges.data(), width, out);
    }
}

// Rows of a range for one worker at the least.
int64_t RowsPerThread(int32_t width) { return std::max<int64_t>(8, (int64_t{1} << 16) / std::max<int32_t>(1, width)); }

constexpr int kBlocks = 8;  // blocks of rows between checkpoints

}  // namespace

RasterRun DetectSimpleEdges(core::DibImage& image, int32_t threshold, core::ProgressSink* progress) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    const int64_t wordsPerRow = (int64_t{width} + 63) / 64;
    const int32_t cut = 16 * threshold * threshold;
    // The edge bits, and three rows of grey values, parts, magnitudes and sectors a thread.
    const auto threads = static_cast<uint64_t>(std::max(1, core::WorkerThreads()));
    if (!core::FitsInMemory(core::MulSize(static_cast<uint64_t>(wordsPerRow), static_cast<uint64_t>(height), 8) +
                            core::MulSize(threads, static_cast<uint64_t>(width), 40)))
        return RasterRun::NoMemory;
    std::vector<uint64_t> bits;
    try {
        bits.assign(static_cast<size_t>(wordsPerRow) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return RasterRun::NoMemory;
    }
    const GreyRowReader reader(image);
    for (int block = 0; block < kBlocks; ++block) {
        if (core::CheckCancel(progress)) return RasterRun::Cancelled;
        const int64_t from = int64_t{height} * block / kBlocks, to = int64_t{height} * (block + 1) / kBlocks;
        if (from < to && width >= 3 && height >= 3) {
            // Several pieces a thread, taken as threads come free, so that one thread the
            // system holds back does not hold up the block.
            const int threads = std::max(1, core::WorkerThreads());
            const int64_t rows = to - from;
            const int64_t piece = std::max(RowsPerThread(width), (rows + 4 * threads - 1) / (4 * threads));
            const int64_t pieces = (rows + piece - 1) / piece;
            std::atomic<bool> failed{false};
            core::ForEachItem(pieces, threads, [&](int, int64_t i) {
                const int64_t a = from + i * piece;
                try {
                    EdgeRows(reader, width, height, cut, bits.data(), wordsPerRow, a, std::min(to, a + piece));
                } catch (const std::bad_alloc&) {
                    failed.store(true);  // pool workers must not throw
                }
            });
            if (failed.load()) return RasterRun::NoMemory;
        }
        if (progress) progress->SetPos(95 * (block + 1) / kBlocks);
    }
    if (core::CheckCancel(progress)) return RasterRun::Cancelled;
    WriteTwoToneBits(image, bits.data(), wordsPerRow);
    if (progress) progress->SetPos(100);
    return RasterRun::Done;
}

}  // namespace rastovec::enhance

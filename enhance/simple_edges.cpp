// Simple edge detection: the Sobel gradient row by row, non-maximum suppression on three rows
// of squared magnitudes at a time, blocks of rows on worker threads.
#include "enhance/simple_edges.h"

#include "core/parallel.h"
#include "enhance/picture_access.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace rastovec::enhance {

namespace {

// The row kernels are also built for AVX2 and chosen at run time; they are integer only.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__AVX2__)
#define RASTOVEC_EDGE_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define RASTOVEC_EDGE_KERNEL
#endif

// The four sectors of a gradient direction.
constexpr uint8_t kAcrossX = 0, kAcrossY = 1, kDiagonalDown = 2, kDiagonalUp = 3;

// Squared magnitude and sector of cells 1 ... W - 2 of the row whose grey rows above, at and
// below are a, b, c; cells 0 and W - 1 get magnitude 0.
RASTOVEC_EDGE_KERNEL void GradientRow(const uint8_t* __restrict a, const uint8_t* __restrict b,
                                      const uint8_t* __restrict c, int32_t width, int32_t* __restrict m,
                                      uint8_t* __restrict sector) {
    m[0] = 0;
    m[width - 1] = 0;
    sector[0] = sector[width - 1] = kAcrossX;
    for (int32_t x = 1; x < width - 1; ++x) {
        const int32_t gx = (a[x + 1] - a[x - 1]) + 2 * (b[x + 1] - b[x - 1]) + (c[x + 1] - c[x - 1]);
        const int32_t gy = (c[x - 1] + 2 * c[x] + c[x + 1]) - (a[x - 1] + 2 * a[x] + a[x + 1]);
        const int32_t ax = gx < 0 ? -gx : gx, ay = gy < 0 ? -gy : gy;
        const int32_t sum = ax + ay;
        const int32_t s2 = sum * sum;
        m[x] = gx * gx + gy * gy;
        const uint8_t diagonal = (gx * gy > 0) ? kDiagonalDown : kDiagonalUp;
        const uint8_t alongY = s2 < 2 * ay * ay ? kAcrossY : diagonal;
        sector[x] = s2 < 2 * ax * ax ? kAcrossX : alongY;
    }
}

// Edge decisions of cells 1 ... W - 2 of a row from its magnitudes mc and sectors, the
// magnitudes of the rows above (mu) and below (md); cells 0 and W - 1 are no edges.
RASTOVEC_EDGE_KERNEL void SuppressRow(const int32_t* __restrict mu, const int32_t* __restrict mc,
                                      const int32_t* __restrict md, const uint8_t* __restrict sector,
                                      int32_t width, int32_t cut, uint8_t* __restrict edges) {
    edges[0] = 0;
    edges[width - 1] = 0;
    for (int32_t x = 1; x < width - 1; ++x) {
        const int32_t v = mc[x];
        const bool keepX = v > mc[x - 1] && v >= mc[x + 1];
        const bool keepY = v > mu[x] && v >= md[x];
        const bool keepDown = v > mu[x - 1] && v >= md[x + 1];
        const bool keepUp = v > md[x - 1] && v >= mu[x + 1];
        const uint8_t s = sector[x];
        const bool keep = s == kAcrossX ? keepX : s == kAcrossY ? keepY : s == kDiagonalDown ? keepDown : keepUp;
        edges[x] = (keep && v >= cut) ? 1 : 0;
    }
}

// Edge rows [from, to) of the W x H grey raster (W >= 3), with three rows of magnitudes and
// sectors of its own.
void EdgeRows(const uint8_t* grey, int32_t width, int32_t height, int32_t cut, uint8_t* edges, int64_t from,
              int64_t to) {
    const auto w = static_cast<size_t>(width);
    std::vector<int32_t> magnitudes(3 * w);
    std::vector<uint8_t> sectors(3 * w);
    // Slot of row r in the three-row ring; rows 0 and H - 1 are all 0.
    const auto slot = [&](int64_t r) { return static_cast<size_t>(r % 3) * w; };
    const auto compute = [&](int64_t r) {
        int32_t* m = magnitudes.data() + slot(r);
        uint8_t* s = sectors.data() + slot(r);
        if (r <= 0 || r >= height - 1) {
            std::fill(m, m + w, 0);
            std::fill(s, s + w, uint8_t{kAcrossX});
            return;
        }
        GradientRow(grey + (r - 1) * width, grey + r * width, grey + (r + 1) * width, width, m, s);
    };
    if (from > 0) compute(from - 1);
    compute(from);
    for (int64_t r = from; r < to; ++r) {
        uint8_t* out = edges + r * width;
        if (r + 1 < height) compute(r + 1);
        if (r == 0 || r == height - 1) {
            std::memset(out, 0, w);
            continue;
        }
        SuppressRow(magnitudes.data() + slot(r - 1), magnitudes.data() + slot(r), magnitudes.data() + slot(r + 1),
                    sectors.data() + slot(r), width, cut, out);
    }
}

// Rows of a range for one worker at the least.
int64_t RowsPerThread(int32_t width) { return std::max<int64_t>(4, (int64_t{1} << 15) / std::max<int32_t>(1, width)); }

void EdgeBlock(const uint8_t* grey, int32_t width, int32_t height, int32_t threshold, uint8_t* edges, int64_t from,
               int64_t to) {
    const int32_t cut = 16 * threshold * threshold;
    if (width < 3 || height < 3) {
        std::memset(edges + from * width, 0, static_cast<size_t>((to - from) * width));
        return;
    }
    core::ParallelFor(from, to, RowsPerThread(width),
                      [&](int64_t a, int64_t b) { EdgeRows(grey, width, height, cut, edges, a, b); });
}

constexpr int kBlocks = 16;  // blocks of rows between checkpoints

}  // namespace

void SimpleEdgeMap(const uint8_t* grey, int32_t width, int32_t height, int32_t threshold, uint8_t* edges) {
    if (width <= 0 || height <= 0) return;
    EdgeBlock(grey, width, height, threshold, edges, 0, height);
}

RasterRun DetectSimpleEdges(core::DibImage& image, int32_t threshold, core::ProgressSink* progress) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> grey, edges;
    try {
        grey.resize(cells);
        edges.resize(cells);
    } catch (const std::bad_alloc&) {
        return RasterRun::NoMemory;
    }
    if (core::CheckCancel(progress)) return RasterRun::Cancelled;
    FillGreyRaster(image, grey.data());
    if (progress) progress->SetPos(10);
    for (int block = 0; block < kBlocks; ++block) {
        if (core::CheckCancel(progress)) return RasterRun::Cancelled;
        const int64_t from = int64_t{height} * block / kBlocks, to = int64_t{height} * (block + 1) / kBlocks;
        if (from < to) EdgeBlock(grey.data(), width, height, threshold, edges.data(), from, to);
        if (progress) progress->SetPos(10 + 85 * (block + 1) / kBlocks);
    }
    if (core::CheckCancel(progress)) return RasterRun::Cancelled;
    WriteTwoTone(image, edges.data());
    if (progress) progress->SetPos(100);
    return RasterRun::Done;
}

}  // namespace rastovec::enhance

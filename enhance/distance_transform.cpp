// The exact Euclidean distance transform (Meijster, Roerdink and Hesselink) in integers, and the
// median stroke width on its ridge.
#include "enhance/distance_transform.h"

#include "core/memory_budget.h"
#include "core/parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace rastovec::enhance {

namespace {

// Columns or rows of a range handed to one worker at the least.
int64_t PerThread(int32_t length) { return std::max<int64_t>(1, (int64_t{1} << 15) / std::max<int32_t>(1, length)); }

// First pass on columns [from, to): g[r][c] = the distance from cell (c, r) to the nearest
// background cell of its column, the cells above row 0 and below row H - 1 being background.
void ColumnPass(const uint8_t* ink, int32_t width, int32_t height, uint32_t* g, int64_t from, int64_t to) {
    for (int64_t c = from; c < to; ++c) g[c] = ink[c] ? 1 : 0;
    for (int64_t r = 1; r < height; ++r) {
        const uint8_t* cells = ink + r * width;
        const uint32_t* above = g + (r - 1) * width;
        uint32_t* row = g + r * width;
        for (int64_t c = from; c < to; ++c) row[c] = cells[c] ? above[c] + 1 : 0;
    }
    const int64_t last = int64_t{height} - 1;
    for (int64_t c = from; c < to; ++c) g[last * width + c] = std::min<uint32_t>(g[last * width + c], 1);
    for (int64_t r = last - 1; r >= 0; --r) {
        const uint32_t* below = g + (r + 1) * width;
        uint32_t* row = g + r * width;
        for (int64_t c = from; c < to; ++c) row[c] = std::min(row[c], below[c] + 1);
    }
}

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Second pass on one row: the column distances g of the row (W entries) become squared
// distances, saturated. Positions -1 and W are background outside the raster (g = 0). s and t
// are scratch of W + 2 entries.
void RowPass(uint32_t* row, int32_t width, std::vector<int64_t>& s, std::vector<int64_t>& t,
             std::vector<int64_t>& gg) {
    const int64_t n = int64_t{width} + 2;  // index k stands for column k - 1
    for (int64_t k = 0; k < n; ++k) {
        const int64_t g = (k == 0 || k == n - 1) ? 0 : row[k - 1];
        gg[static_cast<size_t>(k)] = g * g;
    }
    const auto f = [&](int64_t x, int64_t i) { return (x - i) * (x - i) + gg[static_cast<size_t>(i)]; };
    const auto sep = [&](int64_t i, int64_t u) {
        return FloorDiv(u * u - i * i + gg[static_cast<size_t>(u)] - gg[static_cast<size_t>(i)], 2 * (u - i));
    };
    int64_t q = 0;
    s[0] = 0;
    t[0] = 0;
    for (int64_t u = 1; u < n; ++u) {
        while (q >= 0 && f(t[static_cast<size_t>(q)], s[static_cast<size_t>(q)]) > f(t[static_cast<size_t>(q)], u)) --q;
        if (q < 0) {
            q = 0;
            s[0] = u;
        } else {
            const int64_t w = 1 + sep(s[static_cast<size_t>(q)], u);
            if (w < n) {
                ++q;
                s[static_cast<size_t>(q)] = u;
                t[static_cast<size_t>(q)] = w;
            }
        }
    }
    constexpr int64_t most = std::numeric_limits<uint32_t>::max();
    for (int64_t u = n - 1; u >= 0; --u) {
        if (u >= 1 && u <= width) {
            const int64_t d = row[u - 1] == 0 ? 0 : f(u, s[static_cast<size_t>(q)]);
            row[u - 1] = static_cast<uint32_t>(std::min(d, most));
        }
        if (u == t[static_cast<size_t>(q)]) --q;
    }
}

}  // namespace

void SquaredDistanceTransform(const uint8_t* ink, int32_t width, int32_t height, uint32_t* dist2) {
    if (width <= 0 || height <= 0) return;
    core::ParallelFor(0, width, PerThread(height),
                      [&](int64_t from, int64_t to) { ColumnPass(ink, width, height, dist2, from, to); });
    ParallelRanges(0, height, PerThread(width), [&](int64_t from, int64_t to) {
        std::vector<int64_t> s(static_cast<size_t>(width) + 2), t(static_cast<size_t>(width) + 2),
            gg(static_cast<size_t>(width) + 2);
        for (int64_t r = from; r < to; ++r) RowPass(dist2 + r * width, width, s, t, gg);
    });
}

int32_t MedianStrokeWidth(const uint8_t* ink, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    std::vector<uint32_t> dist2(static_cast<size_t>(width) * static_cast<size_t>(height));
    SquaredDistanceTransform(ink, width, height, dist2.data());
    const auto at = [&](int64_t c, int64_t r) -> uint32_t {
        if (c < 0 || r < 0 || c >= width || r >= height) return 0;
        return dist2[static_cast<size_t>(r * width + c)];
    };
    // The widths of the ridge cells, row ranges on worker threads, gathered in row order.
    const int threads = std::max(1, core::WorkerThreads());
    std::vector<std::vector<double>> parts(static_cast<size_t>(threads) * 4);
    const int64_t pieces = static_cast<int64_t>(parts.size());
    ParallelRanges(0, pieces, 1, [&](int64_t first, int64_t end) {
        for (int64_t piece = first; piece < end; ++piece) {
            std::vector<double>& widths = parts[static_cast<size_t>(piece)];
            const int64_t r0 = height * piece / pieces, r1 = height * (piece + 1) / pieces;
            for (int64_t r = r0; r < r1; ++r)
                for (int64_t c = 0; c < width; ++c) {
                    const uint32_t v = at(c, r);
                    if (v == 0) continue;
                    const uint32_t n = at(c, r - 1), s = at(c, r + 1), e = at(c + 1, r), w = at(c - 1, r);
                    const uint32_t ne = at(c + 1, r - 1), sw = at(c - 1, r + 1), nw = at(c - 1, r - 1),
                                   se = at(c + 1, r + 1);
                    if (v < n || v < s || v < e || v < w || v < ne || v < sw || v < nw || v < se) continue;
                    const uint32_t across = std::min({std::max(n, s), std::max(e, w), std::max(ne, sw), std::max(nw, se)});
                    widths.push_back(std::sqrt(static_cast<double>(v)) + std::sqrt(static_cast<double>(across)));
                }
        }
    });
    std::vector<double> widths;
    for (const std::vector<double>& part : parts) widths.insert(widths.end(), part.begin(), part.end());
    if (widths.empty()) return 0;
    const auto middle = widths.begin() + static_cast<std::ptrdiff_t>((widths.size() - 1) / 2);
    std::nth_element(widths.begin(), middle, widths.end());
    return static_cast<int32_t>(std::floor(*middle + 0.5));
}

RasterRun MeasureStrokeWidth(const core::DibImage& image, core::ProgressSink* progress, int32_t* width) {
    if (core::CheckCancel(progress)) return RasterRun::Cancelled;
    // The ink raster and the squared distances; the ridge's widths are far fewer.
    if (!core::FitsInMemory(core::MulSize(static_cast<uint64_t>(image.GetWidth()), static_cast<uint64_t>(image.GetHeight()), 5)))
        return RasterRun::NoMemory;
    try {
        std::vector<uint8_t> ink(static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight()));
        FillInkRaster(image, ink.data());
        *width = MedianStrokeWidth(ink.data(), image.GetWidth(), image.GetHeight());
    } catch (const std::bad_alloc&) {
        return RasterRun::NoMemory;
    }
    return RasterRun::Done;
}

}  // namespace rastovec::enhance

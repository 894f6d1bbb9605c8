// Canny hysteresis: threshold estimation from the magnitude histogram, edge following from
// the strong cells along weak ones, and the final inversion of the edge map.
#include "skeleton/canny_core.h"

#include "core/parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>

namespace rastovec::skeleton {

namespace {
using Histogram = std::array<int64_t, 256>;
constexpr int32_t kSeedBlock = 32;

// Counts rows [top, bottom) over columns [left, right).
void CountRows(const core::WorkImage& magnitude, int32_t top, int32_t bottom, int32_t left, int32_t right,
               Histogram& histogram) {
    for (int32_t r = top; r < bottom; ++r) {
        const uint8_t* row = magnitude.pRow[r];
        for (int32_t c = left; c < right; ++c) ++histogram[row[c]];
    }
}

Histogram MagnitudeHistogram(const core::WorkImage& magnitude, int32_t h) {
    Histogram total{};
    const int32_t top = h, bottom = magnitude.nRows - h;  // rows h ... R - h - 1
    const int32_t left = h, right = magnitude.nCols - h;
    if (bottom <= top || right <= left) return total;
    std::mutex merge;
    core::ParallelFor(top, bottom, 64, [&](int64_t from, int64_t to) {
        Histogram part{};
        CountRows(magnitude, static_cast<int32_t>(from), static_cast<int32_t>(to), left, right, part);
        const std::lock_guard<std::mutex> lock(merge);
        for (int k = 0; k < 256; ++k) total[k] += part[k];
    });
    return total;
}

// The neighbour that continues a chain from (r, c): the first, in this order, that has
// magnitude >= low and is unmarked. The rows are looked at one by one, each after a checkpoint;
// false when no neighbour qualifies or Cancel was seen.
//
//   (r-1, c-1) (r-1, c) (r-1, c+1)      bits 0, 1, 2 of a row's mask; the lowest set bit wins
//   (r,   c-1)    --    (r,   c+1)
//   (r+1, c-1) (r+1, c) (r+1, c+1)
bool NextInChain(const core::WorkImage& magnitude, const core::WorkImage& edge, int32_t& r, int32_t& c, int32_t low,
                 core::CProgressDlg& dlg) {
    // Inside the ring every neighbour exists. A chain reaches the ring only when the edge map's
    // ring is unmarked; there the neighbours are checked one by one.
    const bool inside = r > 0 && c > 0 && r < magnitude.nRows - 1 && c < magnitude.nCols - 1;
    for (int32_t dr = -1; dr <= 1; ++dr) {
        if (dlg.CheckCancel()) return false;
        const int32_t nr = r + dr;
        unsigned mask = 0;
        if (inside) {
            const uint8_t* m = magnitude.pRow[nr] + c;
            const uint8_t* e = edge.pRow[nr] + c;
            mask = static_cast<unsigned>((m[-1] >= low) & (e[-1] == 0)) |
                   static_cast<unsigned>((dr != 0) & (m[0] >= low) & (e[0] == 0)) << 1 |
                   static_cast<unsigned>((m[1] >= low) & (e[1] == 0)) << 2;
        } else if (nr >= 0 && nr < magnitude.nRows) {
            for (int32_t dc = -1; dc <= 1; ++dc) {
                const int32_t nc = c + dc;
                if ((dr == 0 && dc == 0) || nc < 0 || nc >= magnitude.nCols) continue;
                if (magnitude.pRow[nr][nc] >= low && edge.pRow[nr][nc] == 0) mask |= 1u << (dc + 1);
            }
        }
        if (mask) {
            r = nr;
            c += std::countr_zero(mask) - 1;
            return true;
        }
    }
    return false;
}

// Traces from every unmarked cell >= high in columns [from, to) of row i.
void TraceSeeds(const core::WorkImage& magnitude, core::WorkImage& edge, int32_t i, int32_t from, int32_t to,
                CannyThresholds t, core::CProgressDlg& dlg) {
    const uint8_t* row = magnitude.pRow[i];
    const uint8_t* marks = edge.pRow[i];
    for (int32_t j = from; j < to; ++j)
        if (row[j] >= t.nHigh && marks[j] == 0) TraceEdge(magnitude, edge, i, j, t.nLow, dlg);
}
}  // namespace

CannyThresholds EstimateThresholds(const core::WorkImage& magnitude, int32_t halfWidth) {
    const Histogram histogram = MagnitudeHistogram(magnitude, halfWidth);
    const int64_t needed = static_cast<int64_t>(0.9 * std::max(magnitude.nRows, magnitude.nCols));
    CannyThresholds t;
    t.nHigh = -1;
    int64_t count = 0;
    for (int k = 255; k >= 0; --k) {
        count += histogram[k];
        if (count >= needed) {
            t.nHigh = k;
            break;
        }
    }
    int32_t smallest = 0;  // stands in when no cell was counted
    for (int k = 0; k < 256; ++k) {
        if (histogram[k] > 0) {
            smallest = k;
            break;
        }
    }
    t.nLow = (t.nHigh + smallest) / 2;
    return t;
}

void TraceEdge(const core::WorkImage& magnitude, core::WorkImage& edge, int32_t r, int32_t c, int32_t low,
               core::CProgressDlg& dlg) {
    if (edge.pRow[r][c] != 0) return;
    do {
        edge.pRow[r][c] = 255;
    } while (NextInChain(magnitude, edge, r, c, low, dlg));
}

void CannyHysteresis(const core::WorkImage& magnitude, core::WorkImage& edge, CannyThresholds thresholds,
                     int32_t halfWidth, core::CProgressDlg& dlg, CannyVariant variant) {
    const int32_t rows = edge.nRows;
    const int32_t cols = edge.nCols;
    for (int32_t r = 1; r <= rows - 2; ++r) std::memset(edge.pRow[r] + 1, 0, static_cast<size_t>(std::max(0, cols - 2)));
    if (thresholds.nHigh < thresholds.nLow) thresholds = EstimateThresholds(magnitude, halfWidth);

    for (int32_t i = 1; i <= rows - 2; ++i) {
        if (dlg.CheckCancel()) break;
        if (variant == CannyVariant::Plain) {
            for (int32_t j = 1; j <= cols - 2; ++j)
                if (magnitude.pRow[i][j] >= thresholds.nHigh) TraceEdge(magnitude, edge, i, j, thresholds.nLow, dlg);
            continue;
        }
        // Blocks without a seed are passed over whole; tracing only ever removes seeds.
        const uint8_t* row = magnitude.pRow[i];
        const uint8_t* marks = edge.pRow[i];
        for (int32_t j = 1; j <= cols - 2; j += kSeedBlock) {
            const int32_t end = std::min(j + kSeedBlock, cols - 1);
            unsigned any = 0;
            for (int32_t k = j; k < end; ++k) any |= static_cast<unsigned>((row[k] >= thresholds.nHigh) & (marks[k] == 0));
            if (any) TraceSeeds(magnitude, edge, i, j, end, thresholds, dlg);
        }
    }

    for (int32_t i = 1; i <= rows - 2; ++i) {
        if (dlg.CheckCancel()) break;
        uint8_t* row = edge.pRow[i];
        // Only 0 (unmarked) and 255 (marked) occur here.
        for (int32_t j = 1; j <= cols - 2; ++j) row[j] = row[j] == 255 ? 0 : 255;
    }
}

}  // namespace rastovec::skeleton

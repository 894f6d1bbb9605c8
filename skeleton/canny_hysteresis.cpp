// Canny hysteresis: threshold estimation from the magnitude histogram, edge following from
// the strong cells along weak ones, and the final inversion of the edge map.
#include "skeleton/canny_core.h"

#include "skeleton/canny_bit_raster.h"
#include "skeleton/canny_tasks.h"

#include "core/memory_budget.h"
#include "core/parallel.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace rastovec::skeleton {

namespace {
using Histogram = std::array<int64_t, 256>;
constexpr int32_t kSeedBlock = 32;
constexpr bool kLittle = std::endian::native == std::endian::little;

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
                 core::ProgressSink& dlg) {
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

// flags[k] = 1 where row[k] >= threshold, else 0.
void AtLeast(const uint8_t* __restrict row, int32_t count, int32_t threshold, uint8_t* __restrict flags) {
    if (threshold <= 0) {
        std::memset(flags, 1, static_cast<size_t>(count));
        return;
    }
    if (threshold > 255) {
        std::memset(flags, 0, static_cast<size_t>(count));
        return;
    }
    const uint8_t t = static_cast<uint8_t>(threshold);
    for (int32_t k = 0; k < count; ++k) flags[k] = row[k] >= t ? 1 : 0;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Where the processor has AVX-512 for bytes, 64 cells at a time: a comparison gives the bits of
// a bit raster's row directly, and the bits give the bytes of an edge map's row directly.
bool HasByteMasks() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512bw") != 0;
    }();
    return yes && CannyInstructionSetLimit() >= 2;
}

// As PackRow, for 1 <= threshold <= 255.
__attribute__((target("avx512bw"))) void PackRowByMasks(const uint8_t* row, int32_t count, uint8_t threshold,
                                                       uint8_t* bits) {
    const __m512i t = _mm512_set1_epi8(static_cast<char>(threshold));
    int32_t c = 0;
    for (; c + 64 <= count; c += 64) {
        const uint64_t m = _mm512_cmpge_epu8_mask(_mm512_loadu_si512(row + c), t);
        std::memcpy(bits + (c >> 3), &m, 8);
    }
    if (c < count) {
        const int32_t n = count - c;
        const __mmask64 part = ~uint64_t{0} >> (64 - n);
        const uint64_t m = _mm512_mask_cmpge_epu8_mask(part, _mm512_maskz_loadu_epi8(part, row + c), t);
        std::memcpy(bits + (c >> 3), &m, static_cast<size_t>((n + 7) >> 3));
    }
}

// cells[k] = 255 where bit k of the row's bits is set (not set when `invert`), else 0, for the
// whole words of 64 cells among the first `count`; returns the cells written.
__attribute__((target("avx512bw"))) int32_t SpreadRowByMasks(const uint8_t* bits, int32_t count, bool invert,
                                                            uint8_t* cells) {
    int32_t c = 0;
    for (; c + 64 <= count; c += 64) {
        uint64_t m = 0;
        std::memcpy(&m, bits + (c >> 3), 8);
        if (invert) m = ~m;
        _mm512_storeu_si512(cells + c, _mm512_movm_epi8(m));
    }
    return c;
}
#else
bool HasByteMasks() { return false; }
#endif

// The byte k of the result, in memory order, is 255 where bit k of b is set, else 0.
uint64_t Spread(unsigned b) {
    static constexpr std::array<uint64_t, 256> kTable = [] {
        std::array<uint64_t, 256> table{};
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned k = 0; k < 8; ++k)
                if ((v >> k) & 1) table[v] |= uint64_t{0xFF} << (kLittle ? 8 * k : 56 - 8 * k);
        return table;
    }();
    return kTable[b];
}

// cells[c] = 255 where cell c of row r of `marks` is set (not set when `invert`), else 0, for
// c = 0 ... count - 1; eight cells per byte of the marks.
void SpreadMarks(const BitRaster& marks, int32_t r, int32_t count, bool invert, uint8_t* cells) {
    const uint8_t* mrow = marks.Row(r) + 1;  // byte 1 holds columns 0 ... 7
    int32_t c = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    if (HasByteMasks()) c = SpreadRowByMasks(mrow, count, invert, cells);
#endif
    for (; c + 8 <= count; c += 8) {
        const uint64_t spread = Spread(mrow[c >> 3]);
        const uint64_t word = invert ? ~spread : spread;
        std::memcpy(cells + c, &word, 8);
    }
    for (; c < count; ++c) cells[c] = (marks.Test(r, c) != invert) ? 255 : 0;
}

// The fast hysteresis. Q holds the cells that can continue a chain (magnitude >= low, unmarked)
// and M the marked cells, S the seeds (magnitude >= high), all one bit per cell, so a chain
// reads a few bytes of a small raster per step and the seeds are found 64 at a time; the chains
// are walked on all worker threads (canny_hysteresis_parallel.cpp) and the edge map is written
// once at the end from M. The same edge map as the plain loops, with far fewer checkpoints.
class BitHysteresis {
public:
    BitHysteresis(const core::WorkImage& magnitude, core::WorkImage& edge, CannyThresholds t)
        : m_mag(magnitude), m_edge(edge), m_t(t), m_nRows(edge.nRows), m_nCols(edge.nCols) {}

    // The four rasters, cleared on all worker threads a part at a time.
    bool Allocate() {
        BitRaster* const all[] = {&m_q, &m_m, &m_s, &m_x};
        for (BitRaster* raster : all)
            if (!raster->AllocateUncleared(m_nRows, m_nCols)) return false;
        constexpr uint64_t kPart = uint64_t{256} << 10;
        const uint64_t bytes = m_q.ByteCount();
        const int64_t parts = static_cast<int64_t>((bytes + kPart - 1) / kPart);
        ForEachChunk(4 * parts, 1, [&](int64_t from, int64_t to) {
            for (int64_t k = from; k < to; ++k) {
                const uint64_t start = static_cast<uint64_t>(k % parts) * kPart;
                all[k / parts]->ClearBytes(start, std::min(bytes, start + kPart));
            }
        });
        return true;
    }

    // A checkpoint, the bit rasters, the chains (with their own checkpoints), a checkpoint and
    // the edge map written from M, or M handed to `marks` when given. After a Cancel the edge
    // map is left as it came.
    void Run(core::ProgressSink& dlg, CannyMarks* marks) {
        if (dlg.CheckCancel()) return;
        BuildBits();
        if (!WalkChainsOnBands(m_q, m_m, m_s, m_x, m_nRows, m_nCols, dlg)) return;
        if (dlg.CheckCancel()) return;
        if (!marks || !marks->Take(m_m)) WriteMarks(m_nRows - 1);
    }

private:
    // Q: magnitude >= low on every cell whose edge map value is 0; the interior counts as
    // cleared, the ring as it is. S: magnitude >= high in columns 1 ... C - 2 of the interior.
    void BuildBits() {
        ForEachChunk(m_nRows, 64, [&](int64_t from, int64_t to) {
            BuildRows(static_cast<int32_t>(from), static_cast<int32_t>(to));
        });
    }
    // Q and S of rows [from, to).
    void BuildRows(int32_t from, int32_t to) {
        const int32_t rows = m_nRows, cols = m_nCols;
        {
            for (int32_t r = from; r < to; ++r) {
                const uint8_t* e = m_edge.pRow[r];
                PackRow(m_mag.pRow[r], cols, m_t.nLow, m_q.Row(r) + 1);  // byte 1 holds columns 0 ... 7
                if (r == 0 || r == rows - 1) {
                    for (int32_t c = 0; c < cols; ++c)
                        if (e[c] != 0) m_q.Clear(r, c);
                    continue;
                }
                if (e[0] != 0) m_q.Clear(r, 0);
                if (e[cols - 1] != 0) m_q.Clear(r, cols - 1);
                PackRow(m_mag.pRow[r], cols, m_t.nHigh, m_s.Row(r) + 1);
                m_s.Clear(r, 0);
                m_s.Clear(r, cols - 1);
            }
        }
    }

    // Bit c % 8 of bits[c / 8] = row[c] >= threshold, for c = 0 ... count - 1; the rest of the
    // last byte is 0. Works through a buffer of flags on the stack.
    static void PackRow(const uint8_t* row, int32_t count, int32_t threshold, uint8_t* bits) {
#if defined(__GNUC__) && defined(__x86_64__)
        if (threshold >= 1 && threshold <= 255 && HasByteMasks()) {
            PackRowByMasks(row, count, static_cast<uint8_t>(threshold), bits);
            return;
        }
#endif
        constexpr int32_t kPart = 4096;  // a multiple of 8
        uint8_t flags[kPart + 8];
        for (int32_t c0 = 0; c0 < count; c0 += kPart) {
            const int32_t n = std::min(kPart, count - c0);
            AtLeast(row + c0, n, threshold, flags);
            std::memset(flags + n, 0, 8);
            for (int32_t c = 0; c < n; c += 8) bits[(c0 + c) >> 3] = PackEight(flags + c);
        }
    }

    // Bit k = flags[k] (each 0 or 1): the multiplier moves byte k's low bit to bit 56 + k, and
    // no two of the partial products share a bit.
    static uint8_t PackEight(const uint8_t* flags) {
        return static_cast<uint8_t>((Load64(flags) * 0x0102040810204080ull) >> 56);
    }

    // Interior rows before `inverted`: marked 0, others 255; later ones: marked 255, others 0.
    // Marked ring cells become 255, the rest of the ring stays.
    void WriteMarks(int32_t inverted) {
        ForEachChunk(m_nRows, 64, [&](int64_t from, int64_t to) {
            WriteRows(static_cast<int32_t>(from), static_cast<int32_t>(to), inverted);
        });
    }
    void WriteRows(int32_t from, int32_t to, int32_t inverted) {
        const int32_t rows = m_nRows, cols = m_nCols;
        {
            for (int32_t r = from; r < to; ++r) {
                uint8_t* e = m_edge.pRow[r];
                const uint8_t* mrow = m_m.Row(r) + 1;  // byte 1 holds columns 0 ... 7
                if (r == 0 || r == rows - 1) {
                    for (int32_t c = 0; c < cols; c += 8) {
                        if (!mrow[c >> 3]) continue;
                        for (int32_t k = c; k < std::min(c + 8, cols); ++k)
                            if (m_m.Test(r, k)) e[k] = 255;
                    }
                    continue;
                }
                const uint8_t first = e[0], last = e[cols - 1];
                SpreadMarks(m_m, r, cols, r < inverted, e);
                e[0] = m_m.Test(r, 0) ? 255 : first;
                e[cols - 1] = m_m.Test(r, cols - 1) ? 255 : last;
            }
        }
    }

    const core::WorkImage& m_mag;
    core::WorkImage& m_edge;
    const CannyThresholds m_t;
    const int32_t m_nRows, m_nCols;
    BitRaster m_q, m_m, m_s, m_x;
};

// Traces from every unmarked cell >= high in columns [from, to) of row i.
void TraceSeeds(const core::WorkImage& magnitude, core::WorkImage& edge, int32_t i, int32_t from, int32_t to,
                CannyThresholds t, core::ProgressSink& dlg) {
    const uint8_t* row = magnitude.pRow[i];
    const uint8_t* marks = edge.pRow[i];
    for (int32_t j = from; j < to; ++j)
        if (row[j] >= t.nHigh && marks[j] == 0) TraceEdge(magnitude, edge, i, j, t.nLow, dlg);
}
}  // namespace

CannyMarks::CannyMarks() = default;
CannyMarks::~CannyMarks() { delete m_pMarks; }

bool CannyMarks::Take(BitRaster& marks) {
    if (!m_pMarks) m_pMarks = new (std::nothrow) BitRaster;
    if (!m_pMarks) return false;
    *m_pMarks = std::move(marks);
    return true;
}

void CannyMarks::SpreadRow(int32_t r, int32_t count, uint8_t* cells) const {
    SpreadMarks(*m_pMarks, r, count, true, cells);
}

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

uint64_t CannyHysteresisBytes(int32_t rows, int32_t cols, core::Variant variant) {
    if (variant == core::Variant::Plain || rows < 0 || cols < 0) return 0;
    return core::MulSize(3, BitRaster::Bytes(rows, cols)) + BandedWalkBytes(rows, cols);  // Q, M, S and the walk's
}

void TraceEdge(const core::WorkImage& magnitude, core::WorkImage& edge, int32_t r, int32_t c, int32_t low,
               core::ProgressSink& dlg) {
    if (edge.pRow[r][c] != 0) return;
    do {
        edge.pRow[r][c] = 255;
    } while (NextInChain(magnitude, edge, r, c, low, dlg));
}

void CannyHysteresis(const core::WorkImage& magnitude, core::WorkImage& edge, CannyThresholds thresholds,
                     int32_t halfWidth, core::ProgressSink& dlg, core::Variant variant, CannyMarks* marks) {
    const int32_t rows = edge.nRows;
    const int32_t cols = edge.nCols;
    if (variant == core::Variant::Fast && rows >= 3 && cols >= 3 && magnitude.pRow != edge.pRow &&
        magnitude.nRows == rows && magnitude.nCols == cols) {
        if (thresholds.nHigh < thresholds.nLow) thresholds = EstimateThresholds(magnitude, halfWidth);
        // The bit rasters only speed the run up: without room for them the byte loops below do.
        BitHysteresis bits(magnitude, edge, thresholds);
        if (core::FitsInMemory(CannyHysteresisBytes(rows, cols, variant)) && bits.Allocate()) {
            bits.Run(dlg, marks);
            return;
        }
    }
    for (int32_t r = 1; r <= rows - 2; ++r) std::memset(edge.pRow[r] + 1, 0, static_cast<size_t>(std::max(0, cols - 2)));
    if (thresholds.nHigh < thresholds.nLow) thresholds = EstimateThresholds(magnitude, halfWidth);

    for (int32_t i = 1; i <= rows - 2; ++i) {
        if (dlg.CheckCancel()) break;
        if (variant == core::Variant::Plain) {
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

// The bit rasters of the fast Canny hysteresis and the chain walk on them: one bit per cell for
// the cells that can continue a chain (Q: magnitude >= low and unmarked), the marked cells (M)
// and the seeds (S). The walk is written once for a raster that one thread owns and once for
// bytes that other threads change at the same time (other bits of the same byte).
#pragma once

#include "core/memory_budget.h"
#include "core/progress_sink.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace rastovec::skeleton {

// Bytes p[0] ... p[7] as one number, p[k] in bits 8k ... 8k + 7: the columns of a bit raster's
// row in the order of the bits.
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, 8);
    } else {
        for (int k = 0; k < 8; ++k) v |= uint64_t{p[k]} << (8 * k);
    }
    return v;
}

// Bytes that only the calling thread touches.
struct OwnBits {
    static unsigned Get(const uint8_t* p) { return *p; }
    static void Or(uint8_t* p, unsigned bits) { *p = static_cast<uint8_t>(*p | bits); }
    static void And(uint8_t* p, unsigned bits) { *p = static_cast<uint8_t>(*p & bits); }
};

// Bytes whose other bits other threads change meanwhile: every access is atomic, so each thread
// sees its own bits exactly as it left them.
struct SharedBits {
    static unsigned Get(const uint8_t* p) {
        return std::atomic_ref<uint8_t>(*const_cast<uint8_t*>(p)).load(std::memory_order_relaxed);
    }
    static void Or(uint8_t* p, unsigned bits) {
        std::atomic_ref<uint8_t>(*p).fetch_or(static_cast<uint8_t>(bits), std::memory_order_relaxed);
    }
    static void And(uint8_t* p, unsigned bits) {
        std::atomic_ref<uint8_t>(*p).fetch_and(static_cast<uint8_t>(bits), std::memory_order_relaxed);
    }
};

// Load64 through Access: for bytes that other threads change meanwhile, byte by byte.
template <typename Access>
uint64_t LoadBits(const uint8_t* p) {
    if constexpr (std::is_same_v<Access, OwnBits>) {
        return Load64(p);
    } else {
        uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v |= uint64_t{Access::Get(p + k)} << (8 * k);
        return v;
    }
}

// A raster of one bit per cell with a margin of zero bits around it: rows -1 ... R and columns
// -8 ... C + 8 exist. Column c of row r is bit (c + 8) % 8 of byte (c + 8) / 8 of the row; rows
// never share a byte.
class BitRaster {
public:
    // Whole 64-bit words of columns can be read from byte 1 on, plus the margin bytes.
    static int64_t Stride(int32_t cols) { return (int64_t{cols} + 63) / 64 * 8 + 16; }
    static uint64_t Bytes(int32_t rows, int32_t cols) {
        return core::MulSize(static_cast<uint64_t>(int64_t{rows} + 2), static_cast<uint64_t>(Stride(cols)));
    }
    bool Allocate(int32_t rows, int32_t cols) {
        if (!AllocateUncleared(rows, cols)) return false;
        Clear();
        return true;
    }
    // The bytes without clearing them: the caller clears them all (ClearBytes) before any use.
    // The allocator hands a block of this size out of memory it keeps, so clearing it is a
    // write of every byte, which several threads share better than calloc's one.
    bool AllocateUncleared(int32_t rows, int32_t cols) {
        m_nStride = Stride(cols);
        m_nBytes = Bytes(rows, cols);
        m_data.reset(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<uint64_t>(m_nBytes, 1)))));
        return m_data != nullptr;
    }
    uint64_t ByteCount() const { return m_nBytes; }
    void Clear() { ClearBytes(0, m_nBytes); }
    // Bytes [from, to) of the block set to 0.
    void ClearBytes(uint64_t from, uint64_t to) {
        if (to > from) std::memset(m_data.get() + from, 0, static_cast<size_t>(to - from));
    }
    uint8_t* Row(int32_t r) { return m_data.get() + (int64_t{r} + 1) * m_nStride; }
    const uint8_t* Row(int32_t r) const { return m_data.get() + (int64_t{r} + 1) * m_nStride; }

    template <typename Access = OwnBits>
    bool Test(int32_t r, int32_t c) const {
        return (Access::Get(Row(r) + ((c + 8) >> 3)) >> ((c + 8) & 7)) & 1;
    }
    template <typename Access = OwnBits>
    void Set(int32_t r, int32_t c) {
        Access::Or(Row(r) + ((c + 8) >> 3), 1u << ((c + 8) & 7));
    }
    template <typename Access = OwnBits>
    void Clear(int32_t r, int32_t c) {
        Access::And(Row(r) + ((c + 8) >> 3), ~(1u << ((c + 8) & 7)) & 0xFFu);
    }
    // Bits 0, 1, 2: columns c - 1, c, c + 1 of row r.
    template <typename Access = OwnBits>
    unsigned Three(int32_t r, int32_t c) const {
        const uint8_t* row = Row(r);
        const int32_t p = c + 7;
        const unsigned v = Access::Get(row + (p >> 3)) | Access::Get(row + (p >> 3) + 1) << 8;
        return (v >> (p & 7)) & 7u;
    }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> m_data;
    int64_t m_nStride = 0;
    uint64_t m_nBytes = 0;
};

// Follows one chain from the unmarked cell (r, c): marks it (M set, Q cleared), then moves to
// the first of its eight neighbours, in reading order, that is in Q, and so on until none is.
// Before each row of three neighbours is looked at, check() makes a checkpoint; when it answers
// true (Cancel) the chain ends there.
//
//   (r-1, c-1) (r-1, c) (r-1, c+1)      bits 0, 1, 2 of a row's mask; the lowest set bit wins
//   (r,   c-1)    --    (r,   c+1)
//   (r+1, c-1) (r+1, c) (r+1, c+1)
//
// NextStep moves (r, c) to the first neighbour that qualifies, given the qualifying ones of the
// three rows in those bits, with a checkpoint before each row is looked at; false when none
// qualifies or a checkpoint answered true.
template <typename Check>
bool NextStep(unsigned up, unsigned mid, unsigned down, int32_t& r, int32_t& c, Check&& check) {
    if (check()) return false;
    if (up) {
        r -= 1;
        c += std::countr_zero(up) - 1;
        return true;
    }
    if (check()) return false;
    if (mid) {
        c += std::countr_zero(mid) - 1;
        return true;
    }
    if (check()) return false;
    if (down) {
        r += 1;
        c += std::countr_zero(down) - 1;
        return true;
    }
    return false;
}

template <typename Access, typename Check>
void WalkChain(BitRaster& q, BitRaster& m, int32_t r, int32_t c, Check&& check) {
    do {
        m.Set<Access>(r, c);
        q.Clear<Access>(r, c);
    } while (NextStep(q.Three<Access>(r - 1, c), q.Three<Access>(r, c) & 5u, q.Three<Access>(r + 1, c), r, c, check));
}

// WalkChain for chains walked beside others that change other bits of M's bytes meanwhile: Q
// is only read (a cell continues a chain when it is in Q and not in M), M is changed atomically.
template <typename Check>
void WalkChainBesideOthers(const BitRaster& q, BitRaster& m, int32_t r, int32_t c, Check&& check) {
    do {
        m.Set<SharedBits>(r, c);
    } while (NextStep(q.Three(r - 1, c) & ~m.Three<SharedBits>(r - 1, c),
                      q.Three(r, c) & ~m.Three<SharedBits>(r, c) & 5u,
                      q.Three(r + 1, c) & ~m.Three<SharedBits>(r + 1, c), r, c, check));
}

// The seeds' chains of rows [first, end) in reading order: the seeds of a row are the cells of S
// that are not in M and, when x is given, whose bit in *x is `inX`, taken 64 columns at a time, the marks read
// again after each chain; check() is each chain's checkpoint (true: the chain ends), stopped()
// is asked after each chain (true: the walk ends).
template <typename Access, typename Check, typename Stopped>
void WalkSeedRows(BitRaster& q, BitRaster& m, const BitRaster& s, const BitRaster* x, bool inX, int32_t first,
                  int32_t end, int32_t cols, Check&& check, Stopped&& stopped) {
    const uint64_t flip = inX ? 0 : ~uint64_t{0};
    for (int32_t i = first; i < end; ++i) {
        const uint8_t* seeds = s.Row(i) + 1;  // byte 1 holds columns 0 ... 7
        const uint8_t* marks = m.Row(i) + 1;
        const uint8_t* chosen = x ? x->Row(i) + 1 : nullptr;
        for (int32_t c0 = 0; c0 < cols; c0 += 64) {
            const uint8_t* sp = seeds + (c0 >> 3);
            const uint8_t* mp = marks + (c0 >> 3);
            const uint64_t mask = chosen ? Load64(sp) & (Load64(chosen + (c0 >> 3)) ^ flip) : Load64(sp);
            uint64_t open = mask & ~LoadBits<Access>(mp);
            while (open) {
                const int bit = std::countr_zero(open);
                WalkChain<Access>(q, m, i, c0 + bit, check);
                if (stopped()) return;
                open = mask & ~LoadBits<Access>(mp) & (~uint64_t{0} << bit << 1);
            }
        }
    }
}

// The chains of every seed of S walked on all worker threads (canny_hysteresis_parallel.cpp),
// with the marks the serial walk in reading order leaves in Q and M; X, all clear on entry, is
// its scratch. Checkpoints are made on the calling thread, far fewer than the serial walk makes:
// one for every so much work done, their number fixed by the rasters alone (not by the threads). False when one of them answered Cancel; Q and M then hold
// part of the walk.
bool WalkChainsOnBands(BitRaster& q, BitRaster& m, const BitRaster& s, BitRaster& x, int32_t rows, int32_t cols,
                       core::ProgressSink& dlg);
// Bytes the walk asks for beside Q, M and S on an R x C raster: X and the border rows' pieces.
// (The lists of seeds of the sets that cross bands it takes as it goes; without memory for them
// it walks those sets on one thread.)
uint64_t BandedWalkBytes(int32_t rows, int32_t cols);
// Test hooks: the rows of a band (0: the default), so that small rasters are cut into many bands;
// memory running out for the walk's lists of seeds (1: before the sets that cross bands are
// pieced together, 2: at the second set of every batch of them, 0: never, the default).
void SetCannyBandRowsForTesting(int32_t rows);
void SetCannyWalkShortOfMemoryForTesting(int mode);

}  // namespace rastovec::skeleton

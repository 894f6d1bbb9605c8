// Prune on bits: the ends found and their branches walked on the worker threads, band by
// band, from the picture before the pass; the short ones removed together after it.
#include "enhance/prune.h"

#include "core/memory_budget.h"
#include "core/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>

namespace rastovec::enhance {

namespace {

// Ring positions 0 ... 7: N, NE, E, SE, S, SW, W, NW, as (dx, dy) with y down.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// How many unbroken stretches of set bits the ring mask has (0 for none or all eight).
constexpr std::array<uint8_t, 256> kStretches = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned m = 0; m < 256; ++m) {
        int starts = 0;
        for (int i = 0; i < 8; ++i)
            if (((m >> i) & 1) && !((m >> ((i + 7) & 7)) & 1)) ++starts;
        table[m] = static_cast<uint8_t>(starts);
    }
    return table;
}();

struct Pixel {
    int32_t x, y;
};

unsigned RingOf(const InkBits& bits, int32_t x, int32_t y) {
    unsigned m = 0;
    for (int i = 0; i < 8; ++i)
        if (bits.Get(int64_t{x} + kDx[i], int64_t{y} + kDy[i])) m |= 1u << i;
    return m;
}

// Rings of an end: one unbroken stretch of at most three ink neighbours, not three that make a
// 2 x 2 block of ink with the pixel (N, NE, E and the like, a stretch from a side position):
// such a pixel is the corner of a thick stroke, which pruning must not wear away.
constexpr std::array<bool, 256> kEndRing = [] {
    std::array<bool, 256> table{};
    for (unsigned m = 1; m < 256; ++m) {
        if (kStretches[m] != 1 || std::popcount(m) > 3) continue;
        bool block = false;
        for (unsigned i = 0; i < 8; i += 2) {
            const unsigned three = (1u << i) | (1u << ((i + 1) & 7)) | (1u << ((i + 2) & 7));
            block = block || (m & three) == three;
        }
        table[m] = !block;
    }
    return table;
}();

bool IsEnd(const InkBits& bits, int32_t x, int32_t y) { return kEndRing[RingOf(bits, x, y)]; }

// Walks the branch from end e, handing each of its pixels to visit(pixel) in walking order;
// true when it is a branch shorter than `length`, false when it is a line or long enough (the
// pixels visited then are no branch to remove). Only the last four pixels walked are kept.
template <class Visit>
bool WalkBranch(const InkBits& bits, Pixel e, int64_t length, Visit visit) {
    Pixel recent[4] = {};
    int64_t walked = 0;
    Pixel cur = e;
    for (;;) {
        unsigned candidates = RingOf(bits, cur.x, cur.y);
        // Leave out the pixels just walked.
        for (int64_t j = std::max<int64_t>(0, walked - 4); j < walked; ++j) {
            const Pixel& p = recent[j & 3];
            for (int i = 0; i < 8; ++i)
                if (p.x == cur.x + kDx[i] && p.y == cur.y + kDy[i]) candidates &= ~(1u << i);
        }
        const int count = std::popcount(candidates);
        int next = -1;
        if (count == 0) return false;  // another end: a line, not a branch
        if (count == 1) {
            next = std::countr_zero(candidates);
        } else if (count == 2 && kStretches[candidates] == 1) {
            // A staircase step: on to the side neighbour (even ring positions), not the corner.
            next = std::countr_zero(candidates & 0x55u);
        } else if (kStretches[candidates] == 1) {
            visit(cur);  // the stem's last pixel, touching the line it joins
            return walked + 1 < length;
        } else {
            return walked < length;  // cur is the junction
        }
        visit(cur);
        recent[walked & 3] = cur;
        if (++walked >= length) return false;
        cur = {cur.x + kDx[next], cur.y + kDy[next]};
    }
}

}  // namespace

int64_t PruneBits(InkBits& bits, int64_t length, core::ProgressSink* progress) {
    if (length <= 1 || bits.bits.empty()) return 0;
    const int threads = core::WorkerThreads();
    // Every allocation up front, on this thread: the pixels a pass removes (set by the workers
    // with atomic ORs, since branches of two bands may share a word) and a count for each
    // thread. A walk keeps nothing but its last pixels: a short branch is walked a second time
    // to mark it.
    RequireMemory(AddSize(core::MulSize(bits.bits.size(), sizeof(uint64_t)),
                          core::MulSize(static_cast<uint64_t>(threads), sizeof(int64_t))));
    std::vector<uint64_t> remove(bits.bits.size(), 0);
    std::vector<int64_t> found(static_cast<size_t>(threads), 0);
    const int64_t rowsPerRange = std::max<int64_t>(1, (int64_t{1} << 16) / std::max<int32_t>(1, bits.width));
    int64_t removed = 0;
    for (;;) {
        if (core::CheckCancel(progress)) return -1;
        std::fill(remove.begin(), remove.end(), 0);
        std::fill(found.begin(), found.end(), 0);
        // Every end's branch, walked on the picture before the pass; the short ones marked.
        ForEachRange(bits.height, rowsPerRange, threads, [&](int slot, int64_t from, int64_t to) {
            const auto ignore = [](const Pixel&) {};
            const auto mark = [&](const Pixel& p) {
                const size_t word = static_cast<size_t>(p.y) * static_cast<size_t>(bits.words) + static_cast<size_t>(p.x >> 6);
                std::atomic_ref<uint64_t>(remove[word]).fetch_or(uint64_t{1} << (p.x & 63), std::memory_order_relaxed);
            };
            for (int64_t y = from; y < to; ++y) {
                const uint64_t* row = bits.Row(static_cast<int32_t>(y));
                for (int32_t k = 0; k < bits.words; ++k)
                    for (uint64_t w = row[k]; w; w &= w - 1) {
                        const Pixel end{64 * k + std::countr_zero(w), static_cast<int32_t>(y)};
                        if (!IsEnd(bits, end.x, end.y) || !WalkBranch(bits, end, length, ignore)) continue;
                        ++found[static_cast<size_t>(slot)];
                        WalkBranch(bits, end, length, mark);
                    }
            }
        });
        int64_t pass = 0;
        for (const int64_t n : found) pass += n;
        if (pass == 0) break;
        for (size_t i = 0; i < remove.size(); ++i) bits.bits[i] &= ~remove[i];
        removed += pass;
    }
    return removed;
}

}  // namespace rastovec::enhance

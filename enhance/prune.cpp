// Prune on bits: ends found on the worker threads, their branches walked on the workers from
// the picture before the pass, the short ones removed together.
#include "enhance/prune.h"

#include "core/parallel.h"

#include <algorithm>
#include <array>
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

// Walks the branch from end e; true with its pixels in `branch` when it is shorter than
// `length`, false when it is a line or long enough.
bool ShortBranch(const InkBits& bits, Pixel e, int64_t length, std::vector<Pixel>& branch) {
    branch.clear();
    Pixel cur = e;
    for (;;) {
        unsigned candidates = RingOf(bits, cur.x, cur.y);
        // Leave out the pixels just walked.
        const size_t recent = std::min<size_t>(branch.size(), 4);
        for (size_t j = branch.size() - recent; j < branch.size(); ++j) {
            for (int i = 0; i < 8; ++i)
                if (branch[j].x == cur.x + kDx[i] && branch[j].y == cur.y + kDy[i]) candidates &= ~(1u << i);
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
            branch.push_back(cur);  // the stem's last pixel, touching the line it joins
            return static_cast<int64_t>(branch.size()) < length;
        } else {
            return static_cast<int64_t>(branch.size()) < length;  // cur is the junction
        }
        branch.push_back(cur);
        if (static_cast<int64_t>(branch.size()) >= length) return false;
        cur = {cur.x + kDx[next], cur.y + kDy[next]};
    }
}

}  // namespace

int64_t PruneBits(InkBits& bits, int64_t length, core::ProgressSink* progress) {
    if (length <= 1 || bits.bits.empty()) return 0;
    const int threads = core::WorkerThreads();
    const int64_t bands = threads <= 1 ? 1 : std::min<int64_t>(bits.height, 8 * int64_t{threads});
    const auto bandStart = [&](int64_t b) { return static_cast<int32_t>(bits.height * b / bands); };
    int64_t removed = 0;
    for (;;) {
        if (core::CheckCancel(progress)) return -1;
        // The ends, band by band in row order.
        std::vector<std::vector<Pixel>> ends(static_cast<size_t>(bands));
        core::ParallelFor(0, bands, 1, [&](int64_t from, int64_t to) {
            for (int64_t b = from; b < to; ++b) {
                for (int32_t y = bandStart(b); y < bandStart(b + 1); ++y) {
                    const uint64_t* row = bits.Row(y);
                    for (int32_t k = 0; k < bits.words; ++k)
                        for (uint64_t w = row[k]; w; w &= w - 1) {
                            const int32_t x = 64 * k + std::countr_zero(w);
                            if (IsEnd(bits, x, y)) ends[b].push_back({x, y});
                        }
                }
            }
        });
        std::vector<Pixel> all;
        for (const auto& band : ends) all.insert(all.end(), band.begin(), band.end());
        if (all.empty()) break;
        // Each end's branch from the picture before the pass; the short ones are kept aside.
        const int64_t shares = std::min<int64_t>(static_cast<int64_t>(all.size()), 8 * int64_t{std::max(1, threads)});
        std::vector<std::vector<Pixel>> found(static_cast<size_t>(shares));
        std::vector<int64_t> foundBranches(static_cast<size_t>(shares), 0);
        core::ParallelFor(0, shares, 1, [&](int64_t from, int64_t to) {
            std::vector<Pixel> branch;
            for (int64_t s = from; s < to; ++s) {
                const size_t first = all.size() * static_cast<size_t>(s) / static_cast<size_t>(shares);
                const size_t last = all.size() * static_cast<size_t>(s + 1) / static_cast<size_t>(shares);
                for (size_t i = first; i < last; ++i) {
                    if (!ShortBranch(bits, all[i], length, branch)) continue;
                    found[s].insert(found[s].end(), branch.begin(), branch.end());
                    ++foundBranches[s];
                }
            }
        });
        int64_t pass = 0;
        for (size_t s = 0; s < found.size(); ++s) {
            for (const Pixel& p : found[s]) bits.Set(p.x, p.y, false);
            pass += foundBranches[s];
        }
        if (pass == 0) break;
        removed += pass;
    }
    return removed;
}

}  // namespace rastovec::enhance

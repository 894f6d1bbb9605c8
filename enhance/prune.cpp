// Prune on bits, the shortest branch first: the short branches of the picture found on the
// worker threads, band by band, into a queue ordered by length and end position; then, on this
// thread, the first is taken, checked against the picture as it now stands and removed, and the
// ends whose walk can reach a pixel beside it are measured again and queued anew.
#include "enhance/prune.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/thread_pool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <tuple>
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

// The set bits of a ring mask.
constexpr std::array<uint8_t, 256> kCount = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned m = 0; m < 256; ++m) table[m] = static_cast<uint8_t>(std::popcount(m));
    return table;
}();

struct Pixel {
    int32_t x, y;
};

// Columns x - 1, x and x + 1 of a row as bits 0, 1 and 2 (0 outside the picture).
inline unsigned ThreeOf(const InkBits& bits, int32_t row, int32_t x) {
    if (row < 0 || row >= bits.height) return 0;
    const uint64_t* words = bits.Row(row);
    if (x >= 1 && ((x - 1) >> 6) == ((x + 1) >> 6)) return static_cast<unsigned>(words[(x - 1) >> 6] >> ((x - 1) & 63)) & 7u;
    unsigned three = 0;  // the three straddle two words, or the picture's first or last column
    for (int i = 0; i < 3; ++i) {
        const int64_t c = int64_t{x} - 1 + i;
        if (c >= 0 && c < bits.width && ((words[c >> 6] >> (c & 63)) & 1u)) three |= 1u << i;
    }
    return three;
}

// Ring bits of the three columns above, beside and below a pixel (bit 0: the left column).
constexpr std::array<uint8_t, 8> kAbove = {0, 1u << 7, 1u << 0, (1u << 7) | (1u << 0), 1u << 1, (1u << 7) | (1u << 1),
                                          (1u << 0) | (1u << 1), (1u << 7) | (1u << 0) | (1u << 1)};
constexpr std::array<uint8_t, 8> kBeside = {0, 1u << 6, 0, 1u << 6, 1u << 2, (1u << 6) | (1u << 2), 1u << 2, (1u << 6) | (1u << 2)};
constexpr std::array<uint8_t, 8> kBelow = {0, 1u << 5, 1u << 4, (1u << 5) | (1u << 4), 1u << 3, (1u << 5) | (1u << 3),
                                          (1u << 4) | (1u << 3), (1u << 5) | (1u << 4) | (1u << 3)};

unsigned RingOf(const InkBits& bits, int32_t x, int32_t y) {
    return kAbove[ThreeOf(bits, y - 1, x)] | kBeside[ThreeOf(bits, y, x)] | kBelow[ThreeOf(bits, y + 1, x)];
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

// The walk goes on from a pixel only when at most two candidates are left once the last four
// pixels walked are set aside, so a pixel with more ink neighbours than this is never passed.
constexpr int kMostNeighboursPassed = 6;

// Walks the branch from end e, handing each pixel walked to visit(pixel) in walking order;
// returns the branch's pixels when it is a branch shorter than `length`, 0 when it is a line or
// long enough (the pixels visited then are no branch to remove). Only the last four pixels
// walked are kept.
template <class Visit>
int64_t MeasureBranch(const InkBits& bits, Pixel e, int64_t length, Visit visit) {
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
        const int count = kCount[candidates];
        int next = -1;
        if (count == 0) return 0;  // another end: a line, not a branch
        if (count == 1) {
            next = std::countr_zero(candidates);
        } else if (count == 2 && kStretches[candidates] == 1) {
            // A staircase step: on to the side neighbour (even ring positions), not the corner.
            next = std::countr_zero(candidates & 0x55u);
        } else if (kStretches[candidates] == 1) {
            visit(cur);  // the stem's last pixel, touching the line it joins
            return walked + 1 < length ? walked + 1 : 0;
        } else {
            return walked < length ? walked : 0;  // cur is the junction
        }
        visit(cur);
        recent[walked & 3] = cur;
        if (++walked >= length) return 0;
        cur = {cur.x + kDx[next], cur.y + kDy[next]};
    }
}

// A short branch waiting in the queue, by its end and its length when it was measured.
struct Entry {
    int64_t length;
    int32_t y, x;
};
// The queue's order: the shorter first, then the end higher up, then the one further left.
// As heap order (the greatest on top), "a comes after b".
bool After(const Entry& a, const Entry& b) { return std::tie(a.length, a.y, a.x) > std::tie(b.length, b.y, b.x); }

// push_back, the memory for a larger block asked for first (the engines never let a vector
// grow with the picture unasked).
template <class T>
void PushChecked(std::vector<T>& v, const T& item) {
    if (v.size() == v.capacity()) {
        const size_t grown = v.capacity() + std::max<size_t>(64, v.capacity());
        RequireMemory(core::MulSize(grown, sizeof(T)));
        v.reserve(grown);
    }
    v.push_back(item);
}

class Pruner {
public:
    Pruner(InkBits& bits, int64_t length) : m_bits(bits), m_nLength(length), m_seen(NewInkBits(bits.width, bits.height)) {}

    // The short branches of the picture as it is, in the queue. Bands of rows are walked twice
    // on the workers: once to count their short branches, then to list them where the counts
    // say, so the list is taken in one piece on this thread beforehand.
    void QueueAll() {
        const int threads = core::WorkerThreads();
        const int64_t rowsPerBand = RowsPerShare(m_bits.width);
        const int64_t bands = (m_bits.height + rowsPerBand - 1) / rowsPerBand;
        RequireMemory(core::MulSize(static_cast<uint64_t>(bands) + 1, sizeof(int64_t)));
        std::vector<int64_t> first(static_cast<size_t>(bands) + 1, 0);
        const auto band = [&](int64_t b, const auto& found) {
            const int64_t to = std::min<int64_t>(m_bits.height, (b + 1) * rowsPerBand);
            for (int64_t y = b * rowsPerBand; y < to; ++y) {
                const uint64_t* row = m_bits.Row(static_cast<int32_t>(y));
                for (int32_t k = 0; k < m_bits.words; ++k)
                    for (uint64_t w = row[k]; w; w &= w - 1) {
                        const Pixel end{64 * k + std::countr_zero(w), static_cast<int32_t>(y)};
                        if (!kEndRing[RingOf(m_bits, end.x, end.y)]) continue;
                        if (const int64_t n = MeasureBranch(m_bits, end, m_nLength, [](const Pixel&) {}))
                            found(Entry{n, end.y, end.x});
                    }
            }
        };
        core::ForEachItem(bands, threads, [&](int, int64_t b) {
            int64_t n = 0;
            band(b, [&n](const Entry&) { ++n; });
            first[static_cast<size_t>(b) + 1] = n;
        });
        for (size_t b = 1; b < first.size(); ++b) first[b] += first[b - 1];
        RequireMemory(core::MulSize(static_cast<uint64_t>(first.back()), sizeof(Entry)));
        m_queue.resize(static_cast<size_t>(first.back()));
        core::ForEachItem(bands, threads, [&](int, int64_t b) {
            int64_t at = first[static_cast<size_t>(b)];
            band(b, [&](const Entry& e) { m_queue[static_cast<size_t>(at++)] = e; });
        });
        std::make_heap(m_queue.begin(), m_queue.end(), After);
    }

    // Takes the first branch of the queue and removes it when it is still what was measured
    // (an entry whose end has gone or whose branch has changed is dropped: the change queued
    // the branch's new measure). Returns whether a branch went; the queue must not be empty.
    bool TakeFirst() {
        std::pop_heap(m_queue.begin(), m_queue.end(), After);
        const Entry e = m_queue.back();
        m_queue.pop_back();
        if (!m_bits.Get(e.x, e.y) || !kEndRing[RingOf(m_bits, e.x, e.y)]) return false;
        m_branch.clear();
        const int64_t n =
            MeasureBranch(m_bits, Pixel{e.x, e.y}, m_nLength, [this](const Pixel& p) { PushChecked(m_branch, p); });
        if (n != e.length) return false;
        for (const Pixel& p : m_branch) m_bits.Set(p.x, p.y, false);
        RequeueAround();
        return true;
    }

    bool Empty() const { return m_queue.empty(); }

private:
    void Mark(int32_t x, int32_t y, std::vector<Pixel>& into) {
        m_seen.Set(x, y, true);
        PushChecked(m_touched, Pixel{x, y});
        PushChecked(into, Pixel{x, y});
    }

    // After the branch's removal only the rings of the ink pixels beside it changed, so only a
    // walk that reaches one of them can measure otherwise than before, and only those pixels
    // can have become ends. Such a walk passes, before it, pixels it went on from (each with at
    // most kMostNeighboursPassed ink neighbours) and reaches it within length - 1 steps. So a
    // breadth-first search from those pixels back along such pixels, that far, meets the end
    // of every branch that may have changed; each is measured again and queued when short.
    void RequeueAround() {
        m_frontier.clear();
        m_touched.clear();
        for (const Pixel& p : m_branch)
            for (int i = 0; i < 8; ++i) {
                const int32_t x = p.x + kDx[i], y = p.y + kDy[i];
                if (m_bits.Get(x, y) && !m_seen.Get(x, y)) Mark(x, y, m_frontier);
            }
        for (int64_t depth = 0; !m_frontier.empty(); ++depth) {
            m_next.clear();
            for (const Pixel& q : m_frontier) {
                const unsigned ring = RingOf(m_bits, q.x, q.y);
                if (kEndRing[ring])
                    if (const int64_t n = MeasureBranch(m_bits, q, m_nLength, [](const Pixel&) {})) {
                        PushChecked(m_queue, Entry{n, q.y, q.x});
                        std::push_heap(m_queue.begin(), m_queue.end(), After);
                    }
                if (depth + 1 >= m_nLength || (depth > 0 && kCount[ring] > kMostNeighboursPassed)) continue;
                for (int i = 0; i < 8; ++i) {
                    const int32_t x = q.x + kDx[i], y = q.y + kDy[i];
                    if (((ring >> i) & 1u) && !m_seen.Get(x, y)) Mark(x, y, m_next);
                }
            }
            std::swap(m_frontier, m_next);
        }
        for (const Pixel& t : m_touched) m_seen.Set(t.x, t.y, false);
    }

    InkBits& m_bits;
    const int64_t m_nLength;
    InkBits m_seen;                 // the search's pixels so far, cleared after each search
    std::vector<Entry> m_queue;     // a heap in After's order
    std::vector<Pixel> m_branch;    // the branch being removed
    std::vector<Pixel> m_frontier, m_next, m_touched;
};

// Branches removed between two checks for a cancel.
constexpr int64_t kTakesPerCheck = 256;

}  // namespace

int64_t PruneBits(InkBits& bits, int64_t length, core::ProgressSink* progress) {
    if (length <= 1 || bits.bits.empty()) return 0;
    if (core::CheckCancel(progress)) return -1;
    Pruner pruner(bits, length);
    pruner.QueueAll();
    int64_t removed = 0, taken = 0;
    while (!pruner.Empty()) {
        if (++taken % kTakesPerCheck == 0 && core::CheckCancel(progress)) return -1;
        if (pruner.TakeFirst()) ++removed;
    }
    return removed;
}

}  // namespace rastovec::enhance

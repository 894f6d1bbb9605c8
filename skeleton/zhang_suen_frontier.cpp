// The fast Zhang-Suen step's frontier: scans over the words near the last scan's removals, in the
// copy by rows or by columns, whichever holds those removals more to a word.
//
// The survival test of cell (r, c) reads rows r - 1 ... r + 2 and columns c - 1 ... c + 2, so a
// removal at (y, x) can change the outcome only of cells in rows y - 2 ... y + 1 and columns
// x - 2 ... x + 1; every other cell is tested on what it was tested on in the scan before, and
// survives again. A word of removals is spread in the copy it was found in when it holds several
// of them; a word holding one to three (a side running across that copy's words) is spread
// cell by cell in the other copy, where that side runs along them.
#include "skeleton/zhang_suen_frontier.h"
#include "skeleton/zhang_suen_words.h"

#include "core/memory_budget.h"
#include "skeleton/thinner.h"

#include <algorithm>
#include <bit>
#include <new>

namespace rastovec::skeleton::zhang_suen {

namespace {

constexpr int kSpreadInPlaceFrom = 4;  // removals in a word

int64_t Key(int32_t line, int32_t k) { return (int64_t{line} << 32) | static_cast<uint32_t>(k); }

}  // namespace

bool Frontier::Start(const uint64_t* const* rowInk, int32_t rows, int32_t cols, const std::vector<int64_t>& lastRemovals) {
    const uint64_t stamps = core::MulSize(static_cast<uint64_t>(rows) + static_cast<uint64_t>(cols),
                                          static_cast<uint64_t>(WordsFor(std::max(rows, cols))) + 3, sizeof(uint32_t));
    if (!core::FitsInMemory(stamps)) return false;
    if (!MakeCopies(rowInk, rows, cols, false, m_copies[0], m_copies[1])) return false;
    try {
        for (int copy = 0; copy < 2; ++copy) m_queued[copy].assign(m_copies[copy].inkStore.size(), 0);
        m_removed[0].reserve(lastRemovals.size());
    } catch (const std::bad_alloc&) {
        for (int copy = 0; copy < 2; ++copy) {
            m_copies[copy] = {};
            m_queued[copy] = {};
        }
        return false;
    }
    // The words of the last removals, whole (more cells than it removed, which only costs tests).
    for (int64_t key : lastRemovals) m_removed[0].push_back({static_cast<int32_t>(key >> 32), static_cast<int32_t>(key & 0xFFFFFFFF), ~uint64_t{0}});
    return true;
}

void Frontier::Store(uint64_t* const* rowInk) const { StoreRows(m_copies[0], rowInk); }

// Word k of the line is tested in this scan, once.
inline void Frontier::Queue(int copy, int32_t line, int32_t k) {
    const BitCopy& c = m_copies[copy];
    if (line < 1 || line > c.lines - 2 || k < 0 || k >= c.words) return;
    uint32_t& queued = m_queued[copy][c.At(line, k)];
    if (queued == m_nScan) return;
    queued = m_nScan;
    if (c.Ink(line, k)) m_test[copy].push_back(Key(line, k));
}

// Queues the words whose cells' tests read a removal of `bits` in word k of the line: lines
// line - 2 ... line + 1, the word, the one before when a removal lies in its first two
// columns, the one after when in its last.
inline void Frontier::Spread(int copy, int32_t line, int32_t k, uint64_t bits) {
    for (int32_t l = line - 2; l <= line + 1; ++l) {
        Queue(copy, l, k);
        if (bits & 3) Queue(copy, l, k - 1);
        if (bits >> 63) Queue(copy, l, k + 1);
    }
}

// The edge test of the 64 cells of word k of the line.
inline uint64_t Frontier::Edge(int copy, int32_t line, int32_t k) const {
    const BitCopy& c = m_copies[copy];
    const uint64_t* at = c.InkAt(line, k);
    const uint64_t p = at[0];
    if (!p) return 0;
    const uint64_t* before = c.InkAt(line, k - 1);
    const uint64_t* after = c.InkAt(line, k + 1);
    const auto west = [&](int d) { return (at[d] << 1) | (before[d] >> 63); };
    const auto east = [&](int d) { return (at[d] >> 1) | (after[d] << 63); };
    const uint64_t n = at[-1], s = at[1], w = west(0), e = east(0);
    const uint64_t nw = west(-1), ne = east(-1), sw = west(1), se = east(1);
    return EdgeOfWords(p, nw, n, ne, w, e, sw, s, se);
}

// The cells of word k of the line that do not survive the scan.
inline uint64_t Frontier::Removals(int copy, int32_t line, int32_t k) const {
    const BitCopy& c = m_copies[copy];
    const uint64_t er = Edge(copy, line, k);
    if (!er) return 0;
    const uint64_t es = Edge(copy, line + 1, k);
    const uint64_t erEast = (er >> 1) | (Edge(copy, line, k + 1) << 63);
    const uint64_t esEast = (es >> 1) | (Edge(copy, line + 1, k + 1) << 63);
    const uint64_t mid = c.Ink(line, k);
    const uint64_t west = (mid << 1) | (c.Ink(line, k - 1) >> 63), east = (mid >> 1) | (c.Ink(line, k + 1) << 63);
    const uint64_t keepB = erEast & c.Ink(line - 1, k) & c.Ink(line + 1, k);
    const uint64_t keepC = es & west & east;
    const uint64_t keepD = erEast & esEast & es;
    return er & ~(keepB | keepC | keepD);
}

int32_t Frontier::Scan(int32_t none) {
    ++m_nScan;
    for (auto& test : m_test) test.clear();
    for (int copy = 0; copy < 2; ++copy)
        for (const Change& change : m_removed[copy]) {
            if (std::popcount(change.bits) >= kSpreadInPlaceFrom) {
                Spread(copy, change.line, change.word, change.bits);
            } else {
                EachAcross(change.line, change.word, change.bits,
                           [&](int32_t line, int32_t k, uint64_t bit) { Spread(1 - copy, line, k, bit); });
            }
        }
    // Every test first, on the raster as the scan found it; then the removals, in both copies.
    for (int copy = 0; copy < 2; ++copy) {
        m_removed[copy].clear();
        for (int64_t key : m_test[copy]) {
            const auto line = static_cast<int32_t>(key >> 32), k = static_cast<int32_t>(key & 0xFFFFFFFF);
            if (const uint64_t bits = Removals(copy, line, k)) m_removed[copy].push_back({line, k, bits});
        }
    }
    int32_t first = none;
    for (int copy = 0; copy < 2; ++copy) {
        BitCopy& other = m_copies[1 - copy];
        for (const Change& change : m_removed[copy]) {
            m_copies[copy].Ink(change.line, change.word) &= ~change.bits;
            uint64_t* words = other.InkAt(0, change.line >> 6) + 64 * static_cast<size_t>(change.word);
            const uint64_t bit = uint64_t{1} << (change.line & 63);
            if (change.bits == ~uint64_t{0}) {
                for (int32_t i = 0; i < 64; ++i) words[i] &= ~bit;
            } else {
                for (uint64_t b = change.bits; b; b &= b - 1) words[std::countr_zero(b)] &= ~bit;
            }
            const int32_t row = copy == 0 ? change.line : 64 * change.word + std::countr_zero(change.bits);
            first = std::min(first, row);
        }
    }
    return first;
}

}  // namespace rastovec::skeleton::zhang_suen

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
#include <atomic>
#include <bit>
#include <new>

namespace rastovec::skeleton::zhang_suen {

namespace {

constexpr int kSpreadInPlaceFrom = 4;  // removals in a word
// A removal word reaches at most 24 words to test (three cells spread across, each over four
// lines and two words), 12 when spread in place.
constexpr int64_t kMostTestsPerRemoval = 24;
// A scan is shared out only when each member's share is worth many times the waking of the
// team: a solid square 8000 cells a side removes about 500 words a scan, whose tests take
// some 10 microseconds on one thread, less than the team takes to wake for them twice.
constexpr int64_t kWakesPerShare = 8;

// Clears `bits` of a word; in a shared pass other members clear other bits of the same word.
template <bool kShared>
inline void ClearBits(uint64_t& word, uint64_t bits) {
    if constexpr (kShared) {
        std::atomic_ref<uint64_t>(word).fetch_and(~bits, std::memory_order_relaxed);
    } else {
        word &= ~bits;
    }
}

}  // namespace

bool Frontier::Start(const uint64_t* const* rowInk, int32_t rows, int32_t cols, const std::vector<int64_t>& lastRemovals,
                     core::Team* team, int64_t wordsPerThread) {
    m_pTeam = team && team->Size() > 1 ? team : nullptr;
    m_nWordsPerThread = std::max<int64_t>(1, wordsPerThread);
    const uint64_t stamps = core::MulSize(static_cast<uint64_t>(rows) + static_cast<uint64_t>(cols),
                                          static_cast<uint64_t>(WordsFor(std::max(rows, cols))) + 3, sizeof(uint32_t));
    if (!core::FitsInMemory(stamps)) return false;
    if (!MakeCopies(rowInk, rows, cols, false, m_copies[0], m_copies[1], m_pTeam)) return false;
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

void Frontier::Store(uint64_t* const* rowInk) const { StoreRows(m_copies[0], rowInk, m_pTeam); }

// Tests word k of the line in this scan, once: the member that claims it first.
template <bool kShared>
inline void Frontier::Test(int copy, int32_t line, int32_t k, Share& share) {
    const BitCopy& c = m_copies[copy];
    if (line < 1 || line > c.lines - 2 || k < 0 || k >= c.words) return;
    uint32_t& queued = m_queued[copy][c.At(line, k)];
    if constexpr (kShared) {
        std::atomic_ref<uint32_t> claim(queued);
        if (claim.load(std::memory_order_relaxed) == m_nScan || claim.exchange(m_nScan, std::memory_order_relaxed) == m_nScan)
            return;
    } else {
        if (queued == m_nScan) return;
        queued = m_nScan;
    }
    if (!c.Ink(line, k)) return;
    const uint64_t bits = Removals(copy, line, k);
    if (!bits) return;
    share.removed[copy].push_back({line, k, bits});
    share.first = std::min(share.first, copy == 0 ? line : 64 * k + std::countr_zero(bits));
}

// Tests the words whose cells' tests read a removal of `bits` in word k of the line: lines
// line - 2 ... line + 1, the word, the one before when a removal lies in its first two
// columns, the one after when in its last.
template <bool kShared>
inline void Frontier::TestNear(int copy, int32_t line, int32_t k, uint64_t bits, Share& share) {
    for (int32_t l = line - 2; l <= line + 1; ++l) {
        Test<kShared>(copy, l, k, share);
        if (bits & 3) Test<kShared>(copy, l, k - 1, share);
        if (bits >> 63) Test<kShared>(copy, l, k + 1, share);
    }
}

// The tests near the last removals from..to - 1 (those found in the copy by rows first).
template <bool kShared>
void Frontier::RunShare(int64_t from, int64_t to, Share& share) {
    const auto inRows = static_cast<int64_t>(m_removed[0].size());
    for (int64_t i = from; i < to; ++i) {
        const int copy = i < inRows ? 0 : 1;
        const Change& change = m_removed[copy][static_cast<size_t>(copy == 0 ? i : i - inRows)];
        if (std::popcount(change.bits) >= kSpreadInPlaceFrom) {
            TestNear<kShared>(copy, change.line, change.word, change.bits, share);
        } else {
            EachAcross(change.line, change.word, change.bits,
                       [&](int32_t line, int32_t k, uint64_t bit) { TestNear<kShared>(1 - copy, line, k, bit, share); });
        }
    }
}

// Removes the cells of a change found in `copy` from both copies.
template <bool kShared>
inline void Frontier::Apply(int copy, const Change& change) {
    ClearBits<kShared>(m_copies[copy].Ink(change.line, change.word), change.bits);
    uint64_t* words = m_copies[1 - copy].InkAt(0, change.line >> 6) + 64 * static_cast<size_t>(change.word);
    const uint64_t bit = uint64_t{1} << (change.line & 63);
    if (change.bits == ~uint64_t{0}) {
        for (int32_t i = 0; i < 64; ++i) ClearBits<kShared>(words[i], bit);
    } else {
        for (uint64_t b = change.bits; b; b &= b - 1) ClearBits<kShared>(words[std::countr_zero(b)], bit);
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
    const auto count = static_cast<int64_t>(m_removed[0].size() + m_removed[1].size());
    int64_t shares = 1;
    if (m_pTeam)
        shares = std::clamp<int64_t>(kMostTestsPerRemoval / 2 * count / (kWakesPerShare * m_nWordsPerThread), 1,
                                     std::min<int64_t>(count, int64_t{8} * m_pTeam->Size()));
    const int64_t size = count > 0 ? (count + shares - 1) / shares : 1;
    shares = count > 0 ? (count + size - 1) / size : 1;
    // Room for every removal a share can find, made here: a member must not fail to get memory.
    if (m_shares.size() < static_cast<size_t>(shares)) m_shares.resize(static_cast<size_t>(shares));
    for (int64_t i = 0; i < shares; ++i) {
        Share& share = m_shares[static_cast<size_t>(i)];
        share.first = none;
        for (auto& removed : share.removed) {
            removed.clear();
            removed.reserve(static_cast<size_t>(kMostTestsPerRemoval * size));
        }
    }
    // Every test first, on the raster as the scan found it; then the removals, in both copies.
    if (shares == 1) {
        RunShare<false>(0, count, m_shares[0]);
        for (int copy = 0; copy < 2; ++copy)
            for (const Change& change : m_shares[0].removed[copy]) Apply<false>(copy, change);
    } else {
        m_pTeam->Run(shares, [&](int64_t i) { RunShare<true>(i * size, std::min(count, (i + 1) * size), m_shares[static_cast<size_t>(i)]); });
        m_pTeam->Run(shares, [&](int64_t i) {
            for (int copy = 0; copy < 2; ++copy)
                for (const Change& change : m_shares[static_cast<size_t>(i)].removed[copy]) Apply<true>(copy, change);
        });
    }
    int32_t first = none;
    for (int copy = 0; copy < 2; ++copy) {
        m_removed[copy].clear();
        for (int64_t i = 0; i < shares; ++i) {
            const std::vector<Change>& found = m_shares[static_cast<size_t>(i)].removed[copy];
            m_removed[copy].insert(m_removed[copy].end(), found.begin(), found.end());
        }
    }
    for (int64_t i = 0; i < shares; ++i) first = std::min(first, m_shares[static_cast<size_t>(i)].first);
    return first;
}

}  // namespace rastovec::skeleton::zhang_suen

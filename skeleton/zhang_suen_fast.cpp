// The Zhang-Suen thinning step on bit rows: the edge test, the survival test and the staircase
// tests evaluated on 64 cells per word, a scan visiting only rows and words next to a removal
// of the previous scan, and every pass large enough shared among the members of a worker team.
// Under a progress window the work runs ahead of the polls on a pool worker of its own. It gives
// the same raster and polls the progress window at the same points as ThinZhangSuen.
//
// Each buffer of removals keeps the list of its rows and each row the list of words its
// removals lay in, so a scan visits only the rows and words near those words, and clears only
// what was set: past the first scans, a scan costs one poll per row plus work in proportion
// to the last scan's removals, not to the size of the raster. Most scans of a drawing remove a
// few cells each; they run on one thread, and only passes with enough words to test wake the
// team. The polls (one per row of every scan, over a million on a large drawing) are then the
// longest serial part, which is why the work does not wait for them.
#include "skeleton/thinner.h"
#include "skeleton/thinner_ahead.h"
#include "skeleton/thinner_copies.h"
#include "skeleton/worker_team.h"
#include "skeleton/zhang_suen.h"
#include "skeleton/zhang_suen_frontier.h"
#include "skeleton/zhang_suen_words.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/shell.h"
#include "core/thread_pool.h"
#include "res/string_ids.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace rastovec::skeleton {

namespace {

// The step's second raster, in bit form. It is created with NewWorkImage with one row per
// raster row, like the marker raster of the plain step, so both versions allocate alike and
// fail alike. Each row block holds:
//
//   [ ink: G words ][ mark: G words ][ changed A: W indices ][ changed B: W indices ]
//
// G = words of the row + 2: word 0 and word G - 1 are always-zero guards, so the west and east
// neighbours of the first and last word read zeros. A changed list holds, in ascending order,
// the words where a scan removed cells; one buffer holds the last scan's removals while the
// other is written. Lists rather than a span of words: the removals of a row of a solid
// region lie at its two ends, and a span would have every scan test the whole row between
// them, a cost that grows with the region's width at every scan.
//
// Each row's flags and list lengths lie apart from the blocks, all rows together, so a scan
// that looks at every row's flags but works in few rows reads a few bytes a row from one run
// of memory instead of a block a row: flags[0] says the row has marks, flags[1 + b] that
// changed list b is not empty; Count(r, b) is its length (meaningful while flags[1 + b] is
// set).
struct RowState {
    std::vector<uint8_t> flags;   // 4 a row
    std::vector<int32_t> spans;   // 4 a row: the length of each changed list, two unused
};

class BitRows {
public:
    BitRows(core::WorkImage& store, int32_t cols, RowState& state)
        : m_store(store), m_state(state), m_nCols(cols), m_nWords(WordsFor(cols)), m_nGuarded(m_nWords + 2) {}

    static int32_t RowBytes(int32_t cols) { return 16 * (WordsFor(cols) + 2) + 8 * WordsFor(cols); }

    int32_t Rows() const { return m_store.nRows; }
    int32_t Cols() const { return m_nCols; }
    int32_t Words() const { return m_nWords; }
    uint8_t* Flags(int32_t r) const { return m_state.flags.data() + 4 * static_cast<size_t>(r); }
    // Length of changed list b of row r.
    int32_t& Count(int32_t r, int buffer) const { return m_state.spans[4 * static_cast<size_t>(r) + 2 * static_cast<size_t>(buffer)]; }
    // Word k of a row is at index k + 1 of its block; the pointers skip the leading guard.
    uint64_t* Ink(int32_t r) const { return WordsAt(r, 0) + 1; }
    uint64_t* Mark(int32_t r) const { return WordsAt(r, 8 * m_nGuarded) + 1; }
    int32_t* Changed(int32_t r, int buffer) const {
        // The lists follow the words, so they are aligned as the words are.
        return std::launder(reinterpret_cast<int32_t*>(m_store.pRow[r] + 16 * m_nGuarded + 4 * static_cast<size_t>(buffer) * m_nWords));
    }

private:
    uint64_t* WordsAt(int32_t r, int32_t offset) const {
        // Row blocks are byte arrays from new[], aligned for any scalar; the words live in them.
        return std::launder(reinterpret_cast<uint64_t*>(m_store.pRow[r] + offset));
    }
    core::WorkImage& m_store;
    RowState& m_state;
    int32_t m_nCols, m_nWords, m_nGuarded;
};

constexpr int kRowMarked = 0;

// The west (east) neighbour of every cell of word k: bit b holds column 64 k + b - 1 (+ 1).
inline uint64_t West(const uint64_t* row, int32_t k) { return (row[k] << 1) | (row[k - 1] >> 63); }
inline uint64_t East(const uint64_t* row, int32_t k) { return (row[k] >> 1) | (row[k + 1] << 63); }

// IsEdgePixel for the 64 cells of word k of the middle row.
uint64_t EdgeWord(const uint64_t* up, const uint64_t* mid, const uint64_t* down, int32_t k) {
    const uint64_t p = mid[k];
    if (!p) return 0;
    const uint64_t n = up[k], s = down[k], w = West(mid, k), e = East(mid, k);
    const uint64_t nw = West(up, k), ne = East(up, k), sw = West(down, k), se = East(down, k);
    return EdgeOfWords(p, nw, n, ne, w, e, sw, s, se);
}

// An entry of a changed list: the word, and whether the removals in it reach the cells of the
// word before or after it. The survival test of cell c reads columns c - 1 ... c + 2, so a
// removal at column x matters to cells x - 2 ... x + 1: to the word before when x is one of
// its word's first two columns, to the word after when it is the last. A row has fewer than
// 2^25 words.
constexpr int32_t kWordOf = (int32_t{1} << 29) - 1;
constexpr int32_t kReachesWest = int32_t{1} << 29;
constexpr int32_t kReachesEast = int32_t{1} << 30;

// The words of row r that can lie next to a removal of the last scan, ascending and each once:
// the survival test of a cell reads rows r - 1 ... r + 2, so the words of the changed lists of
// those rows and the neighbour words their removals reach, clipped to the row. A merge of the
// (at most four) sorted lists: the cost goes with their lengths.
class WordsNearLastRemoval {
public:
    WordsNearLastRemoval(const BitRows& bits, int32_t r, int buffer) : m_nLastWord(bits.Words() - 1) {
        const int32_t last = bits.Rows() - 1;
        for (int32_t rr = r - 1; rr <= r + 2; ++rr) {
            if (rr < 0 || rr > last || !bits.Flags(rr)[1 + buffer]) continue;
            m_at[m_nLists] = bits.Changed(rr, buffer);
            m_end[m_nLists] = m_at[m_nLists] + bits.Count(rr, buffer);
            ++m_nLists;
        }
    }
    // Whether the lists hold at least half as many entries as there are words from the first
    // word they reach to the last (from ... to); those words then hold every word Next gives.
    bool Dense(int32_t& from, int32_t& to) const {
        if (m_nLists == 0) return false;
        int64_t entries = 0;
        from = m_nLastWord;
        to = 0;
        for (int i = 0; i < m_nLists; ++i) {
            entries += m_end[i] - m_at[i];
            from = std::min(from, (*m_at[i] & kWordOf) - 1);
            to = std::max(to, (m_end[i][-1] & kWordOf) + 1);
        }
        from = std::max(from, 0);
        to = std::min(to, m_nLastWord);
        return 2 * entries >= int64_t{to} - from + 1;
    }
    // The next word, or -1 when there is none.
    int32_t Next() {
        while (m_nNext > m_nTo) {
            // The head whose reach begins first (in each list the reaches begin in ascending
            // order, so every word below m_nNext was given), widened to the words it reaches.
            int32_t first = std::numeric_limits<int32_t>::max(), entry = 0;
            int from = -1;
            for (int i = 0; i < m_nLists; ++i) {
                if (m_at[i] == m_end[i]) continue;
                const int32_t reach = (*m_at[i] & kWordOf) - ((*m_at[i] & kReachesWest) ? 1 : 0);
                if (reach < first) first = reach, entry = *m_at[i], from = i;
            }
            if (from < 0) return -1;
            ++m_at[from];
            const int32_t k = entry & kWordOf;
            m_nNext = std::max(m_nNext, first);
            m_nTo = (entry & kReachesEast) ? std::min(k + 1, m_nLastWord) : k;
        }
        return m_nNext++;
    }

private:
    const int32_t* m_at[4] = {};
    const int32_t* m_end[4] = {};
    int m_nLists = 0;
    int32_t m_nLastWord;
    int32_t m_nNext = 0, m_nTo = -1;  // words m_nNext ... m_nTo are still to be given
};

// The edge words of rows r and r + 1 at word k and k + 1, computed once per word even though
// each word's neighbour to the east asks for them again.
class EdgeCache {
public:
    EdgeCache(const BitRows& bits, int32_t r) {
        const int32_t last = bits.Rows() - 1;
        m_up = bits.Ink(r - 1);
        m_mid = bits.Ink(r);
        m_down = bits.Ink(r + 1);
        // Row r + 1 is the last row only when it is margin, where no cell is an edge.
        m_down2 = r + 2 <= last ? bits.Ink(r + 2) : nullptr;
    }
    // Edge words of (r, k), (r, k + 1), (r + 1, k), (r + 1, k + 1).
    void At(int32_t k, uint64_t& er, uint64_t& erNext, uint64_t& es, uint64_t& esNext) {
        if (m_nextK == k) {
            er = m_erNext;
            es = m_esNext;
        } else {
            er = EdgeWord(m_up, m_mid, m_down, k);
            es = m_down2 ? EdgeWord(m_mid, m_down, m_down2, k) : 0;
        }
        erNext = EdgeWord(m_up, m_mid, m_down, k + 1);
        esNext = m_down2 ? EdgeWord(m_mid, m_down, m_down2, k + 1) : 0;
        m_nextK = k + 1;
        m_erNext = erNext;
        m_esNext = esNext;
    }
    const uint64_t* Up() const { return m_up; }
    const uint64_t* Mid() const { return m_mid; }
    const uint64_t* Down() const { return m_down; }

private:
    const uint64_t *m_up, *m_mid, *m_down, *m_down2;
    int32_t m_nextK = -1;
    uint64_t m_erNext = 0, m_esNext = 0;
};

// Marks the cells of row r that do not survive; writes the row's changed bytes into buffer
// next. Only words next to a removal of the last scan are tested, except in the first scan.
// Touches nothing of other rows but reads.
bool ScanRow(const BitRows& bits, int32_t r, bool firstScan, int last, int next) {
    int32_t* changed = bits.Changed(r, next);
    int32_t count = 0;
    bits.Flags(r)[1 + next] = 0;
    EdgeCache edges(bits, r);
    const uint64_t *up = edges.Up(), *mid = edges.Mid(), *down = edges.Down();
    uint64_t* mark = bits.Mark(r);
    const auto test = [&](int32_t k) {
        if (!mid[k]) return;
        uint64_t er, erNext, es, esNext;
        edges.At(k, er, erNext, es, esNext);
        if (!er) return;
        const uint64_t erEast = (er >> 1) | (erNext << 63);
        const uint64_t esEast = (es >> 1) | (esNext << 63);
        const uint64_t keepB = erEast & up[k] & down[k];
        const uint64_t keepC = es & West(mid, k) & East(mid, k);
        const uint64_t keepD = erEast & esEast & es;
        const uint64_t remove = er & ~(keepB | keepC | keepD);
        if (!remove) return;
        mark[k] = remove;
        changed[count++] = k | ((remove & 3) ? kReachesWest : 0) | ((remove >> 63) ? kReachesEast : 0);
    };
    if (firstScan) {
        for (int32_t k = 0; k < bits.Words(); ++k) test(k);
    } else {
        WordsNearLastRemoval near(bits, r, last);
        int32_t from, to;
        if (near.Dense(from, to)) {
            // The lists cover most of the words between their ends: every word there is tested
            // (a test of a word far from a removal gives no removal), which costs less than
            // the merge.
            for (int32_t k = from; k <= to; ++k) test(k);
        } else {
            for (int32_t k = near.Next(); k >= 0; k = near.Next()) test(k);
        }
    }
    bits.Count(r, next) = count;
    if (count) {
        bits.Flags(r)[kRowMarked] = 1;
        bits.Flags(r)[1 + next] = 1;
    }
    return count != 0;
}

// Marks the staircase corners of row r in the given direction.
void StaircaseRow(const BitRows& bits, int32_t r, StaircaseDirection direction) {
    const uint64_t *up = bits.Ink(r - 1), *mid = bits.Ink(r), *down = bits.Ink(r + 1);
    uint64_t* mark = bits.Mark(r);
    bool any = false;
    for (int32_t k = 0; k < bits.Words(); ++k) {
        const uint64_t c0 = mid[k];
        if (!c0) continue;
        const uint64_t n = up[k], s = down[k], w = West(mid, k), e = East(mid, k);
        const uint64_t nw = West(up, k), ne = East(up, k), sw = West(down, k), se = East(down, k);
        const uint64_t corner =
            direction == StaircaseDirection::North
                ? c0 & n & ((e & ~ne & ~sw & (~w | ~s)) | (w & ~nw & ~se & (~e | ~s)))
                : c0 & s & ((e & ~se & ~nw & (~w | ~n)) | (w & ~sw & ~ne & (~e | ~n)));
        mark[k] = corner;
        any = any || corner;
    }
    if (any) bits.Flags(r)[kRowMarked] = 1;
}

// Applies the marks of row r in words from ... to, clears them and the row's mark flag.
void DeleteMarks(const BitRows& bits, int32_t r, int32_t from, int32_t to) {
    uint64_t* ink = bits.Ink(r);
    uint64_t* mark = bits.Mark(r);
    for (int32_t k = from; k <= to; ++k) {
        ink[k] &= ~mark[k];
        mark[k] = 0;
    }
    bits.Flags(r)[kRowMarked] = 0;
}

// Applies the marks of row r in the words of its changed list b, clears them and the row's
// mark flag (a scan marks only words it lists).
void DeleteListed(const BitRows& bits, int32_t r, int buffer) {
    uint64_t* ink = bits.Ink(r);
    uint64_t* mark = bits.Mark(r);
    const int32_t* changed = bits.Changed(r, buffer);
    for (int32_t i = 0, n = bits.Count(r, buffer); i < n; ++i) {
        const int32_t k = changed[i] & kWordOf;
        ink[k] &= ~mark[k];
        mark[k] = 0;
    }
    bits.Flags(r)[kRowMarked] = 0;
}

// The rule for which passes the team takes: a pass with at least twice wordsPerThread words of
// work is cut into a few items per member, which the members take as they come free (a
// drawing's ink is not spread evenly over its rows); smaller passes run on the calling thread.
// Items are independent, so the split does not change the result.
class Passes {
public:
    Passes(WorkerTeam& team, int64_t wordsPerThread) : m_team(team), m_nWordsPerThread(wordsPerThread) {}

    // Calls body(from, to) on disjoint ranges covering [0, count); busyWords is the pass's work.
    template <class Body>
    void Run(int64_t count, int64_t busyWords, const Body& body) {
        if (busyWords < 2 * m_nWordsPerThread) {
            if (count > 0) body(int64_t{0}, count);
            return;
        }
        m_team.RunRanges(count, 1, body);
    }
    WorkerTeam& Team() const { return m_team; }
    int64_t WordsPerThread() const { return m_nWordsPerThread; }

private:
    WorkerTeam& m_team;
    int64_t m_nWordsPerThread;
};

// The rows of the last scan's removals and of this one's, in ascending order, and the rows a
// scan tests. Capacity for every row is reserved with the step's state, so they never grow.
struct RowLists {
    std::vector<int32_t> changed[2];  // rows whose changed buffer b has a word set
    std::vector<int32_t> scan;
    std::vector<int32_t> waiting;  // rows whose marks are applied after the scan's pass
};

// Polls once per row of [begin, end) until a poll reports a cancel; returns the first row not
// polled or whose poll reported it (end when none did). The rows before it are the ones the
// stage may then work on.
int32_t PolledRows(core::ProgressSink* progress, int32_t begin, int32_t end) {
    int32_t r = begin;
    while (r < end && !CheckCancel(progress)) ++r;
    return r;
}

// Empties changed list b of every row of `rows` that is not in `kept`, and empties `rows`;
// both lists are ascending. The rows of `kept` empty their own.
void ClearChangedOutside(const BitRows& bits, std::vector<int32_t>& rows, const std::vector<int32_t>& kept,
                         int buffer) {
    size_t j = 0;
    for (int32_t r : rows) {
        while (j < kept.size() && kept[j] < r) ++j;
        if (j < kept.size() && kept[j] == r) continue;
        bits.Count(r, buffer) = 0;
        bits.Flags(r)[1 + buffer] = 0;
    }
    rows.clear();
}

// The rows below `end` whose test reads a row of `changed` (rows q - 2 ... q + 1 for a changed
// row q), ascending and each once, and the words they can test, counted generously.
int64_t RowsNearLastRemoval(const BitRows& bits, const std::vector<int32_t>& changed, int buffer, int32_t end,
                            std::vector<int32_t>& rows) {
    int64_t words = 0;
    for (int32_t q : changed) {
        words += 12 * int64_t{bits.Count(q, buffer)};
        for (int32_t r = std::max(1, q - 2); r <= q + 1 && r < end; ++r)
            if (rows.empty() || r > rows.back()) rows.push_back(r);
    }
    return words;
}

// Loads row r of the raster into the bit rows and clears its marks and flags.
void LoadRow(const InkBits& raster, const BitRows& bits, int32_t r) {
    // The words and marks; the changed lists are read only up to their lengths.
    std::memset(bits.Ink(r) - 1, 0, 16 * (static_cast<size_t>(bits.Words()) + 2));
    std::memset(bits.Flags(r), 0, 4);
    raster.LoadRow(r, bits.Ink(r));
}

// Marks the staircase corners of rows 1 ... R - 2 and applies the marks. The corner test of
// row r reads rows r - 1 ... r + 1, so the member that tests rows a ... b - 1 applies the
// marks of row r - 1 once it has tested row r, while they are in its cache, for rows a + 1
// ... b - 2; the rows at the ends of the ranges follow after the pass.
void StaircasePass(const BitRows& bits, Passes& passes, StaircaseDirection direction) {
    const int32_t rows = bits.Rows() - 2;
    const int32_t lastWord = bits.Words() - 1;
    passes.Run(rows, int64_t{rows} * bits.Words(), [&](int64_t from, int64_t to) {
        const auto a = static_cast<int32_t>(1 + from), b = static_cast<int32_t>(1 + to);
        for (int32_t r = a; r < b; ++r) {
            StaircaseRow(bits, r, direction);
            if (r - 1 > a && r - 1 < b - 1 && bits.Flags(r - 1)[kRowMarked]) DeleteMarks(bits, r - 1, 0, lastWord);
        }
    });
    for (int32_t r = 1; r <= rows; ++r)
        if (bits.Flags(r)[kRowMarked]) DeleteMarks(bits, r, 0, lastWord);
}

// The work of the step without its polls: recoding to bits, the scans, the staircase passes.
// It runs on the calling thread between the polls, or on a thread of its own ahead of them
// (see ThinZhangSuenFast).
class StepWork {
public:
    StepWork(const InkBits& P, const BitRows& bits, Passes& passes, RowLists& lists, int64_t frontierFrom)
        : m_P(P), m_bits(bits), m_passes(passes), m_lists(lists), m_nFrontierFrom(frontierFrom) {}

    void Load() {
        m_passes.Run(m_P.Rows(), int64_t{m_P.Rows()} * m_bits.Words(), [&](int64_t from, int64_t to) {
            for (int64_t r = from; r < to; ++r) LoadRow(m_P, m_bits, static_cast<int32_t>(r));
        });
    }
    // The next scan over rows 1 ... R - 2, its removals applied. Returns the first row where it
    // removed a cell, NoRemoval() when it removed none: a scan cut short by a cancel before row
    // `end` would have marked a cell exactly when the result is below `end`.
    int32_t Scan();
    // Past every row a scan can poll for (rows 1 ... R - 2).
    int32_t NoRemoval() const { return std::max(1, m_bits.Rows() - 1); }
    // After the last scan, for a work ahead.
    void Finish() { Staircases(); }
    void Staircases() {
        if (m_frontier) m_frontier->Store(RowPointers().data());
        StaircasePass(m_bits, m_passes, StaircaseDirection::North);
        StaircasePass(m_bits, m_passes, StaircaseDirection::South);
    }

private:
    std::vector<uint64_t*> RowPointers() const {
        std::vector<uint64_t*> rows(static_cast<size_t>(m_bits.Rows()));
        for (int32_t r = 0; r < m_bits.Rows(); ++r) rows[static_cast<size_t>(r)] = m_bits.Ink(r);
        return rows;
    }
    // Hands the raster over to the frontier after the scans before; false when its copies
    // could not be had (the scans then go on here).
    bool StartFrontier();

    const InkBits& m_P;
    const BitRows& m_bits;
    Passes& m_passes;
    RowLists& m_lists;
    bool m_bFirst = true;
    int m_nLast = 0;  // changed buffer of the previous scan
    int64_t m_nScans = 0;
    int64_t m_nWordsBefore = 0;  // words of the removals of the scan before the last
    int64_t m_nFrontierFrom;
    bool m_bFrontierTried = false;
    std::unique_ptr<zhang_suen::Frontier> m_frontier;  // the later scans, once handed over
};

bool StepWork::StartFrontier() {
    m_bFrontierTried = true;
    try {
        std::vector<int64_t> removed;
        for (int32_t r : m_lists.changed[m_nLast])
            for (int32_t i = 0, n = m_bits.Count(r, m_nLast); i < n; ++i)
                removed.push_back((int64_t{r} << 32) | (m_bits.Changed(r, m_nLast)[i] & kWordOf));
        auto frontier = std::make_unique<zhang_suen::Frontier>();
        const std::vector<uint64_t*> rows = RowPointers();
        if (!frontier->Start(rows.data(), m_bits.Rows(), m_bits.Cols(), removed, &m_passes.Team(), m_passes.WordsPerThread())) return false;
        m_frontier = std::move(frontier);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int32_t StepWork::Scan() {
    // When what is left to thin is a tall solid part (TakeCopies), the later scans go to the
    // frontier, whose work goes with the cells removed rather than with the rows they lie in.
    if (!m_frontier && !m_bFirst && !m_bFrontierTried) {
        int64_t words = 0;
        for (int32_t r : m_lists.changed[m_nLast]) words += m_bits.Count(r, m_nLast);
        const int64_t wordsBefore = m_nWordsBefore;
        m_nWordsBefore = words;
        if (TakeCopies(++m_nScans, m_nFrontierFrom, static_cast<int64_t>(m_lists.changed[m_nLast].size()), m_bits.Rows(), words,
                       wordsBefore))
            StartFrontier();
    }
    if (m_frontier) return m_frontier->Scan(NoRemoval());
    const BitRows& bits = m_bits;
    const bool firstScan = m_bFirst;
    const int last = m_nLast, next = 1 - last;
    m_bFirst = false;
    m_nLast = next;
    std::vector<int32_t>& rows = m_lists.scan;
    rows.clear();
    const int32_t end = NoRemoval();
    int64_t busyWords = 0;
    if (firstScan) {
        for (int32_t r = 1; r < end; ++r) rows.push_back(r);
        busyWords = int64_t{end - 1} * bits.Words();
    } else {
        busyWords = RowsNearLastRemoval(bits, m_lists.changed[last], last, end, rows);
    }
    ClearChangedOutside(bits, m_lists.changed[next], rows, next);
    const auto count = static_cast<int64_t>(rows.size());
    m_passes.Run(count, busyWords, [&](int64_t from, int64_t to) {
        // The test of row r reads rows r - 1 ... r + 2, so a row's marks can be applied once
        // the range has tested the row below it, while they are still in this cache, unless
        // a row of another member's range reads it; those rows follow after the pass.
        const int32_t low = from > 0 ? rows[static_cast<size_t>(from - 1)] + 3 : 0;
        const int32_t high = to < count ? rows[static_cast<size_t>(to)] - 2 : end;
        const auto apply = [&](int32_t q) {
            if (q >= low && q <= high && bits.Flags(q)[kRowMarked]) DeleteListed(bits, q, next);
        };
        int64_t pending = from;
        for (int64_t i = from; i < to; ++i) {
            const int32_t r = rows[static_cast<size_t>(i)];
            ScanRow(bits, r, firstScan, last, next);
            for (; pending < i && rows[static_cast<size_t>(pending)] < r; ++pending) apply(rows[static_cast<size_t>(pending)]);
        }
        for (; pending < to; ++pending) apply(rows[static_cast<size_t>(pending)]);
    });
    // The rows whose marks wait for the pass to end lie at the ends of the ranges: a few per
    // member, shared out again when there are enough of them.
    std::vector<int32_t>& marked = m_lists.changed[next];
    std::vector<int32_t>& waiting = m_lists.waiting;
    waiting.clear();
    int64_t waitingWords = 0;
    for (int32_t r : rows) {
        if (!bits.Flags(r)[1 + next]) continue;
        marked.push_back(r);
        if (!bits.Flags(r)[kRowMarked]) continue;
        waiting.push_back(r);
        waitingWords += bits.Count(r, next);
    }
    m_passes.Run(static_cast<int64_t>(waiting.size()), waitingWords, [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            const int32_t r = waiting[static_cast<size_t>(i)];
            DeleteListed(bits, r, next);
        }
    });
    return marked.empty() ? end : marked.front();
}

}  // namespace

int ThinZhangSuenFast(core::WorkImage& P, core::ProgressSink* progress, WorkerTeam& team, int64_t wordsPerThread,
                      int64_t frontierFrom) {
    ByteInkBits raster(P);
    return ThinZhangSuenBits(raster, progress, team, wordsPerThread, frontierFrom);
}

int ThinZhangSuenBits(InkBits& P, core::ProgressSink* progress, WorkerTeam& team, int64_t wordsPerThread,
                      int64_t frontierFrom) {
    const int32_t nRows = P.Rows(), nCols = P.Cols();
    BitStore store(core::NewWorkImage(nRows, BitRows::RowBytes(nCols), core::MessagesOf(progress)));
    if (!store) return kStepNoMemory;
    RowState state;
    RowLists lists;
    // The flags, spans and row lists of every row: asked of the budget first, as the rows were.
    const auto rows = static_cast<size_t>(nRows);
    const uint64_t stateBytes = core::MulSize(rows, 4 * (sizeof(uint8_t) + sizeof(int32_t)) + 4 * sizeof(int32_t));
    try {
        if (!core::FitsInMemory(stateBytes)) throw std::bad_alloc();
        state.flags.assign(4 * rows, 0);
        state.spans.assign(4 * rows, 0);
        for (auto& list : lists.changed) list.reserve(rows);
        lists.scan.reserve(rows);
        lists.waiting.reserve(rows);
    } catch (const std::bad_alloc&) {
        core::MessagesOf(progress).Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return kStepNoMemory;
    }
    const BitRows bits(*store.get(), nCols, state);
    Passes passes(team, wordsPerThread);
    StepWork work(P, bits, passes, lists, frontierFrom);
    // With worker threads and a progress window, the work runs ahead on its own thread while
    // this one makes the polls (over a million on a large drawing, a poll per row of every
    // scan), so the two overlap; otherwise this thread does each stage's work after its polls.
    WorkAhead<StepWork> ahead(work);
    const bool alone = team.Size() == 1 || !progress || !ahead.Start();

    // Recoding to bits; after a cancel every later poll reports it too, so the stages below
    // stop at their first poll. The polls are those of the plain step, in its order: a scan
    // cut short by a cancel ends the loop without its top poll when the rows it did scan
    // removed nothing.
    const int32_t lastRow = nRows - 1;
    if (PolledRows(progress, 0, nRows) == nRows && alone) work.Load();
    for (int32_t scan = 0;; ++scan) {
        if (CheckCancel(progress)) break;
        const int32_t end = PolledRows(progress, 1, lastRow);
        if ((alone ? work.Scan() : ahead.FirstRemoval(scan)) >= end) break;
    }
    if (CheckCancel(progress)) {
        ahead.Stop();
    } else if (alone) {
        work.Staircases();
    }
    ahead.Finish();  // without a stop, after the staircase passes
    const int32_t written = PolledRows(progress, 0, nRows);
    if (P.StoresRows()) {
        passes.Run(written, int64_t{written} * bits.Words(), [&](int64_t from, int64_t to) {
            for (int64_t r = from; r < to; ++r) P.StoreRow(static_cast<int32_t>(r), bits.Ink(static_cast<int32_t>(r)));
        });
    } else if (written == nRows) {
        P.Keep(std::move(store), [&](int32_t r) -> const uint64_t* { return bits.Ink(r); });
    }
    return CheckCancel(progress) ? kStepCancelled : kStepDone;
}

int ThinZhangSuenFast(core::WorkImage& P, core::ProgressSink* progress, int64_t wordsPerThread, int64_t frontierFrom) {
    WorkerTeam team(ZhangSuenTeamSize(P.nRows, P.nCols, wordsPerThread));
    return ThinZhangSuenFast(P, progress, team, wordsPerThread, frontierFrom);
}

int ZhangSuenTeamSize(int32_t rows, int32_t cols, int64_t wordsPerThread) {
    const int64_t words = int64_t{std::max(rows, 0)} * WordsFor(std::max(cols, 0));
    const int64_t useful = std::max<int64_t>(1, words / std::max<int64_t>(1, wordsPerThread));
    return static_cast<int>(std::min<int64_t>(core::WorkerThreads(), useful));
}

}  // namespace rastovec::skeleton

// The fast Stentiford step's frontier: row and column copies of the bit planes, passes that test
// only the words near the last deletion and near the iteration's marks, 64 cells at a time.
//
// Which words a pass tests. A cell's test reads only its 3 x 3 neighbourhood. When no cell
// there was turned by the last deletion and none was marked so far in this iteration, every
// cell there holds what it held at the same moment of the iteration before, when the cell was
// not marked (it is still ink), so it is not marked now either (see stentiford_pass.cpp). A pass
// therefore tests the words holding one of its candidates next to such a cell: the words of the
// last deletion and of the iteration's earlier passes, spread by a cell each way, in either copy
// (a change in the other copy is spread there and its candidates found there, then moved
// across), and, while it runs, the words next to its own marks that come later in its order.
// Testing a word with no such cell is always safe: it gives the cell's true outcome.
#include "skeleton/stentiford_frontier.h"

#include "core/memory_budget.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

namespace rastovec::skeleton::stentiford {

namespace {

// The passes in their order: top (rows, lines and cells ascending, peeling the row above),
// left (columns ascending, cells from the bottom up, peeling the column to the left), bottom
// and right.
constexpr PassWay kWays[4] = {{0, true, true, -1}, {1, true, false, -1}, {0, false, false, 1}, {1, false, true, 1}};

// Bit positions 64 k + i of the set bits i of `bits`.
template <class Body>
void EachBit(int32_t k, uint64_t bits, const Body& body) {
    for (; bits; bits &= bits - 1) body(64 * k + std::countr_zero(bits));
}

}  // namespace

uint64_t MatchWord(uint64_t nw, uint64_t n, uint64_t ne, uint64_t w, uint64_t e, uint64_t sw, uint64_t s, uint64_t se) {
    // The connectivity number's four terms, with b = not unmarked ink; it is 1 when exactly one
    // term is.
    const uint64_t t1 = ~e & (ne | n), t2 = ~n & (nw | w), t3 = ~w & (sw | s), t4 = ~s & (se | e);
    const uint64_t any = t1 | t2 | t3 | t4;
    const uint64_t two = (t1 & t2) | (t3 & t4) | ((t1 | t2) & (t3 | t4));
    // Exactly one ink neighbour: an end point, never marked.
    uint64_t one = 0, more = 0;
    for (const uint64_t x : {nw, n, ne, w, e, sw, s, se}) {
        more |= one & x;
        one |= x;
    }
    return any & ~two & ~(one & ~more);
}

bool Frontier::Start(const Planes& planes, const Activity& activity, core::Team* team) {
    const int32_t rows = planes.Rows();
    std::vector<const uint64_t*> rowInk;
    try {
        rowInk.resize(static_cast<size_t>(rows));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t r = 0; r < rows; ++r) rowInk[static_cast<size_t>(r)] = planes.Ink(r);
    // No cell is marked between iterations: the background is the rest.
    if (!MakeCopies(rowInk.data(), rows, planes.Cols(), true, m_copies[0], m_copies[1], team)) return false;
    // The last deletion, as the activity has it: whole words of the tiles it turned cells in
    // (more cells than it turned, which only costs tests).
    for (auto& list : m_deleted) list.clear();
    for (int32_t f = 0; 8 * f < rows; ++f) {
        const uint64_t* strips = activity.DeletedStrips(f);
        for (int32_t i = 0; i < activity.MaskWords(); ++i)
            EachBit(i, strips[i], [&](int32_t k) {
                if (k >= m_copies[0].words) return;
                for (int32_t r = 8 * f; r < std::min(8 * f + 8, rows); ++r) m_deleted[0].push_back({r, k, ~uint64_t{0}});
            });
    }
    return true;
}

void Frontier::Store(const Planes& planes, core::Team* team) const {
    std::vector<uint64_t*> rowInk(static_cast<size_t>(planes.Rows()));
    for (int32_t r = 0; r < planes.Rows(); ++r) rowInk[static_cast<size_t>(r)] = planes.Ink(r);
    StoreRows(m_copies[0], rowInk.data(), team);
}

inline uint64_t Frontier::Candidates(const PassWay& way, int32_t line, int32_t k) const {
    const BitCopy& c = m_copies[way.copy];
    return c.Ink(line, k) & c.tested[static_cast<size_t>(k)] & c.Bg(line + way.open, k) & ~c.Bg(line - way.open, k);
}

// The candidates of the pass in word k of a line of the other copy: there the pass's lines
// run along the bits, so its peeled side is the bit before (open -1) or after.
inline uint64_t Frontier::CrossCandidates(const PassWay& way, int32_t line, int32_t k) const {
    const BitCopy& c = m_copies[1 - way.copy];
    const uint64_t bg = c.Bg(line, k);
    const uint64_t before = (bg << 1) | (c.Bg(line, k - 1) >> 63), after = (bg >> 1) | (c.Bg(line, k + 1) << 63);
    return c.Ink(line, k) & c.tested[static_cast<size_t>(k)] & (way.open < 0 ? before & ~after : after & ~before);
}

// The words next to the changes of `source` (kept in copy sourceCopy) whose cells there hold
// ink: body(line, word, the cells next to a change).
template <class Body>
void Frontier::EachNear(const std::vector<Change>& source, int sourceCopy, const Body& body) const {
    const BitCopy& from = m_copies[sourceCopy];
    for (size_t i = 0; i < source.size(); ++i) {
        const Change& change = source[i];
        const uint64_t b = change.bits;
        // The cells next to the change in its word and in the words either side; the lists
        // hold a line's words in order, so a word beside that is itself listed with its cell
        // next to this word is left to its own entry (a run of whole words costs a word each).
        const auto listed = [&](size_t at, int32_t k, uint64_t edge) {
            return at < source.size() && source[at].line == change.line && source[at].word == k && (source[at].bits & edge);
        };
        const uint64_t west = listed(i - 1, change.word - 1, uint64_t{1} << 63) || listed(i + 1, change.word - 1, uint64_t{1} << 63) ? 0 : (b & 1) << 63;
        const uint64_t east = listed(i + 1, change.word + 1, 1) || listed(i - 1, change.word + 1, 1) ? 0 : b >> 63;
        const struct {
            int32_t k;
            uint64_t near;
        } near[3] = {{change.word, b | (b << 1) | (b >> 1)}, {change.word - 1, west}, {change.word + 1, east}};
        const int32_t first = std::max(change.line - 1, 1), last = std::min(change.line + 1, from.lines - 2);
        for (const auto& n : near) {
            if (!n.near || n.k < 0 || n.k >= from.words) continue;
            // The lines' ink words at k lie side by side; most near a change hold no ink there.
            const uint64_t* ink = from.InkAt(0, n.k);
            for (int32_t line = first; line <= last; ++line)
                if (ink[line] & n.near) body(line, n.k, n.near);
        }
    }
}

// The words of the pass's candidates among the cells `near` of word k of a line of copy
// sourceCopy, as keys in the pass's order: line ordinal * words + word ordinal.
void Frontier::Look(int pass, int sourceCopy, int32_t line, int32_t k, uint64_t near) {
    const PassWay& way = kWays[pass];
    const BitCopy& own = m_copies[way.copy];
    const int32_t words = own.words;
    const auto push = [&](int32_t at, int32_t word) {
        const int64_t lineOrd = way.linesUp ? at : own.lines - 1 - at;
        const int64_t wordOrd = way.bitsUp ? word : words - 1 - word;
        m_keys.push_back(lineOrd * words + wordOrd);
    };
    if (sourceCopy == way.copy) {
        if (Candidates(way, line, k) & near) push(line, k);
    } else {
        EachBit(k, CrossCandidates(way, line, k) & near, [&](int32_t at) { push(at, line >> 6); });
    }
}

// Tests the candidates of word k of the line and marks those that match; returns them. The
// cells of the line before the word in the pass's order are final, those after it are not yet
// visited; within the word a cell's outcome may hang on whether the cell before it was marked,
// which the test settles cell by cell only where it does.
uint64_t Frontier::TestWord(const PassWay& way, int32_t line, int32_t k) {
    const uint64_t cand = Candidates(way, line, k);
    if (!cand) return 0;
    BitCopy& c = m_copies[way.copy];
    // Words k - 1, k and k + 1 of lines line - 1 ... line + 1 (up, mid, down).
    const uint64_t* before = &c.Ink(line, k - 1);
    const uint64_t* at = &c.Ink(line, k);
    const uint64_t* after = &c.Ink(line, k + 1);
    const auto west = [&](int d) { return (at[d] << 1) | (before[d] >> 63); };
    const auto east = [&](int d) { return (at[d] >> 1) | (after[d] << 63); };
    const uint64_t n = at[-1], nw = west(-1), ne = east(-1), w = west(0), e = east(0);
    const uint64_t s = at[1], sw = west(1), se = east(1);
    const uint64_t asIs = MatchWord(nw, n, ne, w, e, sw, s, se);
    // The same with the cell before each one marked (no longer ink); the first cell's one lies
    // in the word before, which is final.
    const uint64_t beforeMarked = way.bitsUp ? MatchWord(nw, n, ne, w & 1, e, sw, s, se)
                                             : MatchWord(nw, n, ne, w, e & (uint64_t{1} << 63), sw, s, se);
    uint64_t marks = cand & asIs;
    for (uint64_t unsure = cand & (asIs ^ beforeMarked); unsure;) {
        const int i = way.bitsUp ? std::countr_zero(unsure) : 63 - std::countl_zero(unsure);
        const uint64_t bit = uint64_t{1} << i;
        unsure &= ~bit;
        const bool previous = way.bitsUp ? (marks >> (i - 1)) & 1 : (marks >> (i + 1)) & 1;
        marks = (marks & ~bit) | ((previous ? beforeMarked : asIs) & bit);
    }
    c.Ink(line, k) &= ~marks;
    return marks;
}

void Frontier::RunPass(int pass) {
    const PassWay& way = kWays[pass];
    const BitCopy& c = m_copies[way.copy];
    const int32_t words = c.words, lines = c.lines;
    m_keys.clear();
    for (int copy = 0; copy < 2; ++copy)
        for (const Change& near : m_nearDeleted[copy]) Look(pass, copy, near.line, near.word, near.bits);
    for (int q = 0; q < pass; ++q)
        EachNear(m_marks[q], kWays[q].copy, [&](int32_t line, int32_t k, uint64_t near) { Look(pass, kWays[q].copy, line, k, near); });
    std::sort(m_keys.begin(), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());

    std::vector<Change>& marks = m_marks[pass];
    marks.clear();
    const auto lineOf = [&](int64_t ord) { return static_cast<int32_t>(way.linesUp ? ord : lines - 1 - ord); };
    // A word's ordinal in the line's order and its index are each other's image.
    const auto flip = [&](int32_t x) { return way.bitsUp ? x : words - 1 - x; };
    size_t i = 0;
    const size_t count = m_keys.size();
    m_nextWords.clear();
    int64_t nextOrd = -1;
    while (i < count || !m_nextWords.empty()) {
        int64_t ord = m_nextWords.empty() ? std::numeric_limits<int64_t>::max() : nextOrd;
        if (i < count) ord = std::min(ord, m_keys[i] / words);
        m_lineWords.clear();
        for (; i < count && m_keys[i] / words == ord; ++i) m_lineWords.push_back(static_cast<int32_t>(m_keys[i] % words));
        if (!m_nextWords.empty() && nextOrd == ord) {
            m_lineWords.insert(m_lineWords.end(), m_nextWords.begin(), m_nextWords.end());
            std::sort(m_lineWords.begin(), m_lineWords.end());
            m_lineWords.erase(std::unique(m_lineWords.begin(), m_lineWords.end()), m_lineWords.end());
        }
        m_nextWords.clear();
        nextOrd = ord + 1;
        const int32_t line = lineOf(ord);
        const int32_t nextLine = ord + 1 < lines ? lineOf(ord + 1) : -1;
        const bool nextVisited = nextLine >= 1 && nextLine <= lines - 2;
        size_t j = 0;
        int32_t forced = -1;
        for (;;) {
            int32_t wo;
            if (forced >= 0) {
                wo = forced;
                forced = -1;
                while (j < m_lineWords.size() && m_lineWords[j] <= wo) ++j;
            } else if (j < m_lineWords.size()) {
                wo = m_lineWords[j++];
            } else {
                break;
            }
            const int32_t k = flip(wo);
            const uint64_t m = TestWord(way, line, k);
            if (!m) continue;
            marks.push_back({line, k, m});
            // A mark reaches the next cell of the line, in the next word at the word's end,
            // and the three cells beside it on the next line.
            if ((way.bitsUp ? m >> 63 : m & 1) && wo + 1 < words) forced = wo + 1;
            if (nextVisited) {
                m_nextWords.push_back(wo);
                if ((m & 1) && k > 0) m_nextWords.push_back(flip(k - 1));
                if ((m >> 63) && k + 1 < words) m_nextWords.push_back(flip(k + 1));
            }
        }
    }
}

// The pass's marks into the other copy: the cells there are no longer unmarked ink. The cells
// of bits 64 k + i of line l lie at bit l & 63 of word l >> 6 of lines 64 k + i, side by side,
// so a word of marks is copied by a run of 64 words.
void Frontier::CopyMarks(int pass) {
    BitCopy& other = m_copies[1 - kWays[pass].copy];
    for (const Change& change : m_marks[pass]) {
        uint64_t* words = &other.Ink(0, change.line >> 6) + 64 * static_cast<size_t>(change.word);
        const uint64_t bit = uint64_t{1} << (change.line & 63);
        const int32_t first = std::countr_zero(change.bits), last = 63 - std::countl_zero(change.bits);
        if (change.bits == ~uint64_t{0}) {
            for (int32_t i = 0; i < 64; ++i) words[i] &= ~bit;
        } else {
            for (int32_t i = first; i <= last; ++i) words[i] &= ~(((change.bits >> i) & 1) * bit);
        }
    }
}

int32_t Frontier::Iterate(int64_t& turned) {
    // The words near the last deletion, found once for the four passes: ink does not come
    // back, so a word without ink there now has none in any of them.
    for (auto& list : m_nearDeleted) list.clear();
    for (int q = 0; q < 4; ++q) {
        const int copy = kWays[q].copy;
        EachNear(m_deleted[q], copy, [&](int32_t line, int32_t k, uint64_t near) { m_nearDeleted[copy].push_back({line, k, near}); });
    }
    for (int pass = 0; pass < 4; ++pass) {
        RunPass(pass);
        CopyMarks(pass);
    }
    turned = 0;
    int32_t first = m_copies[0].lines;
    for (int pass = 0; pass < 4; ++pass) {
        BitCopy& own = m_copies[kWays[pass].copy];
        BitCopy& other = m_copies[1 - kWays[pass].copy];
        for (const Change& change : m_marks[pass]) {
            own.Bg(change.line, change.word) |= change.bits;
            turned += std::popcount(change.bits);
            first = std::min(first, kWays[pass].copy == 0 ? change.line : 64 * change.word + std::countr_zero(change.bits));
            uint64_t* words = &other.Bg(0, change.line >> 6) + 64 * static_cast<size_t>(change.word);
            const uint64_t bit = uint64_t{1} << (change.line & 63);
            if (change.bits == ~uint64_t{0}) {
                for (int32_t i = 0; i < 64; ++i) words[i] |= bit;
            } else {
                const int32_t first = std::countr_zero(change.bits), last = 63 - std::countl_zero(change.bits);
                for (int32_t i = first; i <= last; ++i) words[i] |= ((change.bits >> i) & 1) * bit;
            }
        }
        m_deleted[pass].swap(m_marks[pass]);
    }
    return first;
}

}  // namespace rastovec::skeleton::stentiford

// The Stentiford thinning step on bit planes. A pass can only mark a cell that is ink with
// background on the side being peeled and no background on the opposite side; those
// candidates do not change while the pass runs (marks only turn ink into marks, and
// background stays background until the deletion), so each pass finds them word by word and
// visits only them, in the pass's own order, with the neighbour count and connectivity number
// read from one table. Same raster and same checkpoints as ThinStentiford.
//
// After the first iteration a pass also skips the cells where nothing can have changed since
// the iteration before. A cell's test reads only its 3 x 3 neighbourhood. Take a cell x of
// iteration k + 1 whose neighbourhood holds no cell deleted by iteration k and no cell marked
// so far in iteration k + 1. Every cell there then has the value it had at the same moment of
// iteration k (where none of them was ever marked), so x's test gives what it gave then: no
// mark, or x would have been deleted. Marks and deletions are recorded by tiles of 8 rows by
// 64 columns and by rows; a pass tests a word of a row only when a marked or deleted tile
// touches its cells' neighbourhoods (the column passes take 64-row bands of a strip at a time),
// reading the record when it reaches the word or band, so marks of the pass itself count as
// soon as they are made and a chain of marks running through the pass is followed. Testing
// more cells than needed is always safe. A pass thus costs in proportion
// to the tiles near the last iteration's changes (plus one poll per row or column), not to the
// whole raster, and the many late iterations that a few thick blobs need cost little.
#include "skeleton/stentiford.h"
#include "skeleton/thinner.h"

#include "core/memory_budget.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace rastovec::skeleton {

namespace {

// Two bit planes per raster row, created with NewWorkImage (one row block per raster row):
//
//   [ ink: G words ][ background: G words ]
//
// ink = value 0, background = value 1; a cell in neither is marked (value 2). G = words of
// the row + 2, with always-zero guard words first and last. Bits past the last column are
// background. Two flags a row lie apart from the blocks, all rows together (a pass that works
// in few rows still reads every row's flags, and reads them from one run of memory): flags[0]
// says the row holds marks, flags[1] that the last deletion turned cells of the row.
class Planes {
public:
    Planes(core::WorkImage& store, int32_t cols, std::vector<uint8_t>& flags)
        : m_store(store), m_flags(flags), m_nCols(cols), m_nWords(WordsFor(cols)) {}
    static int32_t RowBytes(int32_t cols) { return 16 * (WordsFor(cols) + 2); }

    int32_t Rows() const { return m_store.nRows; }
    int32_t Cols() const { return m_nCols; }
    int32_t Words() const { return m_nWords; }
    uint8_t* Flags(int32_t r) const { return m_flags.data() + 2 * static_cast<size_t>(r); }
    uint64_t* Ink(int32_t r) const { return WordsAt(r, 0) + 1; }
    uint64_t* Background(int32_t r) const { return WordsAt(r, 8 * (m_nWords + 2)) + 1; }

private:
    uint64_t* WordsAt(int32_t r, int32_t offset) const {
        // Row blocks are byte arrays from new[], aligned for any scalar; the words live in them.
        return std::launder(reinterpret_cast<uint64_t*>(m_store.pRow[r] + offset));
    }
    core::WorkImage& m_store;
    std::vector<uint8_t>& m_flags;
    int32_t m_nCols, m_nWords;
};

// Index bits of a 3 x 3 neighbourhood: bits 0-2 the row above (west to east), 3-5 the cell's
// own row, 6-8 the row below; a bit is set where the cell is exactly 0 (unmarked ink).
constexpr std::array<uint8_t, 512> MakeMatchTable() {
    std::array<uint8_t, 512> table{};
    for (unsigned i = 0; i < 512; ++i) {
        const int nw = i & 1, n = (i >> 1) & 1, ne = (i >> 2) & 1, w = (i >> 3) & 1, e = (i >> 5) & 1;
        const int sw = (i >> 6) & 1, s = (i >> 7) & 1, se = (i >> 8) & 1;
        const int count = nw + n + ne + w + e + sw + s + se;
        // b_k of the connectivity number: the neighbour is non-zero.
        const int bE = !e, bNE = !ne, bN = !n, bNW = !nw, bW = !w, bSW = !sw, bS = !s, bSE = !se;
        const int connectivity =
            bE * (1 - bNE * bN) + bN * (1 - bNW * bW) + bW * (1 - bSW * bS) + bS * (1 - bSE * bE);
        table[i] = count != 1 && connectivity == 1;
    }
    return table;
}
constexpr std::array<uint8_t, 512> kMatch = MakeMatchTable();

constexpr int kRowMarked = 0;
constexpr int kRowDeleted = 1;

// Bits of columns c - 1, c, c + 1 of a plane row (c >= 1).
inline unsigned Get3(const uint64_t* row, int32_t c) {
    const int32_t p = c - 1;
    const int shift = p & 63;
    uint64_t v = row[p >> 6] >> shift;
    if (shift > 61) v |= row[(p >> 6) + 1] << (64 - shift);
    return static_cast<unsigned>(v & 7);
}

inline uint64_t West(const uint64_t* row, int32_t k) { return (row[k] << 1) | (row[k - 1] >> 63); }
inline uint64_t East(const uint64_t* row, int32_t k) { return (row[k] >> 1) | (row[k + 1] << 63); }

enum class Side { Top, Left, Bottom, Right };

// Where marks and deletions were, in tiles of 8 rows (a slice: rows 8 f ... 8 f + 7) by one
// word (a strip: columns 64 k ... 64 k + 63), with a guard tile all round. A tile is "marked"
// when it holds a mark of this iteration and "deleted" when the last deletion turned a cell of
// it. A cell needs a test only when a tile that holds part of its 3 x 3 neighbourhood is one or
// the other.
class Activity {
public:
    bool Prepare(int32_t rows, int32_t words) {
        m_nBands = (rows + 63) / 64;
        m_nSlices = (rows + 7) / 8;
        m_nStride = words + 2;
        const size_t tiles = static_cast<size_t>(m_nSlices + 2) * static_cast<size_t>(m_nStride);
        try {
            m_marked.assign(tiles, 0);
            m_deleted.assign(tiles, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // Bands of 64 rows (b: rows 64 b ... 64 b + 63), as the column passes group their rows.
    int32_t Bands() const { return m_nBands; }
    bool Everything() const { return m_everything; }
    void Mark(int32_t r, int32_t c) { m_marked[Index(r >> 3, c >> 6)] = 1; }
    // Whether a tile of slices f0 ... f1 (clipped to the guards) and strips k - 1 ... k + 1 is
    // marked or deleted.
    bool Near(int32_t f0, int32_t f1, int32_t k) const {
        if (m_everything) return true;
        for (int32_t b = std::max(f0, -1); b <= std::min(f1, m_nSlices); ++b) {
            const size_t i = Index(b, k);
            if (m_marked[i - 1] | m_marked[i] | m_marked[i + 1] | m_deleted[i - 1] | m_deleted[i] | m_deleted[i + 1])
                return true;
        }
        return false;
    }
    // End of an iteration: this iteration's marks are the next one's deletions.
    void Deleted() {
        m_deleted.swap(m_marked);
        std::fill(m_marked.begin(), m_marked.end(), uint8_t{0});
        m_everything = false;
    }

private:
    size_t Index(int32_t b, int32_t k) const {
        return static_cast<size_t>(b + 1) * static_cast<size_t>(m_nStride) + static_cast<size_t>(k + 1);
    }
    int32_t m_nBands = 0, m_nSlices = 0, m_nStride = 0;
    std::vector<uint8_t> m_marked, m_deleted;
    bool m_everything = true;  // the first iteration: every cell is tested
};

class Pass {
public:
    // The scratch: a column pass's candidates of each tile, by column (word j of the tile of
    // band b and strip k: bit i for row 64 b + i, column 64 k + j) and which tiles have them
    // (strip-major), which of those tiles held ink when the step began (only they can hold a
    // cell to mark: ink never comes back), which bands of the current strip are visited, the
    // mask of the tested columns 1 ... C - 2 (one per word), and the activity. For a strip where
    // at least half the bands with ink are near activity when the pass begins (every strip of
    // the first iteration), taking the bands one by one costs more than visiting every
    // candidate of the strip, which is always safe; the pass then does that, in one order: its
    // candidate words (one per row) and room for its candidates sorted by column (64 per row);
    // and which strips are taken so.
    struct Scratch {
        std::vector<uint64_t> byColumn;
        std::vector<uint8_t> tileReady;
        std::vector<uint8_t> tileInk;
        std::vector<uint64_t> candidates;
        std::vector<int32_t> order;
        std::vector<uint8_t> stripWhole;
        std::vector<uint64_t> bandActive;
        std::vector<uint64_t> colMask;
        Activity activity;
    };
    // The bytes Prepare asks for, activity tiles included.
    static uint64_t Bytes(const Planes& planes) {
        const uint64_t rows = static_cast<uint64_t>(planes.Rows()), words = static_cast<uint64_t>(planes.Words());
        const uint64_t bands = (rows + 63) / 64, slices = (rows + 7) / 8;
        const uint64_t tiles = core::MulSize(bands, words);
        const uint64_t parts[] = {
            core::MulSize(2 * (slices + 2), words + 2),                 // activity: marked, deleted
            core::MulSize(tiles, 64 * sizeof(uint64_t)),                // byColumn
            core::MulSize(tiles, 2),                                    // tileReady, tileInk
            core::MulSize(rows, sizeof(uint64_t) + 64 * sizeof(int32_t)),  // candidates, order
            core::MulSize(words, 1 + sizeof(uint64_t)),                 // stripWhole, colMask
            (bands + 63) / 64 * sizeof(uint64_t),                       // bandActive
        };
        uint64_t total = 0;
        for (uint64_t part : parts)
            if (__builtin_add_overflow(total, part, &total)) return std::numeric_limits<uint64_t>::max();
        return total;
    }

    // False when the scratch could not be had (or the machine cannot give it).
    static bool Prepare(const Planes& planes, Scratch& scratch) {
        if (!core::FitsInMemory(Bytes(planes))) return false;
        if (!scratch.activity.Prepare(planes.Rows(), planes.Words())) return false;
        const size_t bands = static_cast<size_t>(scratch.activity.Bands());
        try {
            const size_t tiles = bands * static_cast<size_t>(planes.Words());
            scratch.byColumn.resize(tiles * 64);
            scratch.tileReady.assign(tiles, 0);
            scratch.tileInk.assign(tiles, 0);
            scratch.candidates.resize(static_cast<size_t>(planes.Rows()));
            scratch.order.resize(static_cast<size_t>(planes.Rows()) * 64);
            scratch.stripWhole.assign(static_cast<size_t>(planes.Words()), 0);
            scratch.bandActive.assign((bands + 63) / 64, 0);
            scratch.colMask.assign(static_cast<size_t>(planes.Words()), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int32_t c = 1; c <= planes.Cols() - 2; ++c) scratch.colMask[static_cast<size_t>(c >> 6)] |= uint64_t{1} << (c & 63);
        return true;
    }

    Pass(const Planes& planes, Scratch& scratch) : m_planes(planes), m_scratch(scratch), m_activity(scratch.activity) {}

    // Records the tiles where loaded row r has ink.
    void NoteInk(int32_t r) {
        const uint64_t* ink = m_planes.Ink(r);
        for (int32_t k = 0; k < m_planes.Words(); ++k)
            if (ink[k]) m_scratch.tileInk[Tile(r >> 6, k)] = 1;
    }

    // Runs one pass; polls before each row or column and stops at a cancel.
    void Run(Side side, core::CProgressDlg* progress) {
        if (side == Side::Top || side == Side::Bottom) RunRows(side, progress);
        else RunColumns(side, progress);
    }

private:
    // Candidates of word k of row r: unmarked ink, background on the peeled side, none opposite.
    uint64_t Candidates(Side side, int32_t r, int32_t k) const {
        const uint64_t ink = m_planes.Ink(r)[k] & m_scratch.colMask[static_cast<size_t>(k)];
        if (!ink) return 0;
        const uint64_t* bg = m_planes.Background(r);
        switch (side) {
            case Side::Top: return ink & m_planes.Background(r - 1)[k] & ~m_planes.Background(r + 1)[k];
            case Side::Bottom: return ink & ~m_planes.Background(r - 1)[k] & m_planes.Background(r + 1)[k];
            case Side::Left: return ink & West(bg, k) & ~East(bg, k);
            case Side::Right: return ink & ~West(bg, k) & East(bg, k);
        }
        return 0;
    }

    // The template matched; the neighbour count and connectivity number decide. True when the
    // cell was marked.
    bool Visit(int32_t r, int32_t c) {
        const unsigned index = Get3(m_planes.Ink(r - 1), c) | (Get3(m_planes.Ink(r), c) << 3) |
                               (Get3(m_planes.Ink(r + 1), c) << 6);
        if (!kMatch[index]) return false;
        m_planes.Ink(r)[c >> 6] &= ~(uint64_t{1} << (c & 63));
        m_planes.Flags(r)[kRowMarked] = 1;
        m_activity.Mark(r, c);
        return true;
    }

    // Whether row r can hold a cell the pass may mark: one of rows r - 1 ... r + 1 holds marks
    // of this iteration or cells turned by the last deletion (rows 0 and R - 1 never do).
    bool RowActive(int32_t r) const {
        if (m_activity.Everything()) return true;
        for (int32_t rr = r - 1; rr <= r + 1; ++rr) {
            const uint8_t* flags = m_planes.Flags(rr);
            if (flags[kRowMarked] | flags[kRowDeleted]) return true;
        }
        return false;
    }

    // Top: rows downwards, cells left to right. Bottom: rows upwards, cells right to left. The
    // activity is read when the row and the word are reached, so it counts every mark before.
    void RunRows(Side side, core::CProgressDlg* progress) {
        const int32_t rows = m_planes.Rows(), words = m_planes.Words();
        const bool top = side == Side::Top;
        for (int32_t i = 1; i <= rows - 2; ++i) {
            if (CheckCancel(progress)) return;
            const int32_t r = top ? i : rows - 1 - i;
            if (!RowActive(r)) continue;
            const int32_t f0 = (r - 1) >> 3, f1 = (r + 1) >> 3;
            for (int32_t j = 0; j < words; ++j) {
                const int32_t k = top ? j : words - 1 - j;
                if (!m_activity.Near(f0, f1, k)) continue;
                for (uint64_t cand = Candidates(side, r, k); cand;) {
                    const int b = top ? std::countr_zero(cand) : 63 - std::countl_zero(cand);
                    cand &= ~(uint64_t{1} << b);
                    Visit(r, 64 * k + b);
                }
            }
        }
    }

    static void Set(std::vector<uint64_t>& set, int32_t b) { set[static_cast<size_t>(b >> 6)] |= uint64_t{1} << (b & 63); }

    // The first visited band at or below b (Left: bands upwards from the bottom) or at or above
    // b (Right), -1 or Bands() when there is none.
    int32_t NextBand(int32_t b, bool upwards) const {
        const std::vector<uint64_t>& set = m_scratch.bandActive;
        const int32_t bands = m_activity.Bands();
        if (upwards) {
            for (; b >= 0; b = (b & ~63) - 1) {
                const uint64_t w = set[static_cast<size_t>(b >> 6)] & (~uint64_t{0} >> (63 - (b & 63)));
                if (w) return (b & ~63) + 63 - std::countl_zero(w);
            }
            return -1;
        }
        for (; b < bands; b = (b | 63) + 1) {
            const uint64_t w = set[static_cast<size_t>(b >> 6)] & (~uint64_t{0} << (b & 63));
            if (w) return (b & ~63) + std::countr_zero(w);
        }
        return bands;
    }

    size_t Tile(int32_t b, int32_t k) const {
        return static_cast<size_t>(k) * static_cast<size_t>(m_activity.Bands()) + static_cast<size_t>(b);
    }
    uint64_t* ByColumn(int32_t b, int32_t k) { return m_scratch.byColumn.data() + 64 * Tile(b, k); }

    // Rows r0 ... r1 of band b (within rows 1 ... R - 2) for the candidate sweeps.
    void BandRows(int32_t b, int32_t& r0, int32_t& r1) const {
        r0 = std::max(64 * b, 1);
        r1 = std::min(64 * b + 63, m_planes.Rows() - 2);
    }

    // Band b of strip k has its candidates by column. The candidates hold for the whole pass
    // (a cell is marked only when visited, and never visited twice), so they may be gathered
    // at any time before the band is visited.
    void Ready(Side side, int32_t b, int32_t k) {
        uint8_t& ready = m_scratch.tileReady[Tile(b, k)];
        if (ready) return;
        ready = 1;
        uint64_t* byColumn = ByColumn(b, k);
        std::fill(byColumn, byColumn + 64, uint64_t{0});
        int32_t r0, r1;
        BandRows(b, r0, r1);
        for (int32_t r = r0; r <= r1; ++r)
            for (uint64_t cand = Candidates(side, r, k); cand; cand &= cand - 1)
                byColumn[std::countr_zero(cand)] |= uint64_t{1} << (r - 64 * b);
    }

    // Gathers the candidates of every tile already near activity when the pass begins, row by
    // row (the plane rows are far apart, so a strip-wise walk would miss the cache at every
    // row); tiles that become active later gather theirs when first visited.
    void GatherActive(Side side) {
        const int32_t bands = m_activity.Bands(), words = m_planes.Words();
        std::fill(m_scratch.tileReady.begin(), m_scratch.tileReady.end(), uint8_t{0});
        for (int32_t k = 0; k < words; ++k) {
            int32_t inked = 0, near = 0;
            for (int32_t b = 0; b < bands; ++b) {
                if (!m_scratch.tileInk[Tile(b, k)]) continue;
                ++inked;
                near += m_activity.Near(8 * b - 1, 8 * b + 8, k);
            }
            m_scratch.stripWhole[static_cast<size_t>(k)] = near > 0 && 2 * near >= inked;
        }
        for (int32_t b = 0; b < bands; ++b) {
            int32_t r0, r1;
            BandRows(b, r0, r1);
            bool any = false;
            for (int32_t k = 0; k < words; ++k) {
                if (m_scratch.stripWhole[static_cast<size_t>(k)] || !m_scratch.tileInk[Tile(b, k)] ||
                    !m_activity.Near(8 * b - 1, 8 * b + 8, k))
                    continue;
                m_scratch.tileReady[Tile(b, k)] = 1;
                uint64_t* byColumn = ByColumn(b, k);
                std::fill(byColumn, byColumn + 64, uint64_t{0});
                any = true;
            }
            if (!any) continue;
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t k = 0; k < words; ++k) {
                    if (!m_scratch.tileReady[Tile(b, k)]) continue;
                    uint64_t* byColumn = ByColumn(b, k);
                    for (uint64_t cand = Candidates(side, r, k); cand; cand &= cand - 1)
                        byColumn[std::countr_zero(cand)] |= uint64_t{1} << (r - 64 * b);
                }
        }
    }

    // Band b of strip k is visited from now on (when it holds ink).
    void Activate(int32_t b, int32_t k) {
        if (b >= 0 && b < m_activity.Bands() && m_scratch.tileInk[Tile(b, k)]) Set(m_scratch.bandActive, b);
    }

    // Left: columns left to right, cells upwards. Right: columns right to left, cells downwards.
    // A strip taken whole visits all its candidates. Otherwise, at the start of the strip the
    // bands with ink near a marked or deleted tile are visited, and a mark made in the strip
    // adds the bands beside its own at once, before any cell they hold is reached later in the
    // pass.
    void RunColumns(Side side, core::CProgressDlg* progress) {
        const int32_t cols = m_planes.Cols(), bands = m_activity.Bands();
        const bool left = side == Side::Left;
        int32_t strip = -1;
        bool any = false, whole = false;
        GatherActive(side);
        for (int32_t i = 1; i <= cols - 2; ++i) {
            if (CheckCancel(progress)) return;
            const int32_t c = left ? i : cols - 1 - i;
            if ((c >> 6) != strip) {
                strip = c >> 6;
                whole = m_scratch.stripWhole[static_cast<size_t>(strip)];
                any = false;
                if (whole) {
                    SortStrip(side, strip);
                } else {
                    std::fill(m_scratch.bandActive.begin(), m_scratch.bandActive.end(), uint64_t{0});
                    for (int32_t b = 0; b < bands; ++b)
                        if (m_scratch.tileInk[Tile(b, strip)] && m_activity.Near(8 * b - 1, 8 * b + 8, strip)) {
                            Set(m_scratch.bandActive, b);
                            any = true;
                        }
                }
            }
            const int j = c & 63;
            if (whole) {
                for (int32_t e = m_start[j]; e < m_start[j + 1]; ++e) Visit(m_scratch.order[static_cast<size_t>(e)], c);
                continue;
            }
            if (!any) continue;
            for (int32_t b = NextBand(left ? bands - 1 : 0, left); b >= 0 && b < bands; b = NextBand(left ? b - 1 : b + 1, left)) {
                Ready(side, b, strip);
                for (uint64_t cand = ByColumn(b, strip)[j]; cand;) {
                    const int bit = left ? 63 - std::countl_zero(cand) : std::countr_zero(cand);
                    cand &= ~(uint64_t{1} << bit);
                    if (!Visit(64 * b + bit, c)) continue;
                    Activate(b - 1, strip);
                    Activate(b + 1, strip);
                }
            }
        }
    }

    // Sorts the candidates of strip k by column, each column's rows in the pass's order
    // (upwards for the left pass, downwards for the right pass).
    void SortStrip(Side side, int32_t k) {
        const int32_t rows = m_planes.Rows();
        std::array<int32_t, 64> count{};
        for (int32_t r = 1; r <= rows - 2; ++r) {
            uint64_t cand = Candidates(side, r, k);
            m_scratch.candidates[static_cast<size_t>(r)] = cand;
            for (; cand; cand &= cand - 1) ++count[static_cast<size_t>(std::countr_zero(cand))];
        }
        m_start[0] = 0;
        for (int b = 0; b < 64; ++b) m_start[b + 1] = m_start[b] + count[static_cast<size_t>(b)];
        std::array<int32_t, 64> next{};
        std::memcpy(next.data(), m_start.data(), sizeof next);
        const bool upwards = side == Side::Left;
        for (int32_t i = 1; i <= rows - 2; ++i) {
            const int32_t r = upwards ? rows - 1 - i : i;
            for (uint64_t cand = m_scratch.candidates[static_cast<size_t>(r)]; cand; cand &= cand - 1)
                m_scratch.order[static_cast<size_t>(next[static_cast<size_t>(std::countr_zero(cand))]++)] = r;
        }
    }

    const Planes& m_planes;
    Scratch& m_scratch;
    Activity& m_activity;
    std::array<int32_t, 65> m_start{};
};

// Every mark becomes background; polls before each row, a cancel ends the deletion. Returns
// whether any cell turned. The rows and strips that held marks become those the deletion
// turned, for the next iteration's passes.
bool DeleteMarks(const Planes& planes, Pass::Scratch& scratch, core::CProgressDlg* progress) {
    bool any = false;
    for (int32_t r = 1; r <= planes.Rows() - 2; ++r) {
        if (CheckCancel(progress)) break;
        uint8_t* flags = planes.Flags(r);
        flags[kRowDeleted] = flags[kRowMarked];
        if (!flags[kRowMarked]) continue;
        const uint64_t* ink = planes.Ink(r);
        uint64_t* bg = planes.Background(r);
        for (int32_t k = 0; k < planes.Words(); ++k) {
            const uint64_t marked = ~ink[k] & ~bg[k];
            bg[k] |= marked;
            any = any || marked;
        }
        flags[kRowMarked] = 0;
    }
    scratch.activity.Deleted();
    return any;
}

void LoadRow(const core::WorkImage& P, const Planes& planes, int32_t r) {
    std::memset(planes.Ink(r) - 1, 0, static_cast<size_t>(Planes::RowBytes(P.nCols)));
    std::memset(planes.Flags(r), 0, 2);
    uint64_t* ink = planes.Ink(r);
    uint64_t* bg = planes.Background(r);
    PackInkRow(P.pRow[r], P.nCols, ink);
    for (int32_t k = 0; k < planes.Words(); ++k) bg[k] = ~ink[k];
}

}  // namespace

int ThinStentifordFast(core::WorkImage& P, core::CProgressDlg* progress) {
    core::WorkImageHolder store(core::NewWorkImage(P.nRows, Planes::RowBytes(P.nCols)));
    if (!store) return kStepNoMemory;
    std::vector<uint8_t> flags;
    bool prepared = true;
    try {
        if (!core::FitsInMemory(core::MulSize(static_cast<uint64_t>(P.nRows), 2))) throw std::bad_alloc();
        flags.assign(2 * static_cast<size_t>(P.nRows), 0);
    } catch (const std::bad_alloc&) {
        prepared = false;
    }
    const Planes planes(*store.get(), P.nCols, flags);
    Pass::Scratch scratch;
    if (!prepared || !Pass::Prepare(planes, scratch)) {
        core::MessageBoxString(res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
        return kStepNoMemory;
    }

    // After a cancel every later poll reports it, so each stage below stops at its first poll
    // and no row that was not loaded is read.
    Pass pass(planes, scratch);
    for (int32_t r = 0; r < P.nRows; ++r) {
        if (CheckCancel(progress)) break;
        LoadRow(P, planes, r);
        pass.NoteInk(r);
    }
    for (bool turned = true; turned;) {
        for (Side side : {Side::Top, Side::Left, Side::Bottom, Side::Right}) pass.Run(side, progress);
        turned = DeleteMarks(planes, scratch, progress);
    }
    for (int32_t r = 0; r < P.nRows; ++r) {
        if (CheckCancel(progress)) break;
        UnpackInkRow(planes.Ink(r), P.nCols, P.pRow[r]);
    }
    return CheckCancel(progress) ? kStepCancelled : kStepDone;
}

}  // namespace rastovec::skeleton

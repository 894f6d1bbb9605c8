// The Stentiford thinning step on bit planes. A pass can only mark a cell that is ink with
// background on the side being peeled and no background on the opposite side; those
// candidates do not change while the pass runs (marks only turn ink into marks, and
// background stays background until the deletion), so each pass finds them word by word and
// visits only them, in the pass's own order, with the neighbour count and connectivity number
// read from one table. Same raster and same checkpoints as ThinStentiford.
#include "skeleton/stentiford.h"
#include "skeleton/thinner.h"

#include "core/shell.h"
#include "res/string_ids.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace rastovec::skeleton {

namespace {

// Two bit planes per raster row, created with NewWorkImage (one row block per raster row):
//
//   [ flags: 8 bytes ][ ink: G words ][ background: G words ]
//
// ink = value 0, background = value 1; a cell in neither is marked (value 2). G = words of
// the row + 2, with always-zero guard words first and last. Bits past the last column are
// background. flags[0] says the row holds marks.
class Planes {
public:
    Planes(core::WorkImage& store, int32_t cols) : m_store(store), m_nCols(cols), m_nWords(WordsFor(cols)) {}
    static int32_t RowBytes(int32_t cols) { return 8 + 16 * (WordsFor(cols) + 2); }

    int32_t Rows() const { return m_store.nRows; }
    int32_t Cols() const { return m_nCols; }
    int32_t Words() const { return m_nWords; }
    uint8_t* Flags(int32_t r) const { return m_store.pRow[r]; }
    uint64_t* Ink(int32_t r) const { return WordsAt(r, 8) + 1; }
    uint64_t* Background(int32_t r) const { return WordsAt(r, 8 + 8 * (m_nWords + 2)) + 1; }

private:
    uint64_t* WordsAt(int32_t r, int32_t offset) const {
        // Row blocks are byte arrays from new[], aligned for any scalar; the words live in them.
        return std::launder(reinterpret_cast<uint64_t*>(m_store.pRow[r] + offset));
    }
    core::WorkImage& m_store;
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

class Pass {
public:
    // The scratch: a strip's candidate words (one per row), room for its candidates sorted by
    // column (64 per row), and the mask of the tested columns 1 ... C - 2 (one per word).
    struct Scratch {
        std::vector<uint64_t> candidates;
        std::vector<int32_t> order;
        std::vector<uint64_t> colMask;
    };
    // False when the scratch could not be had.
    static bool Prepare(const Planes& planes, Scratch& scratch) {
        try {
            scratch.candidates.resize(static_cast<size_t>(planes.Rows()));
            scratch.order.resize(static_cast<size_t>(planes.Rows()) * 64);
            scratch.colMask.assign(static_cast<size_t>(planes.Words()), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int32_t c = 1; c <= planes.Cols() - 2; ++c) scratch.colMask[static_cast<size_t>(c >> 6)] |= uint64_t{1} << (c & 63);
        return true;
    }

    Pass(const Planes& planes, Scratch& scratch)
        : m_planes(planes), m_cand(scratch.candidates), m_order(scratch.order), m_colMask(scratch.colMask) {}

    // Runs one pass; polls before each row or column and stops at a cancel.
    void Run(Side side, core::CProgressDlg* progress) {
        if (side == Side::Top || side == Side::Bottom) RunRows(side, progress);
        else RunColumns(side, progress);
    }

private:
    // Candidates of word k of row r: unmarked ink, background on the peeled side, none opposite.
    uint64_t Candidates(Side side, int32_t r, int32_t k) const {
        const uint64_t ink = m_planes.Ink(r)[k] & m_colMask[static_cast<size_t>(k)];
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

    // The template matched; the neighbour count and connectivity number decide.
    void Visit(int32_t r, int32_t c) {
        const unsigned index = Get3(m_planes.Ink(r - 1), c) | (Get3(m_planes.Ink(r), c) << 3) |
                               (Get3(m_planes.Ink(r + 1), c) << 6);
        if (!kMatch[index]) return;
        m_planes.Ink(r)[c >> 6] &= ~(uint64_t{1} << (c & 63));
        m_planes.Flags(r)[0] = 1;
    }

    // Top: rows downwards, cells left to right. Bottom: rows upwards, cells right to left.
    void RunRows(Side side, core::CProgressDlg* progress) {
        const int32_t rows = m_planes.Rows(), words = m_planes.Words();
        const bool top = side == Side::Top;
        for (int32_t i = 1; i <= rows - 2; ++i) {
            if (CheckCancel(progress)) return;
            const int32_t r = top ? i : rows - 1 - i;
            for (int32_t j = 0; j < words; ++j) {
                const int32_t k = top ? j : words - 1 - j;
                for (uint64_t cand = Candidates(side, r, k); cand;) {
                    const int b = top ? std::countr_zero(cand) : 63 - std::countl_zero(cand);
                    cand &= ~(uint64_t{1} << b);
                    Visit(r, 64 * k + b);
                }
            }
        }
    }

    // Left: columns left to right, cells upwards. Right: columns right to left, cells downwards.
    void RunColumns(Side side, core::CProgressDlg* progress) {
        const int32_t cols = m_planes.Cols();
        const bool left = side == Side::Left;
        int32_t strip = -1;
        for (int32_t i = 1; i <= cols - 2; ++i) {
            if (CheckCancel(progress)) return;
            const int32_t c = left ? i : cols - 1 - i;
            if ((c >> 6) != strip) {
                strip = c >> 6;
                SortStrip(side, strip);
            }
            const int b = c & 63;
            for (int32_t e = m_start[b]; e < m_start[b + 1]; ++e) Visit(m_order[static_cast<size_t>(e)], c);
        }
    }

    // Sorts the candidates of one strip of 64 columns by column, each column's rows in the
    // pass's order (upwards for the left pass, downwards for the right pass).
    void SortStrip(Side side, int32_t k) {
        const int32_t rows = m_planes.Rows();
        std::array<int32_t, 64> count{};
        for (int32_t r = 1; r <= rows - 2; ++r) {
            uint64_t cand = Candidates(side, r, k);
            m_cand[static_cast<size_t>(r)] = cand;
            for (; cand; cand &= cand - 1) ++count[static_cast<size_t>(std::countr_zero(cand))];
        }
        m_start[0] = 0;
        for (int b = 0; b < 64; ++b) m_start[b + 1] = m_start[b] + count[static_cast<size_t>(b)];
        std::array<int32_t, 64> next{};
        std::memcpy(next.data(), m_start.data(), sizeof next);
        const bool upwards = side == Side::Left;
        for (int32_t i = 1; i <= rows - 2; ++i) {
            const int32_t r = upwards ? rows - 1 - i : i;
            for (uint64_t cand = m_cand[static_cast<size_t>(r)]; cand; cand &= cand - 1)
                m_order[static_cast<size_t>(next[static_cast<size_t>(std::countr_zero(cand))]++)] = r;
        }
    }

    const Planes& m_planes;
    std::vector<uint64_t>& m_cand;
    std::vector<int32_t>& m_order;
    const std::vector<uint64_t>& m_colMask;
    std::array<int32_t, 65> m_start{};
};

// Every mark becomes background; polls before each row, a cancel ends the deletion. Returns
// whether any cell turned.
bool DeleteMarks(const Planes& planes, core::CProgressDlg* progress) {
    bool any = false;
    for (int32_t r = 1; r <= planes.Rows() - 2; ++r) {
        if (CheckCancel(progress)) break;
        uint8_t* flags = planes.Flags(r);
        if (!flags[0]) continue;
        const uint64_t* ink = planes.Ink(r);
        uint64_t* bg = planes.Background(r);
        for (int32_t k = 0; k < planes.Words(); ++k) {
            const uint64_t marked = ~ink[k] & ~bg[k];
            bg[k] |= marked;
            any = any || marked;
        }
        flags[0] = 0;
    }
    return any;
}

void LoadRow(const core::WorkImage& P, const Planes& planes, int32_t r) {
    std::memset(planes.Flags(r), 0, static_cast<size_t>(Planes::RowBytes(P.nCols)));
    uint64_t* ink = planes.Ink(r);
    uint64_t* bg = planes.Background(r);
    PackInkRow(P.pRow[r], P.nCols, ink);
    for (int32_t k = 0; k < planes.Words(); ++k) bg[k] = ~ink[k];
}

}  // namespace

int ThinStentifordFast(core::WorkImage& P, core::CProgressDlg* progress) {
    core::WorkImageHolder store(core::NewWorkImage(P.nRows, Planes::RowBytes(P.nCols)));
    if (!store) return kStepNoMemory;
    const Planes planes(*store.get(), P.nCols);
    Pass::Scratch scratch;
    if (!Pass::Prepare(planes, scratch)) {
        core::MessageBoxString(res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
        return kStepNoMemory;
    }

    // After a cancel every later poll reports it, so each stage below stops at its first poll
    // and no row that was not loaded is read.
    for (int32_t r = 0; r < P.nRows; ++r) {
        if (CheckCancel(progress)) break;
        LoadRow(P, planes, r);
    }
    Pass pass(planes, scratch);
    for (bool turned = true; turned;) {
        for (Side side : {Side::Top, Side::Left, Side::Bottom, Side::Right}) pass.Run(side, progress);
        turned = DeleteMarks(planes, progress);
    }
    for (int32_t r = 0; r < P.nRows; ++r) {
        if (CheckCancel(progress)) break;
        UnpackInkRow(planes.Ink(r), P.nCols, P.pRow[r]);
    }
    return CheckCancel(progress) ? kStepCancelled : kStepDone;
}

}  // namespace rastovec::skeleton

// The fast Stentiford step's shared pieces: the bit planes of the raster, the match table of a
// neighbourhood, the activity record of marks and deletions, and the crew's meeting points
// (each worker's progress through a pass and the seam lines between neighbouring zones).
#pragma once

#include "core/thread_pool.h"
#include "core/work_image.h"
#include "skeleton/thinner.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace rastovec::skeleton::stentiford {

// Words of a row pass's zone come in whole lines of this many.
constexpr int32_t kWordsPerLine = 8;

// Two bit planes per raster row, created with NewWorkImage (one row block per raster row):
//
//   [ pad ][ g ][ ink: W words ][ g ][ pad ][ g ][ background: W words ][ g ]
//
// ink = value 0, background = value 1; a cell in neither is marked (value 2). W = words of
// the row; the guard words g are always zero. In a row of more than one line of words each
// plane starts on a 64-byte line, and the background plane lies S = W + 2 words (rounded up
// to whole lines) after the ink plane, so that the zones of a row pass, which take whole
// lines of 8 words, never share a line; a narrower row has no padding (S = W + 2). Bits
// past the last column are background. Two flags a row lie apart from the blocks, all rows
// together (a pass that works in few rows still reads every row's flags, and reads them from
// one run of memory): flags[0] says the row holds marks, flags[1] that the last deletion
// turned cells of the row.
//
// While a pass runs on several workers, only the worker whose zone holds a word writes it; the
// ink words and the mark flags are written and read across zones as relaxed atomics, and the
// progress counters order what one worker marked before another reads it.
class Planes {
public:
    // `bases` receives where each row's ink plane starts (the caller owns it, sized to the rows).
    Planes(core::WorkImage& store, int32_t cols, std::vector<uint8_t>& flags, std::vector<uint64_t*>& bases)
        : m_store(store), m_flags(flags), m_bases(bases), m_nCols(cols), m_nWords(WordsFor(cols)), m_nStride(Stride(m_nWords)) {
        for (int32_t r = 0; r < store.nRows; ++r) m_bases[static_cast<size_t>(r)] = Base(r);
    }
    // Room for the line alignment, the guard before the ink plane, both planes and the last guard.
    static int32_t RowBytes(int32_t cols) {
        const int32_t words = WordsFor(cols);
        return (Aligned(words) ? 64 : 0) + 8 + 8 * (Stride(words) + words + 1);
    }

    int32_t Rows() const { return m_store.nRows; }
    int32_t Cols() const { return m_nCols; }
    int32_t Words() const { return m_nWords; }
    uint8_t* Flags(int32_t r) const { return m_flags.data() + 2 * static_cast<size_t>(r); }
    uint64_t* Ink(int32_t r) const { return m_bases[static_cast<size_t>(r)]; }
    uint64_t* Background(int32_t r) const { return m_bases[static_cast<size_t>(r)] + m_nStride; }
    // Zeroes the whole block of row r, guards and padding included.
    void Clear(int32_t r) const { std::memset(m_store.pRow[r], 0, static_cast<size_t>(RowBytes(m_nCols))); }

private:
    static bool Aligned(int32_t words) { return words > kWordsPerLine; }
    static int32_t Stride(int32_t words) { return Aligned(words) ? (words + 2 + 7) / 8 * 8 : words + 2; }
    uint64_t* Base(int32_t r) const {
        // One word into the block, moved on to a line boundary in a wide row; row blocks are
        // byte arrays from new[], aligned for any scalar, and the words live in them.
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_store.pRow[r]);
        const uintptr_t skip = Aligned(m_nWords) ? ((start + 8 + 63) & ~uintptr_t{63}) - start : 8;
        return std::launder(reinterpret_cast<uint64_t*>(m_store.pRow[r] + skip));
    }
    core::WorkImage& m_store;
    std::vector<uint8_t>& m_flags;
    std::vector<uint64_t*>& m_bases;
    int32_t m_nCols, m_nWords, m_nStride;
};

constexpr int kRowMarked = 0;
constexpr int kRowDeleted = 1;

inline void StoreShared(uint64_t& word, uint64_t value) { std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed); }
inline uint64_t LoadShared(uint64_t& word) { return std::atomic_ref<uint64_t>(word).load(std::memory_order_relaxed); }
inline void SetFlag(uint8_t& flag) { std::atomic_ref<uint8_t>(flag).store(1, std::memory_order_relaxed); }
inline uint8_t ReadFlag(uint8_t& flag) { return std::atomic_ref<uint8_t>(flag).load(std::memory_order_relaxed); }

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
inline constexpr std::array<uint8_t, 512> kMatch = MakeMatchTable();

// Bits of columns c - 1, c, c + 1 of a plane row (c >= 1).
inline unsigned Get3(const uint64_t* row, int32_t c) {
    const int32_t p = c - 1;
    const int shift = p & 63;
    uint64_t v = row[p >> 6] >> shift;
    if (shift > 61) v |= row[(p >> 6) + 1] << (64 - shift);
    return static_cast<unsigned>(v & 7);
}

inline unsigned Bit(const uint64_t* words, int64_t i) { return static_cast<unsigned>((words[i >> 6] >> (i & 63)) & 1); }

inline uint64_t West(const uint64_t* row, int32_t k) { return (row[k] << 1) | (row[k - 1] >> 63); }
inline uint64_t East(const uint64_t* row, int32_t k) { return (row[k] >> 1) | (row[k + 1] << 63); }

enum class Side { Top, Left, Bottom, Right };
inline bool IsRowPass(Side side) { return side == Side::Top || side == Side::Bottom; }

// Where marks and deletions were, in tiles of 8 rows (a slice: rows 8 f ... 8 f + 7) by one
// word (a strip: columns 64 k ... 64 k + 63), with a guard tile all round. A tile is "marked"
// when it holds a mark of this iteration and "deleted" when the last deletion turned a cell of
// it. A cell needs a test only when a tile that holds part of its 3 x 3 neighbourhood is one or
// the other. A worker reads only tiles of its own zone while a pass runs (a zone's edge is
// tested whole), and writes only those.
class Activity {
public:
    bool Prepare(int32_t rows, int32_t words) {
        m_nBands = (rows + 63) / 64;
        m_nSlices = (rows + 7) / 8;
        m_nStride = words + 2;
        m_nMaskWords = words / 64 + 1;
        const size_t tiles = static_cast<size_t>(m_nSlices + 2) * static_cast<size_t>(m_nStride);
        const size_t masks = static_cast<size_t>(m_nSlices + 2) * static_cast<size_t>(m_nMaskWords);
        try {
            m_sliceMarked.assign(masks, 0);
            m_sliceDeleted.assign(masks, 0);
            for (int side = 0; side < 2; ++side) {
                m_sliceEdgeMarked[side].assign(masks, 0);
                m_sliceEdgeDeleted[side].assign(masks, 0);
            }
            m_marked.assign(tiles, 0);
            m_deleted.assign(tiles, 0);
            m_bandMarked.assign(static_cast<size_t>(m_nBands) + 2, 0);
            m_bandDeleted.assign(static_cast<size_t>(m_nBands) + 2, 0);
            m_bandStripsMarked.assign(static_cast<size_t>(m_nBands) * static_cast<size_t>(m_nMaskWords), 0);
            m_bandStripsDeleted.assign(static_cast<size_t>(m_nBands) * static_cast<size_t>(m_nMaskWords), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // Bands of 64 rows (b: rows 64 b ... 64 b + 63), as the column passes group their rows.
    int32_t Bands() const { return m_nBands; }
    bool Everything() const { return m_everything; }
    // The tile belongs to the marking worker's zone; the band record, also written by the
    // zones of a row pass, is read only by the zone of a column pass that holds the band.
    void Mark(int32_t r, int32_t c) {
        uint8_t& tile = m_marked[Index(r >> 3, c >> 6)];
        if (!tile) tile = 1;
        uint8_t& band = m_bandMarked[static_cast<size_t>(r >> 6) + 1];
        if (!std::atomic_ref<uint8_t>(band).load(std::memory_order_relaxed)) std::atomic_ref<uint8_t>(band).store(1, std::memory_order_relaxed);
        std::atomic_ref<uint64_t> strips(m_sliceMarked[MaskIndex(r >> 3, c >> 12)]);
        const uint64_t bit = uint64_t{1} << ((c >> 6) & 63);
        if ((c & 63) == 0 || (c & 63) == 63) {
            // The strip's first or last column: the cells of the strip beside it read the mark.
            std::atomic_ref<uint64_t> edge(m_sliceEdgeMarked[(c & 63) ? 1 : 0][MaskIndex(r >> 3, c >> 12)]);
            if (!(edge.load(std::memory_order_relaxed) & bit)) edge.fetch_or(bit, std::memory_order_relaxed);
        }
        if (!(strips.load(std::memory_order_relaxed) & bit)) {
            strips.fetch_or(bit, std::memory_order_relaxed);
            std::atomic_ref<uint64_t> bandStrips(m_bandStripsMarked[MaskIndex(r >> 6, c >> 12)]);
            if (!(bandStrips.load(std::memory_order_relaxed) & bit)) bandStrips.fetch_or(bit, std::memory_order_relaxed);
        }
    }
    // Words of the mask of strips (bit k & 63 of word k >> 6) near a marked or deleted tile of
    // slices f0 ... f1: strip k is set when Near(f0, f1, k) is.
    int32_t MaskWords() const { return m_nMaskWords; }
    // A strip beside a marked or deleted tile counts only when the tile's activity lies in its
    // column next to the strip (a cell reads one column either side), so the mask may hold
    // fewer strips than Near gives, never fewer than the cells' neighbourhoods need.
    void NearStrips(int32_t f0, int32_t f1, uint64_t* mask) const {
        uint64_t below = 0;  // the east-edge bits of the word before
        for (int32_t i = 0; i < m_nMaskWords; ++i) {
            uint64_t any = 0, west = 0, east = 0, westAbove = 0;
            for (int32_t f = std::max(f0, 0); f <= std::min(f1, m_nSlices - 1); ++f) {
                const size_t at = MaskIndex(f, i);
                any |= Load(m_sliceMarked[at]) | m_sliceDeleted[at];
                west |= Load(m_sliceEdgeMarked[0][at]) | m_sliceEdgeDeleted[0][at];
                east |= Load(m_sliceEdgeMarked[1][at]) | m_sliceEdgeDeleted[1][at];
                if (i + 1 < m_nMaskWords)
                    westAbove |= Load(m_sliceEdgeMarked[0][at + 1]) | m_sliceEdgeDeleted[0][at + 1];
            }
            mask[i] = any | (east << 1) | (below >> 63) | (west >> 1) | (westAbove << 63);
            below = east;
        }
    }
    // Whether band b of strip k (rows 64 b ... 64 b + 63) is near a marked or deleted tile: as
    // Near for its slices, after a look at whether bands b - 1 ... b + 1 hold any at all.
    bool NearBand(int32_t b, int32_t k) const {
        if (m_everything) return true;
        const size_t i = static_cast<size_t>(b) + 1;
        if (!(m_bandMarked[i - 1] | m_bandMarked[i] | m_bandMarked[i + 1] | m_bandDeleted[i - 1] | m_bandDeleted[i] |
              m_bandDeleted[i + 1]))
            return false;
        // Slices 8 b - 1 ... 8 b + 8: the band's own by its strip masks (the union of its eight
        // slices'), and the slice on either side; a few words, whatever the raster's size.
        if (NearIn(m_bandStripsMarked.data() + MaskIndex(b, 0), m_bandStripsDeleted.data() + MaskIndex(b, 0), k))
            return true;
        for (const int32_t f : {8 * b - 1, 8 * b + 8})
            if (f >= 0 && f < m_nSlices && NearIn(m_sliceMarked.data() + MaskIndex(f, 0), m_sliceDeleted.data() + MaskIndex(f, 0), k))
                return true;
        return false;
    }
    // Whether NearBand(b, k) is false for every strip k, read from the band flags alone.
    bool BandQuiet(int32_t b) const {
        const size_t i = static_cast<size_t>(b) + 1;
        return !(m_bandMarked[i - 1] | m_bandMarked[i] | m_bandMarked[i + 1] | m_bandDeleted[i - 1] | m_bandDeleted[i] |
                 m_bandDeleted[i + 1]);
    }
    // The strips k for which NearBand(b, k) is true (outside the first iteration), as a mask
    // of MaskWords() words: the band's strip masks and those of the slice on either side,
    // widened by a strip either way.
    void NearStripsOfBand(int32_t b, uint64_t* mask) const {
        const uint64_t* marked = m_bandStripsMarked.data() + MaskIndex(b, 0);
        const uint64_t* deleted = m_bandStripsDeleted.data() + MaskIndex(b, 0);
        for (int32_t i = 0; i < m_nMaskWords; ++i) mask[i] = Load(marked[i]) | deleted[i];
        for (const int32_t f : {8 * b - 1, 8 * b + 8}) {
            if (f < 0 || f >= m_nSlices) continue;
            for (int32_t i = 0; i < m_nMaskWords; ++i)
                mask[i] |= Load(m_sliceMarked[MaskIndex(f, i)]) | m_sliceDeleted[MaskIndex(f, i)];
        }
        uint64_t below = 0;
        for (int32_t i = 0; i < m_nMaskWords; ++i) {
            const uint64_t v = mask[i], above = i + 1 < m_nMaskWords ? mask[i + 1] : 0;
            mask[i] = v | (v << 1) | (below >> 63) | (v >> 1) | (above << 63);
            below = v;
        }
    }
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
    // The strips with a marked tile in slice f: bit k & 63 of word k >> 6 of MaskWords() words.
    // Read once the pass that marks is over.
    const uint64_t* MarkedStrips(int32_t f) const { return m_sliceMarked.data() + MaskIndex(f, 0); }
    // The strips with a tile of slice f the last deletion turned a cell in, as MarkedStrips.
    const uint64_t* DeletedStrips(int32_t f) const { return m_sliceDeleted.data() + MaskIndex(f, 0); }
    // End of an iteration: this iteration's marks are the next one's deletions.
    void Deleted() {
        m_bandStripsDeleted.swap(m_bandStripsMarked);
        std::fill(m_bandStripsMarked.begin(), m_bandStripsMarked.end(), uint64_t{0});
        for (int side = 0; side < 2; ++side) {
            m_sliceEdgeDeleted[side].swap(m_sliceEdgeMarked[side]);
            std::fill(m_sliceEdgeMarked[side].begin(), m_sliceEdgeMarked[side].end(), uint64_t{0});
        }
        m_deleted.swap(m_marked);
        std::fill(m_marked.begin(), m_marked.end(), uint8_t{0});
        m_bandDeleted.swap(m_bandMarked);
        std::fill(m_bandMarked.begin(), m_bandMarked.end(), uint8_t{0});
        m_sliceDeleted.swap(m_sliceMarked);
        std::fill(m_sliceMarked.begin(), m_sliceMarked.end(), uint64_t{0});
        m_everything = false;
    }

private:
    size_t Index(int32_t b, int32_t k) const {
        return static_cast<size_t>(b + 1) * static_cast<size_t>(m_nStride) + static_cast<size_t>(k + 1);
    }
    size_t MaskIndex(int32_t f, int32_t i) const {
        return static_cast<size_t>(f) * static_cast<size_t>(m_nMaskWords) + static_cast<size_t>(i);
    }
    // Whether strip k - 1, k or k + 1 is set in either mask (marked: written while passes run).
    bool NearIn(const uint64_t* marked, const uint64_t* deleted, int32_t k) const {
        for (int32_t j = std::max(k - 1, 0); j <= std::min(k + 1, 64 * m_nMaskWords - 1); ++j) {
            const size_t w = static_cast<size_t>(j >> 6);
            if (((Load(marked[w]) | deleted[w]) >> (j & 63)) & 1) return true;
        }
        return false;
    }
    static uint64_t Load(const uint64_t& word) {
        return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(word)).load(std::memory_order_relaxed);
    }
    int32_t m_nBands = 0, m_nSlices = 0, m_nStride = 0, m_nMaskWords = 0;
    std::vector<uint8_t> m_marked, m_deleted;
    std::vector<uint8_t> m_bandMarked, m_bandDeleted;  // by band, with a guard band each side
    std::vector<uint64_t> m_sliceMarked, m_sliceDeleted;  // by slice, a bit per strip
    std::vector<uint64_t> m_bandStripsMarked, m_bandStripsDeleted;  // by band, a bit per strip
    // By slice, a bit per strip: activity in the strip's first column [0] or last column [1].
    std::vector<uint64_t> m_sliceEdgeMarked[2], m_sliceEdgeDeleted[2];
    bool m_everything = true;  // the first iteration: every cell is tested
};

// How far one worker has come: the serial number of the pass (1 for the first pass of the
// step, counting on) times 2^32 plus the number of that pass's steps (rows of a row pass,
// columns of a column pass, in the pass's order) it has finished; and the serial number of
// the last pass whose seam lines it has taken. Both only grow, so a neighbour never reads a
// count of an earlier pass as this one's. On lines of their own, so that workers counting do
// not slow each other.
struct alignas(64) Progress {
    core::RisingCount steps;
    alignas(64) core::RisingCount seams;
};

// The two lines on either side of the edge between zone z (above, or to the left) and zone
// z + 1, as they were when the pass began: line 0 is the last row or column of zone z, line 1
// the first of zone z + 1. Per line the ink bits and the cells the pass may mark, by position
// along the line (the column of a row line, the row of a column line).
struct Seam {
    std::vector<uint64_t> ink[2], candidates[2];
};

}  // namespace rastovec::skeleton::stentiford

// Copies of a bit raster kept by rows and by columns, for the fast thinning steps' later
// iterations: a step that peels a solid region a layer at a time finds the removals of its
// top and bottom sides 64 to a word in the copy by rows, and those of its left and right sides
// 64 to a word in the copy by columns.
//
// A copy holds `lines` lines of `bits` cells: in the copy by rows a line is a raster row and
// its bits the columns, in the copy by columns a line is a raster column and its bits the
// rows. Its words are kept word by word: word k of every line, then word k + 1, with zero
// guard words before the first and after the last. So the three or four lines a test reads lie
// side by side, and so do the 64 words a word of removals reaches in the other copy (the cells
// of bits 64 k + i of line l lie at bit l & 63 of word l >> 6 of lines 64 k + i).
#pragma once

#include "core/thread_pool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rastovec::skeleton {

// When a step hands its raster over to the copies: past its first `from` scans or iterations,
// or past the first few when it peels steadily, and only while what is left to thin spans an
// eighth of the rows or more (`rows`: the rows the last scan or iteration changed). A solid part
// loses about as much at each layer as at the one before (`changes`, `changesBefore`: the last
// two); a drawing's strokes, thinned after a few layers, lose less and less, and the copies'
// making (a look at every word) would cost it more than it saves.
constexpr int64_t kSteadyPeelingFrom = 4;
inline bool TakeCopies(int64_t layers, int64_t from, int64_t rows, int64_t allRows, int64_t changes, int64_t changesBefore) {
    if (from == 0) return layers > 0;
    const bool steady = changes > 0 && 10 * changes >= 9 * changesBefore;
    return 8 * rows >= allRows && (layers > from || (layers > kSteadyPeelingFrom && steady));
}

struct BitCopy {
    int32_t lines = 0, bits = 0, words = 0;
    std::vector<uint64_t> inkStore, bgStore;  // the background only when asked for
    std::vector<uint64_t> tested;             // bits 1 ... bits - 2 of each word: the cells a step tests

    size_t At(int32_t line, int32_t k) const {
        return static_cast<size_t>(k + 1) * static_cast<size_t>(lines) + static_cast<size_t>(line);
    }
    uint64_t& Ink(int32_t line, int32_t k) { return inkStore[At(line, k)]; }
    uint64_t Ink(int32_t line, int32_t k) const { return inkStore[At(line, k)]; }
    uint64_t& Bg(int32_t line, int32_t k) { return bgStore[At(line, k)]; }
    uint64_t Bg(int32_t line, int32_t k) const { return bgStore[At(line, k)]; }
    // Word k of lines line ... : the words of one index for consecutive lines lie side by side.
    uint64_t* InkAt(int32_t line, int32_t k) { return inkStore.data() + At(line, k); }
    const uint64_t* InkAt(int32_t line, int32_t k) const { return inkStore.data() + At(line, k); }
    uint64_t* BgAt(int32_t line, int32_t k) { return bgStore.data() + At(line, k); }

    // The bytes a copy of lineCount lines of bitCount cells takes.
    static uint64_t Bytes(int32_t lineCount, int32_t bitCount, bool background);
};

// Transposes a 64 x 64 bit block: bit j of word i goes to bit i of word j.
void Transpose64(uint64_t block[64]);

// Makes the copies of a raster of rows x cols cells from its rows' ink words (rowInk(r) gives
// row r's WordsFor(cols) words, bits past the last column clear), zeroed guards; with
// `background`, the background is every cell that is not ink (no cell may be marked). False
// when the memory could not be had; the copies are then empty. With a team of several members
// the rows, the 64-row blocks turned over and the background are shared among them (each
// writes words of its own).
bool MakeCopies(const uint64_t* const* rowInk, int32_t rows, int32_t cols, bool background, BitCopy& byRows,
                BitCopy& byColumns, core::Team* team = nullptr);

// Writes the copy by rows back into the rows' ink words (shared by rows with a team).
void StoreRows(const BitCopy& byRows, uint64_t* const* rowInk, core::Team* team = nullptr);

// Calls body(line, word, bit) for each cell of `bits` in word k of `line` of one copy, as the
// other copy has it: line 64 k + i, word line >> 6, bit 1 << (line & 63).
template <class Body>
void EachAcross(int32_t line, int32_t k, uint64_t bits, const Body& body) {
    const int32_t word = line >> 6;
    const uint64_t bit = uint64_t{1} << (line & 63);
    for (; bits; bits &= bits - 1) body(64 * k + __builtin_ctzll(bits), word, bit);
}

}  // namespace rastovec::skeleton

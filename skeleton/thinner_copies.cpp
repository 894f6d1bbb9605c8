// Copies of a bit raster by rows and by columns: making them and storing the rows back.
#include "skeleton/thinner_copies.h"

#include "core/memory_budget.h"
#include "skeleton/thinner.h"

#include <new>

namespace rastovec::skeleton {

namespace {

// Bits 1 ... count - 2 of words 0 ... WordsFor(count) - 1.
std::vector<uint64_t> InnerMask(int32_t count) {
    std::vector<uint64_t> mask(static_cast<size_t>(WordsFor(count)), 0);
    for (int32_t i = 1; i <= count - 2; ++i) mask[static_cast<size_t>(i >> 6)] |= uint64_t{1} << (i & 63);
    return mask;
}

// Room for the words, one guard word before them and two after (a test of the last word
// looks at the word after it).
size_t Cells(int32_t lines, int32_t words) { return static_cast<size_t>(words + 3) * static_cast<size_t>(lines); }

bool Prepare(BitCopy& copy, int32_t lines, int32_t bits, bool background) {
    copy.lines = lines;
    copy.bits = bits;
    copy.words = WordsFor(bits);
    try {
        copy.inkStore.assign(Cells(lines, copy.words), 0);
        if (background) copy.bgStore.assign(Cells(lines, copy.words), 0);
        copy.tested = InnerMask(bits);
    } catch (const std::bad_alloc&) {
        copy = {};
        return false;
    }
    return true;
}

// Calls body(from, to) on ranges covering [0, count): shared among the team's members when
// there is one of several and the count is worth it, else on this thread at once.
template <class Body>
void Share(core::Team* team, int64_t count, const Body& body) {
    constexpr int64_t kLinesPerShare = 64;
    if (team && team->Size() > 1) {
        team->RunRanges(count, kLinesPerShare, body);
    } else if (count > 0) {
        body(int64_t{0}, count);
    }
}

}  // namespace

uint64_t BitCopy::Bytes(int32_t lineCount, int32_t bitCount, bool background) {
    const uint64_t words = static_cast<uint64_t>(WordsFor(bitCount)) + 3;
    return core::MulSize(static_cast<uint64_t>(lineCount), words, (background ? 2 : 1) * sizeof(uint64_t)) + words * sizeof(uint64_t);
}

void Transpose64(uint64_t block[64]) {
    uint64_t mask = 0x00000000FFFFFFFFull;
    for (int width = 32; width != 0; width >>= 1, mask ^= mask << width)
        for (int k = 0; k < 64; k = ((k | width) + 1) & ~width) {
            const uint64_t t = ((block[k] >> width) ^ block[k | width]) & mask;
            block[k] ^= t << width;
            block[k | width] ^= t;
        }
}

bool MakeCopies(const uint64_t* const* rowInk, int32_t rows, int32_t cols, bool background, BitCopy& byRows,
                BitCopy& byColumns, core::Team* team) {
    if (!core::FitsInMemory(BitCopy::Bytes(rows, cols, background) + BitCopy::Bytes(cols, rows, background)) ||
        !Prepare(byRows, rows, cols, background) || !Prepare(byColumns, cols, rows, background)) {
        byRows = {};
        byColumns = {};
        return false;
    }
    Share(team, rows, [&](int64_t from, int64_t to) {
        for (auto r = static_cast<int32_t>(from); r < to; ++r)
            for (int32_t k = 0; k < byRows.words; ++k) byRows.Ink(r, k) = rowInk[r][k];
    });
    // The copy by columns: 64 x 64 blocks of the rows turned over; the blocks of 64 rows j
    // fill word j of the columns.
    Share(team, byColumns.words, [&](int64_t from, int64_t to) {
        uint64_t block[64];
        for (auto j = static_cast<int32_t>(from); j < to; ++j)
            for (int32_t k = 0; k < byRows.words; ++k) {
                uint64_t any = 0;
                for (int32_t i = 0; i < 64; ++i) {
                    block[i] = 64 * j + i < rows ? byRows.Ink(64 * j + i, k) : 0;
                    any |= block[i];
                }
                if (!any) continue;
                Transpose64(block);
                for (int32_t t = 0; t < 64 && 64 * k + t < cols; ++t) byColumns.Ink(64 * k + t, j) = block[t];
            }
    });
    if (background)
        for (BitCopy* copy : {&byRows, &byColumns})
            Share(team, copy->lines, [&](int64_t from, int64_t to) {
                for (int32_t k = 0; k < copy->words; ++k)
                    for (auto line = static_cast<int32_t>(from); line < to; ++line) copy->Bg(line, k) = ~copy->Ink(line, k);
            });
    return true;
}

void StoreRows(const BitCopy& byRows, uint64_t* const* rowInk, core::Team* team) {
    Share(team, byRows.lines, [&](int64_t from, int64_t to) {
        for (auto r = static_cast<int32_t>(from); r < to; ++r)
            for (int32_t k = 0; k < byRows.words; ++k) rowInk[r][k] = byRows.Ink(r, k);
    });
}

}  // namespace rastovec::skeleton

// InkBits: a picture's ink as one bit a pixel, the form the clean-up engines (despeckle, fill
// holes, snap edges, prune) work on, read from the picture by the program's one ink test
// (core/ink.h) and written back by changing only the pixels whose bit changed.
//
// Row r (0-based from the top) is words [r * words, (r + 1) * words); bit b of word k stands
// for column 64 k + b (0-based). The bits past the last column of a row are always 0, so a
// shift across the row's end brings in background.
#pragma once

#include "core/dib_image.h"
#include "core/thread_pool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace rastovec::enhance {

struct InkBits {
    int32_t width = 0;
    int32_t height = 0;
    int32_t words = 0;  // words a row
    std::vector<uint64_t> bits;

    uint64_t* Row(int32_t r) { return bits.data() + static_cast<int64_t>(r) * words; }
    const uint64_t* Row(int32_t r) const { return bits.data() + static_cast<int64_t>(r) * words; }
    // Whether the pixel at 0-based column x and row y is ink; outside the picture, false.
    bool Get(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return (Row(static_cast<int32_t>(y))[x >> 6] >> (x & 63)) & 1u;
    }
    void Set(int64_t x, int64_t y, bool ink) {
        uint64_t& w = Row(static_cast<int32_t>(y))[x >> 6];
        const uint64_t bit = uint64_t{1} << (x & 63);
        w = ink ? (w | bit) : (w & ~bit);
    }
    bool operator==(const InkBits&) const = default;
};

// The set bits of a word. Counted by shifts and adds: without a population-count instruction
// in the processors the build targets, std::popcount is a library call, which cost Snap Edges
// a sixth of its time.
constexpr int CountBits(uint64_t w) {
    w = w - ((w >> 1) & 0x5555555555555555ULL);
    w = (w & 0x3333333333333333ULL) + ((w >> 2) & 0x3333333333333333ULL);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((w * 0x0101010101010101ULL) >> 56);
}

// The bits of a byte in the opposite order: a picture's row holds its first pixel in its first
// byte's top bit, a row of bits its first column in the lowest bit.
inline constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if ((b >> i) & 1) table[b] = static_cast<uint8_t>(table[b] | (0x80 >> i));
    return table;
}();

// Packs a row of flags (bytes of 0 or 1) into a row of bits: column c at bit c % 64 of word
// c / 64, the bits past the last column 0.
void PackFlags(const uint8_t* flags, int32_t width, uint64_t* words);

// Rows a worker takes at the least when the work is a pass over the rows' pixels: 65536 pixels,
// a few tens of microseconds.
inline int64_t RowsPerShare(int32_t width) { return std::max<int64_t>(1, (int64_t{1} << 16) / std::max<int32_t>(1, width)); }

// Calls body(slot, from, to) on disjoint ranges covering [0, count), each of at least
// minPerRange (the last may be shorter), on up to `threads` threads; slot (below `threads`)
// names the thread, so scratch taken beforehand, one per slot, needs no allocation on a worker
// (where memory running out could not be answered).
template <class Body>
void ForEachRange(int64_t count, int64_t minPerRange, int threads, const Body& body) {
    if (count <= 0) return;
    threads = std::max(1, threads);
    const int64_t ranges = std::clamp<int64_t>(count / std::max<int64_t>(1, minPerRange), 1, int64_t{4} * threads);
    const int64_t size = (count + ranges - 1) / ranges;
    core::ForEachItem((count + size - 1) / size, threads, [&](int slot, int64_t i) {
        body(slot, i * size, std::min(count, (i + 1) * size));
    });
}

// A raster of the given size, all background. Throws std::bad_alloc when the machine cannot
// give its memory (asked before anything is taken).
InkBits NewInkBits(int32_t width, int32_t height);
// An exact copy, with the same check.
InkBits CopyInkBits(const InkBits& bits);

// Throws std::bad_alloc unless `bytes` more fit in what the machine can give now: the engines
// ask before every allocation that grows with the picture.
void RequireMemory(uint64_t bytes);
// a + b, or UINT64_MAX when the sum does not fit (as core::MulSize saturates its products).
constexpr uint64_t AddSize(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Why an engine of this kind cannot work on the picture, as a string-table id, or 0 when it
// can: IDS_CLEAN_NO_PICTURE for no picture, a picture without pixels or a palette picture
// without its whole colour table; IDS_CLEAN_DEPTH_NOT_TAKEN for depths other than 1, 4, 8, 24.
unsigned CheckCleanPicture(const core::DibImage& image);

// The picture's ink (a picture CheckCleanPicture accepts), rows filled on the worker threads.
InkBits ReadInk(const core::DibImage& image);

// Writes the pixels whose bit differs between before and after (both read from this picture):
// a pixel that lost its ink takes the background colour, one that gained ink the ink colour;
// every other pixel keeps its value. 24-bit pictures take white and black; palette pictures
// the first entry of exactly white (black), else the lightest entry that is not ink (the
// darkest that is). Returns 0, or IDS_CLEAN_NO_BACKGROUND_ENTRY / IDS_CLEAN_NO_INK_ENTRY when
// a change needs a colour the table lacks; then nothing is written.
unsigned WriteChangedPixels(core::DibImage& image, const InkBits& before, const InkBits& after);

// Pixels whose bit differs.
int64_t CountChanged(const InkBits& before, const InkBits& after);

}  // namespace rastovec::enhance

// The ink as bits, and distances searched outward.
#include "vector/ink_mask.h"

#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace rastovec::vector {

// Packs a picture's ink into one bit a pixel and measures how far an ink pixel lies from the
// background. Build fills the bits on worker threads and sets the size last, so after a failed
// Build every pixel reads as background and Distance gives 0. Distance only reads the bits,
// through Ink.
bool CInkMask::Build(int32_t width, int32_t height, const InkRowFn& inkRow) {
    m_bits.clear();
    m_nWidth = m_nHeight = 0;
    if (width <= 0 || height <= 0) return false;
    const size_t words = (static_cast<size_t>(width) + 63) / 64;
    try {
        m_bits.assign(words * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::atomic<bool> failed{false};
    core::ParallelFor(0, height, std::max<int64_t>(1, (int64_t{1} << 16) / width), [&](int64_t from, int64_t to) {
        try {
            std::vector<uint8_t> cells(static_cast<size_t>(width));
            for (int64_t y = from; y < to; ++y) {
                inkRow(static_cast<int32_t>(y), cells.data());
                // Each row starts on a word of its own, so threads filling different rows never
                // write the same word.
                uint64_t* row = m_bits.data() + static_cast<size_t>(y) * words;
                for (size_t x = 0; x < cells.size(); ++x)
                    if (cells[x]) row[x >> 6] |= uint64_t{1} << (x & 63);
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) {
        m_bits.clear();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nWords = words;
    return true;
}

double CInkMask::Distance(int32_t x, int32_t y) const {
    if (!Ink(x, y)) return 0.0;
    // Ring by ring of growing Chebyshev radius r: a pixel of ring r lies at least r away, so the
    // search ends once r squared reaches the nearest background found.
    const int64_t largest = static_cast<int64_t>(CStrokeWidths::kLargest);
    int64_t best = largest * largest;
    // A hit need not end the search: background at offset (3, 3) gives 18, so ring 4 is still read
    // (16 < 18) and may find (4, 0) at 16.
    for (int64_t r = 1; r * r < best; ++r) {
        const auto look = [&](int64_t dx, int64_t dy) {
            const int64_t d = dx * dx + dy * dy;
            if (d < best && !Ink(static_cast<int32_t>(x + dx), static_cast<int32_t>(y + dy))) best = d;
        };
        for (int64_t k = -r; k <= r; ++k) {
            look(k, -r);
            look(k, r);
        }
        for (int64_t k = -r + 1; k < r; ++k) {
            look(-r, k);
            look(r, k);
        }
    }
    return std::sqrt(static_cast<double>(best));
}

}  // namespace rastovec::vector

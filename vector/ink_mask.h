// The ink of a picture before thinning as one bit a pixel, and the distance from an ink pixel
// to the nearest background found by searching outward from it: for the few places the lines'
// network asks about (its nodes), far cheaper than a distance map of every pixel.
#pragma once

#include "vector/stroke_width.h"

#include <cstdint>
#include <vector>

namespace rastovec::vector {

class CInkMask {
public:
    // Reads the ink of a width x height picture from the rows (on the worker threads). False,
    // and empty, for a size without pixels or when the memory cannot be had.
    bool Build(int32_t width, int32_t height, const InkRowFn& inkRow);
    bool IsEmpty() const { return m_bits.empty(); }
    bool Ink(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return false;
        const size_t at = static_cast<size_t>(y) * m_nWords + (static_cast<uint32_t>(x) >> 6);
        return (m_bits[at] >> (x & 63)) & 1u;
    }
    // The distance from the centre of (x, y) to the centre of the nearest background pixel
    // (outside the picture is background), as CStrokeWidths::Distance gives it: 0 off the ink,
    // 1 next to the background, at most CStrokeWidths::kLargest.
    double Distance(int32_t x, int32_t y) const;

private:
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    size_t m_nWords = 0;  // words a row
    std::vector<uint64_t> m_bits;
};

}  // namespace rastovec::vector

// Reading picture rows into the tracer's window: 1 for a foreground pixel, 0 otherwise. The
// top row of the picture takes the first-row test (red, green and blue all 0), every later row
// the later-row test (the bitwise AND of red, green and blue is 0); on black-and-white pictures
// both select the black pixels. Two readers give identical rows: the plain one asks GetPixel
// for every pixel, the fast one decodes the row bytes directly through per-colour tables.
#pragma once

#include "core/dib_image.h"
#include "core/variant.h"

#include <array>
#include <cstdint>

namespace rastovec::vector {

class TraceRowReader {
public:
    TraceRowReader(const core::DibImage& image, core::Variant reading);

    // Fills dst[1 ... width] from picture row y (1-based from the top); dst[0] and
    // dst[width + 1] are not touched. A picture whose pixels cannot be read gives all 0.
    void Fill(int32_t y, uint8_t* dst) const;

    // Bit rows: the same flags, one bit a column, for the fast reading of a readable 1-bit
    // picture (the form thinning leaves a black-and-white drawing in). Column x (0 ... width
    // + 1, the two outer ones always 0) is bit 63 - x % 64 of word x / 64, so the leftmost
    // column of a word is its highest bit.
    bool HasBitRows() const { return m_bBitRows; }
    static int32_t BitRowWords(int32_t width) { return static_cast<int32_t>((int64_t{width} + 2 + 63) / 64); }
    // Fills the BitRowWords(width) words of row y; only when HasBitRows().
    void FillBits(int32_t y, uint64_t* words) const;

private:
    void FillPlain(int32_t y, uint8_t* dst) const;
    void FillFast(int32_t y, uint8_t* dst) const;
    void FillPalette(const uint8_t* src, const std::array<uint8_t, 256>& ink, uint8_t* dst) const;
    void FillRgb(const uint8_t* src, bool firstRow, uint8_t* dst) const;

    const core::DibImage& m_image;
    core::Variant m_reading;
    int32_t m_nWidth = 0;
    unsigned m_nDepth = 0;
    bool m_bReadable = false;
    bool m_bBitRows = false;
    // Palette pictures: ink flag per colour index, for the first-row and the later-row test.
    std::array<uint8_t, 256> m_inkFirst{};
    std::array<uint8_t, 256> m_inkLater{};
    // 1-bit pictures: the eight flags of one source byte, as eight output bytes.
    std::array<uint64_t, 256> m_bitsFirst{};
    std::array<uint64_t, 256> m_bitsLater{};
};

}  // namespace rastovec::vector

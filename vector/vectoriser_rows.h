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
    // Palette pictures: ink flag per colour index, for the first-row and the later-row test.
    std::array<uint8_t, 256> m_inkFirst{};
    std::array<uint8_t, 256> m_inkLater{};
    // 1-bit pictures: the eight flags of one source byte, as eight output bytes.
    std::array<uint64_t, 256> m_bitsFirst{};
    std::array<uint64_t, 256> m_bitsLater{};
};

}  // namespace rastovec::vector

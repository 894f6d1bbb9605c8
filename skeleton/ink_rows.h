// The ink of a picture as the thinning engines see it, one row at a time: for whoever needs the
// line work before thinning (the stroke widths of the traced lines) and must see exactly the
// pixels the thinning saw.
#pragma once

#include "core/dib_image.h"
#include "core/ink.h"

#include <array>
#include <cstdint>
#include <optional>

namespace rastovec::skeleton {

// Reads the ink of a picture row by row, by the program's one ink test (core::IsInkColour),
// which the thinning engines fill their rasters by. The pixels may be a pixel backup, which has no colour
// table: a palette picture's colours then come from the picture it was taken of (`colours`,
// which thinning leaves with its table). Readable are the pictures the thinning engines fill
// from: pixel bits at 24 bits a pixel, or at 1, 4 or 8 with the whole colour table.
class CInkRows {
public:
    CInkRows(const core::DibImage& pixels, const core::DibImage& colours);
    bool IsReadable() const { return m_bReadable; }
    int32_t Width() const { return m_pixels.GetWidth(); }
    int32_t Height() const { return m_pixels.GetHeight(); }
    // Sets cells[x] to 1 for every ink pixel of row y (0-based from the top) and 0 for every
    // other, x = 0 ... width - 1. Only when readable, y inside the picture; rows may be read
    // from several threads at once.
    void Read(int32_t y, uint8_t* cells) const;
    // The colour of pixel (x, y) (0-based from the top left) as 0xRRGGBB when it is ink, nothing
    // for background and outside the picture. Only when readable; from several threads at once.
    std::optional<uint32_t> InkColourAt(int32_t x, int32_t y) const;

private:
    const core::DibImage& m_pixels;
    unsigned m_nDepth = 0;
    bool m_bReadable = false;
    std::array<uint8_t, 256> m_ink{};  // palette pictures: the decision of each table entry
    std::array<uint32_t, 256> m_colour{};  // palette pictures: each table entry as 0xRRGGBB
    std::array<uint64_t, 256> m_spread{};  // 1-bit pictures: the eight cells of each byte
};

}  // namespace rastovec::skeleton

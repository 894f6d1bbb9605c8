// Ink rows: the thinning engines' ink test applied to one picture row, by direct row access.
#include "skeleton/ink_rows.h"

#include <cstring>

namespace rastovec::skeleton {

namespace {

// The size test makes sure every entry the constructor reads is present: at depth 4 that is 16
// entries of 4 bytes, 64 bytes after the header.
bool HasColourTable(const core::DibImage& image, unsigned depth) {
    return !image.IsEmpty() && image.GetBitCount() == depth && image.GetColorTable() != nullptr &&
           image.GetInfoSize() >= core::bmp::kInfoHeaderSize + 4 * (1 << depth);
}

}  // namespace

// Keeps a reference to `pixels`, which must outlive this object, while `colours` is read only
// here. Each early return leaves m_bReadable false.
CInkRows::CInkRows(const core::DibImage& pixels, const core::DibImage& colours) : m_pixels(pixels) {
    if (pixels.IsEmpty() || pixels.GetBits() == nullptr) return;
    m_nDepth = pixels.GetBitCount();
    if (m_nDepth == 24) {
        m_bReadable = true;
        return;
    }
    if (m_nDepth != 1 && m_nDepth != 4 && m_nDepth != 8) return;
    // The pixels' own table takes precedence. A table from `colours` must have the same depth,
    // since the pixel values index it directly.
    const core::DibImage* table = HasColourTable(pixels, m_nDepth) ? &pixels
                                  : HasColourTable(colours, m_nDepth) ? &colours
                                                                      : nullptr;
    if (!table) return;
    const uint8_t* c = table->GetColorTable();
    for (int i = 0; i < (1 << m_nDepth); ++i) {
        m_ink[i] = core::IsInkColour(c[4 * i + 2], c[4 * i + 1], c[4 * i]) ? 1 : 0;
        // Entries are stored blue, green, red, so the bytes 0x10, 0x20, 0x30 pack to 0x302010.
        m_colour[i] = uint32_t{c[4 * i + 2]} << 16 | uint32_t{c[4 * i + 1]} << 8 | c[4 * i];
    }
    // The cells of a byte in memory order, its most significant bit first.
    if (m_nDepth == 1)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned i = 0; i < 8; ++i)
                m_spread[b] |= uint64_t{m_ink[(b >> (7 - i)) & 1]} << (8 * i);
    m_bReadable = true;
}

void CInkRows::Read(int32_t y, uint8_t* cells) const {
    // RowBits counts rows from 1, y from 0.
    const uint8_t* bits = m_pixels.RowBits(y + 1);
    const int32_t width = m_pixels.GetWidth();
    switch (m_nDepth) {
        case 24:
            for (int32_t x = 0; x < width; ++x) cells[x] = core::IsInkColour(bits[3 * x + 2], bits[3 * x + 1], bits[3 * x]);
            break;
        case 8:
            for (int32_t x = 0; x < width; ++x) cells[x] = m_ink[bits[x]];
            break;
        case 4:
            // The left pixel of a pair is the high nibble: x = 4 takes the high half of byte 2, x
            // = 5 the low half.
            for (int32_t x = 0; x < width; ++x) cells[x] = m_ink[(x & 1) ? (bits[x >> 1] & 0x0F) : (bits[x >> 1] >> 4)];
            break;
        default: {
            int32_t x = 0;
            // Only whole groups of eight are copied, so nothing is written past the width: at
            // width 20 this fills cells 0 to 15 and the next loop 16 to 19.
            for (; x + 8 <= width; x += 8) std::memcpy(cells + x, &m_spread[bits[x >> 3]], 8);
            for (; x < width; ++x) cells[x] = m_ink[(bits[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        }
    }
}

std::optional<uint32_t> CInkRows::InkColourAt(int32_t x, int32_t y) const {
    // The bounds are tested before any row pointer is formed.
    if (!m_bReadable || x < 0 || y < 0 || x >= Width() || y >= Height()) return std::nullopt;
    const uint8_t* bits = m_pixels.RowBits(y + 1);
    if (m_nDepth == 24) {
        const uint8_t* p = bits + 3 * static_cast<size_t>(x);
        if (!core::IsInkColour(p[2], p[1], p[0])) return std::nullopt;
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    // Same unpacking as in Read, so both agree on a pixel; at 1 bit, x = 10 is bit 5 of byte 1.
    const unsigned index = m_nDepth == 8   ? bits[x]
                           : m_nDepth == 4 ? ((x & 1) ? (bits[x >> 1] & 0x0F) : (bits[x >> 1] >> 4))
                                           : (bits[x >> 3] >> (7 - (x & 7))) & 1;
    if (!m_ink[index]) return std::nullopt;
    return m_colour[index];
}

}  // namespace rastovec::skeleton

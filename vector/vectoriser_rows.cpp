// Picture rows into the tracer's window, through GetPixel or decoded from the row bytes.
#include "vector/vectoriser_rows.h"

#include <bit>
#include <cstring>

namespace rastovec::vector {

namespace {
constexpr uint64_t kByteOnes = 0x0101010101010101ull;

bool FirstRowInk(uint8_t red, uint8_t green, uint8_t blue) { return (red | green | blue) == 0; }
bool LaterRowInk(uint8_t red, uint8_t green, uint8_t blue) { return (red & green & blue) == 0; }
// The same tests on the bytes blue, green, red of a 24-bit pixel.
uint8_t RgbInk(const uint8_t* p, bool firstRow) {
    return firstRow ? (p[0] | p[1] | p[2]) == 0 : (p[0] & p[1] & p[2]) == 0;
}

// Whether GetPixel can read this picture: 24-bit, or a palette depth with its whole table.
bool Readable(const core::DibImage& image) {
    if (image.IsEmpty() || !image.GetBits()) return false;
    const unsigned depth = image.GetBitCount();
    if (depth == 24) return true;
    if (depth != 1 && depth != 4 && depth != 8) return false;
    return image.GetInfoSize() >= core::bmp::kInfoHeaderSize + 4 * (1 << depth);
}

// The eight flags of a 1-bit source byte, most significant bit first, packed so that a
// memcpy of the value puts them in column order.
uint64_t SpreadBits(unsigned byte, uint8_t inkOfZero, uint8_t inkOfOne) {
    uint8_t out[8];
    for (int i = 0; i < 8; ++i) out[i] = ((byte >> (7 - i)) & 1) ? inkOfOne : inkOfZero;
    uint64_t value;
    std::memcpy(&value, out, sizeof value);
    return value;
}
}  // namespace

TraceRowReader::TraceRowReader(const core::DibImage& image, core::Variant reading)
    : m_image(image), m_reading(reading), m_nWidth(image.GetWidth()), m_nDepth(image.GetBitCount()),
      m_bReadable(Readable(image)) {
    if (!m_bReadable || m_nDepth == 24) return;
    const uint8_t* table = image.GetColorTable();  // entries blue, green, red, reserved
    for (int i = 0; i < (1 << m_nDepth); ++i) {
        const uint8_t* e = table + 4 * i;
        m_inkFirst[i] = FirstRowInk(e[2], e[1], e[0]) ? 1 : 0;
        m_inkLater[i] = LaterRowInk(e[2], e[1], e[0]) ? 1 : 0;
    }
    if (m_nDepth == 1) {
        for (unsigned b = 0; b < 256; ++b) {
            m_bitsFirst[b] = SpreadBits(b, m_inkFirst[0], m_inkFirst[1]);
            m_bitsLater[b] = SpreadBits(b, m_inkLater[0], m_inkLater[1]);
        }
        m_bBitRows = reading == core::Variant::Fast;
    }
}

void TraceRowReader::FillBits(int32_t y, uint64_t* words) const {
    const auto& ink = y == 1 ? m_inkFirst : m_inkLater;
    // The flag of a pixel from its source bit s: 0, s, not s, or 1.
    const uint64_t flip = ink[0] ? ~uint64_t{0} : 0;
    const uint64_t keep = ink[0] != ink[1] ? ~uint64_t{0} : 0;
    const uint8_t* src = m_image.RowBits(y);
    const int64_t width = m_nWidth;
    const int64_t bytes = (width + 7) / 8;
    const int32_t count = BitRowWords(m_nWidth);
    // Source word k holds pixels 64k ... 64k + 63 (bytes 8k ... 8k + 7, most significant
    // first); the row moves one column right, past the left margin column.
    uint64_t carry = 0;
    for (int32_t k = 0; k < count; ++k) {
        uint64_t word = 0;
        const int64_t at = int64_t{8} * k;
        if (at + 8 <= bytes) {
            std::memcpy(&word, src + at, 8);
            if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        } else {
            for (int64_t b = at; b < bytes && b < at + 8; ++b) word |= uint64_t{src[b]} << (56 - 8 * (b - at));
        }
        word = (word & keep) ^ flip;
        // Only pixels 0 ... width - 1 count.
        const int64_t first = 64 * int64_t{k};
        if (first + 64 > width) word = first >= width ? 0 : word & ~(~uint64_t{0} >> (width - first));
        words[k] = carry | (word >> 1);
        carry = word << 63;
    }
}

void TraceRowReader::Fill(int32_t y, uint8_t* dst) const {
    if (!m_bReadable) {
        std::memset(dst + 1, 0, static_cast<size_t>(m_nWidth));
        return;
    }
    if (m_reading == core::Variant::Plain) FillPlain(y, dst);
    else FillFast(y, dst);
}

void TraceRowReader::FillPlain(int32_t y, uint8_t* dst) const {
    for (int32_t x = 1; x <= m_nWidth; ++x) {
        uint8_t red = 255, green = 255, blue = 255;
        m_image.GetPixel(x, y, &red, &green, &blue);
        const bool ink = y == 1 ? FirstRowInk(red, green, blue) : LaterRowInk(red, green, blue);
        dst[x] = ink ? 1 : 0;
    }
}

void TraceRowReader::FillFast(int32_t y, uint8_t* dst) const {
    const uint8_t* src = m_image.RowBits(y);
    const bool firstRow = y == 1;
    if (m_nDepth == 24) {
        FillRgb(src, firstRow, dst);
        return;
    }
    if (m_nDepth != 1) {
        FillPalette(src, firstRow ? m_inkFirst : m_inkLater, dst);
        return;
    }
    const auto& spread = firstRow ? m_bitsFirst : m_bitsLater;
    const auto& ink = firstRow ? m_inkFirst : m_inkLater;
    const int32_t wholeBytes = m_nWidth / 8;
    for (int32_t i = 0; i < wholeBytes; ++i) std::memcpy(dst + 1 + 8 * i, &spread[src[i]], 8);
    for (int32_t c = 8 * wholeBytes; c < m_nWidth; ++c) dst[c + 1] = ink[(src[c >> 3] >> (7 - (c & 7))) & 1];
}

void TraceRowReader::FillPalette(const uint8_t* src, const std::array<uint8_t, 256>& ink, uint8_t* dst) const {
    if (m_nDepth == 8) {
        // Eight pixels of one colour (the background, mostly) take one table look-up.
        int32_t c = 0;
        for (; c + 8 <= m_nWidth; c += 8) {
            uint64_t indices;
            std::memcpy(&indices, src + c, sizeof indices);
            if (indices == kByteOnes * src[c]) {
                const uint64_t flags = kByteOnes * ink[src[c]];
                std::memcpy(dst + c + 1, &flags, sizeof flags);
                continue;
            }
            for (int32_t i = c; i < c + 8; ++i) dst[i + 1] = ink[src[i]];
        }
        for (; c < m_nWidth; ++c) dst[c + 1] = ink[src[c]];
        return;
    }
    for (int32_t c = 0; c < m_nWidth; ++c) {
        const uint8_t byte = src[c >> 1];
        dst[c + 1] = ink[(c & 1) ? (byte & 0x0F) : (byte >> 4)];
    }
}

void TraceRowReader::FillRgb(const uint8_t* src, bool firstRow, uint8_t* dst) const {
    // Bytes blue, green, red per pixel. Eight white pixels in a row (24 bytes of 0xFF) are
    // background under both tests and are written at once.
    int32_t c = 0;
    for (; c + 8 <= m_nWidth; c += 8) {
        uint64_t words[3];
        std::memcpy(words, src + 3 * c, sizeof words);
        if ((words[0] & words[1] & words[2]) == ~uint64_t{0}) {
            std::memset(dst + c + 1, 0, 8);
            continue;
        }
        const uint8_t* p = src + 3 * c;
        for (int32_t i = c; i < c + 8; ++i, p += 3) dst[i + 1] = RgbInk(p, firstRow);
    }
    for (const uint8_t* p = src + 3 * c; c < m_nWidth; ++c, p += 3) dst[c + 1] = RgbInk(p, firstRow);
}

}  // namespace rastovec::vector

// Test helper: PNG files written byte by byte, interlaced (Adam7) or not, of any colour type
// and bit depth, with the pixel data in stored (uncompressed) deflate blocks: the same pixels
// both ways for comparing the readings, and large interlaced files for measuring them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace rastovec::testing {

struct PngLayout {
    uint32_t width = 1, height = 1;
    unsigned bitDepth = 8;
    unsigned colourType = 0;  // 0 grey, 2 colour, 3 palette, 4 grey + alpha, 6 colour + alpha
    bool interlaced = false;
    std::vector<uint8_t> palette;  // red, green, blue per entry (colour type 3)
    std::vector<uint8_t> trns;     // the tRNS chunk's data, when not empty
    // Sample `s` of the pixel at (x, y), masked to the bit depth by the writer.
    std::function<unsigned(uint32_t x, uint32_t y, unsigned s)> sample;
};

namespace detail {
inline void PngPut32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void PngChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    PngPut32(out, static_cast<uint32_t>(size));
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < out.size(); ++i) crc = table[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    PngPut32(out, crc ^ 0xFFFFFFFFu);
}

inline unsigned PngSamples(unsigned colourType) {
    switch (colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}
}  // namespace detail

// `raw` as a zlib stream of stored (uncompressed) deflate blocks: header, blocks of at most
// 65535 bytes, Adler-32.
inline std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    // The sums taken modulo 65521 every 5552 bytes, the most that cannot overflow.
    for (size_t from = 0; from < raw.size(); from += 5552) {
        for (size_t i = from; i < std::min(raw.size(), from + 5552); ++i) a += raw[i], b += a;
        a %= 65521, b %= 65521;
    }
    detail::PngPut32(z, (b << 16) | a);
    return z;
}

inline std::vector<uint8_t> WritePng(const PngLayout& layout) {
    using namespace detail;
    const unsigned samples = PngSamples(layout.colourType), bits = layout.bitDepth;
    const unsigned mask = bits == 16 ? 0xFFFFu : (1u << bits) - 1;
    // The filtered rows (filter 0): the whole picture, or pass by pass.
    std::vector<uint8_t> raw;
    const auto addRows = [&](uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy) {
        for (uint32_t y = y0; y < layout.height; y += dy) {
            if (x0 >= layout.width) return;
            raw.push_back(0);
            unsigned acc = 0, held = 0;
            for (uint32_t x = x0; x < layout.width; x += dx) {
                for (unsigned s = 0; s < samples; ++s) {
                    const unsigned v = layout.sample(x, y, s) & mask;
                    if (bits == 16) {
                        raw.push_back(static_cast<uint8_t>(v >> 8));
                        raw.push_back(static_cast<uint8_t>(v));
                    } else if (bits == 8) {
                        raw.push_back(static_cast<uint8_t>(v));
                    } else {
                        acc = (acc << bits) | v;
                        held += bits;
                        if (held == 8) raw.push_back(static_cast<uint8_t>(acc)), acc = 0, held = 0;
                    }
                }
            }
            if (held) raw.push_back(static_cast<uint8_t>(acc << (8 - held)));
        }
    };
    if (layout.interlaced) {
        const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) addRows(p[0], p[1], p[2], p[3]);
    } else {
        addRows(0, 0, 1, 1);
    }
    std::vector<uint8_t> z = StoredZlib(raw);
    std::vector<uint8_t>().swap(raw);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    PngPut32(ihdr, layout.width);
    PngPut32(ihdr, layout.height);
    ihdr.insert(ihdr.end(), {uint8_t(bits), uint8_t(layout.colourType), 0, 0, uint8_t(layout.interlaced ? 1 : 0)});
    PngChunk(out, "IHDR", ihdr.data(), ihdr.size());
    if (!layout.palette.empty()) PngChunk(out, "PLTE", layout.palette.data(), layout.palette.size());
    if (!layout.trns.empty()) PngChunk(out, "tRNS", layout.trns.data(), layout.trns.size());
    for (size_t from = 0; from < z.size(); from += size_t{1} << 20)
        PngChunk(out, "IDAT", z.data() + from, std::min(z.size() - from, size_t{1} << 20));
    PngChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace rastovec::testing

// Row conversion: a fast path for each common layout, one plain sample-by-sample path for the rest.
#include "imageio/row_convert.h"

#include <algorithm>
#include <cstring>

namespace rastovec::imageio {

namespace {

// Sample number i of a row, as it is stored.
unsigned RawSample(const uint8_t* in, int64_t i, const SampleLayout& l) {
    switch (l.bits) {
        case 16: {
            const uint8_t* p = in + 2 * i;
            if (l.bBigEndian16) return (unsigned{p[0]} << 8) | p[1];
            // Copied through memcpy because p need not be aligned for a uint16_t; the value keeps
            // the machine's byte order.
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 8: return in[i];
        default: {
            const int64_t bit = i * l.bits;
            // Widths of 1, 2 and 4 divide 8, so a sample never straddles two bytes. With 2 bits,
            // sample 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
            return (in[bit >> 3] >> (8 - l.bits - (bit & 7))) & ((1u << l.bits) - 1u);
        }
    }
}

// Sample number i brought to 0..255.
unsigned Sample8(const uint8_t* in, int64_t i, const SampleLayout& l) {
    const unsigned v = RawSample(in, i, l);
    if (l.bits == 16) return ScaleSample16(v);
    if (l.bits == 8) return v;
    return StretchSample(v, l.bits);
}

// A colour of opacity a laid on white, plain or already multiplied by its opacity.
unsigned Composite(unsigned c, unsigned a, bool associated) {
    // The colour already carries its opacity, so only white's share is added: c 100 at a 128 gives
    // 227. The cap catches a colour larger than its opacity, such as 200 at 100, which would give
    // 355 and wrap when cut to a byte.
    if (associated) return std::min(255u, c + (255u - a));
    return OnWhite(c, a);
}

void BlackWhiteRow(const uint8_t* in, uint8_t* out, int32_t width, bool invert) {
    const int64_t bytes = (int64_t{width} + 7) / 8;
    if (invert) {
        for (int64_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(~in[i]);
    } else {
        std::memcpy(out, in, static_cast<size_t>(bytes));
    }
    // Clears the padding bits, including those the inversion has set. Width 10 shifts by 2 to
    // 0x3FC0, whose low byte 0xC0 keeps two pixels. A width divisible by 8 must skip this, since
    // the mask would be 0 and wipe eight real pixels.
    if (width & 7) out[bytes - 1] &= static_cast<uint8_t>(0xFF00u >> (width & 7));
}

void PaletteRow(const uint8_t* in, uint8_t* out, int32_t width, const SampleLayout& l) {
    if (l.bits == 8) {
        std::memcpy(out, in, static_cast<size_t>(width));
        return;
    }
    // Indices are unpacked but not stretched, as they name table entries: a 4-bit 15 stays 15.
    for (int32_t c = 0; c < width; ++c) out[c] = static_cast<uint8_t>(RawSample(in, c, l));
}

void GreyRow(const uint8_t* in, uint8_t* out, int32_t width, const SampleLayout& l) {
    if (l.bits == 8 && l.samples == 1 && !l.bInvert) {
        std::memcpy(out, in, static_cast<size_t>(width));
        return;
    }
    for (int32_t c = 0; c < width; ++c) {
        const int64_t first = int64_t{c} * l.samples;
        unsigned g = Sample8(in, first, l);
        // Inversion comes before the opacity; done afterwards, it would turn the white behind a
        // transparent pixel black.
        if (l.bInvert) g = 255u - g;
        if (l.alpha >= 0) g = Composite(g, Sample8(in, first + l.alpha, l), l.bAssociated);
        out[c] = static_cast<uint8_t>(g);
    }
}

void RgbRow(const uint8_t* in, uint8_t* out, int32_t width, const SampleLayout& l) {
    // Stepping by l.samples passes over extra samples not declared as opacity.
    if (l.bits == 8 && l.alpha < 0) {
        for (int32_t c = 0; c < width; ++c, in += l.samples, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    }
    for (int32_t c = 0; c < width; ++c, out += 3) {
        const int64_t first = int64_t{c} * l.samples;
        unsigned rgb[3] = {Sample8(in, first, l), Sample8(in, first + 1, l), Sample8(in, first + 2, l)};
        if (l.alpha >= 0) {
            const unsigned a = Sample8(in, first + l.alpha, l);
            for (unsigned& v : rgb) v = Composite(v, a, l.bAssociated);
        }
        out[0] = static_cast<uint8_t>(rgb[2]);
        out[1] = static_cast<uint8_t>(rgb[1]);
        out[2] = static_cast<uint8_t>(rgb[0]);
    }
}

}  // namespace

void ConvertRow(const uint8_t* in, uint8_t* out, int32_t width, const SampleLayout& layout, PictureKind kind) {
    // A negative width would become a huge size_t in the memcpy paths.
    if (width <= 0) return;
    switch (kind) {
        case PictureKind::BlackWhite1: BlackWhiteRow(in, out, width, layout.bInvert); break;
        case PictureKind::Palette8: PaletteRow(in, out, width, layout); break;
        case PictureKind::Grey8: GreyRow(in, out, width, layout); break;
        case PictureKind::Rgb24: RgbRow(in, out, width, layout); break;
    }
}

}  // namespace rastovec::imageio

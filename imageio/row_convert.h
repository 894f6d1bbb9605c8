// One row of a file's samples into one row of the picture: unpacking, 16 to 8 bits, the
// min-is-white sense, alpha on white and blue-green-red order, for PNG and TIFF alike.
#pragma once

#include "imageio/picture_builder.h"

#include <cstdint>

namespace rastovec::imageio {

// How the samples of a decoded file row lie. Pixels follow each other without gaps; samples
// of fewer than 8 bits are packed from the high bit down.
struct SampleLayout {
    unsigned bits = 8;           // per sample: 1, 2, 4, 8 or 16
    unsigned samples = 1;        // per pixel
    unsigned colours = 1;        // the first samples: 1 (grey or palette index) or 3 (red, green, blue)
    int alpha = -1;              // index of the opacity sample, -1 when there is none
    bool bAssociated = false;    // the colours are already multiplied by the opacity
    bool bBigEndian16 = false;   // 16-bit samples stored high byte first (else in the machine's order)
    bool bInvert = false;        // grey 0 is white
};

// Fills `out`, a picture row of `kind`, from `in`, a file row of `width` pixels laid out as
// `layout` says. BlackWhite1 takes 1-bit single samples; Palette8 single samples of up to 8
// bits; Grey8 one colour and maybe opacity; Rgb24 three colours and maybe opacity. The unused
// low bits of a BlackWhite1 row's last byte are 0.
void ConvertRow(const uint8_t* in, uint8_t* out, int32_t width, const SampleLayout& layout, PictureKind kind);

}  // namespace rastovec::imageio

// The pictures a scan becomes, and the sample arithmetic every reader shares: a file keeps its
// nature (two-level, grey, palette, colour), 16-bit samples come down to 8 and alpha is laid
// on white, so the same picture reads the same from PNG and from TIFF.
#pragma once

#include "core/dib_image.h"

#include <cstdint>
#include <string>

namespace rastovec::imageio {

enum class PictureKind {
    BlackWhite1,  // 1-bit, table entry 0 black and entry 1 white
    Grey8,        // 8-bit, table entry i the grey i
    Palette8,     // 8-bit, the file's own table (entries it lacks are black)
    Rgb24,        // 24-bit blue, green, red
};

// Makes an empty picture of this size and kind in `image`, with the kind's table (a Palette8
// table starts black). The picture size limit and the memory budget are those of a BMP
// picture: false with "picture too large" when the pixel block would pass 2 GiB or a side
// 2^31 - 1, "out of memory" when the machine cannot give it; the image is then empty.
bool CreatePicture(core::DibImage& image, uint64_t width, uint64_t height, PictureKind kind, std::string& error);

// A text of the readers from the string table ("" for an id it lacks).
const char* ReaderText(unsigned stringId);

// Whether a working buffer of `bytes` may be allocated now; "out of memory" in error if not.
bool ReserveWorkingBuffer(uint64_t bytes, std::string& error);

// A 16-bit sample brought to 8 bits, rounded to the nearest (0 → 0, 65535 → 255).
constexpr uint8_t ScaleSample16(unsigned v) { return static_cast<uint8_t>((v * 255u + 32767u) / 65535u); }

// A sample of value v and opacity a (both 0..255) laid on white, rounded to the nearest.
constexpr uint8_t OnWhite(unsigned v, unsigned a) {
    return static_cast<uint8_t>((v * a + 255u * (255u - a) + 127u) / 255u);
}

// A sample of `bits` bits (1, 2 or 4) stretched over 0..255 (a 4-bit 15 gives 255).
constexpr uint8_t StretchSample(unsigned v, unsigned bits) { return static_cast<uint8_t>(v * 255u / ((1u << bits) - 1u)); }

}  // namespace rastovec::imageio

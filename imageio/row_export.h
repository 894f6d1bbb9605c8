// The picture's rows as the PNG and TIFF writers hand them to their libraries: top row first,
// palette indices packed from the high bit down with the unused low bits 0, colour as red,
// green, blue.
#pragma once

#include "core/dib_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rastovec::imageio {

// What a picture becomes in a file.
enum class ExportKind {
    BlackWhite,  // 1-bit, entries black and white: sample 0 black (min-is-black)
    WhiteBlack,  // 1-bit, entries white and black: sample 0 white (min-is-white)
    Palette,     // 1-, 4- or 8-bit indices into the colour table
    Rgb,         // 24-bit
};

// The kind for this picture; false with the reason for one that cannot be exported (empty,
// without pixels, 16 or 32 bits).
bool ChooseExportKind(const core::DibImage& image, ExportKind& kind, std::string& error);

// Bytes in one exported row.
size_t ExportRowBytes(const core::DibImage& image);

// Picture row y (1-based from the top) into `out` (ExportRowBytes long).
void ExportRow(const core::DibImage& image, int32_t y, uint8_t* out);

// The header's pixels per metre across and down (0 when unknown).
uint32_t PixelsPerMetreX(const core::DibImage& image);
uint32_t PixelsPerMetreY(const core::DibImage& image);

}  // namespace rastovec::imageio

// The display palette of a picture, as data: the entries the view realises before drawing.
#pragma once

#include "core/dib_image.h"

#include <cstdint>
#include <vector>

namespace rastovec::core {

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

struct ImagePalette {
    bool bCreated = false;
    bool bHalftone = false;
    std::vector<PaletteEntry> entries;
};

// Fills the palette for a picture. Depths above 8 get a fixed halftone palette (a 6x6x6 colour
// cube and a 40-step grey ramp); palette pictures get one entry per colour in use, taken from
// the colour table, never more than the table holds. False for an empty image.
bool CreateImagePalette(ImagePalette& palette, const DibImage& image);

// The fixed halftone palette used for pictures of more than 256 colours.
const std::vector<PaletteEntry>& HalftonePalette();

}  // namespace rastovec::core

// Display palettes: colour-table palettes and the fixed halftone palette.
#include "core/image_palette.h"

#include <algorithm>

namespace rastovec::core {

const std::vector<PaletteEntry>& HalftonePalette() {
    static const std::vector<PaletteEntry> palette = [] {
        std::vector<PaletteEntry> p;
        p.reserve(256);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                 static_cast<uint8_t>(b * 51), 0});
        // Greys between the cube's own six, so scanned grey pictures keep their tones.
        for (int i = 1; i <= 40; ++i) {
            const auto v = static_cast<uint8_t>(i * 255 / 41);
            p.push_back({v, v, v, 0});
        }
        return p;
    }();
    return palette;
}

bool CreateImagePalette(ImagePalette& palette, const DibImage& image) {
    palette = ImagePalette{};
    if (image.IsEmpty()) return false;
    const unsigned depth = image.GetBitCount();
    if (depth > 8) {
        palette.entries = HalftonePalette();
        palette.bHalftone = true;
        palette.bCreated = true;
        return true;
    }
    const uint8_t* table = image.GetColorTable();
    if (!table) return false;
    // A colours-used field may claim more entries than the table has: read no further than it.
    const uint32_t count = std::min<uint32_t>(image.GetColorCount(), 1u << depth);
    palette.entries.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        palette.entries[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
    palette.bCreated = true;
    return true;
}

}  // namespace rastovec::core

// Small pictures for the enhancement tests: built pixel by pixel, random ones of every depth,
// exact copies, and byte-for-byte comparison of header, colour table and pixel rows.
#pragma once

#include "tests/support/picture_compare.h"
#include "tests/support/picture_copy.h"
#include "core/binary_file.h"
#include "core/dib_image.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace rastovec::testing {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A 24-bit picture whose rows (top first) hold the given colours.
inline core::DibImage Picture24(const std::vector<std::vector<Rgb>>& rows) {
    core::DibImage image;
    const auto height = static_cast<int32_t>(rows.size());
    const auto width = height ? static_cast<int32_t>(rows[0].size()) : 0;
    image.Create(width, height, 24);
    for (int32_t y = 1; y <= height; ++y)
        for (int32_t x = 1; x <= width; ++x) {
            const Rgb& c = rows[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)];
            image.SetPixel(x, y, c.r, c.g, c.b);
        }
    return image;
}

// A palette picture of the given size, every pixel index 0, with the table as given (the rest 0).
inline core::DibImage PalettePicture(uint16_t depth, const std::vector<Rgb>& table, int32_t width, int32_t height) {
    core::DibImage image;
    image.Create(width, height, depth);
    for (size_t i = 0; i < table.size(); ++i)
        image.SetColorTableEntry(static_cast<int>(i), table[i].r, table[i].g, table[i].b);
    return image;
}

inline Rgb PixelAt(const core::DibImage& image, int32_t x, int32_t y) {
    Rgb c;
    image.GetPixel(x, y, &c.r, &c.g, &c.b);
    return c;
}

inline Rgb TableEntry(const core::DibImage& image, int index) {
    const uint8_t* e = image.GetColorTable() + 4 * index;
    return {e[2], e[1], e[0]};
}

// Random picture: random colour table (with a few repeated and grey entries), random pixel bytes
// including the row padding, and random reserved bytes in the table.
inline core::DibImage RandomPicture(uint16_t depth, int32_t width, int32_t height, std::mt19937& rng) {
    core::DibImage image;
    image.Create(width, height, depth);
    std::uniform_int_distribution<int> byte(0, 255);
    if (uint8_t* table = image.GetColorTable()) {
        const int entries = 1 << depth;
        for (int i = 0; i < 4 * entries; ++i) table[i] = static_cast<uint8_t>(byte(rng));
        if (entries > 2) {
            std::memcpy(table + 4, table, 4);  // entry 1 repeats entry 0
            table[8] = table[9] = table[10] = 128;
        }
    }
    uint8_t* bits = image.GetBits();
    for (int32_t i = 0; i < image.GetBitsSize(); ++i) bits[i] = static_cast<uint8_t>(byte(rng));
    return image;
}

inline core::DibImage Clone(const core::DibImage& image) { return ExactCopy(image); }

}  // namespace rastovec::testing

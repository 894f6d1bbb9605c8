// Small drawn fixtures for the clean-up engines: ink bits from rows of text ('#' ink, '.'
// background), back to text for readable failures, pictures of every depth drawn the same way,
// and random ink for the comparisons with the plain reference versions.
#pragma once

#include "core/dib_image.h"
#include "enhance/ink_bits.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rastovec::testing {

using Art = std::vector<std::string>;

inline enhance::InkBits BitsOf(const Art& art) {
    const auto height = static_cast<int32_t>(art.size());
    const auto width = height ? static_cast<int32_t>(art[0].size()) : 0;
    enhance::InkBits bits = enhance::NewInkBits(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bits.Set(x, y, art[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#');
    return bits;
}

inline Art ArtOf(const enhance::InkBits& bits) {
    Art art(static_cast<size_t>(bits.height), std::string(static_cast<size_t>(bits.width), '.'));
    for (int32_t y = 0; y < bits.height; ++y)
        for (int32_t x = 0; x < bits.width; ++x)
            if (bits.Get(x, y)) art[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    return art;
}

// A picture of the drawing: 24-bit black on white, or a palette picture whose entry 0 is
// black and entry 1 white (for 1 bit), or (4 and 8 bits) entries 0 black, 1 white, 2 dark red
// (ink), 3 light grey (background), the ink pixels index 0 and the rest index 1.
inline core::DibImage PictureOf(const Art& art, uint16_t depth) {
    const auto height = static_cast<int32_t>(art.size());
    const auto width = height ? static_cast<int32_t>(art[0].size()) : 0;
    core::DibImage image;
    image.Create(width, height, depth);
    if (depth != 24) {
        image.SetColorTableEntry(0, 0, 0, 0);
        image.SetColorTableEntry(1, 255, 255, 255);
        if (depth > 1) {
            image.SetColorTableEntry(2, 120, 0, 0);
            image.SetColorTableEntry(3, 200, 200, 200);
        }
    }
    for (int32_t y = 1; y <= height; ++y)
        for (int32_t x = 1; x <= width; ++x) {
            const bool ink = art[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] == '#';
            const uint8_t v = ink ? 0 : 255;
            image.SetPixel(x, y, v, v, v);
        }
    return image;
}

// Random ink: each pixel ink with probability `density`, in clumps when `clumps` (a pixel
// copies its left or upper neighbour three times in four), so components of many sizes occur.
inline enhance::InkBits RandomInk(int32_t width, int32_t height, double density, bool clumps, std::mt19937& rng) {
    enhance::InkBits bits = enhance::NewInkBits(width, height);
    std::uniform_real_distribution<double> u(0, 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            bool ink = u(rng) < density;
            if (clumps && u(rng) < 0.75) ink = u(rng) < 0.5 ? bits.Get(x - 1, y) : bits.Get(x, y - 1);
            bits.Set(x, y, ink);
        }
    return bits;
}

}  // namespace rastovec::testing

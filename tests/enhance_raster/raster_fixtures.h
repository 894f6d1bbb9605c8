// Test helper for the raster engines: pictures of each depth, random and drawn, and reading
// a picture back as ink or grey cells.
#pragma once

#include "core/dib_image.h"
#include "enhance/grey_threshold.h"
#include "enhance/picture_access.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace rastovec::testing {

// A picture of the depth with a colour table: 1 bit black and white, 4 and 8 bits either the
// grey ramp (spread over the entries) or random colours.
inline core::DibImage BlankPicture(int32_t width, int32_t height, uint16_t depth, bool greyTable = true,
                                   uint32_t seed = 1) {
    core::DibImage image;
    image.Create(width, height, depth);
    if (depth <= 8) {
        const int entries = 1 << depth;
        std::mt19937 rng(seed);
        for (int i = 0; i < entries; ++i) {
            if (greyTable) {
                const auto v = static_cast<uint8_t>(i * 255 / (entries - 1));
                image.SetColorTableEntry(i, v, v, v);
            } else {
                image.SetColorTableEntry(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                         static_cast<uint8_t>(rng()));
            }
        }
    }
    return image;
}

// Random pixels: every byte of the pixel block random (palette indices of any entry).
inline core::DibImage RandomPicture(int32_t width, int32_t height, uint16_t depth, uint32_t seed,
                                    bool greyTable = true) {
    core::DibImage image = BlankPicture(width, height, depth, greyTable, seed);
    std::mt19937 rng(seed * 7919u + 3u);
    for (int32_t i = 0; i < image.GetBitsSize(); ++i) image.GetBits()[i] = static_cast<uint8_t>(rng());
    return image;
}

// Fills the picture white (the last entry of a grey table).
inline void PaintWhite(core::DibImage& image) {
    for (int32_t y = 1; y <= image.GetHeight(); ++y)
        for (int32_t x = 1; x <= image.GetWidth(); ++x) image.SetPixel(x, y, 255, 255, 255);
}

// Paints black every pixel whose centre lies within half of `thickness` of the segment from
// (x0, y0) to (x1, y1) (0-based pixel-centre coordinates, y down).
inline void DrawSegment(core::DibImage& image, double x0, double y0, double x1, double y1, double thickness) {
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    const double reach = thickness / 2.0;
    const int32_t left = static_cast<int32_t>(std::floor(std::min(x0, x1) - reach - 1));
    const int32_t right = static_cast<int32_t>(std::ceil(std::max(x0, x1) + reach + 1));
    const int32_t top = static_cast<int32_t>(std::floor(std::min(y0, y1) - reach - 1));
    const int32_t bottom = static_cast<int32_t>(std::ceil(std::max(y0, y1) + reach + 1));
    for (int32_t y = std::max(0, top); y <= std::min(image.GetHeight() - 1, bottom); ++y)
        for (int32_t x = std::max(0, left); x <= std::min(image.GetWidth() - 1, right); ++x) {
            double t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            if (ex * ex + ey * ey <= reach * reach) image.SetPixel(x + 1, y + 1, 0, 0, 0);
        }
}

// The segment of the given length through (cx, cy) at `degrees` counter-clockwise on screen.
inline void DrawLineAt(core::DibImage& image, double cx, double cy, double length, double degrees, double thickness) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double hx = std::cos(a) * length / 2, hy = -std::sin(a) * length / 2;
    DrawSegment(image, cx - hx, cy - hy, cx + hx, cy + hy, thickness);
}

// Ink cells (1 ink, 0 not) of the picture, row 0 at the top.
inline std::vector<uint8_t> InkCells(const core::DibImage& image) {
    std::vector<uint8_t> cells(static_cast<size_t>(image.GetWidth()) * image.GetHeight());
    enhance::FillInkRaster(image, cells.data());
    return cells;
}

}  // namespace rastovec::testing

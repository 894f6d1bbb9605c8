// Test helper: a small 24-bit picture drawn from text rows, '#' black and any other character
// white, row 0 at the top.
#pragma once

#include "core/dib_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::testing {

inline core::DibImage DrawnPicture(const std::vector<std::string>& rows) {
    core::DibImage image;
    const auto height = static_cast<int32_t>(rows.size());
    const auto width = static_cast<int32_t>(rows.empty() ? 0 : rows[0].size());
    image.Create(width, height, 24);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t v = rows[y][x] == '#' ? 0 : 255;
            image.SetPixel(x + 1, y + 1, v, v, v);
        }
    return image;
}

}  // namespace rastovec::testing

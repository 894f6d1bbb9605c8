// Test helpers of the operations: pictures drawn from text rows, and a recording platform
// installed for a test so that it can prove the operations never call it.
#pragma once

#include "core/dib_image.h"
#include "core/headless_platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::ops::testing {

// A 24-bit picture from text rows: '#' black, any other character white.
inline core::DibImage Drawn(const std::vector<std::string>& rows) {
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

// Installs a recording platform; every test checks at its end that nothing reached it.
class NoPlatform : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& event : platform.Events())
            ADD_FAILURE() << "the platform was called: event " << static_cast<int>(event.type) << " \"" << event.text
                          << "\"";
    }
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
};

}  // namespace rastovec::ops::testing

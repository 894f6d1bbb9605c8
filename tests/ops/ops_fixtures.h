// Test helper of the operations: a recording platform installed for a test, so that it can
// prove the operations never call it.
#pragma once

#include "core/dib_image.h"
#include "core/headless_platform.h"
#include "tests/support/drawn_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::ops::testing {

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

// A white 24-bit picture with black wherever inside(x, y) holds for the pixel's centre (0-based
// from the top left).
template <class InsideFn>
core::DibImage Drawn(int32_t width, int32_t height, const InsideFn& inside) {
    core::DibImage image;
    image.Create(width, height, 24);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t v = inside(x, y) ? 0 : 255;
            image.SetPixel(x + 1, y + 1, v, v, v);
        }
    return image;
}

}  // namespace rastovec::ops::testing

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

}  // namespace rastovec::ops::testing

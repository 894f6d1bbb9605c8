// What counts as ink, the line work every engine of the program works on: a pixel is ink when
// any of its channels is below the cut. The thinning engines fill their rasters by this test and
// the clean-up engines read the picture by it, so a picture's ink is the same for every command.
#pragma once

#include <cstdint>

namespace rastovec::core {

// A pixel is ink when any of its channels is below this cut.
constexpr uint8_t kInkCut = 170;

constexpr bool IsInkColour(uint8_t red, uint8_t green, uint8_t blue) {
    return red < kInkCut || green < kInkCut || blue < kInkCut;
}

}  // namespace rastovec::core

// The row kernels of the fast grey scale and thresholding of 24-bit pictures, on the widest
// vector unit the processor offers. Every unit gives the same bytes as the plain formulas.
#pragma once

#include <cstdint>

namespace rastovec::enhance {

enum class RowUnit {
    Scalar,  // one pixel at a time, any processor
    Avx2,    // 32 pixels a step
    Avx512,  // 64 pixels a step (AVX-512 BW and VBMI)
};

// The units this build and this processor can run; Scalar always.
bool RowUnitAvailable(RowUnit unit);

// The widest unit available; chosen once.
RowUnit BestRowUnit();

// Both work on pixels 0 .. width - 1 of one row of (blue, green, red) pixels in place, padding
// untouched, with a unit that must be available.
// Every pixel becomes (g, g, g) with g = GreyValue(red, green, blue).
void GreyRow24(uint8_t* row, int32_t width, RowUnit unit);
// Every pixel whose packed colour (red + 256 * green + 65536 * blue) lies outside
// [lower, upper] becomes white.
void ThresholdRow24(uint8_t* row, int32_t width, uint32_t lower, uint32_t upper, RowUnit unit);

}  // namespace rastovec::enhance

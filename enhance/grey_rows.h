// The row kernels of the fast grey scale of 24-bit pictures: one row of (blue, green, red)
// pixels becomes (g, g, g) with g = GreyValue(red, green, blue), on the widest vector unit the
// processor offers. Every kernel gives the same bytes as GreyValue for every colour.
#pragma once

#include <cstdint>

namespace rastovec::enhance {

enum class GreyKernel {
    Scalar,  // one pixel at a time, any processor
    Avx2,    // 32 pixels a step
    Avx512,  // 64 pixels a step (AVX-512 BW and VBMI)
};

// The kernels this build and this processor can run; Scalar always.
bool GreyKernelAvailable(GreyKernel kernel);

// The widest kernel available; chosen once.
GreyKernel BestGreyKernel();

// Converts pixels 0 .. width - 1 of one 24-bit row in place (padding untouched) with the given
// kernel, which must be available.
void GreyRow24(uint8_t* row, int32_t width, GreyKernel kernel);

}  // namespace rastovec::enhance

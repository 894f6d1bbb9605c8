// Channel histograms of a picture: counts per value of red, green and blue.
#pragma once

#include "core/dib_image.h"
#include "core/variant.h"

#include <cstdint>

namespace rastovec::enhance {

// Counts every pixel's red, green and blue value into the three arrays (palette pictures by
// the colours their indices select). False, leaving the arrays as they are, when the picture
// has no pixel bits. Entries beyond 256 are cleared and stay 0. Counts are 32-bit and wrap
// around modulo 2^32 (rather than overflow) on pictures with over 2^31 pixels of one value.
// Plain reads every pixel with GetPixel; Fast (the default) counts by direct row access with
// the rows split over the worker threads, with identical results.
bool ComputeHistograms(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount,
                       int32_t* blue, int blueCount, core::Variant variant = core::Variant::Fast);
// The fast count gives false, with the arrays cleared, when memory for the workers' tasks runs
// out.

}  // namespace rastovec::enhance

// Test helper: byte-for-byte comparison of two pictures: info header, colour table and pixel
// rows (padding included).
#pragma once

#include "core/dib_image.h"

#include <cstdint>
#include <string>

namespace rastovec::testing {

// Empty when both pictures hold the same bytes, else where they first differ.
inline std::string FirstDifference(const core::DibImage& a, const core::DibImage& b) {
    if (a.GetInfoSize() != b.GetInfoSize()) return "info sizes differ";
    if (a.GetBitsSize() != b.GetBitsSize()) return "pixel block sizes differ";
    for (int32_t i = 0; i < a.GetInfoSize(); ++i)
        if (a.GetInfo()[i] != b.GetInfo()[i]) return "header or colour table byte " + std::to_string(i);
    for (int32_t i = 0; i < a.GetBitsSize(); ++i)
        if (a.GetBits()[i] != b.GetBits()[i]) return "pixel byte " + std::to_string(i);
    return {};
}

// Header, colour table and pixel bytes all equal.
inline bool SamePicture(const core::DibImage& a, const core::DibImage& b) { return FirstDifference(a, b).empty(); }

}  // namespace rastovec::testing

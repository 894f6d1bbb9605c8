// What the PNG and TIFF fuzz targets ask of every read: a refusal always says why and leaves no
// picture; a success leaves one that can be drawn (its corners, and the whole picture when it is
// small) and saved. Anything else aborts, which the fuzzer reports as a finding.
#pragma once

#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/memory_budget.h"
#include "imageio/picture_reader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace rastovec::fuzz {

// Picture-sized memory is capped by the memory budget, so a declared giant picture is refused
// by the reader's own out-of-memory path instead of allocated.
inline void CapScanReadMemory() { core::SetMemoryBudgetForTesting(uint64_t{64} << 20); }

inline void CheckScanRead(bool read, const core::DibImage& image, const imageio::PictureReadResult& result) {
    if (read == image.IsEmpty() || read != result.error.empty()) std::abort();
    if (!read) return;
    uint8_t r, g, b;
    image.GetPixel(1, 1, &r, &g, &b);
    image.GetPixel(image.GetWidth(), image.GetHeight(), &r, &g, &b);
    if (static_cast<int64_t>(image.GetWidth()) * image.GetHeight() <= 1 << 20) {
        std::vector<uint32_t> buffer(static_cast<size_t>(image.GetWidth()) * image.GetHeight() + 1);
        image.RenderRgb32(buffer.data(), image.GetWidth(), 0, image.GetHeight());
    }
    core::MemoryFile out;
    image.Write(out);
}

}  // namespace rastovec::fuzz

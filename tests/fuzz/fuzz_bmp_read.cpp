// libFuzzer target: any bytes given to the BMP reader are read or refused, never a crash; a
// picture that was read draws, and saves as a file that reads back as the same picture.
//   tests/fuzz/run-fuzzers.sh --minutes 10   (builds out/fuzz and runs every target)
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/image_palette.h"
#include "core/memory_budget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace rastovec::core;

// The reader asks the memory budget before it allocates the pixels, so this budget caps every
// run at a few megapixels (4 of 8 bits, 33 of 1 bit) without cutting any reader path short: a
// picture declared larger is refused as out of memory, one within it goes all the way through.
constexpr uint64_t kPixelBudget = 4u << 20;
// Rendered pixels per call: a band of rows at the top and one at the bottom, enough for every
// depth's whole-byte and last-byte paths (the per-pixel work would otherwise dominate a run).
constexpr int64_t kRenderPixels = 1 << 16;

// A broken promise of the reader or writer: libFuzzer records the input as a crash.
void Check(bool condition) {
    if (!condition) std::abort();
}

void RenderBands(const DibImage& image) {
    const int64_t width = image.GetWidth();
    const int64_t height = image.GetHeight();
    if (width == 0 || width > kRenderPixels) return;
    const int32_t rows = static_cast<int32_t>(std::min(height, kRenderPixels / width));
    std::vector<uint32_t> buffer(static_cast<size_t>(width * rows) + 1);
    image.RenderRgb32(buffer.data(), width, 0, rows);
    image.RenderRgb32(buffer.data(), width, image.GetHeight() - rows, rows);
}

// Write, then read the bytes written: the same size, depth, colour table and pixel bytes.
void CheckSaveReadsBack(const DibImage& image) {
    MemoryFile saved;
    Check(image.Write(saved));
    MemoryFile again(saved.Bytes());
    DibImage copy;
    Check(copy.Read(again));
    Check(!copy.WasReadShort());
    Check(copy.GetDimensions() == image.GetDimensions() && copy.GetBitCount() == image.GetBitCount());
    Check(copy.GetInfoSize() == image.GetInfoSize() && copy.GetBitsSize() == image.GetBitsSize());
    Check(std::memcmp(copy.GetInfo(), image.GetInfo(), static_cast<size_t>(image.GetInfoSize())) == 0);
    Check(std::memcmp(copy.GetBits(), image.GetBits(), static_cast<size_t>(image.GetBitsSize())) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetMemoryBudgetForTesting(kPixelBudget);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFile file(data, size);
    DibImage image;
    if (!image.Read(file)) {
        Check(image.IsEmpty() && *image.GetReadError() != '\0');
        return 0;
    }
    ImagePalette palette;
    Check(CreateImagePalette(palette, image));
    uint8_t r, g, b;
    image.GetPixel(1, 1, &r, &g, &b);
    image.GetPixel(image.GetWidth(), image.GetHeight(), &r, &g, &b);
    RenderBands(image);
    CheckSaveReadsBack(image);
    return 0;
}

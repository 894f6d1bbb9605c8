// libFuzzer target: any bytes given to the PNG reader are read into a picture or refused with
// a reason, never a crash, a jump out of the reader or a word printed. Picture-sized memory is
// capped by the memory budget, so a declared giant picture is refused instead of allocated.
//   cmake -B out/fuzz -DCMAKE_CXX_COMPILER=clang++ -DRASTOVEC_FUZZ=ON && out/fuzz/tests/fuzz/fuzz_png_read
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/memory_budget.h"
#include "imageio/picture_reader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rastovec::core::SetMemoryBudgetForTesting(uint64_t{64} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rastovec;
    core::DibImage image;
    imageio::PictureReadResult result;
    const bool read = imageio::ReadPngFromMemory(data, size, image, result);
    // A refusal always says why and leaves no picture; a success leaves one to draw and save.
    if (read == image.IsEmpty() || read != result.error.empty()) std::abort();
    if (read) {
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
    return 0;
}

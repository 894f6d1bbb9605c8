// libFuzzer target: any bytes given to the BMP reader are read or refused, never a crash.
//   cmake -B out/fuzz -DCMAKE_CXX_COMPILER=clang++ -DRASTOVEC_FUZZ=ON && out/fuzz/tests/fuzz/fuzz_bmp_read
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/image_palette.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rastovec::core;
    MemoryFile file(data, size);
    DibImage image;
    if (image.Read(file)) {
        ImagePalette palette;
        CreateImagePalette(palette, image);
        uint8_t r, g, b;
        image.GetPixel(1, 1, &r, &g, &b);
        image.GetPixel(image.GetWidth(), image.GetHeight(), &r, &g, &b);
        if (static_cast<int64_t>(image.GetWidth()) * image.GetHeight() <= 1 << 22) {
            std::vector<uint32_t> buffer(static_cast<size_t>(image.GetWidth()) * image.GetHeight() + 1);
            image.RenderRgb32(buffer.data(), image.GetWidth(), 0, image.GetHeight());
        }
        MemoryFile out;
        image.Write(out);
    }
    return 0;
}

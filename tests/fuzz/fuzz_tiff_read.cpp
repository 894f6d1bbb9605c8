// libFuzzer target: any bytes given to the TIFF reader are read into a picture or refused with
// a reason, never a crash or a word printed by libtiff. Picture-sized memory is
// capped by the memory budget, so a declared giant picture is refused instead of allocated.
//   cmake -B out/fuzz -DCMAKE_CXX_COMPILER=clang++ -DRASTOVEC_FUZZ=ON && out/fuzz/tests/fuzz/fuzz_tiff_read
#include "scan_read_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rastovec::fuzz::CapScanReadMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rastovec;
    core::DibImage image;
    imageio::PictureReadResult result;
    fuzz::CheckScanRead(imageio::ReadTiff(data, size, image, result), image, result);
    return 0;
}

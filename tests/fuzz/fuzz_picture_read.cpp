// libFuzzer target: the whole picture read that the batch tool and the desktop make
// (ops::ReadPicture: the format told by the first bytes, then the BMP, PNG or TIFF reader),
// under a memory budget the input chooses and from a file that can seek or one that cannot (a
// pipe). Every input is read into a picture or refused with a reason, never a crash, a jump out
// of a reader or a word printed; whatever the budget, a reader that asks for more is refused by
// its own out-of-memory path.
//
// The first two bytes choose: byte 0's low four bits the budget's scale (0: no memory at all,
// else 2^(11 + n) bytes, 4 KiB to 64 MiB), byte 1 a fraction of that scale more (so up to
// 128 MiB), byte 0's bit 4 a file that cannot seek. The file is the rest.
//   cmake -B out/fuzz -DCMAKE_CXX_COMPILER=clang++ -DRASTOVEC_FUZZ=ON && out/fuzz/tests/fuzz/fuzz_picture_read
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/memory_budget.h"
#include "ops/picture_ops.h"
#include "scan_read_check.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace rastovec;

// A file read as from a pipe: forward only, every seek refused.
class ForwardOnlyFile : public core::MemoryFile {
public:
    using core::MemoryFile::MemoryFile;
    bool Seek(int64_t) override { return false; }
};

// The budget bytes 0 and 1 choose.
uint64_t BudgetOf(uint8_t scale, uint8_t fraction) {
    const unsigned n = scale & 0x0f;
    if (n == 0) return 0;
    const uint64_t base = uint64_t{1} << (11 + n);
    return base + base * fraction / 256;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    core::SetMemoryBudgetForTesting(BudgetOf(data[0], data[1]));
    const bool forwardOnly = (data[0] & 0x10) != 0;
    core::MemoryFile seekable(data + 2, size - 2);
    ForwardOnlyFile pipe(data + 2, size - 2);
    core::BinaryFile& file = forwardOnly ? static_cast<core::BinaryFile&>(pipe) : seekable;
    core::DibImage image;
    ops::PictureInfo info;
    const ops::Result read = ops::ReadPicture(file, image, &info);
    // A refusal names its reason: the reader's own words reach the message.
    imageio::PictureReadResult seen;
    seen.error = read.Succeeded() ? "" : read.message.reason;
    if (!read.Succeeded() && seen.error.empty()) std::abort();
    fuzz::CheckScanRead(read.Succeeded(), image, seen);
    return 0;
}

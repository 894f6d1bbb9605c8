// libFuzzer target: any bytes given to the ARC reader are read or refused, never a crash.
#include "core/binary_file.h"
#include "vectorio/arc_reader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rastovec;
    core::MemoryFile file(data, size);
    vector::PolylineArray polylines;
    int64_t badLine = 0;
    vectorio::ReadArcRecords(file, polylines, &badLine);
    for (const auto& p : polylines) {
        p->GetBeginDirection();
        p->GetEndDirection();
    }
    return 0;
}

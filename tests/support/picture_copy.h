// Test helper: an exact copy of a picture (header, colour table and pixels) through the BMP
// writer and reader; the copy construction of the picture keeps only the pixels.
#pragma once

#include "core/binary_file.h"
#include "core/dib_image.h"

namespace rastovec::testing {

inline core::DibImage ExactCopy(const core::DibImage& image) {
    core::MemoryFile file;
    image.Write(file);
    core::MemoryFile in(file.Bytes());
    core::DibImage copy;
    copy.Read(in);
    return copy;
}

}  // namespace rastovec::testing

// The pictures a scan becomes: size limit, memory budget and the colour table of each kind.
#include "imageio/picture_builder.h"

#include "core/memory_budget.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <limits>

namespace rastovec::imageio {

namespace {
uint16_t DepthOf(PictureKind kind) {
    switch (kind) {
        case PictureKind::BlackWhite1: return 1;
        case PictureKind::Grey8:
        case PictureKind::Palette8: return 8;
        case PictureKind::Rgb24: return 24;
    }
    return 24;
}
}  // namespace

const char* ReaderText(unsigned stringId) {
    const char* text = core::LoadResString(stringId);
    return text ? text : "";
}

bool ReserveWorkingBuffer(uint64_t bytes, std::string& error) {
    if (core::FitsInMemory(bytes)) return true;
    error = ReaderText(res::IDS_SCAN_OUT_OF_MEMORY);
    return false;
}

bool CreatePicture(core::DibImage& image, uint64_t width, uint64_t height, PictureKind kind, std::string& error) {
    image.Clear();
    constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
    const uint16_t depth = DepthOf(kind);
    // The bound the BMP reader puts on a picture. Sides are checked first so the stride cannot
    // overflow.
    if (width > kMax || height > kMax ||
        core::bmp::PixelBlockSize(core::bmp::Stride(static_cast<int64_t>(width), depth), static_cast<int64_t>(height)) < 0) {
        error = ReaderText(res::IDS_SCAN_PICTURE_TOO_LARGE);
        return false;
    }
    if (!image.Create(static_cast<int32_t>(width), static_cast<int32_t>(height), depth)) {
        error = ReaderText(res::IDS_SCAN_OUT_OF_MEMORY);
        return false;
    }
    if (kind == PictureKind::BlackWhite1) {
        image.SetColorTableEntry(0, 0, 0, 0);
        image.SetColorTableEntry(1, 255, 255, 255);
    } else if (kind == PictureKind::Grey8) {
        for (int i = 0; i < 256; ++i) {
            const auto g = static_cast<uint8_t>(i);
            image.SetColorTableEntry(i, g, g, g);
        }
    }
    return true;
}

}  // namespace rastovec::imageio

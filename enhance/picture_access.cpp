// Row access to a picture for the raster engines: grey and ink rasters filled from the picture's
// rows, and two-tone rasters written back, rows on worker threads.
#include "enhance/picture_access.h"

#include "core/parallel.h"
#include "enhance/grey_threshold.h"
#include "enhance/grey_threshold_rows.h"

#include <array>
#include <cstring>
#include <vector>

namespace rastovec::enhance {

namespace {

// Rows of a range handed to one worker at the least: a few tens of microseconds of work.
int64_t RowsPerThread(int32_t width) { return std::max<int64_t>(1, (int64_t{1} << 16) / std::max<int32_t>(1, width)); }

// A byte value for each palette index.
std::array<uint8_t, 256> IndexTable(const core::DibImage& image, bool ink) {
    std::array<uint8_t, 256> table{};
    const uint8_t* colours = image.GetColorTable();
    const int entries = 1 << image.GetBitCount();
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = colours + 4 * i;
        table[i] = ink ? (IsInkColour(e[2], e[1], e[0]) ? 1 : 0) : GreyValue(e[2], e[1], e[0]);
    }
    return table;
}

// Fills raster rows [from, to) from a palette picture through the index table.
void FillPaletteRows(const core::DibImage& image, const std::array<uint8_t, 256>& table, uint8_t* raster,
                     int64_t from, int64_t to) {
    const int32_t width = image.GetWidth();
    const unsigned depth = image.GetBitCount();
    for (int64_t r = from; r < to; ++r) {
        const uint8_t* bits = image.RowBits(static_cast<int32_t>(r) + 1);
        uint8_t* cells = raster + r * width;
        if (depth == 8) {
            for (int32_t c = 0; c < width; ++c) cells[c] = table[bits[c]];
        } else {
            for (int32_t c = 0; c < width; ++c) cells[c] = table[core::DibImage::IndexAt(bits, depth, c)];
        }
    }
}

}  // namespace

bool HasReadablePixels(const core::DibImage& image) {
    if (image.IsEmpty() || image.GetBits() == nullptr) return false;
    const unsigned depth = image.GetBitCount();
    if (depth == 24) return true;
    if (depth != 1 && depth != 4 && depth != 8) return false;
    return image.GetColorTable() != nullptr &&
           image.GetInfoSize() >= core::bmp::kInfoHeaderSize + 4 * (1 << depth);
}

TwoTone TwoToneOf(const core::DibImage& image) {
    TwoTone tones;
    if (image.GetBitCount() == 24) return tones;
    const std::array<uint8_t, 256> grey = IndexTable(image, false);
    const int entries = 1 << image.GetBitCount();
    tones.nDark = tones.nLight = 0;
    for (int i = 1; i < entries; ++i) {
        if (grey[i] < grey[tones.nDark]) tones.nDark = i;
        if (grey[i] > grey[tones.nLight]) tones.nLight = i;
    }
    return tones;
}

void FillGreyRaster(const core::DibImage& image, uint8_t* raster) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (image.GetBitCount() != 24) {
        const std::array<uint8_t, 256> table = IndexTable(image, false);
        core::ParallelFor(0, height, RowsPerThread(width),
                          [&](int64_t from, int64_t to) { FillPaletteRows(image, table, raster, from, to); });
        return;
    }
    const RowUnit unit = BestRowUnit();
    core::ParallelFor(0, height, RowsPerThread(width), [&](int64_t from, int64_t to) {
        // The grey kernel works in place: each row is converted in a copy, then every third byte taken.
        std::vector<uint8_t> copy(3 * static_cast<size_t>(width));
        for (int64_t r = from; r < to; ++r) {
            std::memcpy(copy.data(), image.RowBits(static_cast<int32_t>(r) + 1), copy.size());
            GreyRow24(copy.data(), width, unit);
            uint8_t* cells = raster + r * width;
            for (int32_t c = 0; c < width; ++c) cells[c] = copy[3 * static_cast<size_t>(c)];
        }
    });
}

void FillInkRaster(const core::DibImage& image, uint8_t* raster) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (image.GetBitCount() != 24) {
        const std::array<uint8_t, 256> table = IndexTable(image, true);
        core::ParallelFor(0, height, RowsPerThread(width),
                          [&](int64_t from, int64_t to) { FillPaletteRows(image, table, raster, from, to); });
        return;
    }
    core::ParallelFor(0, height, RowsPerThread(width), [&](int64_t from, int64_t to) {
        for (int64_t r = from; r < to; ++r) {
            const uint8_t* p = image.RowBits(static_cast<int32_t>(r) + 1);
            uint8_t* cells = raster + r * width;
            for (int32_t c = 0; c < width; ++c, p += 3) cells[c] = IsInkColour(p[2], p[1], p[0]) ? 1 : 0;
        }
    });
}

void WriteTwoTone(core::DibImage& image, const uint8_t* raster) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    const unsigned depth = image.GetBitCount();
    const TwoTone tones = TwoToneOf(image);
    core::ParallelFor(0, height, RowsPerThread(width), [&](int64_t from, int64_t to) {
        for (int64_t r = from; r < to; ++r) {
            uint8_t* bits = image.RowBits(static_cast<int32_t>(r) + 1);
            const uint8_t* cells = raster + r * width;
            if (depth == 24) {
                for (int32_t c = 0; c < width; ++c) {
                    const uint8_t v = cells[c] ? 0 : 255;
                    uint8_t* p = bits + 3 * static_cast<int64_t>(c);
                    p[0] = v;
                    p[1] = v;
                    p[2] = v;
                }
            } else if (depth == 8) {
                const auto dark = static_cast<uint8_t>(tones.nDark), light = static_cast<uint8_t>(tones.nLight);
                for (int32_t c = 0; c < width; ++c) bits[c] = cells[c] ? dark : light;
            } else {
                for (int32_t c = 0; c < width; ++c)
                    core::DibImage::StoreIndexAt(bits, depth, c,
                                                 static_cast<unsigned>(cells[c] ? tones.nDark : tones.nLight));
            }
        }
    });
}

}  // namespace rastovec::enhance

// Builds BMP files byte by byte for tests, so each header field can be set to what a test needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rastovec::testing {

struct BmpFields {
    uint16_t type = 0x4D42;
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t depth = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xRes = 2835;
    int32_t yRes = 2835;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
    int32_t dataOffset = -1;  // -1: right after the header and table
};

inline void Put(std::vector<uint8_t>& v, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// File header, info header, then `table` (bytes as given) and `pixels` (bytes as given).
inline std::vector<uint8_t> MakeBmp(const BmpFields& f, const std::vector<uint8_t>& table,
                                    const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> v;
    const uint32_t offset = f.dataOffset >= 0 ? static_cast<uint32_t>(f.dataOffset)
                                              : static_cast<uint32_t>(14 + 40 + table.size());
    Put(v, f.type, 2);
    Put(v, static_cast<uint32_t>(14 + 40 + table.size() + pixels.size()), 4);
    Put(v, 0, 4);
    Put(v, offset, 4);
    Put(v, f.headerSize, 4);
    Put(v, static_cast<uint32_t>(f.width), 4);
    Put(v, static_cast<uint32_t>(f.height), 4);
    Put(v, f.planes, 2);
    Put(v, f.depth, 2);
    Put(v, f.compression, 4);
    Put(v, f.sizeImage, 4);
    Put(v, static_cast<uint32_t>(f.xRes), 4);
    Put(v, static_cast<uint32_t>(f.yRes), 4);
    Put(v, f.colorsUsed, 4);
    Put(v, f.colorsImportant, 4);
    v.insert(v.end(), table.begin(), table.end());
    while (v.size() < offset) v.push_back(0);
    v.insert(v.end(), pixels.begin(), pixels.end());
    return v;
}

// A colour table of n entries (blue, green, red, 0) with entry i = grey level i * step.
inline std::vector<uint8_t> GreyTable(int n, int step) {
    std::vector<uint8_t> t(static_cast<size_t>(4 * n), 0);
    for (int i = 0; i < n; ++i) t[4 * i] = t[4 * i + 1] = t[4 * i + 2] = static_cast<uint8_t>(i * step);
    return t;
}

}  // namespace rastovec::testing

// Test helper: little-endian TIFF files laid out byte by byte, for the hostile and damaged
// files no other program writes (a tile far larger than its picture, a directory at the far
// end of a sparse file, a broken next-page pointer).
#pragma once

#include <cstdint>
#include <vector>

namespace rastovec::testing {

enum : uint16_t { kTiffShort = 3, kTiffLong = 4 };

struct TiffTag {
    uint16_t tag;
    uint16_t type;  // kTiffShort or kTiffLong
    std::vector<uint32_t> values;
};

// A piece of a file: these bytes at this offset (a sparse file leaves the rest a hole).
struct FilePiece {
    uint64_t offset;
    std::vector<uint8_t> bytes;
};

namespace detail {
inline void Put16(std::vector<uint8_t>& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
inline void Put32(std::vector<uint8_t>& out, uint32_t v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }
}  // namespace detail

// The header and `data` from offset 8, then the directory of `tags` (in ascending order) at
// `ifdAt` (0: just after the data) with `nextIfd` as its next-directory pointer. Values that do
// not fit in their entry follow the directory.
inline std::vector<FilePiece> LayTiff(const std::vector<TiffTag>& tags, const std::vector<uint8_t>& data,
                                      uint32_t ifdAt = 0, uint32_t nextIfd = 0) {
    using detail::Put16, detail::Put32;
    if (ifdAt == 0) ifdAt = static_cast<uint32_t>((8 + data.size() + 1) & ~size_t{1});
    std::vector<uint8_t> head = {'I', 'I', 42, 0};
    Put32(head, ifdAt);
    head.insert(head.end(), data.begin(), data.end());
    std::vector<uint8_t> ifd, extra;
    const uint32_t extraAt = ifdAt + 2 + 12 * static_cast<uint32_t>(tags.size()) + 4;
    Put16(ifd, static_cast<uint32_t>(tags.size()));
    for (const TiffTag& t : tags) {
        Put16(ifd, t.tag), Put16(ifd, t.type), Put32(ifd, static_cast<uint32_t>(t.values.size()));
        const size_t size = t.values.size() * (t.type == kTiffShort ? 2 : 4);
        std::vector<uint8_t> value;
        for (uint32_t v : t.values) t.type == kTiffShort ? Put16(value, v) : Put32(value, v);
        if (size <= 4) {
            value.resize(4, 0);
            ifd.insert(ifd.end(), value.begin(), value.end());
        } else {
            Put32(ifd, extraAt + static_cast<uint32_t>(extra.size()));
            extra.insert(extra.end(), value.begin(), value.end());
        }
    }
    Put32(ifd, nextIfd);
    ifd.insert(ifd.end(), extra.begin(), extra.end());
    if (ifdAt == ((8 + data.size() + 1) & ~size_t{1})) {
        head.resize(ifdAt, 0);
        head.insert(head.end(), ifd.begin(), ifd.end());
        return {{0, head}};
    }
    return {{0, head}, {ifdAt, ifd}};
}

// The pieces as one file, holes filled with zeros.
inline std::vector<uint8_t> Flatten(const std::vector<FilePiece>& pieces) {
    std::vector<uint8_t> out;
    for (const FilePiece& p : pieces) {
        if (out.size() < p.offset + p.bytes.size()) out.resize(p.offset + p.bytes.size(), 0);
        std::copy(p.bytes.begin(), p.bytes.end(), out.begin() + static_cast<ptrdiff_t>(p.offset));
    }
    return out;
}

// The tags of a one-strip picture: width × height, `bits` per sample, `compression`,
// `photometric`, the strip of `stripBytes` at offset 8.
inline std::vector<TiffTag> OneStripTags(uint32_t width, uint32_t height, uint32_t bits, uint32_t compression,
                                         uint32_t photometric, uint32_t stripBytes) {
    return {{256, kTiffLong, {width}},      {257, kTiffLong, {height}},      {258, kTiffShort, {bits}},
            {259, kTiffShort, {compression}}, {262, kTiffShort, {photometric}}, {273, kTiffLong, {8}},
            {277, kTiffShort, {1}},          {278, kTiffLong, {height}},      {279, kTiffLong, {stripBytes}}};
}

// A G4 strip of `rows` white rows `width` wide: each row is one vertical-0 code (a single 1
// bit) against the white row above it, then the end-of-block mark.
inline std::vector<uint8_t> WhiteG4(uint32_t width, uint32_t rows) {
    (void)width;
    std::vector<uint8_t> data((uint64_t{rows} + 7) / 8, 0xFF);
    if (rows % 8) data.back() = static_cast<uint8_t>(0xFF << (8 - rows % 8));
    // Two EOL codes (000000000001 twice), from the next byte on.
    for (uint8_t b : {0x00, 0x10, 0x01}) data.push_back(b);
    return data;
}

}  // namespace rastovec::testing

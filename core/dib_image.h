// DibImage: the document's picture, held in memory exactly as the body of a BMP file: the
// 40-byte info header, the colour table for palette pictures, and bottom-up rows padded to a
// multiple of 4 bytes. Pixels are addressed by 1-based column and row counted from the top-left.
//
//   memory row 0  = picture row H (bottom)      stride = ((width * depth + 31) / 32) * 4
//   memory row H-1 = picture row 1 (top)        pixel (x, y) lives in memory row H - y
#pragma once

#include "core/binary_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rastovec::core {

struct ImageSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const ImageSize&) const = default;
};

// Offsets of the info header's fields, counted from the start of the 40-byte header.
namespace bmp {
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr uint16_t kTypeBM = 0x4D42;
constexpr int kOffSize = 0, kOffWidth = 4, kOffHeight = 8, kOffPlanes = 12, kOffBitCount = 14,
              kOffCompression = 16, kOffSizeImage = 20, kOffXPelsPerMeter = 24, kOffYPelsPerMeter = 28,
              kOffClrUsed = 32, kOffClrImportant = 36;
// Bytes in one row of a picture of this width and depth; negative or oversized inputs give
// values the callers test for.
constexpr int64_t Stride(int64_t width, int64_t depth) { return ((width * depth + 31) / 32) * 4; }
// Bytes of the pixel block of `height` rows of `stride` bytes (both not negative), or -1 when
// that is more than the 32-bit size an image keeps: the one bound on a picture's size.
int64_t PixelBlockSize(int64_t stride, int64_t height);
}  // namespace bmp

class DibImage {
public:
    DibImage() = default;
    virtual ~DibImage();
    // A pixel backup: the 40-byte header (no colour table) and a duplicate of the pixel bytes.
    // It serves only as the source of RestoreBits. When the machine cannot give the memory for
    // the duplicate, the backup is empty.
    DibImage(const DibImage& other);
    DibImage& operator=(const DibImage&) = delete;
    DibImage(DibImage&& other) noexcept;
    DibImage& operator=(DibImage&& other) noexcept;

    // Reads a BMP file from the file's current position. On failure the image is empty and the
    // result false: not "BM", a header other than 40 bytes, any compression, a negative width
    // or height, a depth other than 1, 4, 8, 16, 24, 32, pixel data larger than 2 GiB, or no
    // memory. Bytes a short file does not supply are 0.
    virtual bool Read(BinaryFile& file);
    // Writes the picture as a BMP file; false when the file layer fails or the image is empty.
    virtual bool Write(BinaryFile& file) const;

    bool IsEmpty() const { return m_pInfo == nullptr; }
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    uint16_t GetBitCount() const;
    ImageSize GetDimensions() const { return {GetWidth(), GetHeight()}; }
    uint8_t* GetBits() { return m_pBits.get(); }
    const uint8_t* GetBits() const { return m_pBits.get(); }
    // The colour table (entries blue, green, red, reserved), or null when the image has none.
    uint8_t* GetColorTable();
    const uint8_t* GetColorTable() const;
    // The header's colours-used count when it is not 0, otherwise 2 to the power of the depth.
    uint32_t GetColorCount() const;
    int32_t GetBitsSize() const { return m_nBitsSize; }
    int32_t GetStride() const;
    // The info header and colour table as held (for writers and tests).
    const uint8_t* GetInfo() const { return m_pInfo.get(); }
    int32_t GetInfoSize() const { return m_nInfoSize; }
    uint32_t GetInfoField32(int offset) const;
    uint16_t GetInfoField16(int offset) const;

    // Pixel access; false (storing or changing nothing) outside the picture, on an empty image
    // or for depths other than 1, 4, 8 and 24.
    bool GetPixel(int32_t x, int32_t y, uint8_t* red, uint8_t* green, uint8_t* blue) const;
    // Palette pictures store the first table entry with exactly this colour; false when none.
    bool SetPixel(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue);
    // As SetPixel, but searches the caller's table of 2^depth entries instead of the picture's.
    bool SetPixelFromTable(int32_t x, int32_t y, const uint8_t* table, uint8_t red, uint8_t green, uint8_t blue);
    // Copies the pixel bytes of a backup of the same picture back; always true.
    bool RestoreBits(const DibImage* saved);
    // A whole copy of `other`: header, colour table and pixels. False, this picture unchanged,
    // when the memory for it cannot be had.
    bool CopyFrom(const DibImage& other);
    // The bytes the picture holds: header, colour table and pixels.
    uint64_t HeldBytes() const { return static_cast<uint64_t>(m_nInfoSize) + static_cast<uint64_t>(m_nBitsSize); }

    // Fills rows [yTop, yTop + rows) of the picture (0-based from the top) into a top-down
    // buffer of 32-bit pixels 0xFFRRGGBB, dstStride pixels apart. This is what the view draws.
    void RenderRgb32(uint32_t* dst, ptrdiff_t dstStride, int32_t yTop, int32_t rows) const;
    // Whether a buffer for `rows` rendered rows of the whole width (4 bytes a pixel) fits in
    // what the machine can give now; the view asks before it allocates its rendered copy.
    bool CanRenderRgb32(int32_t rows) const;

    // Direct row access for fast kernels: the bytes of picture row y (1-based from the top).
    uint8_t* RowBits(int32_t y) { return m_pBits.get() + static_cast<ptrdiff_t>(GetHeight() - y) * GetStride(); }
    const uint8_t* RowBits(int32_t y) const { return m_pBits.get() + static_cast<ptrdiff_t>(GetHeight() - y) * GetStride(); }

    // The palette index of 0-based column c in a row of a 1-, 4- or 8-bit picture, and storing
    // one (a 4-bit store changes only its nibble, a 1-bit store only its bit).
    static unsigned IndexAt(const uint8_t* row, unsigned depth, int32_t c) {
        if (depth == 8) return row[c];
        if (depth == 4) return (c & 1) ? (row[c >> 1] & 0x0Fu) : (row[c >> 1] >> 4);
        return (row[c >> 3] >> (7 - (c & 7))) & 1u;
    }
    static void StoreIndexAt(uint8_t* row, unsigned depth, int32_t c, unsigned index) {
        if (depth == 8) {
            row[c] = static_cast<uint8_t>(index);
        } else if (depth == 4) {
            uint8_t& b = row[c >> 1];
            b = (c & 1) ? static_cast<uint8_t>((b & 0xF0) | index) : static_cast<uint8_t>((b & 0x0F) | (index << 4));
        } else {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (c & 7));
            uint8_t& b = row[c >> 3];
            b = index ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
        }
    }

    // Builds a picture in memory (for tests, generators and the batch tool). Depth 1, 4, 8 or
    // 24; the colour table starts zeroed. False when the size is not allowed.
    bool Create(int32_t width, int32_t height, uint16_t depth);
    void SetColorTableEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
    // Sets the resolution the header records, in pixels per metre across and down (Create
    // records 300 dpi); nothing happens to an empty image.
    void SetPelsPerMeter(uint32_t x, uint32_t y);

    void Clear();
    // Why the last Read refused the file ("" after a successful read).
    const char* GetReadError() const { return m_szReadError; }
    // Whether the last Read ran out of file before the colour table or the pixel data its
    // header announces was complete (what was missing reads as 0).
    bool WasReadShort() const { return m_bReadShort; }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const;
    };
    bool HasPixelAccess() const;
    bool Refuse(const char* reason);
    bool StoreIndex(int32_t x, int32_t y, const uint8_t* table, uint8_t red, uint8_t green, uint8_t blue);
    bool AllocateBits(int64_t size);

    std::unique_ptr<uint8_t[]> m_pInfo;
    std::unique_ptr<uint8_t, FreeDeleter> m_pBits;
    int32_t m_nBitsSize = 0;
    int32_t m_nInfoSize = 0;
    const char* m_szReadError = "";
    bool m_bReadShort = false;
};

}  // namespace rastovec::core

// DibImage: BMP reading and writing, accessors, pixel access and the drawing buffer.
#include "core/dib_image.h"

#include "core/memory_budget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace rastovec::core {

namespace {

// Turns BMP bytes into two owned blocks, the info header with its colour table and the pixel bits,
// and reads, changes, renders and writes pictures from them. Loading and creation check the sizes
// first, then allocate the info block, then the bits. Width, height and depth are not cached but
// decoded from the info block at each question, so changing a header field changes how the pixel
// block is walked. Files of 16 and 32 bits a pixel become 24-bit on loading, so the pixel code
// handles depths 1, 4, 8 and 24 only.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit. The bytes 28 00 00 00 give 40 on a host of either byte order.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// These are the depths whose pixels are table indexes; their table has 2^d entries of 4 bytes.
bool IsPaletteDepth(unsigned d) { return d == 1 || d == 4 || d == 8; }


// Whatever the file does not supply stays as it was; the callers zero their buffers first.
size_t ReadFully(BinaryFile& file, void* buffer, size_t count) { return file.Read(buffer, count); }

// The file as Read sees it, noting whether any read delivered fewer bytes than asked for.
class ShortReadWatch : public BinaryFile {
public:
    // The flag belongs to the caller and is only ever set here, so it must be cleared beforehand;
    // the file and the flag must both outlive the watch.
    ShortReadWatch(BinaryFile& file, bool& bShort) : m_file(file), m_bShort(bShort) {}
    int64_t GetPosition() const override { return m_file.GetPosition(); }
    size_t Read(void* buffer, size_t count) override {
        const size_t n = m_file.Read(buffer, count);
        if (n < count) m_bShort = true;
        return n;
    }
    bool Seek(int64_t offset) override { return m_file.Seek(offset); }
    bool Write(const void* buffer, size_t count) override { return m_file.Write(buffer, count); }

private:
    BinaryFile& m_file;
    bool& m_bShort;
};

}  // namespace

// Returns -1 for a block the image cannot hold, while 0 is a valid size. A stride of 65536 with
// 32767 rows gives 2147418112 and passes; one row more gives 2^31, one above the 32-bit limit, and
// yields -1.
int64_t bmp::PixelBlockSize(int64_t stride, int64_t height) {
    // Checked before the casts below, which would turn a negative value into a huge unsigned one.
    if (stride < 0 || height < 0) return -1;
    const uint64_t bytes = MulSize(static_cast<uint64_t>(stride), static_cast<uint64_t>(height));
    return bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int64_t>(bytes);
}

// The bits come from calloc, so they must go back through free; delete would be undefined.
void DibImage::FreeDeleter::operator()(uint8_t* p) const { std::free(p); }

DibImage::~DibImage() = default;

// Makes a pixel backup: the fixed header and the bits, without the colour table. A palette picture
// copied this way can feed RestoreBits but has no pixel access and cannot be written; CopyFrom
// makes the full copy.
DibImage::DibImage(const DibImage& other) {
    if (other.IsEmpty()) return;
    m_pInfo.reset(new (std::nothrow) uint8_t[bmp::kInfoHeaderSize]);
    if (!m_pInfo) return;
    std::memcpy(m_pInfo.get(), other.m_pInfo.get(), bmp::kInfoHeaderSize);
    m_nInfoSize = bmp::kInfoHeaderSize;
    if (other.m_pBits) {
        // Without memory the backup stays empty; restoring from it then changes nothing.
        if (!AllocateBits(other.m_nBitsSize)) {
            // Drops the header already copied, so no header is left behind without its pixels.
            Clear();
            return;
        }
        std::memcpy(m_pBits.get(), other.m_pBits.get(), static_cast<size_t>(other.m_nBitsSize));
    }
}

DibImage::DibImage(DibImage&& other) noexcept
    : m_pInfo(std::move(other.m_pInfo)),
      m_pBits(std::move(other.m_pBits)),
      m_nBitsSize(other.m_nBitsSize),
      m_nInfoSize(other.m_nInfoSize) {
    // Moving empties the pointers but not these plain numbers. A stale info size would make
    // GetColorTable compute an address from a null pointer.
    other.m_nBitsSize = 0;
    other.m_nInfoSize = 0;
}

DibImage& DibImage::operator=(DibImage&& other) noexcept {
    // Without this test a self-move would keep the blocks but set their sizes to 0.
    if (this != &other) {
        m_pInfo = std::move(other.m_pInfo);
        m_pBits = std::move(other.m_pBits);
        m_nBitsSize = other.m_nBitsSize;
        m_nInfoSize = other.m_nInfoSize;
        other.m_nBitsSize = 0;
        other.m_nInfoSize = 0;
    }
    return *this;
}

bool DibImage::CopyFrom(const DibImage& other) {
    if (this == &other) return true;
    if (other.IsEmpty()) {
        Clear();
        return true;
    }
    // The copy is built aside and moved in only when complete, so running out of memory leaves
    // this picture as it was.
    DibImage copy;
    copy.m_pInfo.reset(new (std::nothrow) uint8_t[static_cast<size_t>(other.m_nInfoSize)]);
    if (!copy.m_pInfo) return false;
    std::memcpy(copy.m_pInfo.get(), other.m_pInfo.get(), static_cast<size_t>(other.m_nInfoSize));
    copy.m_nInfoSize = other.m_nInfoSize;
    if (other.m_pBits) {
        if (!copy.AllocateBits(other.m_nBitsSize)) return false;
        // Copying one byte for a size of 0 stays in bounds, because AllocateBits gives every block
        // at least one byte.
        std::memcpy(copy.m_pBits.get(), other.m_pBits.get(), static_cast<size_t>(std::max(other.m_nBitsSize, 1)));
    }
    *this = std::move(copy);
    return true;
}

bool DibImage::Refuse(const char* reason) {
    // Clear must come first, as it empties the reason set on the next line. It also resets the
    // short-read mark.
    Clear();
    m_szReadError = reason;
    return false;
}

void DibImage::Clear() {
    m_szReadError = "";
    m_bReadShort = false;
    m_pInfo.reset();
    m_pBits.reset();
    m_nBitsSize = 0;
    m_nInfoSize = 0;
}

bool DibImage::AllocateBits(int64_t size) {
    // calloc hands out zeroed pages without touching them, so bytes a short file does not
    // supply are 0 at no cost. One byte at least, so a picture without pixels still has bits.
    // The pages are promised, not yet given: a size the machine cannot back is refused here,
    // before the first write to it would end the process.
    const uint64_t bytes = size > 0 ? static_cast<uint64_t>(size) : 1;
    if (!FitsInMemory(bytes)) return false;
    void* p = std::calloc(static_cast<size_t>(bytes), 1);
    if (!p) return false;
    // The old block is released only here, after the new one exists, so a refusal leaves the
    // earlier bits in place.
    m_pBits.reset(static_cast<uint8_t*>(p));
    // Keeps the size asked for, not the one byte minimum. The cast relies on callers passing sizes
    // that already fit 32 bits, from PixelBlockSize or from another image.
    m_nBitsSize = static_cast<int32_t>(size);
    return true;
}

// Without an info block every field reads as 0, so an empty picture has width, height and depth 0.
// The offset is not checked against the block.
uint32_t DibImage::GetInfoField32(int offset) const { return m_pInfo ? Get32(m_pInfo.get() + offset) : 0; }
uint16_t DibImage::GetInfoField16(int offset) const { return m_pInfo ? Get16(m_pInfo.get() + offset) : 0; }
int32_t DibImage::GetWidth() const { return static_cast<int32_t>(GetInfoField32(bmp::kOffWidth)); }
int32_t DibImage::GetHeight() const { return static_cast<int32_t>(GetInfoField32(bmp::kOffHeight)); }
uint16_t DibImage::GetBitCount() const { return GetInfoField16(bmp::kOffBitCount); }
int32_t DibImage::GetStride() const { return static_cast<int32_t>(bmp::Stride(GetWidth(), GetBitCount())); }

// Null for a 24-bit picture and for a pixel backup, whose info block ends with the header.
uint8_t* DibImage::GetColorTable() {
    return m_nInfoSize > bmp::kInfoHeaderSize ? m_pInfo.get() + bmp::kInfoHeaderSize : nullptr;
}
const uint8_t* DibImage::GetColorTable() const {
    return m_nInfoSize > bmp::kInfoHeaderSize ? m_pInfo.get() + bmp::kInfoHeaderSize : nullptr;
}

// A nonzero count in the header is returned as it stands; otherwise the depth decides, 8 giving
// 256. The table's real extent follows from m_nInfoSize, not from this number.
uint32_t DibImage::GetColorCount() const {
    if (!m_pInfo) return 0;
    uint32_t used = GetInfoField32(bmp::kOffClrUsed);
    if (used != 0) return used;
    unsigned depth = GetBitCount();
    // Shifting a 32-bit 1 by 32 or more is undefined, so such depths answer 0.
    return depth >= 32 ? 0 : (1u << depth);
}

bool DibImage::Read(BinaryFile& source) {
    Clear();
    ShortReadWatch file(source, m_bReadShort);
    // The pixel offset in the file header counts from the start of the BMP, which need not be the
    // start of the file.
    const int64_t p0 = file.GetPosition();

    // Zeroed, so a file too short for its header fails the type test instead of being judged on
    // leftover bytes.
    uint8_t fileHeader[bmp::kFileHeaderSize] = {};
    ReadFully(file, fileHeader, sizeof fileHeader);
    if (Get16(fileHeader) != bmp::kTypeBM) return Refuse("not a BMP file");
    const uint32_t bitsOffset = Get32(fileHeader + 10);

    uint8_t info[bmp::kInfoHeaderSize] = {};
    ReadFully(file, info, sizeof info);
    if (Get32(info + bmp::kOffSize) != bmp::kInfoHeaderSize) return Refuse("info header is not the 40-byte kind");
    if (Get32(info + bmp::kOffCompression) != 0) return Refuse("compressed pixel data");

    const unsigned fileDepth = Get16(info + bmp::kOffBitCount);
    if (!(IsPaletteDepth(fileDepth) || fileDepth == 16 || fileDepth == 24 || fileDepth == 32))
        return Refuse("unsupported bits per pixel");
    const int32_t width = static_cast<int32_t>(Get32(info + bmp::kOffWidth));
    const int32_t height = static_cast<int32_t>(Get32(info + bmp::kOffHeight));
    if (height < 0) return Refuse("top-down rows (negative height)");
    if (width < 0) return Refuse("negative width");

    // From here fileDepth describes the rows in the file and depth the rows in memory; they differ
    // for 16 and 32 bits only.
    unsigned depth = fileDepth;
    int32_t infoSize = bmp::kInfoHeaderSize;
    if (IsPaletteDepth(fileDepth)) {
        // Room for the full table whatever colour count the header gives: 8, 64 or 1024 bytes for
        // depths 1, 4 and 8, so an 8-bit info block is 1064 bytes.
        infoSize += 4 * (1 << fileDepth);
    } else if (fileDepth != 24) {
        depth = 24;
        // The kept header must describe the converted rows, since the stride, the pixel access and
        // Write all take the depth from it.
        Put16(info + bmp::kOffBitCount, 24);
    }

    // The pixel block must fit the 32-bit size the image keeps. A width and a height near 2^31
    // overflow even 64 bits (up to 4 bytes a pixel), so the product saturates instead of
    // wrapping to a small or negative size that would pass this test.
    const int64_t stride = bmp::Stride(width, depth);
    const int64_t bitsSize = bmp::PixelBlockSize(stride, height);
    if (bitsSize < 0) return Refuse("picture too large");

    // The trailing parentheses zero the block, so table entries the file does not supply are
    // black.
    m_pInfo.reset(new (std::nothrow) uint8_t[static_cast<size_t>(infoSize)]());
    if (!m_pInfo) return Refuse("out of memory");
    m_nInfoSize = infoSize;
    std::memcpy(m_pInfo.get(), info, sizeof info);
    // Reads all 2^depth entries. If the file's table is shorter, the spare entries receive
    // whatever follows it; the seek below goes by the header's offset, so the pixels still start
    // at the right place.
    if (infoSize > bmp::kInfoHeaderSize)
        ReadFully(file, m_pInfo.get() + bmp::kInfoHeaderSize, static_cast<size_t>(infoSize - bmp::kInfoHeaderSize));

    if (!AllocateBits(bitsSize)) return Refuse("out of memory");
    // An offset beyond the file reads nothing, which leaves the pixels 0; a file that cannot
    // get there at all (a pipe asked to go back) has no pixels to give.
    if (!file.Seek(p0 + static_cast<int64_t>(bitsOffset))) return Refuse("cannot reach the pixel data");

    if (fileDepth == depth) {
        // At equal depth the rows have the same layout in the file and in memory, so one read
        // takes them all.
        ReadFully(file, m_pBits.get(), static_cast<size_t>(bitsSize));
        return true;
    }
    // A picture without pixels has no rows to convert, however many its header counts.
    if (width == 0 || height == 0) return true;

    // 16- and 32-bit files: convert row by row into 24-bit memory rows. The file row buffer
    // comes on top of the pixels (up to 4 bytes a pixel against the 3 held).
    const int64_t fileStride = bmp::Stride(width, fileDepth);
    if (!FitsInMemory(static_cast<uint64_t>(fileStride))) return Refuse("out of memory");
    std::vector<uint8_t> row;
    try {
        row.resize(static_cast<size_t>(fileStride));
    } catch (const std::bad_alloc&) {
        return Refuse("out of memory");
    }
    const size_t pixels = static_cast<size_t>(width);
    for (int32_t r = 0; r < height; ++r) {
        // Cleared for each row, so a partly delivered row ends in zeros and not in pixels of the
        // row before.
        std::fill(row.begin(), row.end(), 0);
        // At the end of the data the remaining rows are already 0, and stopping here avoids
        // looping through all the rows a header may claim.
        if (ReadFully(file, row.data(), row.size()) == 0) break;
        // Output rows advance by the 24-bit stride, while the reads advance by the file's own.
        uint8_t* out = m_pBits.get() + static_cast<int64_t>(r) * stride;
        if (fileDepth == 32) {
            for (size_t c = 0; c < pixels; ++c) {
                // Both layouts store blue, green, red; the fourth byte of each 32-bit pixel is
                // dropped.
                out[3 * c] = row[4 * c];
                out[3 * c + 1] = row[4 * c + 1];
                out[3 * c + 2] = row[4 * c + 2];
            }
        } else {
            for (size_t c = 0; c < pixels; ++c) {
                // Five bits a channel, blue lowest, the top bit ignored. The shift by 3 leaves the
                // low bits 0, so 0x7C00 becomes red 248, green 0, blue 0, and full intensity is
                // 248, not 255.
                const unsigned w = Get16(&row[2 * c]);
                out[3 * c] = static_cast<uint8_t>((w & 0x1F) << 3);
                out[3 * c + 1] = static_cast<uint8_t>(((w >> 5) & 0x1F) << 3);
                out[3 * c + 2] = static_cast<uint8_t>(((w >> 10) & 0x1F) << 3);
            }
        }
    }
    return true;
}

bool DibImage::Write(BinaryFile& file) const {
    if (IsEmpty() || !m_pBits) return false;
    const unsigned depth = GetBitCount();
    const int64_t tableSize = IsPaletteDepth(depth) ? 4 * (int64_t{1} << depth) : 0;
    const int64_t headerAndTable = bmp::kInfoHeaderSize + tableSize;
    if (headerAndTable > m_nInfoSize) return false;  // a pixel backup has no table to write
    const int64_t pixelSize = static_cast<int64_t>(GetStride()) * GetHeight();
    // Width and height come from the header, so this keeps the write below inside the block really
    // held.
    if (pixelSize > m_nBitsSize) return false;

    uint8_t fileHeader[bmp::kFileHeaderSize] = {};
    Put16(fileHeader, bmp::kTypeBM);
    // A 2 by 2 picture of 24 bits has rows of 8 bytes, so the file size is 14 + 40 + 16 = 70 and
    // the pixel offset below is 54.
    Put32(fileHeader + 2, static_cast<uint32_t>(bmp::kFileHeaderSize + headerAndTable + pixelSize));
    Put32(fileHeader + 10, static_cast<uint32_t>(bmp::kFileHeaderSize + headerAndTable));
    // The first failed write stops the chain, and what was written before it stays in the file.
    return file.Write(fileHeader, sizeof fileHeader) &&
           file.Write(m_pInfo.get(), static_cast<size_t>(headerAndTable)) &&
           file.Write(m_pBits.get(), static_cast<size_t>(pixelSize));
}

// Makes a picture with all pixels 0 and, for palette depths, an all-black table to be filled by
// SetColorTableEntry. Depths 16 and 32 are refused because they exist only in files. The old
// content is gone even when this fails.
bool DibImage::Create(int32_t width, int32_t height, uint16_t depth) {
    Clear();
    if (width < 0 || height < 0 || !(IsPaletteDepth(depth) || depth == 24)) return false;
    const int64_t bitsSize = bmp::PixelBlockSize(bmp::Stride(width, depth), height);
    if (bitsSize < 0) return false;
    const int32_t infoSize = bmp::kInfoHeaderSize + (IsPaletteDepth(depth) ? 4 * (1 << depth) : 0);
    m_pInfo.reset(new (std::nothrow) uint8_t[static_cast<size_t>(infoSize)]());
    if (!m_pInfo) return false;
    m_nInfoSize = infoSize;
    uint8_t* h = m_pInfo.get();
    Put32(h + bmp::kOffSize, bmp::kInfoHeaderSize);
    Put32(h + bmp::kOffWidth, static_cast<uint32_t>(width));
    Put32(h + bmp::kOffHeight, static_cast<uint32_t>(height));
    Put16(h + bmp::kOffPlanes, 1);
    Put16(h + bmp::kOffBitCount, depth);
    Put32(h + bmp::kOffSizeImage, static_cast<uint32_t>(bitsSize));
    // The unit is pixels per metre: 300 / 0.0254 is about 11811.
    Put32(h + bmp::kOffXPelsPerMeter, 11811);  // 300 dpi
    Put32(h + bmp::kOffYPelsPerMeter, 11811);
    if (!AllocateBits(bitsSize)) {
        Clear();
        return false;
    }
    return true;
}

void DibImage::SetPelsPerMeter(uint32_t x, uint32_t y) {
    if (!m_pInfo) return;
    Put32(m_pInfo.get() + bmp::kOffXPelsPerMeter, x);
    Put32(m_pInfo.get() + bmp::kOffYPelsPerMeter, y);
}

void DibImage::SetColorTableEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* table = GetColorTable();
    // The entry must end inside the info block: in an 8-bit picture index 255 ends at 40 + 1024 =
    // 1064 and passes, 256 would end at 1068 and is ignored. Without a table nothing happens.
    if (!table || index < 0 || bmp::kInfoHeaderSize + 4 * (index + 1) > m_nInfoSize) return;
    table[4 * index] = blue;
    table[4 * index + 1] = green;
    table[4 * index + 2] = red;
    table[4 * index + 3] = 0;
}

bool DibImage::HasPixelAccess() const {
    if (!m_pBits || !m_pInfo) return false;
    const unsigned depth = GetBitCount();
    if (depth == 24) return true;
    // A palette picture needs its whole table (a pixel backup has none).
    return IsPaletteDepth(depth) && m_nInfoSize >= bmp::kInfoHeaderSize + 4 * (1 << depth);
}

// Coordinates start at 1. When this returns false the three outputs are left untouched.
bool DibImage::GetPixel(int32_t x, int32_t y, uint8_t* red, uint8_t* green, uint8_t* blue) const {
    if (!HasPixelAccess() || x < 1 || y < 1 || x > GetWidth() || y > GetHeight()) return false;
    const uint8_t* row = RowBits(y);
    const int32_t c = x - 1;
    const unsigned depth = GetBitCount();
    if (depth == 24) {
        *blue = row[3 * c];
        *green = row[3 * c + 1];
        *red = row[3 * c + 2];
        return true;
    }
    const uint8_t* entry = GetColorTable() + 4 * IndexAt(row, depth, c);
    *blue = entry[0];
    *green = entry[1];
    *red = entry[2];
    return true;
}

// Stores a colour directly at 24 bits, otherwise as the index of its exact match in the given
// table, which must hold 2^depth entries. Of duplicate colours the first wins; a colour not in the
// table returns false and leaves the pixel alone.
bool DibImage::StoreIndex(int32_t x, int32_t y, const uint8_t* table, uint8_t red, uint8_t green, uint8_t blue) {
    if (!HasPixelAccess() || x < 1 || y < 1 || x > GetWidth() || y > GetHeight()) return false;
    uint8_t* row = RowBits(y);
    const int32_t c = x - 1;
    const unsigned depth = GetBitCount();
    if (depth == 24) {
        row[3 * c] = blue;
        row[3 * c + 1] = green;
        row[3 * c + 2] = red;
        return true;
    }
    const int entries = 1 << depth;
    int index = 0;
    while (index < entries &&
           !(table[4 * index + 2] == red && table[4 * index + 1] == green && table[4 * index] == blue))
        ++index;
    if (index == entries) return false;
    StoreIndexAt(row, depth, c, static_cast<unsigned>(index));
    return true;
}

bool DibImage::SetPixel(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    // The table may be null here: a 24-bit picture never looks at it, and a palette picture
    // without one is refused by HasPixelAccess before the search.
    return StoreIndex(x, y, GetColorTable(), red, green, blue);
}

bool DibImage::SetPixelFromTable(int32_t x, int32_t y, const uint8_t* table, uint8_t red, uint8_t green,
                                 uint8_t blue) {
    if (!table && GetBitCount() != 24) return false;
    return StoreIndex(x, y, table, red, green, blue);
}

// Copies back pixels only, not the header or table, and returns true even when there was nothing
// to copy.
bool DibImage::RestoreBits(const DibImage* saved) {
    if (saved && saved->m_pBits && m_pBits) {
        // The smaller size bounds both the read and the write should the two pictures differ.
        const int32_t n = std::min(m_nBitsSize, saved->m_nBitsSize);
        std::memcpy(m_pBits.get(), saved->m_pBits.get(), static_cast<size_t>(n));
    }
    return true;
}

bool DibImage::CanRenderRgb32(int32_t rows) const {
    if (rows <= 0 || GetWidth() <= 0) return true;
    // Four bytes a pixel. An empty area above needs no memory and so always passes.
    return FitsInMemory(MulSize(static_cast<uint64_t>(GetWidth()), static_cast<uint64_t>(rows), sizeof(uint32_t)));
}

// Fills dst with opaque 32-bit pixels, red in bits 16 to 23 and blue lowest, from rows counted
// from 0 at yTop. dstStride counts pixels, not bytes. Output rows that fall outside the picture
// are left as they were.
void DibImage::RenderRgb32(uint32_t* dst, ptrdiff_t dstStride, int32_t yTop, int32_t rows) const {
    if (!HasPixelAccess()) return;
    // Column counters are 64-bit: a 1-bit row may be 2^31 - 1 pixels wide, and a step of 8
    // past its last whole byte must not overflow.
    const int64_t width = GetWidth();
    const int64_t height = GetHeight();
    int64_t top = yTop, count = rows;
    // With yTop -2 and 5 rows, count becomes 3, dst moves forward two rows and drawing starts at
    // picture row 0, so each row still lands where it was asked for.
    if (top < 0) {
        count += top;
        dst -= top * dstStride;
        top = 0;
    }
    // A start below the last row makes count negative, and the row loop then does not run.
    if (count > height - top) count = height - top;
    if (width == 0) return;
    const unsigned depth = GetBitCount();
    // The table is converted once for the whole call; each palette pixel is then a single lookup.
    uint32_t lut[256] = {};
    if (depth != 24) {
        const uint8_t* table = GetColorTable();
        for (int i = 0; i < (1 << depth); ++i)
            lut[i] = 0xFF000000u | (uint32_t{table[4 * i + 2]} << 16) | (uint32_t{table[4 * i + 1]} << 8) |
                     table[4 * i];
    }
    for (int64_t r = 0; r < count; ++r) {
        // RowBits counts rows from 1, top from 0.
        const uint8_t* in = RowBits(static_cast<int32_t>(top + r + 1));
        uint32_t* out = dst + r * dstStride;
        switch (depth) {
            case 24:
                for (int64_t c = 0; c < width; ++c)
                    out[c] = 0xFF000000u | (uint32_t{in[3 * c + 2]} << 16) | (uint32_t{in[3 * c + 1]} << 8) | in[3 * c];
                break;
            case 8:
                for (int64_t c = 0; c < width; ++c) out[c] = lut[in[c]];
                break;
            case 4:
                // Two pixels a byte, the left one in the high half. The condition stops before an
                // unpaired last pixel: width 5 handles columns 0 to 3 here, and column 4 comes
                // from the high half of byte 2 below.
                for (int64_t c = 0; c + 1 < width; c += 2) {
                    out[c] = lut[in[c >> 1] >> 4];
                    out[c + 1] = lut[in[c >> 1] & 0x0F];
                }
                if (width & 1) out[width - 1] = lut[in[(width - 1) >> 1] >> 4];
                break;
            // Only depth 1 gets here, since HasPixelAccess admits no depth besides 1, 4, 8 and 24.
            default: {
                int64_t c = 0;
                for (; c + 8 <= width; c += 8) {
                    const unsigned b = in[c >> 3];
                    // The top bit is the leftmost pixel.
                    for (int k = 0; k < 8; ++k) out[c + k] = lut[(b >> (7 - k)) & 1];
                }
                // The rest of a width that is no multiple of 8: at width 10, columns 8 and 9 are
                // bits 7 and 6 of byte 1.
                for (; c < width; ++c) out[c] = lut[(in[c >> 3] >> (7 - (c & 7))) & 1];
                break;
            }
        }
    }
}

}  // namespace rastovec::core

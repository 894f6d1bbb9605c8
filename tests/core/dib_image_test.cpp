// DibImage: BMP reading and writing by the field table, pixel access, backups and refusals of
// hostile headers.
#include "tests/support/bmp_bytes.h"
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/image_palette.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include <unistd.h>

namespace rastovec::core {
namespace {

using testing::BmpFields;
using testing::GreyTable;
using testing::MakeBmp;

// Checks DibImage on BMP bytes built in memory: files are read, pixels, colour table and header
// fields compared, and pictures written back. Pixel coordinates count from 1 with row 1 at the
// top, while memory holds the bottom row first, pads rows to four bytes and stores colours as
// blue, green, red. Many expected values below follow from that difference. One test sends its
// bytes through a pipe, where the reader cannot seek.
bool ReadBytes(const std::vector<uint8_t>& bytes, DibImage& image) {
    MemoryFile file(bytes);
    return image.Read(file);
}

struct RGB {
    uint8_t r, g, b;
    bool operator==(const RGB&) const = default;
};
RGB At(const DibImage& image, int x, int y) {
    // The odd starting values keep a failed read from passing as black.
    RGB c{1, 2, 3};
    // EXPECT and not ASSERT, because an ASSERT can be used only in a function that returns void.
    EXPECT_TRUE(image.GetPixel(x, y, &c.r, &c.g, &c.b)) << x << "," << y;
    return c;
}

TEST(DibImageStride, RowsArePaddedToFourBytes) {
    // The stride is width times depth in bits, rounded up to a multiple of 32, in bytes: 9 pixels
    // of 4 bits are 36 bits, which round up to 64, so 8 bytes. 32 pixels of 1 bit fit exactly and
    // need 4.
    struct Case {
        int width, depth, stride;
    } cases[] = {{8, 4, 4}, {9, 4, 8}, {33, 1, 8}, {1, 24, 4}, {32, 1, 4}, {3, 8, 4}, {5, 8, 8}, {4, 24, 12}};
    for (const Case& c : cases) {
        DibImage image;
        ASSERT_TRUE(image.Create(c.width, 2, static_cast<uint16_t>(c.depth)));
        EXPECT_EQ(image.GetStride(), c.stride) << c.width << "x" << c.depth;
        EXPECT_EQ(image.GetBitsSize(), 2 * c.stride);
    }
}

TEST(DibImageRead, FirstPixelOfTopRowIsFirstPixelOfLastMemoryRow) {
    // 2 x 2, 24 bits: memory row 0 is the bottom row.
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    DibImage image;
    ASSERT_TRUE(ReadBytes(MakeBmp({.width = 2, .height = 2}, {}, pixels), image));
    // Each row is 6 colour bytes and 2 of padding, so the top row starts at the ninth byte. Its
    // first pixel is stored as 7, 8, 9 and comes back as red 9, green 8, blue 7.
    EXPECT_EQ(At(image, 1, 1), (RGB{9, 8, 7}));
    EXPECT_EQ(At(image, 2, 1), (RGB{12, 11, 10}));
    EXPECT_EQ(At(image, 1, 2), (RGB{3, 2, 1}));
    uint8_t r = 99, g = 99, b = 99;
    // One step outside each of the four edges.
    for (auto [x, y] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 3}}) {
        EXPECT_FALSE(image.GetPixel(x, y, &r, &g, &b)) << x << "," << y;
        EXPECT_FALSE(image.SetPixel(x, y, 0, 0, 0));
    }
    EXPECT_EQ(r, 99);  // nothing stored on failure
}

TEST(DibImageRead, PaletteDepthsIndexTheirTable) {
    // One row of 10 pixels with indices 0..9 (mod the table size), at depths 1, 4 and 8.
    for (int depth : {1, 4, 8}) {
        SCOPED_TRACE(depth);
        const int entries = 1 << depth;
        DibImage made;
        ASSERT_TRUE(made.Create(10, 1, static_cast<uint16_t>(depth)));
        // Only red varies, and it equals the index, so each entry is unique and the colour read
        // back tells which index was stored.
        for (int i = 0; i < entries; ++i) made.SetColorTableEntry(i, static_cast<uint8_t>(i), 100, 200);
        for (int x = 1; x <= 10; ++x)
            ASSERT_TRUE(made.SetPixel(x, 1, static_cast<uint8_t>((x - 1) % entries), 100, 200));
        MemoryFile out;
        ASSERT_TRUE(made.Write(out));
        DibImage image;
        ASSERT_TRUE(ReadBytes(out.Bytes(), image));
        for (int x = 1; x <= 10; ++x) EXPECT_EQ(At(image, x, 1), (RGB{static_cast<uint8_t>((x - 1) % entries), 100, 200}));
        // The layout of the row: most significant bits hold the leftmost pixel.
        const uint8_t* row = image.GetBits();
        if (depth == 1) {
            // The indices 0, 1, 0, 1 and so on, leftmost in the top bit, give 01010101.
            EXPECT_EQ(row[0], 0x55);
        }
        if (depth == 4) {
            // Pixel 1 has index 0 in the high nibble and pixel 2 has index 1 in the low one.
            EXPECT_EQ(row[0], 0x01);
        }
        if (depth == 8) {
            EXPECT_EQ(row[9], 9);
        }
    }
}

TEST(DibImageRead, SixteenBitWordsBecomeFiveBitChannels) {
    // Words 0x7FFF, 0x8000, 0x001F, 0x03E0, 0x7C00 in one row (10 bytes, padded to 12).
    std::vector<uint8_t> pixels = {0xFF, 0x7F, 0x00, 0x80, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0, 0};
    DibImage image;
    // Each channel is 5 bits shifted up by 3, so the full value 31 gives 248 and not 255. The word
    // 0x8000 sets only the top bit, which belongs to no channel, and so reads as black.
    ASSERT_TRUE(ReadBytes(MakeBmp({.width = 5, .height = 1, .depth = 16}, {}, pixels), image));
    EXPECT_EQ(image.GetBitCount(), 24);
    EXPECT_EQ(At(image, 1, 1), (RGB{248, 248, 248}));
    EXPECT_EQ(At(image, 2, 1), (RGB{0, 0, 0}));
    EXPECT_EQ(At(image, 3, 1), (RGB{0, 0, 248}));
    EXPECT_EQ(At(image, 4, 1), (RGB{0, 248, 0}));
    EXPECT_EQ(At(image, 5, 1), (RGB{248, 0, 0}));
}

TEST(DibImageRead, ThirtyTwoBitFileLoadsAs24AndWritesBackWithItsOtherFields) {
    std::vector<uint8_t> pixels = {10, 20, 30, 255, 40, 50, 60, 128, 1, 2, 3, 4, 5, 6, 7, 8};  // 2 x 2
    const BmpFields fields{.width = 2, .height = 2, .depth = 32, .sizeImage = 16, .xRes = 1234, .colorsUsed = 7};
    DibImage image;
    ASSERT_TRUE(ReadBytes(MakeBmp(fields, {}, pixels), image));
    EXPECT_EQ(image.GetBitCount(), 24);
    // The file's first pixel, 10, 20, 30, 255, is the left one of the bottom row. Its fourth byte
    // is dropped on loading.
    EXPECT_EQ(At(image, 1, 2), (RGB{30, 20, 10}));
    EXPECT_EQ(At(image, 2, 2), (RGB{60, 50, 40}));
    EXPECT_EQ(At(image, 1, 1), (RGB{3, 2, 1}));
    MemoryFile out;
    ASSERT_TRUE(image.Write(out));
    const auto& b = out.Bytes();
    ASSERT_EQ(b.size(), 14u + 40u + 16u);  // two 24-bit rows of 8 bytes
    // The last byte is widened to uint32_t before the shift, since moving a set top bit by 24 in
    // an int would reach the sign.
    auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24; };
    // The file size is worked out afresh for 24 bits: 14 + 40 + 16 = 70.
    EXPECT_EQ(u32(2), 70u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(b[28] | b[29] << 8, 24);  // only the depth differs from the file's header
    EXPECT_EQ(u32(34), 16u);             // the file's image size
    EXPECT_EQ(u32(38), 1234u);
    EXPECT_EQ(u32(46), 7u);              // the file's colours-used value
}

TEST(DibImageRead, RefusesWhatItCannotHold) {
    // Each case changes only the fields it is about. 100000 pixels at 24 bits make a 300000-byte
    // row, and 100000 such rows are about 30 billion bytes; 0x7FFFFFFF times 32 bits no longer
    // fits in 32 bits.
    struct Case {
        const char* what;
        BmpFields fields;
    } cases[] = {
        {"not BM", {.type = 0x4142}},
        {"12-byte header", {.headerSize = 12}},
        {"108-byte header", {.headerSize = 108}},
        {"run-length compressed", {.depth = 8, .compression = 1}},
        {"bit fields", {.depth = 32, .compression = 3}},
        {"top-down rows", {.height = -2}},
        {"negative width", {.width = -5}},
        {"depth 2", {.depth = 2}},
        {"depth 0", {.depth = 0}},
        {"stride x height over 2 GiB", {.width = 100000, .height = 100000}},
        {"width x depth overflow", {.width = 0x7FFFFFFF, .height = 1, .depth = 32}},
    };
    for (const Case& c : cases) {
        DibImage image;
        // The same full colour table and 64 pixel bytes follow each header, so the refusal must
        // come from the header fields.
        EXPECT_FALSE(ReadBytes(MakeBmp(c.fields, GreyTable(256, 1), std::vector<uint8_t>(64, 0)), image)) << c.what;
        EXPECT_TRUE(image.IsEmpty()) << c.what;
        EXPECT_EQ(image.GetBits(), nullptr) << c.what;
    }
}

TEST(DibImageRead, AFailedReadEmptiesAnImageThatWasLoaded) {
    DibImage image;
    // Three pixels take 9 bytes, padded to 12, and three such rows make the 36 bytes given.
    ASSERT_TRUE(ReadBytes(MakeBmp({.width = 3, .height = 3}, {}, std::vector<uint8_t>(36, 7)), image));
    // The signature is right but the file ends before the header size, so the read is refused
    // after the old picture may already have been touched. The image must end up empty, not half
    // old.
    EXPECT_FALSE(ReadBytes({'B', 'M', 0, 0}, image));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetColorCount(), 0u);
}

TEST(DibImageRead, ShortFilesAndStrayOffsetsLeaveZeros) {
    // The table stops after 2 of 16 entries and there are no pixels at all.
    std::vector<uint8_t> bytes = MakeBmp({.width = 4, .height = 2, .depth = 4}, GreyTable(2, 200), {});
    DibImage image;
    ASSERT_TRUE(ReadBytes(bytes, image));
    // An entry is four bytes with red at offset 2. Entry 1 came from the file as 200; entry 2 lies
    // past the file's end and must be zero.
    EXPECT_EQ(image.GetColorTable()[4 * 1 + 2], 200);
    EXPECT_EQ(image.GetColorTable()[4 * 2 + 2], 0);
    for (int i = 0; i < image.GetBitsSize(); ++i) EXPECT_EQ(image.GetBits()[i], 0);
    // A pixel offset far beyond the file's end.
    DibImage far;
    BmpFields fields{.width = 2, .height = 2};
    auto stray = MakeBmp(fields, {}, std::vector<uint8_t>(16, 9));
    // The four bytes of the pixel offset, lowest first, now say 0x7FFFFFFF. The read still
    // succeeds, with black pixels.
    stray[10] = 0xFF, stray[11] = 0xFF, stray[12] = 0xFF, stray[13] = 0x7F;
    ASSERT_TRUE(ReadBytes(stray, far));
    EXPECT_EQ(At(far, 1, 1), (RGB{0, 0, 0}));
}

TEST(DibImageRead, ColourTableIsAlwaysFullWhateverColoursUsedSays) {
    // Colours used 16 at depth 8: the table has 256 entries, the tail is whatever follows.
    // The pixel row follows the 16 real entries, so entry 16 of the table is that row.
    DibImage image;
    BmpFields fields{.width = 4, .height = 1, .depth = 8, .colorsUsed = 16};
    ASSERT_TRUE(ReadBytes(MakeBmp(fields, GreyTable(16, 10), {0xA0, 0xA1, 0xA2, 0xA3}), image));
    EXPECT_EQ(image.GetInfoSize(), 40 + 256 * 4);
    // The headers and 16 real entries end at byte 54 + 64 = 118, where the pixel row starts. A
    // table read at its full length runs on into that row.
    EXPECT_EQ(image.GetColorTable()[16 * 4], 0xA0);
    EXPECT_EQ(image.GetColorTable()[16 * 4 + 3], 0xA3);
    EXPECT_EQ(image.GetColorTable()[17 * 4], 0);
    // The pixels are still read from the offset in the header, so the same four bytes serve as
    // entry 16 and as the row.
    EXPECT_EQ(image.GetBits()[0], 0xA0);
    // The file's own count stays 16, and the palette built from it takes only that many of the 256
    // entries.
    EXPECT_EQ(image.GetColorCount(), 16u);
    ImagePalette palette;
    ASSERT_TRUE(CreateImagePalette(palette, image));
    EXPECT_EQ(palette.entries.size(), 16u);
    EXPECT_EQ(palette.entries[15], (PaletteEntry{150, 150, 150, 0}));
}

TEST(DibImagePalette, ColoursUsedBeyondTheTableIsClampedToTheTable) {
    DibImage image;
    ASSERT_TRUE(ReadBytes(MakeBmp({.width = 2, .height = 1, .depth = 1, .colorsUsed = 0x12345678}, GreyTable(2, 255),
                                  {0x40, 0, 0, 0}),
                          image));
    // The header value is reported as it stands. It is the palette that limits it to 2 entries at
    // depth 1, since a larger count would read beyond the table.
    EXPECT_EQ(image.GetColorCount(), 0x12345678u);
    ImagePalette palette;
    ASSERT_TRUE(CreateImagePalette(palette, image));
    ASSERT_EQ(palette.entries.size(), 2u);
    EXPECT_EQ(palette.entries[1], (PaletteEntry{255, 255, 255, 0}));
}

TEST(DibImagePalette, TrueColourGetsTheHalftonePalette) {
    DibImage image;
    ASSERT_TRUE(image.Create(2, 2, 24));
    ImagePalette palette;
    ASSERT_TRUE(CreateImagePalette(palette, image));
    // A 24-bit picture has no colour table of its own, so it gets the fixed palette of 256
    // entries.
    EXPECT_TRUE(palette.bHalftone);
    EXPECT_EQ(palette.entries, HalftonePalette());
    EXPECT_EQ(palette.entries.size(), 256u);
    DibImage empty;
    EXPECT_FALSE(CreateImagePalette(palette, empty));
}

TEST(DibImagePixels, SetPixelStoresTheFirstMatchingEntryOnly) {
    DibImage image;
    ASSERT_TRUE(image.Create(3, 1, 8));
    // One filler colour everywhere leaves white at exactly the two indices set next.
    for (int i = 0; i < 256; ++i) image.SetColorTableEntry(i, 1, 2, 3);
    image.SetColorTableEntry(7, 255, 255, 255);
    image.SetColorTableEntry(200, 255, 255, 255);
    ASSERT_TRUE(image.SetPixel(2, 1, 255, 255, 255));
    // Pixel 2 is byte 1 of the row. White stands at 7 and at 200, and the lower index is stored.
    EXPECT_EQ(image.GetBits()[1], 7);
    image.SetColorTableEntry(7, 9, 9, 9);
    image.SetColorTableEntry(200, 9, 9, 9);
    // White is no longer in the table. The store is refused; no nearest colour is taken.
    EXPECT_FALSE(image.SetPixel(3, 1, 255, 255, 255));
    EXPECT_EQ(image.GetBits()[2], 0);  // unchanged
    // A 4-bit store changes only its own nibble; a 1-bit store only its bit.
    DibImage nib;
    ASSERT_TRUE(nib.Create(3, 1, 4));
    for (int i = 0; i < 16; ++i) nib.SetColorTableEntry(i, static_cast<uint8_t>(i), 0, 0);
    // Pixel 1 is the high nibble A and pixel 2 the low nibble B. Storing 5 in pixel 2 gives 0xA5,
    // then 12 in pixel 1 gives 0xC5.
    nib.GetBits()[0] = 0xAB;
    ASSERT_TRUE(nib.SetPixel(2, 1, 5, 0, 0));
    EXPECT_EQ(nib.GetBits()[0], 0xA5);
    ASSERT_TRUE(nib.SetPixel(1, 1, 12, 0, 0));
    EXPECT_EQ(nib.GetBits()[0], 0xC5);
    DibImage bits;
    ASSERT_TRUE(bits.Create(9, 1, 1));
    bits.SetColorTableEntry(1, 255, 255, 255);
    // The byte starts as 00001111. Setting pixel 1 gives 10001111 and clearing pixel 8 gives
    // 10001110, which is 0x8E. Black is found in entry 0, which is still as Create made it.
    bits.GetBits()[0] = 0x0F;
    ASSERT_TRUE(bits.SetPixel(1, 1, 255, 255, 255));
    ASSERT_TRUE(bits.SetPixel(8, 1, 0, 0, 0));
    EXPECT_EQ(bits.GetBits()[0], 0x8E);
}

TEST(DibImagePixels, SetPixelFromTableSearchesTheCallersTable) {
    DibImage image;
    ASSERT_TRUE(image.Create(2, 1, 8));
    std::vector<uint8_t> ramp = GreyTable(256, 1);
    // The colour is looked up in the ramp passed in, where entry i is the grey i, so 77 is stored.
    ASSERT_TRUE(image.SetPixelFromTable(1, 1, ramp.data(), 77, 77, 77));
    EXPECT_EQ(image.GetBits()[0], 77);
    // 77, 78, 77 is not a grey and so is not in the ramp.
    EXPECT_FALSE(image.SetPixelFromTable(2, 1, ramp.data(), 77, 78, 77));
    DibImage rgb;
    ASSERT_TRUE(rgb.Create(1, 1, 24));
    // A 24-bit pixel stores its colour directly and needs no table, so null is accepted.
    ASSERT_TRUE(rgb.SetPixelFromTable(1, 1, nullptr, 1, 2, 3));
    EXPECT_EQ(At(rgb, 1, 1), (RGB{1, 2, 3}));
}

TEST(DibImageBackup, CopyHoldsHeaderAndBitsAndRestoresThem) {
    DibImage image;
    ASSERT_TRUE(image.Create(5, 3, 8));
    for (int i = 0; i < image.GetBitsSize(); ++i) image.GetBits()[i] = static_cast<uint8_t>(i);
    // The copy constructor makes a backup for undoing changes to the pixels, not a usable second
    // picture: it keeps the 40-byte header and the bits but drops the 256 table entries.
    const DibImage backup(image);
    EXPECT_EQ(backup.GetInfoSize(), 40);
    EXPECT_EQ(backup.GetColorTable(), nullptr);
    EXPECT_EQ(backup.GetBitsSize(), image.GetBitsSize());
    uint8_t r, g, b;
    EXPECT_FALSE(backup.GetPixel(1, 1, &r, &g, &b));  // a backup is never read pixel by pixel
    // Overwriting everything first shows that the values checked below really come from the
    // backup.
    for (int i = 0; i < image.GetBitsSize(); ++i) image.GetBits()[i] = 0xEE;
    EXPECT_TRUE(image.RestoreBits(&backup));
    for (int i = 0; i < image.GetBitsSize(); ++i) ASSERT_EQ(image.GetBits()[i], static_cast<uint8_t>(i));
    // Having no backup to restore from counts as success.
    EXPECT_TRUE(image.RestoreBits(nullptr));
    const DibImage emptyCopy{DibImage{}};
    EXPECT_TRUE(emptyCopy.IsEmpty());
}

TEST(DibImageWrite, RoundTripKeepsEveryByteOfEveryDepth) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    for (int depth : {1, 4, 8, 24}) {
        // At depth 1, width 31 still fits a 4-byte row and 33 needs 8; the small widths leave
        // padding at the other depths.
        for (int width : {1, 3, 31, 33}) {
            DibImage image;
            ASSERT_TRUE(image.Create(width, 5, static_cast<uint16_t>(depth)));
            // The depth test keeps the loop from running at 24 bits, where there is no table to
            // fill.
            for (int i = 0; depth <= 8 && i < (1 << depth); ++i)
                image.SetColorTableEntry(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                         static_cast<uint8_t>(rng()));
            // This fills the padding as well, so the round trip must keep those bytes too.
            for (int i = 0; i < image.GetBitsSize(); ++i) image.GetBits()[i] = static_cast<uint8_t>(rng());
            MemoryFile first;
            ASSERT_TRUE(image.Write(first));
            DibImage again;
            MemoryFile in(first.Bytes());
            ASSERT_TRUE(again.Read(in));
            MemoryFile second;
            ASSERT_TRUE(again.Write(second));
            EXPECT_EQ(first.Bytes(), second.Bytes()) << depth << " bits, width " << width;
            EXPECT_EQ(first.Bytes().size(), 14u + image.GetInfoSize() + image.GetBitsSize());
        }
    }
}

TEST(DibImageWrite, AFailingFileLayerIsReportedAsFailure) {
    DibImage image;
    ASSERT_TRUE(image.Create(4, 4, 24));
    MemoryFile full;
    full.FailWrites(true);
    EXPECT_FALSE(image.Write(full));
    DibImage empty;
    MemoryFile out;
    // An empty image has no header or bits to write, so even a working file gives false.
    EXPECT_FALSE(empty.Write(out));
}

TEST(DibImageRender, DrawingBufferMatchesGetPixelOnEveryDepthAndRowWindow) {
    std::mt19937 rng(11);
    for (int depth : {1, 4, 8, 24}) {
        DibImage image;
        ASSERT_TRUE(image.Create(13, 6, static_cast<uint16_t>(depth)));
        for (int i = 0; depth <= 8 && i < (1 << depth); ++i)
            image.SetColorTableEntry(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
        for (int i = 0; i < image.GetBitsSize(); ++i) image.GetBits()[i] = static_cast<uint8_t>(rng());
        // Three rows of 16 values for a picture 13 wide: the three spare places in each row keep
        // the marker unless the drawing runs over.
        std::vector<uint32_t> buffer(16 * 3, 0xDEADBEEF);
        // The window's first row counts from 0, unlike GetPixel's: row 2 here is y 3 there, hence
        // the r + 3 below.
        image.RenderRgb32(buffer.data(), 16, 2, 3);  // rows 3..5 from the top
        for (int r = 0; r < 3; ++r)
            for (int x = 1; x <= 13; ++x) {
                const RGB c = At(image, x, r + 3);
                // A drawn value is opaque alpha in the top byte, then red, green and blue.
                EXPECT_EQ(buffer[static_cast<size_t>(r) * 16 + x - 1], 0xFF000000u | c.r << 16 | c.g << 8 | c.b);
            }
        EXPECT_EQ(buffer[13], 0xDEADBEEFu);  // nothing beyond the width
    }
}

}  // namespace
}  // namespace rastovec::core

// A pipe cannot seek: the reader goes forward to the pixel data by reading, and a pixel offset
// that points back into the headers is refused instead of giving a picture of zeros.
namespace rastovec::core {
namespace {

std::vector<uint8_t> ThroughAPipe(const std::vector<uint8_t>& bytes, DibImage& image, bool* read) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // The writing has its own thread because a pipe holds only a limited amount; on one thread, a
    // write to a full pipe would wait for a reader that never starts.
    std::thread writer([&bytes, fd = fds[1]] {
        size_t done = 0;
        // A write to a pipe may take only part of the bytes, so the loop goes on from where the
        // last one stopped.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    DiskFile file;
    file.Attach(fds[0]);
    *read = image.Read(file);
    file.Close();
    // The thread captured bytes by reference, so it must end before this function returns.
    writer.join();
    // A refused picture gives an empty vector, which the caller can tell from real pixel bytes.
    return image.IsEmpty() ? std::vector<uint8_t>{} : std::vector<uint8_t>(image.GetBits(), image.GetBits() + image.GetBitsSize());
}

TEST(DibImageRead, APipeIsReadForwardAndAnOffsetBackIsRefused) {
    testing::BmpFields f;
    f.width = 2;
    f.height = 2;
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    std::vector<uint8_t> gap = testing::MakeBmp(f, {}, pixels);
    // Eight bytes of something between the headers and the pixels, the offset saying so.
    gap.insert(gap.begin() + 54, 8, 0xEE);
    // The new offset of 62 fits in the field's lowest byte, and the other three stay as they were.
    gap[10] = 54 + 8;
    DibImage image;
    bool read = false;
    EXPECT_EQ(ThroughAPipe(gap, image, &read), pixels);
    EXPECT_TRUE(read);

    f.dataOffset = 20;  // inside the info header
    DibImage back;
    // Offset 20 lies before the 54 header bytes already taken from the pipe, and a pipe cannot go
    // back to it.
    EXPECT_TRUE(ThroughAPipe(testing::MakeBmp(f, {}, pixels), back, &read).empty());
    EXPECT_FALSE(read);
}

// A picture made in memory records 300 dpi until told its own resolution; an empty one has
// no header to take it.
TEST(DibImageCreate, TheResolutionIsWhatTheHeaderIsToldAfter300Dpi) {
    DibImage image;
    ASSERT_TRUE(image.Create(3, 2, 8));
    // The field is in pixels per metre: 300 / 0.0254 is 11811 when rounded.
    EXPECT_EQ(image.GetInfoField32(bmp::kOffXPelsPerMeter), 11811u);
    // About 50 dpi across and 100 down; the two differ so that swapped axes would show.
    image.SetPelsPerMeter(1969, 3937);
    EXPECT_EQ(image.GetInfoField32(bmp::kOffXPelsPerMeter), 1969u);
    EXPECT_EQ(image.GetInfoField32(bmp::kOffYPelsPerMeter), 3937u);
    DibImage empty;
    empty.SetPelsPerMeter(1, 1);
    EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
}  // namespace rastovec::core

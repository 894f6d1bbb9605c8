// PNG and TIFF read against the same picture as BMP: every compression, strips and tiles,
// separate planes, both 1-bit senses, grey of 8 and 16 bits, palettes, colour, transparency on
// white; the picture keeps its nature (depth and table); the first page of several with a
// warning; the format told by the bytes alone.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "imageio/picture_reader.h"
#include "tests/imageio/png_bytes.h"
#include "tests/imageio/tiff_bytes.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace rastovec::imageio {
namespace {

// Fixture scans are read through ReadPicture and compared with a BMP of the same picture loaded by
// the test support. ReadFixture carries the bytes from disk through the reader and turns a refusal
// into a test failure with its reason; SamePicture then compares size, depth and colours. Most of
// the layouts are covered by one table, and separate tests look at the raw colour table and
// padding bits, the page warning and the format detection. Colours are compared as pixels, so two
// pictures may match here and still differ in the order of their colour tables.
std::string Fixture(const std::string& name) { return std::string(RASTOVEC_TEST_DATA_DIR) + "/imageio/" + name; }

::testing::AssertionResult ReadFixture(const std::string& name, core::DibImage& image, PictureReadResult& result) {
    std::vector<uint8_t> bytes;
    // A fixture that cannot be loaded is passed on as its own failure, so it is not mistaken for a
    // refusal by the reader.
    if (auto read = testing::ReadFixtureBytes(Fixture(name), bytes); !read) return read;
    // The bytes are handed over to the file and must not be used here afterwards.
    core::MemoryFile file(std::move(bytes));
    if (!ReadPicture(file, image, result)) return ::testing::AssertionFailure() << name << ": " << result.error;
    return ::testing::AssertionSuccess();
}

// Same size, same depth and the same colour at every pixel.
::testing::AssertionResult SamePicture(const core::DibImage& got, const core::DibImage& want) {
    // Size is checked first because the loops below run over the size of want and ask got for the
    // same coordinates.
    if (got.GetDimensions() != want.GetDimensions())
        return ::testing::AssertionFailure() << "size " << got.GetWidth() << "x" << got.GetHeight();
    // Without this check a 1-bit picture widened to 24 bits would pass, since its colours are the
    // same.
    if (got.GetBitCount() != want.GetBitCount()) return ::testing::AssertionFailure() << "depth " << got.GetBitCount();
    // Pixel coordinates start at 1 and include the width and height.
    for (int32_t y = 1; y <= want.GetHeight(); ++y) {
        for (int32_t x = 1; x <= want.GetWidth(); ++x) {
            uint8_t r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
            got.GetPixel(x, y, &r1, &g1, &b1);
            want.GetPixel(x, y, &r2, &g2, &b2);
            // The first difference ends the comparison. The channels are printed as int because a
            // uint8_t would come out as a character.
            if (r1 != r2 || g1 != g2 || b1 != b2)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << int{r1} << "," << int{g1}
                                                     << "," << int{b1} << " instead of " << int{r2} << "," << int{g2}
                                                     << "," << int{b2};
        }
    }
    return ::testing::AssertionSuccess();
}

// One file to read, the BMP it must equal and the format the reader must report.
struct LayoutCase {
    const char* file;
    const char* reference;  // the same picture as BMP
    PictureFormat format;
};

// Many files share one reference, and that sets what the reader must even out: both 1-bit senses
// give bw.bmp, and 16-bit grey gives the same 8-bit picture as 8-bit grey. Pictures with
// transparency have references of their own, already blended on white. Depth is compared too, so a
// new row needs a BMP of the depth the reader produces, not merely one of the same colours.
const LayoutCase kLayouts[] = {
    {"bw.png", "bw.bmp", PictureFormat::Png},
    {"bw-none.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-packbits.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-lzw.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-zip.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-g3.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-g3-2d.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-g4.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-g4-strips.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-g4-tiles.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-packbits-tiles.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-miniswhite-none.tif", "bw.bmp", PictureFormat::Tiff},
    {"bw-miniswhite-g4.tif", "bw.bmp", PictureFormat::Tiff},
    {"grey.png", "grey.bmp", PictureFormat::Png},
    {"grey16.png", "grey.bmp", PictureFormat::Png},
    {"grey16.tif", "grey.bmp", PictureFormat::Tiff},
    {"grey16-lzw.tif", "grey.bmp", PictureFormat::Tiff},
    {"grey-packbits.tif", "grey.bmp", PictureFormat::Tiff},
    {"grey-lzw.tif", "grey.bmp", PictureFormat::Tiff},
    {"grey-zip.tif", "grey.bmp", PictureFormat::Tiff},
    {"grey-lzw-tiles.tif", "grey.bmp", PictureFormat::Tiff},
    {"grey-miniswhite.tif", "grey.bmp", PictureFormat::Tiff},
    {"grey-alpha.png", "grey-alpha-on-white.bmp", PictureFormat::Png},
    {"pal.png", "pal.bmp", PictureFormat::Png},
    {"pal4.png", "pal.bmp", PictureFormat::Png},
    {"pal-trns.png", "pal-trns-on-white.bmp", PictureFormat::Png},
    {"pal-packbits.tif", "pal.bmp", PictureFormat::Tiff},
    {"pal-lzw.tif", "pal.bmp", PictureFormat::Tiff},
    {"pal-zip.tif", "pal.bmp", PictureFormat::Tiff},
    {"pal-lzw-tiles.tif", "pal.bmp", PictureFormat::Tiff},
    {"rgb.png", "rgb.bmp", PictureFormat::Png},
    {"rgb16.png", "rgb.bmp", PictureFormat::Png},
    {"rgb-interlaced.png", "rgb.bmp", PictureFormat::Png},
    {"rgb16.tif", "rgb.bmp", PictureFormat::Tiff},
    {"rgb-packbits.tif", "rgb.bmp", PictureFormat::Tiff},
    {"rgb-lzw.tif", "rgb.bmp", PictureFormat::Tiff},
    {"rgb-zip.tif", "rgb.bmp", PictureFormat::Tiff},
    {"rgb-zip-tiles.tif", "rgb.bmp", PictureFormat::Tiff},
    {"rgb-lzw-separate.tif", "rgb.bmp", PictureFormat::Tiff},
    {"rgb-zip-separate-tiles.tif", "rgb.bmp", PictureFormat::Tiff},
    {"rgba.png", "rgba-on-white.bmp", PictureFormat::Png},
    {"rgba.tif", "rgba-on-white.bmp", PictureFormat::Tiff},
};

TEST(PictureInput, EveryLayoutReadsAsTheSamePictureAsBmp) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.file);
        core::DibImage want, got;
        ASSERT_TRUE(testing::LoadPicture(Fixture(c.reference), want));
        PictureReadResult result;
        // A file that cannot be read ends the whole test here, while a wrong format, warning or
        // pixel below is noted and the next layout is still tried.
        ASSERT_TRUE(ReadFixture(c.file, got, result));
        EXPECT_EQ(result.format, c.format);
        // None of these layouts may raise a warning, so one that appears for an ordinary file is
        // caught here.
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_TRUE(SamePicture(got, want));
    }
}

// Two-level stays 1-bit with black at entry 0 and white at 1 whatever the file's sense, and
// the bits past the last pixel of a row are 0; grey is 8-bit with the grey table.
TEST(PictureInput, PictureKeepsTheFileNature) {
    // The last file stores white as 0, so it passes only if the reader turns its bits over to fit
    // the fixed table.
    for (const char* name : {"bw.png", "bw-g4.tif", "bw-miniswhite-g4.tif"}) {
        SCOPED_TRACE(name);
        core::DibImage image;
        PictureReadResult result;
        ASSERT_TRUE(ReadFixture(name, image, result));
        // The depth must hold before the table is read: a 1-bit picture has two entries of 4
        // bytes, the 8 bytes compared below.
        ASSERT_EQ(image.GetBitCount(), 1);
        const uint8_t* table = image.GetColorTable();
        // Each entry is blue, green, red and an unused 0, so black is 0, 0, 0, 0 and white is 255,
        // 255, 255, 0.
        EXPECT_EQ(std::vector<uint8_t>(table, table + 8), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
        // 37 pixels: the row's fifth byte holds 5 of them, its 3 low bits are padding.
        for (int32_t y = 1; y <= image.GetHeight(); ++y) EXPECT_EQ(image.RowBits(y)[4] & 0x07, 0) << "row " << y;
    }
    // One file has to be reduced from 16 bits and the other inverted; both must end with the same
    // rising table.
    for (const char* name : {"grey16.png", "grey-miniswhite.tif"}) {
        SCOPED_TRACE(name);
        core::DibImage image;
        PictureReadResult result;
        ASSERT_TRUE(ReadFixture(name, image, result));
        // Required before the loop, which reads 256 table entries.
        ASSERT_EQ(image.GetBitCount(), 8);
        // Offset 1 in an entry is its green byte; entry 200, for example, is read at byte 801 and
        // must be 200.
        for (int i = 0; i < 256; ++i) EXPECT_EQ(image.GetColorTable()[4 * i + 1], i);
    }
}

TEST(PictureInput, FirstPageOfSeveralWithAWarning) {
    core::DibImage image, want;
    PictureReadResult result;
    ASSERT_TRUE(ReadFixture("bw-two-pages.tif", image, result));
    ASSERT_TRUE(testing::LoadPicture(Fixture("bw.bmp"), want));
    EXPECT_TRUE(SamePicture(image, want));
    // Stops the test unless there is exactly one warning, because the next line reads the first
    // element.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("2 pages"), std::string::npos) << result.warnings[0];
}

// A file that goes only forward, as a pipe does: a seek back fails.
class ForwardOnlyFile : public core::BinaryFile {
public:
    explicit ForwardOnlyFile(std::vector<uint8_t> bytes) : m_file(std::move(bytes)) {}
    int64_t GetPosition() const override { return m_file.GetPosition(); }
    size_t Read(void* buffer, size_t count) override { return m_file.Read(buffer, count); }
    bool Seek(int64_t offset) override { return offset >= m_file.GetPosition() && m_file.Seek(offset); }
    bool Write(const void*, size_t) override { return false; }

private:
    core::MemoryFile m_file;
};

// Through a stream (taken in through a temporary file) and from bytes in memory (the fuzzer's
// way in) every TIFF reads as the very picture it reads as from a file.
TEST(PictureInput, EveryTiffReadsTheSameFromAStreamAndFromMemory) {
    for (const LayoutCase& c : kLayouts) {
        if (c.format != PictureFormat::Tiff) continue;
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(testing::ReadFixtureBytes(Fixture(c.file), bytes));
        core::DibImage fromFile, fromStream, fromMemory;
        PictureReadResult result;
        ASSERT_TRUE(ReadFixture(c.file, fromFile, result));
        ForwardOnlyFile stream(bytes);
        ASSERT_TRUE(ReadPicture(stream, fromStream, result)) << result.error;
        ASSERT_TRUE(ReadTiff(bytes.data(), bytes.size(), fromMemory, result)) << result.error;
        for (const core::DibImage* other : {&fromStream, &fromMemory}) {
            ASSERT_EQ(other->GetBitsSize(), fromFile.GetBitsSize());
            EXPECT_EQ(0, std::memcmp(other->GetBits(), fromFile.GetBits(), static_cast<size_t>(fromFile.GetBitsSize())));
            EXPECT_EQ(0, std::memcmp(other->GetInfo(), fromFile.GetInfo(), static_cast<size_t>(fromFile.GetInfoSize())));
        }
    }
}

// The reader's own decoders of LZW and Deflate strips (used for strips of many megabytes)
// give the very pictures libtiff's do, every predictor, plane layout and sample size included.
TEST(PictureInput, TheReadersOwnStripDecodersGiveLibtiffsPictures) {
    for (const LayoutCase& c : kLayouts) {
        if (c.format != PictureFormat::Tiff) continue;
        SCOPED_TRACE(c.file);
        core::DibImage byLibtiff, byOwn;
        PictureReadResult result;
        ASSERT_TRUE(ReadFixture(c.file, byLibtiff, result));
        SetTiffStreamingThresholdForTesting(0);
        const bool read = ReadFixture(c.file, byOwn, result);
        SetTiffStreamingThresholdForTesting(std::nullopt);
        ASSERT_TRUE(read);
        ASSERT_EQ(byOwn.GetBitsSize(), byLibtiff.GetBitsSize());
        EXPECT_EQ(0, std::memcmp(byOwn.GetBits(), byLibtiff.GetBits(), static_cast<size_t>(byLibtiff.GetBitsSize())));
    }
}

// Larger files than the fixtures, written by libtiff: LZW through every code width and its
// clear codes, Deflate, PackBits, uncompressed strips, horizontal differencing of 8- and
// 16-bit samples, both byte orders, interleaved and separate planes, several strips and one,
// and tiles. The reader's own decoders and libtiff's give the picture the same pixels written
// uncompressed give.
TEST(PictureInput, TheReadersOwnDecodersFollowLibtiffOnLongStripsAndTiles) {
    struct Case {
        uint16_t compression, predictor, bits, samples, planar;
        bool bigEndian;
        uint32_t rowsPerStrip;
        uint32_t tileWidth = 0;  // tiles of this width and 16 rows instead of strips
    };
    const Case cases[] = {
        {COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 16, 3, PLANARCONFIG_SEPARATE, true, 0, 48},
        {COMPRESSION_LZW, PREDICTOR_NONE, 1, 1, PLANARCONFIG_CONTIG, false, 0, 64},
        {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL, 8, 3, PLANARCONFIG_CONTIG, false, 0, 32},
        {COMPRESSION_PACKBITS, PREDICTOR_NONE, 8, 1, PLANARCONFIG_CONTIG, true, 0, 16},
        {COMPRESSION_LZW, PREDICTOR_NONE, 8, 1, PLANARCONFIG_CONTIG, false, 0},
        {COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 8, 3, PLANARCONFIG_CONTIG, false, 0},
        {COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 16, 1, PLANARCONFIG_CONTIG, true, 0},
        {COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 16, 3, PLANARCONFIG_SEPARATE, false, 7},
        {COMPRESSION_LZW, PREDICTOR_NONE, 1, 1, PLANARCONFIG_CONTIG, false, 0},
        {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_NONE, 8, 1, PLANARCONFIG_CONTIG, false, 0},
        {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL, 16, 3, PLANARCONFIG_CONTIG, true, 16},
        {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL, 8, 3, PLANARCONFIG_SEPARATE, false, 0},
        {COMPRESSION_PACKBITS, PREDICTOR_NONE, 16, 1, PLANARCONFIG_CONTIG, true, 9},
        {COMPRESSION_NONE, PREDICTOR_NONE, 16, 3, PLANARCONFIG_SEPARATE, true, 7},
        {COMPRESSION_NONE, PREDICTOR_NONE, 1, 1, PLANARCONFIG_CONTIG, false, 10},
    };
    const testing::ScratchDir dir;
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "compression " << c.compression << ", predictor " << c.predictor << ", "
                                          << c.bits << " bits x " << c.samples << ", planar " << c.planar
                                          << (c.bigEndian ? ", big-endian" : ""));
        const uint32_t width = 301, height = 97;
        // The case's pixels written with this compression and predictor.
        const auto write = [&](uint16_t compression, uint16_t predictor, std::vector<uint8_t>& bytes) {
            const std::string path = dir / "long.tif";
            TIFF* out = TIFFOpen(path.c_str(), c.bigEndian ? "wb" : "wl");
            ASSERT_NE(out, nullptr);
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, c.bits);
            TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, c.samples);
            TIFFSetField(out, TIFFTAG_PLANARCONFIG, c.planar);
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, c.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
            TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
            if (predictor != PREDICTOR_NONE) TIFFSetField(out, TIFFTAG_PREDICTOR, predictor);
            const uint16_t planes = c.planar == PLANARCONFIG_SEPARATE ? c.samples : 1;
            // Smooth bands and noise: long and short LZW strings, every code width.
            const auto value = [](size_t i, uint32_t y, uint16_t p) {
                return static_cast<uint8_t>(((i / 5 + y / 3) % 7 == 0) ? (i * 31 + y * 17 + p * 5) ^ (i * i * y)
                                                                       : (i / 9 + y + p * 40));
            };
            if (c.tileWidth == 0) {
                TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip ? c.rowsPerStrip : height);
                std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(out)));
                for (uint16_t p = 0; p < planes; ++p) {
                    for (uint32_t y = 0; y < height; ++y) {
                        for (size_t i = 0; i < row.size(); ++i) row[i] = value(i, y, p);
                        ASSERT_EQ(TIFFWriteScanline(out, row.data(), y, p), 1);
                    }
                }
            } else {
                TIFFSetField(out, TIFFTAG_TILEWIDTH, c.tileWidth);
                TIFFSetField(out, TIFFTAG_TILELENGTH, 16);
                const size_t pixelBits = size_t{c.bits} * (planes > 1 ? 1 : c.samples);
                const size_t tileRow = (c.tileWidth * pixelBits + 7) / 8;
                std::vector<uint8_t> tile(tileRow * 16);
                for (uint16_t p = 0; p < planes; ++p)
                    for (uint32_t y0 = 0; y0 < height; y0 += 16)
                        for (uint32_t x0 = 0; x0 < width; x0 += c.tileWidth) {
                            for (size_t r = 0; r < 16; ++r)
                                for (size_t j = 0; j < tileRow; ++j)
                                    tile[r * tileRow + j] = value(x0 * pixelBits / 8 + j, y0 + static_cast<uint32_t>(r), p);
                            ASSERT_GT(TIFFWriteTile(out, tile.data(), x0, y0, 0, p), 0);
                        }
            }
            TIFFClose(out);
            ASSERT_TRUE(testing::ReadFixtureBytes(path, bytes));
        };
        std::vector<uint8_t> bytes, plainBytes;
        write(c.compression, c.predictor, bytes);
        write(COMPRESSION_NONE, PREDICTOR_NONE, plainBytes);
        // The same pixels uncompressed are the reference (PackBits never goes through libtiff).
        core::DibImage plain, byLibtiff, byOwn;
        PictureReadResult result;
        core::MemoryFile a(bytes), b(bytes), c0(plainBytes);
        ASSERT_TRUE(ReadPicture(c0, plain, result)) << result.error;
        ASSERT_TRUE(ReadPicture(a, byLibtiff, result)) << result.error;
        SetTiffStreamingThresholdForTesting(0);
        const bool read = ReadPicture(b, byOwn, result);
        SetTiffStreamingThresholdForTesting(std::nullopt);
        ASSERT_TRUE(read) << result.error;
        for (const core::DibImage* got : {&byLibtiff, &byOwn}) {
            ASSERT_EQ(got->GetBitsSize(), plain.GetBitsSize());
            EXPECT_EQ(0, std::memcmp(got->GetBits(), plain.GetBits(), static_cast<size_t>(plain.GetBitsSize())));
        }
    }
}

// Uncompressed tiles are read row by row where they lie, not through libtiff: they give the
// picture the same pixels in strips give, for 1, 8 and 16 bits, both byte orders, interleaved
// and separate planes, tiles overhanging the picture's right and bottom edges.
TEST(PictureInput, UncompressedTilesReadAsTheSamePixelsInStrips) {
    struct Case {
        uint16_t bits, samples, planar;
        bool bigEndian;
    };
    const Case cases[] = {{1, 1, PLANARCONFIG_CONTIG, false},
                          {8, 1, PLANARCONFIG_CONTIG, true},
                          {8, 3, PLANARCONFIG_SEPARATE, false},
                          {16, 3, PLANARCONFIG_CONTIG, true},
                          {16, 1, PLANARCONFIG_CONTIG, false}};
    const testing::ScratchDir dir;
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    const uint32_t width = 70, height = 45;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits x " << c.samples << ", planar " << c.planar
                                          << (c.bigEndian ? ", big-endian" : ""));
        std::vector<uint8_t> files[2];
        for (int tiled = 0; tiled < 2; ++tiled) {
            const std::string path = dir / (tiled ? "tiled.tif" : "strips.tif");
            TIFF* out = TIFFOpen(path.c_str(), c.bigEndian ? "wb" : "wl");
            ASSERT_NE(out, nullptr);
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, c.bits);
            TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, c.samples);
            TIFFSetField(out, TIFFTAG_PLANARCONFIG, c.planar);
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, c.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
            TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
            const uint16_t planes = c.planar == PLANARCONFIG_SEPARATE ? c.samples : 1;
            const uint32_t pixelBits = c.bits * (planes > 1 ? 1u : c.samples);
            // The sample bytes of plane p at row y, column x onwards (whole rows: x = 0).
            const auto fill = [&](std::vector<uint8_t>& bytes, uint32_t y, uint32_t x0, uint16_t p) {
                for (size_t i = 0, g = x0 * pixelBits / 8; i < bytes.size(); ++i, ++g)
                    bytes[i] = static_cast<uint8_t>(g * 29 + y * 11 + p * 70 + (g * y) % 13);
            };
            if (!tiled) {
                TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 4);
                std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(out)));
                for (uint16_t p = 0; p < planes; ++p)
                    for (uint32_t y = 0; y < height; ++y) {
                        fill(row, y, 0, p);
                        ASSERT_EQ(TIFFWriteScanline(out, row.data(), y, p), 1);
                    }
            } else {
                const uint32_t tw = 32, tl = 16;
                TIFFSetField(out, TIFFTAG_TILEWIDTH, tw);
                TIFFSetField(out, TIFFTAG_TILELENGTH, tl);
                const size_t tileRow = (size_t{tw} * pixelBits + 7) / 8;
                std::vector<uint8_t> tile(tileRow * tl), part;
                for (uint16_t p = 0; p < planes; ++p)
                    for (uint32_t y0 = 0; y0 < height; y0 += tl)
                        for (uint32_t x0 = 0; x0 < width; x0 += tw) {
                            std::fill(tile.begin(), tile.end(), 0xA5);  // beyond the picture: not read
                            for (uint32_t r = 0; r < tl && y0 + r < height; ++r) {
                                part.assign((size_t{std::min(tw, width - x0)} * pixelBits + 7) / 8, 0);
                                fill(part, y0 + r, x0, p);
                                // A 1-bit row's last byte holds the picture's last pixels only.
                                std::copy(part.begin(), part.end(), tile.begin() + static_cast<ptrdiff_t>(r * tileRow));
                            }
                            ASSERT_GT(TIFFWriteTile(out, tile.data(), x0, y0, 0, p), 0);
                        }
            }
            TIFFClose(out);
            ASSERT_TRUE(testing::ReadFixtureBytes(path, files[tiled]));
        }
        core::DibImage fromStrips, fromTiles;
        PictureReadResult result;
        core::MemoryFile a(files[0]), b(files[1]);
        ASSERT_TRUE(ReadPicture(a, fromStrips, result)) << result.error;
        ASSERT_TRUE(ReadPicture(b, fromTiles, result)) << result.error;
        ASSERT_EQ(fromTiles.GetBitsSize(), fromStrips.GetBitsSize());
        EXPECT_EQ(0, std::memcmp(fromTiles.GetBits(), fromStrips.GetBits(), static_cast<size_t>(fromStrips.GetBitsSize())));
    }
}

// A PackBits run may go on past the end of its row within the strip (the format asks it not
// to, some writers do): the strip decodes as a whole, the run fills both rows.
TEST(PictureInput, APackBitsRunAcrossRowsFillsBoth) {
    using testing::kTiffLong, testing::kTiffShort;
    const std::vector<uint8_t> strip = {0xF9, 0x55};  // 8 times 0x55
    const std::vector<uint8_t> bytes =
        testing::Flatten(testing::LayTiff(testing::OneStripTags(4, 2, 8, 32773, 1, 2), strip));
    core::MemoryFile file(bytes);
    core::DibImage image;
    PictureReadResult result;
    ASSERT_TRUE(ReadPicture(file, image, result)) << result.error;
    for (int32_t y = 1; y <= 2; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(image.RowBits(y)[x], 0x55) << x << ", " << y;
}

// A single page whose next-page pointer leads nowhere readable (past the end, into the
// pixels) is a single page: it reads without the warning of several pages.
TEST(PictureInput, ABrokenNextPagePointerIsNoSecondPage) {
    std::vector<uint8_t> g4;
    ASSERT_TRUE(testing::ReadFixtureBytes(Fixture("bw-g4.tif"), g4));
    const uint32_t ifd = g4[4] | g4[5] << 8 | g4[6] << 16 | uint32_t{g4[7]} << 24;
    const uint32_t next = ifd + 2 + 12 * (g4[ifd] | g4[ifd + 1] << 8);
    core::DibImage want;
    ASSERT_TRUE(testing::LoadPicture(Fixture("bw.bmp"), want));
    for (const uint32_t pointer : {0x7FFFFF00u, 100u, static_cast<uint32_t>(g4.size()) - 2}) {
        SCOPED_TRACE(pointer);
        std::vector<uint8_t> bytes = g4;
        for (int i = 0; i < 4; ++i) bytes[next + i] = static_cast<uint8_t>(pointer >> (8 * i));
        core::MemoryFile file(bytes);
        core::DibImage image;
        PictureReadResult result;
        ASSERT_TRUE(ReadPicture(file, image, result)) << result.error;
        EXPECT_TRUE(SamePicture(image, want));
        EXPECT_TRUE(result.warnings.empty()) << result.warnings[0];
    }
}

// An interlaced PNG reads as the very picture its non-interlaced twin does, in every kind
// the reader makes (two-level, grey of 2 and 16 bits, palette with transparency, grey and
// colour with opacity) and at sizes whose passes are empty or one pixel wide.
TEST(PictureInput, AnInterlacedPngReadsAsItsPlainTwin) {
    const auto pattern = [](uint32_t x, uint32_t y, unsigned s) { return (x * 37 + y * 101 + s * 53) ^ (x * y * 7); };
    std::vector<uint8_t> palette;
    for (unsigned i = 0; i < 16; ++i) palette.insert(palette.end(), {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5)});
    struct Kind {
        unsigned bitDepth, colourType;
        std::vector<uint8_t> palette, trns;
    };
    const Kind kinds[] = {{1, 0, {}, {}},  {2, 0, {}, {}},  {16, 0, {}, {}},         {4, 3, palette, {0, 128, 255, 7}},
                          {8, 4, {}, {}},  {8, 2, {}, {}},  {16, 6, {}, {}}};
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {3, 2}, {37, 23}, {8, 9}, {130, 5}};
    for (const Kind& k : kinds) {
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(::testing::Message() << k.bitDepth << "-bit type " << k.colourType << ", " << w << "x" << h);
            testing::PngLayout layout{w, h, k.bitDepth, k.colourType, false, k.palette, k.trns, pattern};
            const std::vector<uint8_t> plain = testing::WritePng(layout);
            layout.interlaced = true;
            const std::vector<uint8_t> interlaced = testing::WritePng(layout);
            core::DibImage a, b;
            PictureReadResult result;
            core::MemoryFile fa(plain), fb(interlaced);
            ASSERT_TRUE(ReadPicture(fa, a, result)) << result.error;
            ASSERT_TRUE(ReadPicture(fb, b, result)) << result.error;
            ASSERT_EQ(a.GetBitsSize(), b.GetBitsSize());
            EXPECT_EQ(0, std::memcmp(a.GetBits(), b.GetBits(), static_cast<size_t>(a.GetBitsSize())));
            EXPECT_EQ(0, std::memcmp(a.GetInfo(), b.GetInfo(), static_cast<size_t>(a.GetInfoSize())));
        }
    }
}

// The opening bytes of a file and the format they must be taken for.
struct SniffCase {
    std::vector<uint8_t> head;
    PictureFormat format;
};

TEST(PictureInput, FormatIsToldByTheFirstBytes) {
    // BMP is the answer for whatever is not recognised, even for no bytes at all, so it does not
    // mean that a BMP was found. A TIFF mark is the number 42 in the file's own byte order: 42, 0
    // after II and 0, 42 after MM.
    const SniffCase cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, PictureFormat::Png},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, PictureFormat::Bmp},  // cut signature
        {{'I', 'I', 42, 0}, PictureFormat::Tiff},
        {{'M', 'M', 0, 42}, PictureFormat::Tiff},
        {{'I', 'I', 43, 0}, PictureFormat::Tiff},  // BigTIFF
        {{'M', 'M', 42, 0}, PictureFormat::Bmp},   // wrong byte order for MM
        {{'B', 'M', 0, 0}, PictureFormat::Bmp},
        {{}, PictureFormat::Bmp},
    };
    // In the empty case data() may be null with size 0, so the detector has to look at the size
    // before it reads a byte.
    for (const SniffCase& c : cases)
        EXPECT_EQ(DetectPictureFormat(c.head.data(), c.head.size()), c.format) << c.head.size() << " bytes";
    // A BMP read through the sniffing path is byte for byte the core reader's picture.
    core::DibImage viaSniff, direct;
    PictureReadResult result;
    ASSERT_TRUE(ReadFixture("pal.bmp", viaSniff, result));
    ASSERT_TRUE(testing::LoadPicture(Fixture("pal.bmp"), direct));
    EXPECT_EQ(result.format, PictureFormat::Bmp);
    // The sizes must agree before the memcmp below, which reads that many bytes from both
    // pictures.
    ASSERT_EQ(viaSniff.GetBitsSize(), direct.GetBitsSize());
    EXPECT_EQ(0, std::memcmp(viaSniff.GetBits(), direct.GetBits(), static_cast<size_t>(direct.GetBitsSize())));
    // The info block is compared as well, so a difference in the header or colour table fails even
    // when the pixel bytes are equal.
    EXPECT_EQ(0, std::memcmp(viaSniff.GetInfo(), direct.GetInfo(), static_cast<size_t>(direct.GetInfoSize())));
}

}  // namespace
}  // namespace rastovec::imageio

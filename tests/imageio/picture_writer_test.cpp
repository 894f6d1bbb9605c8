// PNG and TIFF written from every picture kind and read back by the program's own reader with
// the same colour at every pixel, odd widths included; the layout each kind gets in the file
// (two-level pictures as 1-bit grey and Group 4, palettes at their depth, colour as RGB); the
// refusals; the format a name asks for; and, when ImageMagick is installed, the same colours
// as another program reads them.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "imageio/picture_reader.h"
#include "imageio/picture_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace rastovec::imageio {
namespace {

// These tests drive the picture writer from one table of picture kinds, each row holding both how
// to build a picture and what its files must contain. MakePicture turns a row into a DibImage, and
// Written encodes that image into memory and hands back the bytes. The tests then read the bytes
// back with ReadPicture, pick single fields out of them, compare them with other bytes, or pass
// them to an outside program. Colours are compared rather than palette indexes, because reading
// back may change the depth. Images count rows and columns from 1 in GetPixel, while raw row bytes
// count from 0.
struct Rgb {
    uint8_t r, g, b;
};

// What a test picture is made of: its depth and table (empty for 24 bits).
struct KindCase {
    const char* name;
    uint16_t depth;
    std::vector<Rgb> table;
    // One-bit pictures come back as 1 bit only when their two colours are pure black and white;
    // the other palette kinds, the 4-bit one included, come back as 8 bits.
    uint16_t depthRead;      // the depth the reader gives it back with
    // As the PNG header stores them: colour type 0 is grey, 2 is RGB and 3 is palette.
    int pngBits, pngColourType;
    // TIFF tag values: compression 4 is Group 4 and 8 is deflate; photometric 0 means sample 0 is
    // white, 1 means it is black, 2 is RGB and 3 is palette. The two black and white kinds
    // therefore differ only in photometric.
    unsigned tiffCompression, tiffPhotometric, tiffBits;
};

// The casts wrap modulo 256: entry 10 is red 381 - 256 = 125, green 205, blue 910 - 768 = 142.
// Since 37 is odd, red alone differs across all 256 entries, so a wrong index always shows as a
// wrong colour.
std::vector<Rgb> Colours(int count) {
    std::vector<Rgb> table;
    for (int i = 0; i < count; ++i)
        table.push_back({static_cast<uint8_t>(i * 37 + 11), static_cast<uint8_t>(255 - i * 5), static_cast<uint8_t>(i * 91)});
    return table;
}

const std::vector<KindCase>& Kinds() {
    // The order matters, as other tests pick rows by position: Kinds()[0] must stay a black and
    // white kind and Kinds()[4] the 16-colour one.
    static const std::vector<KindCase> kinds = {
        {"black-white", 1, {{0, 0, 0}, {255, 255, 255}}, 1, 1, 0, 4, 1, 1},
        {"white-black", 1, {{255, 255, 255}, {0, 0, 0}}, 1, 1, 0, 4, 0, 1},
        {"two colours", 1, {{200, 10, 10}, {10, 10, 200}}, 8, 1, 3, 8, 3, 1},
        {"grey and black", 1, {{0, 0, 0}, {128, 128, 128}}, 8, 1, 3, 8, 3, 1},
        {"16 colours", 4, Colours(16), 8, 4, 3, 8, 3, 4},
        {"256 colours", 8, Colours(256), 8, 8, 3, 8, 3, 8},
        {"colour", 24, {}, 24, 8, 2, 8, 2, 8},
    };
    return kinds;
}

// A picture of the kind with pseudo-random pixels, and every padding bit and byte set, which
// must never reach the file.
core::DibImage MakePicture(const KindCase& kind, int32_t width, int32_t height, uint32_t seed) {
    core::DibImage image;
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(image.Create(width, height, kind.depth));
    for (size_t i = 0; i < kind.table.size(); ++i)
        image.SetColorTableEntry(static_cast<int>(i), kind.table[i].r, kind.table[i].g, kind.table[i].b);
    // This has to come before the pixels are stored, which then replace their own bits and leave
    // the padding set.
    std::memset(image.GetBits(), 0xFF, static_cast<size_t>(image.GetBitsSize()));
    uint32_t state = seed;
    const auto next = [&state] {
        // A linear congruential step modulo 2^32. The lowest bit of such a state merely
        // alternates, so the low 8 bits are dropped; otherwise 1-bit pictures would be plain
        // stripes. The same seed gives the same pixels.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int32_t y = 1; y <= height; ++y) {
        uint8_t* row = image.RowBits(y);
        for (int32_t x = 0; x < width; ++x) {
            if (kind.depth == 24) {
                for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<uint8_t>(next());
            } else {
                // The remainder keeps the index inside the colour table: 0 to 15 at 4 bits, 0 or 1
                // at 1 bit.
                core::DibImage::StoreIndexAt(row, kind.depth, x, next() % (1u << kind.depth));
            }
        }
    }
    return image;
}

::testing::AssertionResult SameColours(const core::DibImage& got, const core::DibImage& want) {
    // Checked first so that every coordinate visited below exists in both pictures.
    if (got.GetDimensions() != want.GetDimensions())
        return ::testing::AssertionFailure() << "size " << got.GetWidth() << "x" << got.GetHeight();
    for (int32_t y = 1; y <= want.GetHeight(); ++y) {
        for (int32_t x = 1; x <= want.GetWidth(); ++x) {
            uint8_t r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
            if (!got.GetPixel(x, y, &r1, &g1, &b1) || !want.GetPixel(x, y, &r2, &g2, &b2))
                return ::testing::AssertionFailure() << "no pixel (" << x << ", " << y << ")";
            if (r1 != r2 || g1 != g2 || b1 != b2)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << int{r1} << "," << int{g1}
                                                     << "," << int{b1} << " instead of " << int{r2} << "," << int{g2}
                                                     << "," << int{b2};
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> Written(const core::DibImage& image, PictureFormat format) {
    core::MemoryFile file;
    std::string error;
    EXPECT_TRUE(WritePicture(file, image, format, error)) << error;
    // Success must also leave the error text empty.
    EXPECT_EQ(error, "");
    return file.Bytes();
}

// The (first) value of a tag of the first directory of a little-endian TIFF, SHORT or LONG.
std::optional<uint32_t> TiffTag(const std::vector<uint8_t>& f, uint16_t tag) {
    // Neither reader checks bounds, so each use below must be preceded by a size check.
    const auto u16 = [&f](size_t at) { return static_cast<uint32_t>(f[at] | f[at + 1] << 8); };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (f.size() < 8 || f[0] != 'I' || f[1] != 'I') return std::nullopt;
    const size_t ifd = u32(4);
    if (ifd + 2 > f.size()) return std::nullopt;
    const uint32_t count = u16(ifd);
    // The second condition stops at the last entry lying wholly inside the file, whatever count
    // the directory declares.
    for (uint32_t i = 0; i < count && ifd + 2 + 12 * (i + 1) <= f.size(); ++i) {
        const size_t e = ifd + 2 + 12 * i;
        if (u16(e) != tag) continue;
        // Type 3 is SHORT, 2 bytes a value; other types are taken as 4 bytes. An RGB picture's
        // three bit depths need 6 bytes and are found through the offset, while a single one sits
        // in the entry itself at e + 8.
        const bool shortType = u16(e + 2) == 3;
        // Values longer than 4 bytes lie where the entry points.
        const size_t at = u32(e + 4) * (shortType ? 2 : 4) > 4 ? u32(e + 8) : e + 8;
        if (at + 4 > f.size()) return std::nullopt;
        return shortType ? u16(at) : u32(at);
    }
    // An absent tag gives no value, which the predictor check relies on.
    return std::nullopt;
}

TEST(PictureWriter, EveryKindReadsBackWithTheSameColoursAtOddWidths) {
    for (const KindCase& kind : Kinds()) {
        // No width is a multiple of 8, so 1-bit rows end inside a byte; all are odd, so 4-bit rows
        // end on half a byte.
        for (const int32_t width : {1, 7, 9, 33}) {
            const core::DibImage image = MakePicture(kind, width, 5, static_cast<uint32_t>(width * 7 + kind.depth));
            for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Tiff}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(width) + " wide, " + PictureFormatName(format));
                core::MemoryFile file(Written(image, format));
                core::DibImage read;
                PictureReadResult result;
                ASSERT_TRUE(ReadPicture(file, read, result)) << result.error;
                EXPECT_EQ(result.format, format);
                EXPECT_TRUE(result.warnings.empty());
                EXPECT_EQ(read.GetBitCount(), kind.depthRead);
                EXPECT_TRUE(SameColours(read, image));
            }
        }
    }
}

TEST(PictureWriter, EachKindGetsItsLayoutInTheFile) {
    for (const KindCase& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const core::DibImage image = MakePicture(kind, 9, 4, 3);
        const std::vector<uint8_t> png = Written(image, PictureFormat::Png);
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        // The 8-byte signature, 4 of length, 4 of type and 8 of width and height put the bit depth
        // at byte 24 and the colour type at 25.
        EXPECT_EQ(png[24], kind.pngBits);
        EXPECT_EQ(png[25], kind.pngColourType);
        const std::vector<uint8_t> tiff = Written(image, PictureFormat::Tiff);
        EXPECT_EQ(TiffTag(tiff, 259), kind.tiffCompression);  // compression
        EXPECT_EQ(TiffTag(tiff, 262), kind.tiffPhotometric);
        EXPECT_EQ(TiffTag(tiff, 258), kind.tiffBits);
        // Predictor 2 is horizontal differencing, expected for 24-bit colour; palette and
        // two-level files must not carry the tag at all.
        EXPECT_EQ(TiffTag(tiff, 317), kind.depth == 24 ? std::optional<uint32_t>(2) : std::nullopt);  // predictor
    }
}

// The padding bits of a row and the bytes after it are the picture's own business: two
// pictures that differ only there give the same file.
TEST(PictureWriter, PaddingNeverReachesTheFile) {
    for (const KindCase& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        core::DibImage padded = MakePicture(kind, 7, 3, 5);
        core::DibImage clean = MakePicture(kind, 7, 3, 5);
        // Bytes that hold pixels, rounded up: 7 pixels take 1 byte at 1 bit, 4 at 4 bits, 7 at 8
        // bits and 21 at 24 bits.
        const int32_t used = static_cast<int32_t>((7 * kind.depth + 7) / 8);
        for (int32_t y = 1; y <= 3; ++y) {
            uint8_t* row = clean.RowBits(y);
            const unsigned bits = (7 * kind.depth) % 8;
            // Keeps the leftmost pixel bits of the last used byte: at 1 bit, 7 are in use and the
            // mask is 0xFE; at 4 bits, 28 % 8 = 4 and it is 0xF0.
            if (bits) row[used - 1] &= static_cast<uint8_t>(0xFFu << (8 - bits));
            std::memset(row + used, 0, static_cast<size_t>(clean.GetStride() - used));
        }
        for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Tiff})
            EXPECT_EQ(Written(padded, format), Written(clean, format)) << PictureFormatName(format);
    }
}

TEST(PictureWriter, BmpIsTheCoresOwnWriter) {
    const core::DibImage image = MakePicture(Kinds()[4], 33, 6, 9);
    core::MemoryFile direct;
    ASSERT_TRUE(image.Write(direct));
    EXPECT_EQ(Written(image, PictureFormat::Bmp), direct.Bytes());
}

TEST(PictureWriter, RefusalsComeBackAsText) {
    core::DibImage empty, noPixels;
    // Creating a picture of width 0 succeeds, which makes it a different case from one never
    // created.
    ASSERT_TRUE(noPixels.Create(0, 4, 8));
    const core::DibImage picture = MakePicture(Kinds()[0], 9, 4, 1);
    struct Case {
        const char* name;
        const core::DibImage* image;
        bool bFailWrites;
        const char* error;
    };
    const Case cases[] = {
        {"empty", &empty, false, "there is no picture"},
        {"no pixels", &noPixels, false, "a picture without pixels cannot be written in this format"},
        {"full disk", &picture, true, "the file could not be written"},
    };
    for (const Case& c : cases) {
        for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Tiff}) {
            SCOPED_TRACE(std::string(c.name) + ", " + PictureFormatName(format));
            core::MemoryFile file;
            file.FailWrites(c.bFailWrites);
            std::string error;
            EXPECT_FALSE(WritePicture(file, *c.image, format, error));
            // The whole text is compared, so both formats must give the same words with nothing
            // added.
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(PictureWriter, TheNameAsksForTheFormat) {
    // Letter case is ignored and only the last extension of the file's own name counts, not a dot
    // in a folder name; anything unrecognised falls back to BMP.
    const std::pair<const char*, PictureFormat> cases[] = {
        {"a.png", PictureFormat::Png},         {"/x/B.PNG", PictureFormat::Png},      {"scan.tif", PictureFormat::Tiff},
        {"scan.Tiff", PictureFormat::Tiff},    {"SCAN.TIF", PictureFormat::Tiff},     {"a.bmp", PictureFormat::Bmp},
        {"a", PictureFormat::Bmp},             {"a.png.bmp", PictureFormat::Bmp},     {"dir.png/a", PictureFormat::Bmp},
        {"a.tiff.txt", PictureFormat::Bmp},    {"a.pngx", PictureFormat::Bmp},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(FormatForName(name), format) << name;
}

// ImageMagick's convert, if installed, under the name that is ImageMagick's own.
std::optional<std::string> ImageMagick() {
    for (const char* name : {"magick", "convert-im6.q16", "convert-im6"}) {
        // The shell receives the name as $0, so it is never parsed as part of the script.
        const testing::ProgramRun where = testing::RunProgram("/bin/sh", {"-c", "command -v \"$0\"", name});
        if (where.status == 0 && !where.out.empty()) return where.out.substr(0, where.out.find('\n'));
    }
    return std::nullopt;
}

TEST(PictureWriter, AnotherProgramReadsTheSameColours) {
    const std::optional<std::string> magick = ImageMagick();
    if (!magick) GTEST_SKIP() << "ImageMagick is not installed";
    testing::ScratchDir dir;
    for (const KindCase& kind : Kinds()) {
        const core::DibImage image = MakePicture(kind, 9, 5, 21);
        for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Tiff}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + PictureFormatName(format));
            const std::string path = dir / (format == PictureFormat::Png ? "p.png" : "p.tif");
            const std::vector<uint8_t> bytes = Written(image, format);
            testing::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
            const std::string raw = dir / "p.rgb";
            // The rgb: prefix asks for bare samples without a header, three bytes a pixel at depth
            // 8, row by row from the top.
            const testing::ProgramRun run = testing::RunProgram(*magick, {path, "-depth", "8", "rgb:" + raw});
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string rgb = testing::ReadFileText(raw);
            // Fatal, because the loop below indexes the text without checks.
            ASSERT_EQ(rgb.size(), size_t{9 * 5 * 3});
            for (int32_t y = 1; y <= 5; ++y)
                for (int32_t x = 1; x <= 9; ++x) {
                    uint8_t r = 0, g = 0, b = 0;
                    image.GetPixel(x, y, &r, &g, &b);
                    // Coordinates start at 1, so pixel (3, 2) is at ((2 - 1) * 9 + 2) * 3 = 33.
                    const size_t at = static_cast<size_t>(((y - 1) * 9 + (x - 1)) * 3);
                    // The casts matter where char is signed: a sample of 200 would otherwise
                    // compare as -56.
                    ASSERT_EQ((std::vector<int>{uint8_t(rgb[at]), uint8_t(rgb[at + 1]), uint8_t(rgb[at + 2])}),
                              (std::vector<int>{r, g, b}))
                        << "pixel (" << x << ", " << y << ")";
                }
        }
    }
}

}  // namespace
}  // namespace rastovec::imageio

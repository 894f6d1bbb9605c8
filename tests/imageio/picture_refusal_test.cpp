// Files the readers refuse: cut short anywhere, damaged, of a kind not read, larger than a
// picture may be, or beyond the memory budget. Each is refused with the reason, the picture
// left empty and nothing printed by the libraries.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/memory_budget.h"
#include "imageio/picture_reader.h"
#include "tests/imageio/tiff_bytes.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rastovec::imageio {
namespace {

std::vector<uint8_t> FixtureBytes(const std::string& name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(testing::ReadFixtureBytes(std::string(RASTOVEC_TEST_DATA_DIR) + "/imageio/" + name, bytes));
    return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

std::vector<uint8_t> Flip(std::vector<uint8_t> bytes, size_t at) {
    if (at < bytes.size()) bytes[at] ^= 0x5A;
    return bytes;
}

void Put32Be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// One PNG chunk with its CRC (the plain bitwise form of the PNG polynomial).
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32Be(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : typed) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    Put32Be(out, crc ^ 0xFFFFFFFFu);
}

// A PNG that declares an 8-bit grey picture of this size and holds no pixels.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    Put32Be(ihdr, width);
    Put32Be(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", {});
    Chunk(out, "IEND", {});
    return out;
}

// A little-endian TIFF that declares an uncompressed 8-bit grey picture of this size in one
// strip of 1 byte.
std::vector<uint8_t> TiffHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto put16 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    const uint32_t tags[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},   {259, 3, 1},
                                {262, 3, 1},     {273, 4, 0},      {278, 4, height}, {279, 4, 1}};
    const uint32_t entries = sizeof tags / sizeof tags[0];
    const uint32_t dataOffset = 8 + 2 + 12 * entries + 4;
    put16(entries);
    for (const auto& t : tags) {
        put16(t[0]), put16(t[1]), put32(1);
        const uint32_t value = t[0] == 273 ? dataOffset : t[2];
        if (t[1] == 3) put16(value), put16(0);
        else put32(value);
    }
    put32(0);
    out.push_back(0x80);
    return out;
}

struct RefusalCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;  // a part of the error text
};

std::vector<RefusalCase> RefusalCases() {
    const std::vector<uint8_t> png = FixtureBytes("rgb.png"), grey = FixtureBytes("grey.png");
    const std::vector<uint8_t> g4 = FixtureBytes("bw-g4.tif"), lzw = FixtureBytes("rgb-lzw.tif");
    return {
        {"PNG signature alone", Cut(png, 8), "PNG file refused: the file ends early"},
        {"PNG cut in its header", Cut(png, 20), "PNG file refused: the file ends early"},
        {"PNG cut in its pixels", Cut(grey, grey.size() / 2), "PNG file refused"},
        {"PNG without its end chunk", Cut(png, png.size() - 12), "PNG file refused: the file ends early"},
        {"PNG header damaged", Flip(png, 18), "PNG file refused: IHDR: CRC error"},
        {"PNG pixels damaged", Flip(grey, grey.size() / 2), "PNG file refused"},
        {"PNG larger than a picture may be", PngHeaderOnly(200000, 200000), "PNG file refused: picture too large"},
        {"TIFF header alone", Cut(g4, 8), "TIFF file refused"},
        {"TIFF cut in its strip", Cut(g4, 20), "TIFF file refused"},
        {"TIFF directory cut", Cut(lzw, lzw.size() - 20), "TIFF file refused"},
        {"TIFF directory beyond the end", Flip(Cut(g4, 8), 6), "TIFF file refused"},
        {"TIFF of an unread kind", FixtureBytes("cmyk-label.tif"), "TIFF file refused: this kind of TIFF is not read"},
        {"TIFF larger than a picture may be", TiffHeaderOnly(65536, 65536), "TIFF file refused: picture too large"},
    };
}

TEST(PictureRefusal, DamagedFilesAreRefusedWithTheirReasonAndNothingPrinted) {
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.what);
        core::MemoryFile file(c.bytes);
        core::DibImage image;
        PictureReadResult result;
        ::testing::internal::CaptureStderr();
        const bool read = ReadPicture(file, image, result);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(read);
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        EXPECT_EQ(printed, "");
    }
}

// bw-g4.tif with the 32-bit value of its directory entry `tag` set to `value`.
std::vector<uint8_t> WithTag(std::vector<uint8_t> bytes, uint16_t tag, uint32_t value) {
    const uint32_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t{bytes[7]} << 24;
    const uint32_t entries = bytes[ifd] | bytes[ifd + 1] << 8;
    for (uint32_t e = 0; e < entries; ++e) {
        const uint32_t at = ifd + 2 + 12 * e;
        if ((bytes[at] | bytes[at + 1] << 8) != tag) continue;
        for (int i = 0; i < 4; ++i) bytes[at + 8 + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return bytes;
}

// The strip of bw-g4.tif (bytes 8 to its directory) all zeros: no G4 row decodes from that.
std::vector<uint8_t> ZeroStrip(std::vector<uint8_t> bytes) {
    const uint32_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t{bytes[7]} << 24;
    std::fill(bytes.begin() + 8, bytes.begin() + ifd, 0);
    return bytes;
}

// A 40 × 16 grey picture in tiles of `tileWidth` × 16.
std::vector<uint8_t> TiledGrey(uint32_t tileWidth) {
    using testing::kTiffLong, testing::kTiffShort;
    const std::vector<uint8_t> tile(size_t{tileWidth} * 16, 0x80);
    return testing::Flatten(testing::LayTiff({{256, kTiffLong, {40}},
                                              {257, kTiffLong, {16}},
                                              {258, kTiffShort, {8}},
                                              {259, kTiffShort, {1}},
                                              {262, kTiffShort, {1}},
                                              {277, kTiffShort, {1}},
                                              {322, kTiffLong, {tileWidth}},
                                              {323, kTiffLong, {16}},
                                              {324, kTiffLong, {8}},
                                              {325, kTiffLong, {static_cast<uint32_t>(tile.size())}}},
                                             tile));
}

// What the user reads says what failed in plain words: the row or tile that could not be
// decoded, the file cut short, the offending tile size; never libtiff's handle name (which
// looked like a file name), its function names, its positions counted from 0 or byte counts
// that wrapped round.
TEST(PictureRefusal, TiffReasonsSayWhatFailedInPlainWords) {
    const std::vector<uint8_t> g4 = FixtureBytes("bw-g4.tif");
    const RefusalCase cases[] = {
        {"G4 strip of zeros", ZeroStrip(g4), "TIFF file refused: row 1 (in strip 1) cannot be decoded"},
        {"strip beyond the end", WithTag(g4, 273, 100000),
         "row 1 (in strip 1) cannot be decoded: its data lies beyond the end of the file"},
        {"strip running past the end", WithTag(g4, 279, 4000), "its data lies beyond the end of the file"},
        {"header alone", Cut(g4, 8), "its header points to a picture directory beyond the end of the file"},
        {"header pointing to nothing", {'I', 'I', 42, 0, 0, 0, 0, 0}, "its header points to no picture directory"},
        {"BigTIFF header of 4-byte offsets", {'I', 'I', 43, 0, 4, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0},
         "its header or first directory cannot be read (Not a TIFF file"},
        {"tile width not a multiple of 16", TiledGrey(40), "its tiles of 40 x 16 pixels cannot be read"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        core::MemoryFile file(c.bytes);
        core::DibImage image;
        PictureReadResult result;
        EXPECT_FALSE(ReadPicture(file, image, result));
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
    std::vector<RefusalCase> all = RefusalCases();
    for (const RefusalCase& c : cases) all.push_back(c);
    for (const RefusalCase& c : all) {
        SCOPED_TRACE(c.what);
        core::MemoryFile file(c.bytes);
        core::DibImage image;
        PictureReadResult result;
        EXPECT_FALSE(ReadPicture(file, image, result));
        EXPECT_EQ(result.error.find("picture:"), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find("TIFFFetch"), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find("TIFFRead"), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find("TIFFFill"), std::string::npos) << result.error;
        // libtiff's own positions count from 0 and would contradict the row and strip named.
        EXPECT_EQ(result.error.find(" at line "), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find("scanline"), std::string::npos) << result.error;
        size_t digits = 0, longest = 0;
        for (char ch : result.error) longest = std::max(longest, digits = std::isdigit(static_cast<unsigned char>(ch)) ? digits + 1 : 0);
        EXPECT_LT(longest, 11u) << result.error;
        // Said once.
        EXPECT_EQ(result.error.find("refused", result.error.find("refused") + 1), std::string::npos) << result.error;
    }
}

// A stream is read as TIFF through a temporary file; where none can be made the file is
// refused saying so, with the system's reason.
TEST(PictureRefusal, AStreamWithoutATemporaryFileIsRefusedSayingSo) {
    class Stream : public core::BinaryFile {
    public:
        explicit Stream(std::vector<uint8_t> bytes) : m_file(std::move(bytes)) {}
        int64_t GetPosition() const override { return m_file.GetPosition(); }
        size_t Read(void* buffer, size_t count) override { return m_file.Read(buffer, count); }
        bool Seek(int64_t offset) override { return offset >= m_file.GetPosition() && m_file.Seek(offset); }
        bool Write(const void*, size_t) override { return false; }

    private:
        core::MemoryFile m_file;
    };
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/nonexistent-folder-of-rastovec-tests", 1);
    Stream stream(FixtureBytes("bw-g4.tif"));
    core::DibImage image;
    PictureReadResult result;
    const bool read = ReadPicture(stream, image, result);
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_FALSE(read);
    EXPECT_NE(result.error.find("TIFF file refused: a stream is read as TIFF through a temporary file, which cannot be made ("),
              std::string::npos)
        << result.error;
    EXPECT_NE(result.error.find(std::strerror(ENOENT)), std::string::npos) << result.error;
}

// A picture-sized allocation the budget cannot hold refuses the file the way a BMP is refused.
TEST(PictureRefusal, PictureBeyondTheMemoryBudgetIsRefused) {
    for (const char* name : {"rgb.png", "rgb-lzw.tif", "bw-g4.tif"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = FixtureBytes(name);
        core::DibImage image;
        PictureReadResult result;
        core::MemoryFile file(bytes);
        core::SetMemoryBudgetForTesting(64);
        EXPECT_FALSE(ReadPicture(file, image, result));
        core::SetMemoryBudgetForTesting(std::nullopt);
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_NE(result.error.find("out of memory"), std::string::npos) << result.error;
        // With the machine's figures the same file reads.
        core::MemoryFile again(bytes);
        EXPECT_TRUE(ReadPicture(again, image, result)) << result.error;
    }
}

// Found by the fuzzer: a 460-byte PNG whose text chunk declares 809,741,349 bytes. libpng held
// side chunks whole at their declared length, so reading it asked for 800 MB; under a modest
// budget that was refused as "out of memory". The chunk is passed over now and the file is
// refused for what it is, cut short, without a large allocation.
TEST(PictureRefusal, ASideChunkDeclaringHundredsOfMegabytesIsNotAllocated) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testing::ReadFixtureBytes(std::string(RASTOVEC_TEST_DATA_DIR) + "/fuzz-findings/png-text-chunk-of-800-mb.png", bytes));
    core::MemoryFile file(bytes);
    core::DibImage image;
    PictureReadResult result;
    core::SetMemoryBudgetForTesting(uint64_t{64} << 20);
    const bool read = ReadPicture(file, image, result);
    core::SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_FALSE(read);
    EXPECT_EQ(result.error.find("out of memory"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("PNG file refused"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace rastovec::imageio

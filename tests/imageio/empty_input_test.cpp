// The empty file and every other read of no bytes through the picture input: the format
// sniffing on nothing, a file shorter than the bytes it looks at, and the zero-length calls of
// the file layer. Each is refused with the reader's reason and the picture left empty, and each
// is defined behaviour (the sanitizer build stops at the first that is not).
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "imageio/picture_reader.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::imageio {
namespace {

// Reads the picture from the file and expects it refused with `reason`.
void ExpectRefused(core::BinaryFile& file, const std::string& reason, const std::string& what) {
    core::DibImage image;
    PictureReadResult result;
    EXPECT_FALSE(ReadPicture(file, image, result)) << what;
    EXPECT_TRUE(image.IsEmpty()) << what;
    EXPECT_EQ(result.error, reason) << what;
}

TEST(EmptyInput, AnEmptyFileInMemoryOnDiskOrFromAPipeIsNoPicture) {
    core::MemoryFile inMemory;
    ExpectRefused(inMemory, "not a BMP file", "an empty memory file");
    core::MemoryFile fromNothing(nullptr, 0);
    ExpectRefused(fromNothing, "not a BMP file", "a memory file made from no bytes");

    const testing::ScratchDir scratch;
    const std::string path = scratch / "empty.bmp";
    testing::WriteFileText(path, "");
    core::DiskFile onDisk;
    ASSERT_TRUE(onDisk.Open(path, core::DiskFile::Mode::Read)) << onDisk.LastError();
    ExpectRefused(onDisk, "not a BMP file", "an empty file on disk");

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);  // nothing was written and nothing will be
    core::DiskFile pipe;
    pipe.Attach(ends[0]);
    ExpectRefused(pipe, "not a BMP file", "an empty pipe");
}

TEST(EmptyInput, FilesShorterThanTheSniffedBytesAreRefusedByTheirReader) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
        const char* what;
    };
    const Case cases[] = {
        {{'B'}, "not a BMP file", "one byte"},
        // The signature passes; the info header's size reads as 0.
        {{'B', 'M'}, "info header is not the 40-byte kind", "a BMP signature alone"},
        {{'I', 'I', 42}, "not a BMP file", "three bytes of a TIFF header"},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, "not a BMP file", "seven bytes of the PNG signature"},
        {{0, 0, 0, 0, 0, 0, 0}, "not a BMP file", "seven zero bytes"},
    };
    for (const Case& c : cases) {
        core::MemoryFile file(c.bytes);
        ExpectRefused(file, c.reason, c.what);
    }
}

TEST(EmptyInput, AFileThatIsOnlyItsSignatureIsRefusedByItsFormatsReader) {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    core::MemoryFile pngFile(png);
    core::DibImage image;
    PictureReadResult result;
    EXPECT_FALSE(ReadPicture(pngFile, image, result));
    EXPECT_EQ(result.format, PictureFormat::Png);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(image.IsEmpty());

    const std::vector<uint8_t> tiff = {'I', 'I', 42, 0};
    core::MemoryFile tiffFile(tiff);
    EXPECT_FALSE(ReadPicture(tiffFile, image, result));
    EXPECT_EQ(result.format, PictureFormat::Tiff);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(image.IsEmpty());
}

TEST(EmptyInput, ZeroLengthCallsOfTheSniffingAndTheFileLayer) {
    EXPECT_EQ(DetectPictureFormat(nullptr, 0), PictureFormat::Bmp);
    core::DibImage image;
    PictureReadResult result;
    EXPECT_FALSE(ReadPngFromMemory(nullptr, 0, image, result));
    EXPECT_EQ(result.error, "not a PNG file");

    core::MemoryFile file;
    uint8_t byte = 7;
    EXPECT_EQ(file.Read(&byte, 0), 0u);
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_TRUE(file.Write(nullptr, 0));
    EXPECT_TRUE(file.Bytes().empty());
    EXPECT_TRUE(file.Write(&byte, 1));
    EXPECT_EQ(file.Bytes(), std::vector<uint8_t>{7});
    // A read of nothing from a file with bytes: nothing moves.
    ASSERT_TRUE(file.Seek(0));
    EXPECT_EQ(file.Read(&byte, 0), 0u);
    EXPECT_EQ(file.GetPosition(), 0);
}

}  // namespace
}  // namespace rastovec::imageio

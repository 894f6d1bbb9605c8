// rastovec-cli on scans end to end: a G4 TIFF converted to DXF and a PNG to SVG write the very
// bytes the same picture as BMP gives; a refused scan ends with exit 2 and the library's
// reason; a multi-page file converts its first page after a warning; a scan from a pipe reads
// as the file does; a picture is written as PNG or TIFF when its name says so.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "imageio/picture_reader.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace rastovec::testing {
namespace {

std::string Fixture(const std::string& name) { return std::string(RASTOVEC_TEST_DATA_DIR) + "/imageio/" + name; }

TEST(ScanCli, ConvertWritesWhatTheSamePictureAsBmpGives) {
    struct Case {
        const char* scan;
        const char* reference;
        const char* output;
    };
    const Case cases[] = {
        {"bw-g4.tif", "bw.bmp", "out.dxf"},
        {"bw.png", "bw.bmp", "out.svg"},
        {"rgb-lzw.tif", "rgb.bmp", "out.arc"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scan);
        const std::string fromScan = dir / (std::string("scan-") + c.output), fromBmp = dir / c.output;
        const CliRun scan = RunCli({"convert", "--quiet", Fixture(c.scan), fromScan});
        ASSERT_EQ(scan.status, 0) << scan.err;
        ASSERT_EQ(RunCli({"convert", "--quiet", Fixture(c.reference), fromBmp}).status, 0);
        EXPECT_NE(scan.out.find("polylines: "), std::string::npos) << scan.out;
        EXPECT_EQ(scan.out.find("polylines: 0\n"), std::string::npos) << scan.out;
        EXPECT_EQ(ReadFileText(fromScan), ReadFileText(fromBmp));
    }
}

TEST(ScanCli, RefusedScanExitsWithUsageStatusAndTheReason) {
    ScratchDir dir;
    const std::string png = ReadFileText(Fixture("grey.png")), tif = ReadFileText(Fixture("bw-g4.tif"));
    WriteFileText(dir / "cut.png", png.substr(0, 40));
    WriteFileText(dir / "cut.tif", tif.substr(0, 8));
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c : {Case{"cut.png", "cut.png: PNG file refused: the file ends early"}, Case{"cut.tif", "cut.tif: TIFF file refused"}}) {
        SCOPED_TRACE(c.file);
        for (const char* command : {"info", "convert"}) {
            const CliRun r = command == std::string("info") ? RunCli({"info", dir / c.file})
                                                            : RunCli({"convert", "--quiet", dir / c.file, dir / "out.dxf"});
            EXPECT_EQ(r.status, 2) << command;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
            // The reason once, after the file's name.
            const std::string refused = std::string(c.reason).substr(std::string(c.reason).find(' ') + 1);
            EXPECT_EQ(r.err.find(refused), r.err.rfind(refused)) << r.err;
            EXPECT_FALSE(std::filesystem::exists(dir / "out.dxf"));
        }
    }
}

// The loading message, then the reason once, after the file's name: nothing else.
TEST(ScanCli, ARefusedScansReasonComesOnceAfterTheFilesName) {
    ScratchDir dir;
    WriteFileText(dir / "cut.png", ReadFileText(Fixture("grey.png")).substr(0, 40));
    WriteFileText(dir / "cut.tif", ReadFileText(Fixture("bw-g4.tif")).substr(0, 8));
    for (const char* name : {"cut.png", "cut.tif"}) {
        SCOPED_TRACE(name);
        const CliRun r = RunCli({"info", dir / name});
        EXPECT_EQ(r.status, 2);
        ASSERT_TRUE(r.err.starts_with("Error Loading Bitmap File\n" + (dir / name) + ": ")) << r.err;
        const std::string reason = r.err.substr(r.err.find(": ") + 2);
        EXPECT_TRUE(reason.ends_with("\n")) << r.err;
        EXPECT_EQ(reason.find('\n'), reason.size() - 1) << r.err;
        EXPECT_GT(reason.size(), 1u) << r.err;
    }
}

TEST(ScanCli, MultiPageFileConvertsItsFirstPageAfterAWarning) {
    ScratchDir dir;
    const CliRun r = RunCli({"convert", "--quiet", Fixture("bw-two-pages.tif"), dir / "pages.dxf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("2 pages; only the first is read"), std::string::npos) << r.err;
    ASSERT_EQ(RunCli({"convert", "--quiet", Fixture("bw.bmp"), dir / "first.dxf"}).status, 0);
    EXPECT_EQ(ReadFileText(dir / "pages.dxf"), ReadFileText(dir / "first.dxf"));
}

// A scan read from a pipe (which cannot seek; a TIFF goes through a temporary file) gives the
// picture the file gives: the same copy, byte for byte.
TEST(ScanCli, AScanFromAPipeReadsAsTheFile) {
    ScratchDir dir;
    for (const char* scan : {"bw-g4.tif", "rgb-lzw-separate.tif", "grey-lzw-tiles.tif", "rgb-interlaced.png"}) {
        SCOPED_TRACE(scan);
        const std::string fromFile = dir / "file.bmp", fromPipe = dir / "pipe.bmp";
        ASSERT_EQ(RunCli({"copy", Fixture(scan), fromFile}).status, 0);
        const CliRun r = RunProgram("/bin/sh", {"-c", "cat '" + Fixture(scan) + "' | exec '" + RASTOVEC_CLI +
                                                          "' copy /dev/stdin '" + fromPipe + "'"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFileText(fromPipe), ReadFileText(fromFile));
    }
}

// The output's name chooses its format: the thinned scan written as PNG and TIFF reads back
// with the very colours of the one written as BMP.
TEST(ScanCli, APictureIsWrittenInTheFormatItsNameAsks) {
    ScratchDir dir;
    const auto read = [](const std::string& path, core::DibImage& image, imageio::PictureFormat& format) {
        core::DiskFile file;
        imageio::PictureReadResult result;
        const bool ok = file.Open(path, core::DiskFile::Mode::Read) && imageio::ReadPicture(file, image, result);
        format = result.format;
        return ok;
    };
    ASSERT_EQ(RunCli({"thin", "--quiet", "--method", "zhang-suen", Fixture("bw.png"), dir / "thin.bmp"}).status, 0);
    core::DibImage bmp;
    imageio::PictureFormat format = imageio::PictureFormat::Png;
    ASSERT_TRUE(read(dir / "thin.bmp", bmp, format));
    EXPECT_EQ(format, imageio::PictureFormat::Bmp);
    for (const auto& [name, want] : {std::pair{"thin.png", imageio::PictureFormat::Png},
                                     std::pair{"THIN.TIF", imageio::PictureFormat::Tiff}}) {
        SCOPED_TRACE(name);
        const CliRun r = RunCli({"thin", "--quiet", "--method", "zhang-suen", Fixture("bw.png"), dir / name});
        ASSERT_EQ(r.status, 0) << r.err;
        core::DibImage image;
        ASSERT_TRUE(read(dir / name, image, format));
        EXPECT_EQ(format, want);
        ASSERT_EQ(image.GetDimensions(), bmp.GetDimensions());
        EXPECT_EQ(image.GetBitCount(), bmp.GetBitCount());
        int differing = 0;
        for (int32_t y = 1; y <= bmp.GetHeight(); ++y)
            for (int32_t x = 1; x <= bmp.GetWidth(); ++x) {
                uint8_t r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
                image.GetPixel(x, y, &r1, &g1, &b1);
                bmp.GetPixel(x, y, &r2, &g2, &b2);
                differing += r1 != r2 || g1 != g2 || b1 != b2;
            }
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
}  // namespace rastovec::testing

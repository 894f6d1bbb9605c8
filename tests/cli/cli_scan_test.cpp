// rastovec-cli on scans end to end: a G4 TIFF converted to DXF and a PNG to SVG write the very
// bytes the same picture as BMP gives; a refused scan ends with exit 2 and the library's
// reason; a multi-page file converts its first page after a warning; no picture is written
// under a scan's name.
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
            EXPECT_FALSE(std::filesystem::exists(dir / "out.dxf"));
        }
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

TEST(ScanCli, NoPictureIsWrittenUnderAScanName) {
    ScratchDir dir;
    const CliRun r = RunCli({"thin", "--quiet", "--method", "zhang-suen", Fixture("bw.png"), dir / "thin.png"});
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "thin.png"));
    EXPECT_EQ(RunCli({"thin", "--quiet", "--method", "zhang-suen", Fixture("bw.png"), dir / "thin.bmp"}).status, 0);
}

}  // namespace
}  // namespace rastovec::testing

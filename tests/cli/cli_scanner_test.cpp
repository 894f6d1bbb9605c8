// rastovec-cli scan end to end, with SANE's own test backend as the only scanner: the list of
// scanners, a page in each mode written in the format OUT names, and the message and exit
// status of an unknown device, a refused setting, no scanner and no SANE at all.
#include "core/shell.h"
#include "ops/picture_ops.h"
#include "res/string_ids.h"

#include "tests/support/cli_run.h"
#include "tests/support/sane_test_device.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

using rastovec::testing::RunCli;
using rastovec::testing::SaneTestDevice;
using rastovec::testing::ScratchDir;
namespace core = rastovec::core;
namespace ops = rastovec::ops;
namespace res = rastovec::res;

// Looks the message up in the string resources, so expectations built with it follow a change of
// wording there.
std::string Text(unsigned id) { return core::LoadResString(id); }

// Members are built before SetUp runs, so each test has its own device and folder by then. A skip
// in SetUp keeps the test body from running when the backend is missing.
class CliScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = SaneTestDevice::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    }
    SaneTestDevice m_sane;
    ScratchDir m_dir;
};

// Each line holds four fields separated by tabs, and the first is the name that --device takes in
// the tests below.
TEST_F(CliScannerTest, ListPrintsEachScannerOnALine) {
    const auto run = RunCli({"scan", "--list"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "test:0\tNoname\tfrontend-tester\tvirtual device\n"
              "test:1\tNoname\tfrontend-tester\tvirtual device\n");
}

struct ModeCase {
    const char* mode;
    const char* name;  // OUT
    // Bits per pixel expected in the file read back: 24 for colour, 8 for grey, 1 for line art.
    uint16_t depth;
    rastovec::imageio::PictureFormat format;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ModeCase; without it
// a failing case would be shown as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.mode << " " << c.name; }

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one from CliScannerTest.
class CliScannerModeTest : public CliScannerTest, public ::testing::WithParamInterface<ModeCase> {};

// The backend's page is 80 by 100 mm of solid black: 78 by 98 pixels at 25 dpi.
TEST_P(CliScannerModeTest, ScansThePageInTheModeAndTheFormatOutNames) {
    const ModeCase& c = GetParam();
    const std::string out = m_dir / c.name;
    const auto run = RunCli({"scan", "--device", "test:0", "--resolution", "25", "--mode", c.mode, out});
    ASSERT_EQ(run.status, 0) << run.err;
    core::DibImage image;
    ops::PictureInfo info;
    ASSERT_TRUE(ops::ReadPicture(out, image, &info).Succeeded());
    EXPECT_EQ(info.format, c.format);
    // 80 mm / 25.4 x 25 dpi is 78.7 and 100 mm gives 98.4; the expected sizes drop the fraction
    // rather than round it.
    EXPECT_EQ(image.GetWidth(), 78);
    EXPECT_EQ(image.GetHeight(), 98);
    EXPECT_EQ(image.GetBitCount(), c.depth);
    // Pixel coordinates start at 1 and include the width and height.
    for (int32_t y = 1; y <= image.GetHeight(); ++y)
        for (int32_t x = 1; x <= image.GetWidth(); ++x) {
            // Starting from 1 makes a GetPixel that leaves a value unset fail; the OR below is 0
            // only when all three are 0.
            uint8_t r = 1, g = 1, b = 1;
            ASSERT_TRUE(image.GetPixel(x, y, &r, &g, &b));
            ASSERT_EQ(r | g | b, 0) << x << "," << y;
        }
}

// The modes and file formats are paired, not crossed, so each mode is checked in one format only.
INSTANTIATE_TEST_SUITE_P(Modes, CliScannerModeTest,
                         ::testing::Values(ModeCase{"color", "page.bmp", 24, rastovec::imageio::PictureFormat::Bmp},
                                           ModeCase{"gray", "page.png", 8, rastovec::imageio::PictureFormat::Png},
                                           ModeCase{"lineart", "page.tif", 1, rastovec::imageio::PictureFormat::Tiff}));

TEST_F(CliScannerTest, WithoutModeOrResolutionTheDeviceKeepsItsOwn) {
    // The backend starts in grey at 50 dpi.
    const std::string out = m_dir / "page.bmp";
    // The device is given here in the joined form with an equals sign, where the other tests pass
    // the name as a separate argument.
    const auto run = RunCli({"scan", "--device=test:1", out});
    ASSERT_EQ(run.status, 0) << run.err;
    core::DibImage image;
    ASSERT_TRUE(ops::ReadPicture(out, image).Succeeded());
    EXPECT_EQ(image.GetBitCount(), 8);
    // Twice the resolution of the test above: 80 mm at 50 dpi is 157.5 and 100 mm is 196.9, again
    // without the fraction.
    EXPECT_EQ(image.GetWidth(), 157);
    EXPECT_EQ(image.GetHeight(), 196);
}

struct FailureCase {
    std::vector<std::string> args;  // before OUT
    int status;
    // Kept without its line break; the test adds one, so the text must reach the end of a line but
    // may have something before it.
    std::string said;  // a line of stderr
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    for (const std::string& arg : c.args) *os << arg << " ";
    *os << "says " << c.said;
}

class CliScannerFailureTest : public CliScannerTest, public ::testing::WithParamInterface<FailureCase> {};

// OUT is appended to every case, which is what makes --list alone a usage error here. The missing
// file is checked as well as the message, since a failed scan must not leave a partial page.
TEST_P(CliScannerFailureTest, FailsWithItsMessageAndWritesNothing) {
    const FailureCase& c = GetParam();
    std::vector<std::string> args{"scan"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out = m_dir / "page.bmp";
    args.push_back(out);
    const auto run = RunCli(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said + "\n"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Status 1 is for what the scanner side turns down, status 2 for arguments the command refuses:
// 5000 dpi is a valid number outside the device's range, while 0 is rejected as a value. The
// test:9 run appears twice because it must print two lines and each case looks for one.
INSTANTIATE_TEST_SUITE_P(
    Failures, CliScannerFailureTest,
    ::testing::Values(
        FailureCase{{"--device", "test:9"}, 1, "There is no scanner called \"test:9\"."},
        FailureCase{{"--device", "test:9"}, 1, "Error: Scanning failed."},
        FailureCase{{"--device", "test:0", "--resolution", "5000"},
                    1,
                    "The scanner test:0 takes resolutions from 1 to 1200 dpi in steps of 1, not 5000 dpi."},
        FailureCase{{"--device", "test:0", "--mode", "sepia"}, 2, "rastovec-cli scan: --mode takes color, gray or lineart"},
        FailureCase{{"--device", "test:0", "--resolution", "0"},
                    2,
                    "rastovec-cli scan: --resolution takes a whole number of dots per inch above 0"},
        FailureCase{{"--resolution", "50"},
                    2,
                    "rastovec-cli scan: --device NAME is required (rastovec-cli scan --list names the scanners)"},
        FailureCase{{"--list"}, 2, "rastovec-cli scan: --list takes no device, settings or output file"}));

// This is a plain TEST because the fixture would build its own default device too. The check for
// the backend comes before the device is made.
TEST(CliScannerNoDevices, ListSaysNoScannerWasFound) {
    if (const std::string missing = SaneTestDevice::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    // It needs a name: a temporary would be destroyed before the tool runs.
    SaneTestDevice sane("");
    const auto run = RunCli({"scan", "--list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, Text(res::IDS_SCANNER_NO_DEVICES) + "\n");
}

// No skip is needed, since the library path points at nothing and the installed backend plays no
// part.
TEST(CliScannerNoSane, ASystemWithoutSaneIsTold) {
    ScratchDir dir;
    ::setenv("RASTOVEC_SANE_LIBRARY", "/nonexistent/libsane.so.1", 1);
    // Both runs finish while the variable is set, and the checks follow its removal; left set, it
    // would reach later tests in this process.
    const auto list = RunCli({"scan", "--list"});
    const auto scan = RunCli({"scan", "--device", "test:0", dir / "page.bmp"});
    ::unsetenv("RASTOVEC_SANE_LIBRARY");
    EXPECT_EQ(list.status, 1);
    // Only the first line is compared, so list may print more after it; for scan the message may
    // come on any line.
    EXPECT_EQ(list.err.substr(0, list.err.find('\n')), Text(res::IDS_SCANNER_NO_SANE));
    EXPECT_EQ(scan.status, 1);
    EXPECT_NE(scan.err.find(Text(res::IDS_SCANNER_NO_SANE) + "\n"), std::string::npos) << scan.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "page.bmp"));
}

}  // namespace

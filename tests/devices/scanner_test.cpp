// Scanners through SANE, driven with SANE's own test backend (a real driver of SANE's, made for
// testing front ends) in a private configuration: the devices it lists, what test:0 offers,
// scans in each mode against the backend's solid and grid pictures, a Cancel in the middle of a
// page, and the message of every way a scan fails.
#include "devices/scanner.h"
#include "res/string_ids.h"

#include "tests/support/run_program.h"
#include "tests/support/sane_test_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace rastovec::devices {
namespace {

using testing::SaneTestDevice;

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = SaneTestDevice::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    }
    SaneTestDevice m_sane;
};

// A scan of test:0 over a 20 mm square (the backend's pictures are laid out in millimetres).
ScanSettings Square(int dpi, std::optional<ScanMode> mode, const char* picture) {
    ScanSettings settings;
    settings.resolution = dpi;
    settings.mode = mode;
    settings.options = {{"tl-x", "0"}, {"tl-y", "0"}, {"br-x", "20"}, {"br-y", "20"}, {"test-picture", picture}};
    return settings;
}

// Every pixel's colour, for comparing two pictures.
std::vector<uint32_t> Pixels(const core::DibImage& image) {
    std::vector<uint32_t> colours;
    for (int32_t y = 1; y <= image.GetHeight(); ++y)
        for (int32_t x = 1; x <= image.GetWidth(); ++x) {
            uint8_t r = 0, g = 0, b = 0;
            image.GetPixel(x, y, &r, &g, &b);
            colours.push_back(r << 16 | g << 8 | b);
        }
    return colours;
}

std::set<uint32_t> Colours(const core::DibImage& image) {
    const std::vector<uint32_t> all = Pixels(image);
    return {all.begin(), all.end()};
}

TEST_F(ScannerTest, ListsTheTestBackendsDevicesAndNoOther) {
    std::vector<ScannerDevice> devices;
    core::Message error;
    ASSERT_TRUE(ListScanners(devices, error)) << error.Text();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    EXPECT_EQ(devices[0].vendor, "Noname");
    EXPECT_EQ(devices[0].model, "frontend-tester");
    EXPECT_EQ(devices[0].type, "virtual device");
}

TEST(ScannerNoDevices, AnEmptyConfigurationSaysThatNoScannerWasFound) {
    if (const std::string missing = SaneTestDevice::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    SaneTestDevice sane("");
    std::vector<ScannerDevice> devices;
    core::Message error;
    EXPECT_FALSE(ListScanners(devices, error));
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(error.id, res::IDS_SCANNER_NO_DEVICES);
}

TEST(ScannerNoSane, WithoutTheLibraryEveryCallSaysSaneIsMissing) {
    const char* old = ::getenv("RASTOVEC_SANE_LIBRARY");
    const std::string kept = old ? old : "";
    ::setenv("RASTOVEC_SANE_LIBRARY", "/nonexistent/libsane.so.1", 1);
    core::Message error;
    EXPECT_FALSE(SaneAvailable(error));
    EXPECT_EQ(error.id, res::IDS_SCANNER_NO_SANE);
    EXPECT_NE(error.reason.find("/nonexistent/libsane.so.1"), std::string::npos) << error.reason;
    std::vector<ScannerDevice> devices;
    error = {};
    EXPECT_FALSE(ListScanners(devices, error));
    EXPECT_EQ(error.id, res::IDS_SCANNER_NO_SANE);
    core::DibImage image;
    core::QuietProgress progress;
    error = {};
    EXPECT_EQ(Scan("test:0", {}, image, progress, error), ScanOutcome::Failed);
    EXPECT_EQ(error.id, res::IDS_SCANNER_NO_SANE);
    EXPECT_TRUE(image.IsEmpty());
    if (old) ::setenv("RASTOVEC_SANE_LIBRARY", kept.c_str(), 1);
    else ::unsetenv("RASTOVEC_SANE_LIBRARY");
}

TEST_F(ScannerTest, TheTestDeviceOffersColourGreyAndLineArtOverItsResolutionRange) {
    ScannerLimits limits;
    core::Message error;
    ASSERT_TRUE(ReadScannerLimits("test:0", limits, error)) << error.Text();
    // The backend's modes are "Gray" and "Color"; line art is grey with 1-bit samples.
    EXPECT_EQ(limits.modes, (std::vector<ScanMode>{ScanMode::Colour, ScanMode::Grey, ScanMode::LineArt}));
    EXPECT_EQ(limits.currentMode, ScanMode::Grey);
    ASSERT_TRUE(limits.resolution);
    EXPECT_EQ(limits.resolution->lowest, 1);
    EXPECT_EQ(limits.resolution->highest, 1200);
    EXPECT_EQ(limits.resolution->step, 1);
    EXPECT_TRUE(limits.resolution->values.empty());
    EXPECT_EQ(limits.resolution->current, 50);
}

struct ModeCase {
    ScanMode mode;
    const char* picture;
    uint16_t depth;
    std::set<uint32_t> colours;
};

// The case as the test's name shows it: mode and picture.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << ModeKeyword(c.mode) << " " << c.picture; }

class ScannerModeTest : public ScannerTest, public ::testing::WithParamInterface<ModeCase> {};

// Each mode gives its picture form, and the solid pictures come out as the one colour they are.
TEST_P(ScannerModeTest, ScansTheSolidPictureInThePicturesFormOfTheMode) {
    const ModeCase& c = GetParam();
    core::DibImage image;
    core::QuietProgress progress;
    core::Message error;
    ASSERT_EQ(Scan("test:0", Square(50, c.mode, c.picture), image, progress, error), ScanOutcome::Done) << error.Text();
    // 20 mm at 50 dpi: 39.4 pixels, of which the backend sends the whole ones.
    EXPECT_EQ(image.GetWidth(), 39);
    EXPECT_EQ(image.GetHeight(), 39);
    EXPECT_EQ(image.GetBitCount(), c.depth);
    EXPECT_EQ(Colours(image), c.colours);
    // 50 dpi is 1968.5 pixels a metre.
    EXPECT_EQ(image.GetInfoField32(core::bmp::kOffXPelsPerMeter), 1969u);
    EXPECT_EQ(image.GetInfoField32(core::bmp::kOffYPelsPerMeter), 1969u);
    EXPECT_EQ(progress.GetState().titleId, res::IDS_PROGRESS_SCANNER);
    EXPECT_EQ(progress.GetState().position, 100);
    if (c.depth == 8) {
        // The grey palette: entry i is the grey i.
        const uint8_t* table = image.GetColorTable();
        for (int i = 0; i < 256; ++i) ASSERT_EQ(table[4 * i] + table[4 * i + 1] + table[4 * i + 2], 3 * i);
    }
    if (c.depth == 1) {
        const uint8_t* table = image.GetColorTable();
        EXPECT_EQ(table[0] | table[1] | table[2], 0);        // entry 0 black
        EXPECT_EQ(table[4] & table[5] & table[6], 255);      // entry 1 white
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ScannerModeTest,
    ::testing::Values(ModeCase{ScanMode::Colour, "Solid black", 24, {0x000000}},
                      ModeCase{ScanMode::Colour, "Solid white", 24, {0xFFFFFF}},
                      ModeCase{ScanMode::Grey, "Solid black", 8, {0x000000}},
                      ModeCase{ScanMode::Grey, "Solid white", 8, {0xFFFFFF}},
                      ModeCase{ScanMode::LineArt, "Solid black", 1, {0x000000}},
                      ModeCase{ScanMode::LineArt, "Solid white", 1, {0xFFFFFF}}));

// The grid: black and white squares of 10 mm, white at the top left. Every mode sees the same
// squares: line art and colour give exactly the grey scan's pixels.
TEST_F(ScannerTest, TheGridIsTheSameSquaresInEveryMode) {
    core::QuietProgress progress;
    core::Message error;
    core::DibImage grey, line, colour;
    ASSERT_EQ(Scan("test:0", Square(40, ScanMode::Grey, "Grid"), grey, progress, error), ScanOutcome::Done) << error.Text();
    ASSERT_EQ(Scan("test:0", Square(40, ScanMode::LineArt, "Grid"), line, progress, error), ScanOutcome::Done) << error.Text();
    ASSERT_EQ(Scan("test:0", Square(40, ScanMode::Colour, "Grid"), colour, progress, error), ScanOutcome::Done) << error.Text();
    EXPECT_EQ(Colours(grey), (std::set<uint32_t>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(Pixels(line), Pixels(grey));
    EXPECT_EQ(Pixels(colour), Pixels(grey));
    // 20 mm at 40 dpi is 31 pixels, a square about 15.7: the corners' squares alternate.
    ASSERT_EQ(grey.GetWidth(), 31);
    const auto at = [&grey](int x, int y) {
        uint8_t r = 0, g = 0, b = 0;
        grey.GetPixel(x, y, &r, &g, &b);
        return r;
    };
    EXPECT_EQ(at(1, 1), 255);
    EXPECT_EQ(at(31, 1), 0);
    EXPECT_EQ(at(1, 31), 0);
    EXPECT_EQ(at(31, 31), 255);
}

// The colour pattern is many colours, the same at every scan.
TEST_F(ScannerTest, TheColourPatternScansTheSameTwice) {
    core::QuietProgress progress;
    core::Message error;
    core::DibImage first, second;
    ASSERT_EQ(Scan("test:0", Square(30, ScanMode::Colour, "Color pattern"), first, progress, error), ScanOutcome::Done);
    ASSERT_EQ(Scan("test:0", Square(30, ScanMode::Colour, "Color pattern"), second, progress, error), ScanOutcome::Done);
    EXPECT_GT(Colours(first).size(), 4u);
    EXPECT_EQ(Pixels(first), Pixels(second));
}

// SANE's own command-line front end, when it is installed: the path of scanimage, or "".
std::string ScanimagePath() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / "scanimage"))
            return (std::filesystem::path(dir) / "scanimage").string();
    return "";
}

// The colours of a PNM picture as scanimage writes it (P4 with 1 for black, P5, P6; 8 bits),
// row by row from the top; empty when it is none of those.
std::vector<uint32_t> PnmPixels(const std::string& bytes, int* width, int* height) {
    std::istringstream in(bytes);
    std::string magic;
    in >> magic;
    const auto number = [&in] {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        int value = -1;
        in >> value;
        return value;
    };
    *width = number();
    *height = number();
    const int maxval = magic == "P4" ? 1 : number();
    in.get();  // the one white-space character before the samples
    const std::string data(std::istreambuf_iterator<char>(in), {});
    std::vector<uint32_t> colours;
    if (*width <= 0 || *height <= 0 || (magic != "P4" && maxval != 255)) return colours;
    const auto byte = [&data](size_t i) { return i < data.size() ? static_cast<uint8_t>(data[i]) : 0u; };
    const size_t w = static_cast<size_t>(*width);
    for (size_t y = 0; y < static_cast<size_t>(*height); ++y)
        for (size_t x = 0; x < w; ++x) {
            if (magic == "P4") {
                const bool black = (byte(y * ((w + 7) / 8) + x / 8) >> (7 - x % 8)) & 1u;
                colours.push_back(black ? 0x000000 : 0xFFFFFF);
            } else if (magic == "P5") {
                const uint32_t v = byte(y * w + x);
                colours.push_back(v << 16 | v << 8 | v);
            } else if (magic == "P6") {
                const size_t i = 3 * (y * w + x);
                colours.push_back(byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2));
            } else {
                return {};
            }
        }
    return colours;
}

struct FrontEndCase {
    ScanMode mode;
    std::vector<std::string> scanimageMode;  // the same settings in scanimage's words
};

void PrintTo(const FrontEndCase& c, std::ostream* os) { *os << ModeKeyword(c.mode); }

class ScannerFrontEndTest : public ScannerTest, public ::testing::WithParamInterface<FrontEndCase> {};

// SANE's own front end reads the same colour pattern into the same pixels.
TEST_P(ScannerFrontEndTest, TheColourPatternIsWhatScanimageReads) {
    const std::string scanimage = ScanimagePath();
    if (scanimage.empty()) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
    const FrontEndCase& c = GetParam();
    core::DibImage image;
    core::QuietProgress progress;
    core::Message error;
    ASSERT_EQ(Scan("test:0", Square(30, c.mode, "Color pattern"), image, progress, error), ScanOutcome::Done)
        << error.Text();
    std::vector<std::string> args{"-d", "test:0", "--resolution", "30", "-l", "0", "-t", "0", "-x", "20", "-y", "20",
                                  "--test-picture", "Color pattern", "--format=pnm"};
    args.insert(args.end(), c.scanimageMode.begin(), c.scanimageMode.end());
    const testing::ProgramRun run = testing::RunProgram(scanimage, args);
    ASSERT_EQ(run.status, 0) << run.err;
    int width = 0, height = 0;
    const std::vector<uint32_t> expected = PnmPixels(run.out, &width, &height);
    ASSERT_FALSE(expected.empty()) << run.out.substr(0, 40);
    EXPECT_EQ(width, image.GetWidth());
    EXPECT_EQ(height, image.GetHeight());
    EXPECT_EQ(Pixels(image), expected);
    EXPECT_GT(Colours(image).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    FrontEnd, ScannerFrontEndTest,
    ::testing::Values(FrontEndCase{ScanMode::Colour, {"--mode", "Color", "--depth", "8"}},
                      FrontEndCase{ScanMode::Grey, {"--mode", "Gray", "--depth", "8"}},
                      FrontEndCase{ScanMode::LineArt, {"--mode", "Gray", "--depth", "1"}}));

// 16-bit samples and a colour page sent one colour per pass come down to the same 24-bit
// picture as 8-bit samples in one pass.
TEST_F(ScannerTest, SixteenBitSamplesAndThreePassesGiveTheOnePassPicture) {
    core::QuietProgress progress;
    core::Message error;
    core::DibImage plain, deep, passes;
    ScanSettings settings = Square(30, ScanMode::Colour, "Color pattern");
    ASSERT_EQ(Scan("test:0", settings, plain, progress, error), ScanOutcome::Done) << error.Text();
    ScanSettings sixteen = settings;
    sixteen.options.push_back({"depth", "16"});
    ASSERT_EQ(Scan("test:0", sixteen, deep, progress, error), ScanOutcome::Done) << error.Text();
    ScanSettings three = settings;
    three.options.push_back({"three-pass", "yes"});
    ASSERT_EQ(Scan("test:0", three, passes, progress, error), ScanOutcome::Done) << error.Text();
    EXPECT_EQ(deep.GetBitCount(), 24);
    EXPECT_EQ(passes.GetBitCount(), 24);
    EXPECT_EQ(Pixels(passes), Pixels(plain));
    EXPECT_EQ(deep.GetDimensions(), plain.GetDimensions());
    EXPECT_GT(Colours(deep).size(), 4u);
}

// A Cancel at a checkpoint stops the device at once: no block is read after it, the picture is
// empty, and the device scans again afterwards.
TEST_F(ScannerTest, CancelInTheMiddleOfThePageStopsTheScan) {
    int checkpoints = 0;
    core::QuietProgress progress([&checkpoints] { return ++checkpoints == 3; });
    ScanSettings settings = Square(50, ScanMode::Grey, "Solid white");
    settings.options.push_back({"read-limit", "yes"});
    settings.options.push_back({"read-limit-size", "64"});  // many small blocks: 1521 bytes in 24
    core::DibImage image;
    core::Message error;
    EXPECT_EQ(Scan("test:0", settings, image, progress, error), ScanOutcome::Cancelled);
    EXPECT_EQ(error.id, res::IDS_SCANNER_CANCELLED);
    EXPECT_EQ(checkpoints, 3);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_GT(progress.GetState().position, 0);
    EXPECT_LT(progress.GetState().position, 100);

    core::QuietProgress again;
    EXPECT_EQ(Scan("test:0", settings, image, again, error), ScanOutcome::Done) << error.Text();
    EXPECT_EQ(image.GetWidth(), 39);
    EXPECT_EQ(again.GetState().checkpoints, 24);
}

TEST_F(ScannerTest, AnUnknownDeviceSaysThereIsNoSuchScanner) {
    for (const char* name : {"test:7", "nosuchbackend:0", ""}) {
        core::DibImage image;
        core::QuietProgress progress;
        core::Message error;
        EXPECT_EQ(Scan(name, {}, image, progress, error), ScanOutcome::Failed) << name;
        EXPECT_EQ(error.id, res::IDS_SCANNER_UNKNOWN_DEVICE_FMT) << name;
        EXPECT_NE(error.Text().find(std::string("\"") + name + "\""), std::string::npos) << error.Text();
        ScannerLimits limits;
        error = {};
        EXPECT_FALSE(ReadScannerLimits(name, limits, error));
        EXPECT_EQ(error.id, res::IDS_SCANNER_UNKNOWN_DEVICE_FMT) << name;
    }
}

struct SettingCase {
    ScanSettings settings;
    unsigned messageId;
    const char* shown;  // a part of the message's text
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.shown; }

class ScannerSettingTest : public ScannerTest, public ::testing::WithParamInterface<SettingCase> {};

// A setting the device does not take fails before anything is scanned, naming what it refused.
TEST_P(ScannerSettingTest, ARefusedSettingSaysWhatTheDeviceTakes) {
    const SettingCase& c = GetParam();
    core::DibImage image;
    core::QuietProgress progress;
    core::Message error;
    EXPECT_EQ(Scan("test:0", c.settings, image, progress, error), ScanOutcome::Failed);
    EXPECT_EQ(error.id, c.messageId) << error.Text();
    EXPECT_NE(error.Text().find(c.shown), std::string::npos) << error.Text();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(progress.GetState().checkpoints, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ScannerSettingTest,
    ::testing::Values(SettingCase{{5000, ScanMode::Grey, {}}, res::IDS_SCANNER_RESOLUTION_RANGE_FMT, "from 1 to 1200 dpi"},
                      SettingCase{{0, {}, {{"no-such-option", "1"}}}, res::IDS_SCANNER_UNKNOWN_OPTION_FMT, "no-such-option"},
                      SettingCase{{0, {}, {{"test-picture", "Plaid"}}}, res::IDS_SCANNER_BAD_OPTION_VALUE_FMT, "Plaid"},
                      SettingCase{{0, {}, {{"read-limit", "perhaps"}}}, res::IDS_SCANNER_BAD_OPTION_VALUE_FMT, "perhaps"},
                      SettingCase{{0, {}, {{"ppl-loss", "1.5"}}}, res::IDS_SCANNER_BAD_OPTION_VALUE_FMT, "1.5"}));

struct StatusCase {
    const char* status;  // what the backend's read returns
    unsigned messageId;
    ScanOutcome outcome;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status; }

class ScannerStatusTest : public ScannerTest, public ::testing::WithParamInterface<StatusCase> {};

// Each way the device can fail while it reads has its own message.
TEST_P(ScannerStatusTest, AFailingReadGivesItsMessage) {
    const StatusCase& c = GetParam();
    ScanSettings settings = Square(20, ScanMode::Grey, "Solid white");
    settings.options.push_back({"read-return-value", c.status});
    core::DibImage image;
    core::QuietProgress progress;
    core::Message error;
    EXPECT_EQ(Scan("test:0", settings, image, progress, error), c.outcome);
    EXPECT_EQ(error.id, c.messageId) << error.Text();
    EXPECT_TRUE(image.IsEmpty());
    if (c.messageId != res::IDS_SCANNER_CANCELLED && c.messageId != res::IDS_SCANNER_NO_MEMORY) {
        EXPECT_NE(error.Text().find("test:0"), std::string::npos) << error.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ScannerStatusTest,
    ::testing::Values(
        StatusCase{"SANE_STATUS_DEVICE_BUSY", res::IDS_SCANNER_DEVICE_BUSY_FMT, ScanOutcome::Failed},
        StatusCase{"SANE_STATUS_IO_ERROR", res::IDS_SCANNER_IO_ERROR_FMT, ScanOutcome::Failed},
        StatusCase{"SANE_STATUS_JAMMED", res::IDS_SCANNER_JAMMED_FMT, ScanOutcome::Failed},
        StatusCase{"SANE_STATUS_NO_DOCS", res::IDS_SCANNER_NO_DOCUMENTS_FMT, ScanOutcome::Failed},
        StatusCase{"SANE_STATUS_COVER_OPEN", res::IDS_SCANNER_COVER_OPEN_FMT, ScanOutcome::Failed},
        StatusCase{"SANE_STATUS_ACCESS_DENIED", res::IDS_SCANNER_ACCESS_DENIED_FMT, ScanOutcome::Failed},
        StatusCase{"SANE_STATUS_NO_MEM", res::IDS_SCANNER_NO_MEMORY, ScanOutcome::Failed},
        StatusCase{"SANE_STATUS_INVAL", res::IDS_SCANNER_DEVICE_FAILED_FMT, ScanOutcome::Failed},
        StatusCase{"SANE_STATUS_CANCELLED", res::IDS_SCANNER_CANCELLED, ScanOutcome::Cancelled}));

TEST(ScanModeKeywords, TheBatchToolsWordsNameTheModes) {
    for (ScanMode mode : {ScanMode::Colour, ScanMode::Grey, ScanMode::LineArt})
        EXPECT_EQ(ModeFromKeyword(ModeKeyword(mode)), mode);
    EXPECT_EQ(ModeFromKeyword("GREY"), ScanMode::Grey);
    EXPECT_EQ(ModeFromKeyword("halftone"), std::nullopt);
    EXPECT_STREQ(ModeTitle(ScanMode::LineArt), "Line art");
}

}  // namespace
}  // namespace rastovec::devices

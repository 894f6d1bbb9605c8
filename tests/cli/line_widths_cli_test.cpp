// rastovec-cli --line-widths end to end: convert measures every line's stroke width on the
// picture before thinning and writes it into DXF, SVG and TXT, one file or a folder of them;
// vectorise and Canny have no such picture and write what they always did; the option takes
// no value.
#include "core/dib_image.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace rastovec;
using rastovec::testing::CliRun;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every number after `key` in text (a regular expression for what stands before the number).
std::vector<double> NumbersAfter(const std::string& text, const std::string& key) {
    std::vector<double> numbers;
    const std::regex pattern(key + "([0-9.]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::atof((*it)[1].str().c_str()));
    return numbers;
}

class LineWidthsCli : public ::testing::Test {
protected:
    const rastovec::testing::ScratchDir scratch;
    const fs::path dir = scratch.Path();
    std::string Path(const char* name) const { return (dir / name).string(); }
    CliRun Cli(const std::string& args) const { return rastovec::testing::RunCliShell(args); }

    // Three separate strokes: a bar 4 pixels high, a bar 11 pixels wide standing, a ring 7
    // pixels wide.
    std::string Strokes() const {
        core::DibImage image;
        image.Create(200, 150, 24);
        for (int y = 1; y <= 150; ++y)
            for (int x = 1; x <= 200; ++x) {
                const double rr = std::hypot(x - 130.0, y - 80.0);
                const bool bar = x >= 10 && x <= 90 && y >= 10 && y <= 13;
                const bool post = x >= 20 && x <= 30 && y >= 30 && y <= 140;
                const bool ring = rr >= 40 - 3.5 && rr <= 40 + 3.5;
                const uint8_t v = bar || post || ring ? 0 : 255;
                image.SetPixel(x, y, v, v, v);
            }
        const std::string path = Path("strokes.bmp");
        EXPECT_TRUE(rastovec::testing::SavePicture(image, path));
        return path;
    }
};

// The widths of the three strokes, in any order, each within one pixel.
void ExpectTheThreeWidths(std::vector<double> widths, const std::string& what) {
    std::sort(widths.begin(), widths.end());
    ASSERT_EQ(widths.size(), 3u) << what;
    EXPECT_NEAR(widths[0], 4.0, 1.0) << what;
    EXPECT_NEAR(widths[1], 7.0, 1.0) << what;
    EXPECT_NEAR(widths[2], 11.0, 1.0) << what;
}

TEST_F(LineWidthsCli, ConvertWritesTheWidthsIntoDxfSvgAndTxt) {
    const std::string in = Strokes();
    for (const char* name : {"w.dxf", "w.svg", "w.txt"})
        ASSERT_EQ(Cli("convert --quiet --line-widths " + in + " " + Path(name)).status, 0) << name;
    const std::string dxf = Slurp(Path("w.dxf"));
    EXPECT_EQ(dxf.find("\r\nPOLYLINE\r\n"), std::string::npos) << "every line has its width";
    ExpectTheThreeWidths(NumbersAfter(dxf, "\r\n43\r\n"), "DXF");
    ExpectTheThreeWidths(NumbersAfter(Slurp(Path("w.svg")), "stroke-width=\""), "SVG");
    ExpectTheThreeWidths(NumbersAfter(Slurp(Path("w.txt")), ", Width="), "TXT");
    // Without the option: no width anywhere.
    ASSERT_EQ(Cli("convert --quiet " + in + " " + Path("plain.dxf")).status, 0);
    EXPECT_EQ(Slurp(Path("plain.dxf")).find("LWPOLYLINE"), std::string::npos);
    ASSERT_EQ(Cli("convert --quiet " + in + " " + Path("plain.txt")).status, 0);
    EXPECT_EQ(Slurp(Path("plain.txt")).find("Width="), std::string::npos);
}

// With clean-up steps the chain runs the commands in turn; the widths are still measured on the
// ink the thinning took.
TEST_F(LineWidthsCli, TheCleanUpChainMeasuresTooForBothThinnings) {
    const std::string in = Strokes();
    for (const char* method : {"stentiford", "zhang-suen"}) {
        const CliRun r = Cli(std::string("convert --quiet --line-widths --despeckle 4 --prune 3 --method ") + method + " " +
                             in + " " + Path("chain.txt"));
        ASSERT_EQ(r.status, 0) << r.err;
        ExpectTheThreeWidths(NumbersAfter(Slurp(Path("chain.txt")), ", Width="), method);
    }
}

TEST_F(LineWidthsCli, AFolderOfConversionsTakesTheOptionForEveryFile) {
    const std::string in = Strokes();
    const std::string out = Path("out");
    const CliRun r = Cli("convert --quiet --line-widths --format txt --jobs 2 " + in + " --out-dir " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectTheThreeWidths(NumbersAfter(Slurp(out + "/strokes.txt"), ", Width="), "batch TXT");
}

// Without the picture before thinning nothing is measured, and the files are those of a run
// without the option.
TEST_F(LineWidthsCli, WithoutThePictureBeforeThinningNothingIsWritten) {
    const std::string in = Strokes();
    ASSERT_EQ(Cli("convert --quiet --keep-processed " + Path("thin.bmp") + " " + in + " " + Path("a.txt")).status, 0);
    ASSERT_EQ(Cli("vectorise --quiet --line-widths " + Path("thin.bmp") + " " + Path("v1.txt")).status, 0);
    ASSERT_EQ(Cli("vectorise --quiet " + Path("thin.bmp") + " " + Path("v2.txt")).status, 0);
    EXPECT_EQ(Slurp(Path("v1.txt")), Slurp(Path("v2.txt")));
    for (const char* extension : {"dxf", "svg"}) {
        const std::string with = Path("c1.") + extension, without = Path("c2.") + extension;
        ASSERT_EQ(Cli("convert --quiet --method canny --thin-edges --line-widths " + in + " " + with).status, 0);
        ASSERT_EQ(Cli("convert --quiet --method canny --thin-edges " + in + " " + without).status, 0);
        EXPECT_EQ(Slurp(with), Slurp(without)) << extension;
    }
}

TEST_F(LineWidthsCli, TheOptionTakesNoValue) {
    const std::string in = Strokes();
    for (const char* command : {"convert", "vectorise"}) {
        const CliRun r = Cli(std::string(command) + " --line-widths=2 " + in + " " + Path("x.dxf"));
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_NE(r.err.find("--line-widths"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(Path("x.dxf")));
    }
    EXPECT_NE(Cli("convert --help").out.find("[--line-widths]"), std::string::npos);
}

}  // namespace

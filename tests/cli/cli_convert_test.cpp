// rastovec-cli convert end to end: the one-touch pipeline from a picture to each vector
// format, the methods, the processed picture kept on request, the editing passes, and the
// option errors.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "skeleton/thinner.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"
#include "vectorio/arc_reader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace rastovec;

using rastovec::testing::CliRun;

class ConvertCli : public ::testing::Test {
protected:
    const rastovec::testing::ScratchDir scratch;
    const fs::path dir = scratch.Path();
    const std::string sample = rastovec::testing::SampleDrawingPath();
    std::string Path(const char* name) const { return (dir / name).string(); }
    CliRun Cli(const std::string& args) const { return rastovec::testing::RunCliShell(args); }
    static size_t PolylinesSaid(const std::string& out) {
        const auto at = out.find("polylines: ");
        return at == std::string::npos ? 0 : std::stoul(out.substr(at + 11));
    }
    size_t ArcPolylines(const std::string& path) const {
        core::DiskFile file;
        EXPECT_TRUE(file.Open(path, core::DiskFile::Mode::Read));
        vector::PolylineArray polylines;
        EXPECT_TRUE(vectorio::ReadArcRecords(file, polylines));
        return polylines.size();
    }
};

TEST_F(ConvertCli, TheSampleBecomesVectorsInEveryFormat) {
    for (const char* name : {"out.dxf", "out.mif", "out.di", "out.asc", "out.txt", "out.arc"}) {
        const CliRun r = Cli("convert --quiet " + sample + " " + Path(name));
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_GT(PolylinesSaid(r.out), 50u) << r.out;
        EXPECT_GT(fs::file_size(Path(name)), 1000u) << name;
    }
    EXPECT_EQ(ArcPolylines(Path("out.arc")), PolylinesSaid(Cli("convert --quiet " + sample + " " + Path("again.arc")).out));
}

// Strokes 3 ... 6 pixels wide: a frame, a diagonal and a ring.
std::string SaveStrokes(const std::string& path) {
    core::DibImage image;
    image.Create(160, 120, 24);
    for (int y = 1; y <= 120; ++y)
        for (int x = 1; x <= 160; ++x) {
            const int dx = x - 100, dy = y - 60, rr = dx * dx + dy * dy;
            const bool frame = (x >= 10 && x <= 150 && ((y >= 10 && y <= 13) || (y >= 106 && y <= 110))) ||
                               (y >= 10 && y <= 110 && ((x >= 10 && x <= 14) || (x >= 145 && x <= 150)));
            const bool diagonal = x >= 20 && x <= 70 && std::abs((y - 20) - (x - 20)) <= 2;
            const bool ring = rr >= 20 * 20 && rr <= 25 * 25;
            const uint8_t v = frame || diagonal || ring ? 30 : 240;
            image.SetPixel(x, y, v, v, v);
        }
    EXPECT_TRUE(rastovec::testing::SavePicture(image, path));
    return path;
}

TEST_F(ConvertCli, EachMethodTracesAndKeepProcessedSavesTheExtractedPicture) {
    const std::string picture = SaveStrokes(Path("strokes.bmp"));
    for (const char* method : {"zhang-suen", "stentiford", "canny"}) {
        SCOPED_TRACE(method);
        const CliRun r = Cli(std::string("convert --quiet --method ") + method + " --keep-processed " + Path("p.bmp") +
                             " " + picture + " " + Path("out.arc"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ArcPolylines(Path("out.arc")), PolylinesSaid(r.out));
        core::DibImage kept, input;
        core::DiskFile a, b;
        ASSERT_TRUE(a.Open(Path("p.bmp"), core::DiskFile::Mode::Read));
        ASSERT_TRUE(kept.Read(a));
        ASSERT_TRUE(b.Open(picture, core::DiskFile::Mode::Read));
        ASSERT_TRUE(input.Read(b));
        if (std::string(method) != "canny") {
            skeleton::Thin(input, std::string(method) == "zhang-suen" ? skeleton::kThinZhangSuen : skeleton::kThinStentiford);
            EXPECT_TRUE(std::equal(kept.GetBits(), kept.GetBits() + kept.GetBitsSize(), input.GetBits()));
        } else {
            EXPECT_EQ(kept.GetBitsSize(), input.GetBitsSize());
        }
    }
}

TEST_F(ConvertCli, StraighteningAndSmoothingKeepEveryPolyline) {
    const CliRun plain = Cli("convert --quiet " + sample + " " + Path("a.arc"));
    const CliRun forced = Cli("convert --quiet --straighten=forced " + sample + " " + Path("b.arc"));
    const CliRun spline = Cli("convert --quiet --spline --no-reduce " + sample + " " + Path("c.arc"));
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(forced.status, 0) << forced.err;
    ASSERT_EQ(spline.status, 0) << spline.err;
    EXPECT_EQ(PolylinesSaid(forced.out), PolylinesSaid(plain.out));
    // Forced straightening leaves two vertices a polyline: the file shrinks.
    EXPECT_LT(fs::file_size(Path("b.arc")), fs::file_size(Path("a.arc")));
    EXPECT_EQ(PolylinesSaid(spline.out), PolylinesSaid(plain.out));
}

TEST_F(ConvertCli, BadOptionsAreUsageErrors) {
    for (const std::string& args : {"convert --method potrace " + sample + " " + Path("o.dxf"),
                                   "convert --sigma 0 " + sample + " " + Path("o.dxf"),
                                   "convert --high 300 " + sample + " " + Path("o.dxf"),
                                   "convert " + sample + " " + Path("o.eps"), "convert " + sample}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("usage: rastovec-cli convert"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(Path("o.dxf")));
}

}  // namespace

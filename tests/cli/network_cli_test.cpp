// rastovec-cli with the lines' network end to end: every format is byte for byte the same with
// the options on where they find nothing to clean or join, and changes where two strokes cross;
// one file or a folder of them; the runs without a picture before thinning say that no spur is
// dropped; out-of-range values are usage errors naming the option.
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rastovec::testing {
namespace {

const std::vector<std::string> kNetwork = {"--clean-junctions", "--prune-spurs", "1.5", "--join-angle", "30",
                                           "--bridge-gaps", "10"};
const char* const kFormats[] = {"dxf", "mif", "di", "asc", "txt", "arc", "svg"};

// 240 x 240, white, strokes 7 pixels wide: with `cross`, a horizontal and a vertical one crossing
// in the middle; without, a ring and a bar far from it (no junction, no free ends near each other).
core::DibImage Drawing(bool cross) {
    core::DibImage image;
    EXPECT_TRUE(image.Create(240, 240, 24));
    std::memset(image.GetBits(), 255, static_cast<size_t>(image.GetBitsSize()));
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 240; ++x) {
            const bool ink = cross ? (std::fabs(y - 120.25) <= 3.5 && x >= 30 && x <= 210) ||
                                         (std::fabs(x - 120.25) <= 3.5 && y >= 30 && y <= 210)
                                   : std::fabs(std::hypot(x - 70.0, y - 70.0) - 40.0) <= 3.5 ||
                                         (std::fabs(y - 200.25) <= 3.5 && x >= 40 && x <= 200);
            if (ink) std::memset(image.RowBits(y + 1) + 3 * x, 0, 3);
        }
    return image;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class NetworkCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SavePicture(Drawing(true), Path("cross.bmp")));
        ASSERT_TRUE(SavePicture(Drawing(false), Path("apart.bmp")));
    }
    std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }
    CliRun Convert(const std::string& in, const std::string& out, const std::vector<std::string>& options) const {
        std::vector<std::string> args = {"convert", "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(Path(in));
        args.push_back(Path(out));
        return RunCli(args);
    }
    ScratchDir dir;
};

TEST_F(NetworkCli, EveryFormatIsUnchangedWhereNothingIsFoundAndChangedAtACrossing) {
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const std::string off = std::string("off.") + format, on = std::string("on.") + format;
        ASSERT_EQ(Convert("apart.bmp", off, {}).status, 0);
        const CliRun apart = Convert("apart.bmp", on, kNetwork);
        ASSERT_EQ(apart.status, 0) << apart.err;
        EXPECT_EQ(ReadText(Path(on)), ReadText(Path(off)));
        const CliRun plain = Convert("cross.bmp", off, {});
        const CliRun joined = Convert("cross.bmp", on, kNetwork);
        ASSERT_EQ(joined.status, 0) << joined.err;
        EXPECT_NE(plain.out.find("polylines: 8\n"), std::string::npos) << plain.out;
        EXPECT_NE(joined.out.find("polylines: 2\n"), std::string::npos) << joined.out;
        EXPECT_NE(ReadText(Path(on)), ReadText(Path(off)));
    }
}

// The batch form hands the options to every file's conversion.
TEST_F(NetworkCli, AFolderOfConversionsTakesTheOptions) {
    std::vector<std::string> args = {"convert", "--quiet", "--format", "txt", "--jobs", "2"};
    args.insert(args.end(), kNetwork.begin(), kNetwork.end());
    for (const std::string name : {"cross.bmp", "apart.bmp", "--out-dir"}) args.push_back(name == "--out-dir" ? name : Path(name));
    args.push_back(Path("out"));
    const CliRun batch = RunCli(args);
    ASSERT_EQ(batch.status, 0) << batch.err;
    const std::string cross = ReadText(Path("out/cross.txt"));
    size_t lines = 0;
    for (size_t at = cross.find("ID="); at != std::string::npos; at = cross.find("ID=", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u);
}

// vectorise and Canny's edges have no picture before thinning: the spurs stay, stderr says so,
// and the file is as without the option.
TEST_F(NetworkCli, WithoutThePictureBeforeThinningSpursStayWithANote) {
    ASSERT_EQ(RunCli({"thin", "--quiet", "--method", "stentiford", Path("cross.bmp"), Path("thin.bmp")}).status, 0);
    const CliRun noted = RunCli({"vectorise", "--quiet", "--prune-spurs", "1.5", Path("thin.bmp"), Path("v1.txt")});
    ASSERT_EQ(noted.status, 0) << noted.err;
    EXPECT_NE(noted.err.find("rastovec-cli: note: "), std::string::npos) << noted.err;
    EXPECT_NE(noted.err.find("no spur is dropped"), std::string::npos) << noted.err;
    ASSERT_EQ(RunCli({"vectorise", "--quiet", "--clean-junctions", Path("thin.bmp"), Path("v2.txt")}).status, 0);
    EXPECT_EQ(ReadText(Path("v1.txt")), ReadText(Path("v2.txt")));
    const CliRun canny = Convert("cross.bmp", "c.dxf", {"--method", "canny", "--thin-edges", "--prune-spurs", "2"});
    ASSERT_EQ(canny.status, 0) << canny.err;
    EXPECT_NE(canny.err.find("no spur is dropped"), std::string::npos) << canny.err;
    // A run with the picture says nothing.
    const CliRun thinned = Convert("cross.bmp", "t.dxf", {"--prune-spurs", "2"});
    ASSERT_EQ(thinned.status, 0);
    EXPECT_EQ(thinned.err.find("note:"), std::string::npos) << thinned.err;
}

TEST_F(NetworkCli, ValuesOutOfRangeAreUsageErrorsNamingTheOption) {
    const std::vector<std::vector<std::string>> bad = {
        {"--prune-spurs", "0"},  {"--prune-spurs", "-1"},  {"--prune-spurs", "101"}, {"--prune-spurs", "abc"},
        {"--join-angle", "0"},   {"--join-angle", "181"},  {"--join-angle", "nan"},  {"--join-angle", "-30"},
        {"--bridge-gaps", "0"},  {"--bridge-gaps", "1001"}, {"--bridge-gaps", "1x"}, {"--clean-junctions=1"},
        {"--bridge-gaps"},
    };
    for (const char* command : {"convert", "vectorise"})
        for (const auto& option : bad) {
            std::vector<std::string> args = {command};
            args.insert(args.end(), option.begin(), option.end());
            args.push_back(Path("cross.bmp"));
            args.push_back(Path("x.dxf"));
            const CliRun run = RunCli(args);
            const std::string name = option[0].substr(0, option[0].find('='));
            SCOPED_TRACE(std::string(command) + " " + option[0] + (option.size() > 1 ? " " + option[1] : ""));
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(Path("x.dxf")));
        }
    for (const char* command : {"convert", "vectorise"}) {
        const std::string help = RunCli({command, "--help"}).out;
        for (const char* shown : {"[--clean-junctions]", "[--prune-spurs F]", "[--join-angle DEG]", "[--bridge-gaps G]"})
            EXPECT_NE(help.find(shown), std::string::npos) << command << ": " << shown;
    }
}

}  // namespace
}  // namespace rastovec::testing

// rastovec-cli convert of many pictures into a folder: the outputs equal one-by-one
// conversions, a bad input is reported by name while the others are written, clashing names
// are refused before any work, and a signal leaves only complete outputs.
#include "core/dib_image.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace rastovec;
using rastovec::testing::CliRun;
using rastovec::testing::ReadFileText;

// A grid of strokes 3 pixels wide, its pitch and size varying with seed so that every picture
// traces differently.
std::string SaveGrid(const std::string& path, int width, int height, int seed) {
    core::DibImage image;
    image.Create(width, height, 24);
    const int pitch = 14 + 3 * seed;
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x) {
            const bool inside = x >= 6 && x <= width - 6 && y >= 6 && y <= height - 6;
            const bool ink = inside && ((x - 6) % pitch < 3 || (y - 6) % (pitch + seed) < 3 ||
                                        std::abs((x - y) % (2 * pitch)) < 2);
            const uint8_t v = ink ? 0 : 255;
            image.SetPixel(x, y, v, v, v);
        }
    EXPECT_TRUE(rastovec::testing::SavePicture(image, path));
    return path;
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class BatchCli : public ::testing::Test {
protected:
    const rastovec::testing::ScratchDir scratch;
    const fs::path dir = scratch.Path();
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> SmallPictures() const {
        return {SaveGrid(Path("a.bmp"), 120, 90, 0), SaveGrid(Path("b.bmp"), 100, 110, 1),
                SaveGrid(Path("c.bmp"), 90, 70, 2)};
    }
    static CliRun Cli(std::vector<std::string> args, const std::vector<std::string>& operands) {
        args.insert(args.begin(), "convert");
        args.insert(args.end(), operands.begin(), operands.end());
        return rastovec::testing::RunCli(args);
    }
};

// Each format: the files converted two at a time equal those converted one by one.
TEST_F(BatchCli, AFolderConvertedTwoAtATimeEqualsOneByOne) {
    const auto inputs = SmallPictures();
    for (const std::string format : {"dxf", "svg"}) {
        SCOPED_TRACE(format);
        const std::string out = Path("out-" + format);
        const CliRun r = Cli({"--jobs", "2", "--out-dir", out, "--format", format}, inputs);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Entries(out), (std::vector<std::string>{"a." + format, "b." + format, "c." + format}));
        for (const std::string stem : {"a", "b", "c"}) {
            const std::string single = Path(stem + "-single." + format);
            ASSERT_EQ(Cli({"--quiet"}, {Path(stem + ".bmp"), single}).status, 0);
            const std::string batch = ReadFileText(fs::path(out) / (stem + "." + format));
            EXPECT_GT(batch.size(), 200u) << stem;
            EXPECT_EQ(batch, ReadFileText(single)) << stem;
        }
    }
    // The other tracing options reach every file.
    const CliRun reduced = Cli({"--out-dir", Path("raw"), "--no-reduce", "--no-smooth"}, {inputs[0]});
    ASSERT_EQ(reduced.status, 0) << reduced.err;
    ASSERT_EQ(Cli({"--quiet", "--no-reduce", "--no-smooth"}, {inputs[0], Path("raw-single.dxf")}).status, 0);
    EXPECT_EQ(ReadFileText(Path("raw/a.dxf")), ReadFileText(Path("raw-single.dxf")));
    EXPECT_NE(ReadFileText(Path("raw/a.dxf")), ReadFileText(Path("out-dxf/a.dxf")));
}

TEST_F(BatchCli, ABadInputIsReportedByNameAndTheOthersAreWritten) {
    auto inputs = SmallPictures();
    rastovec::testing::WriteFileText(Path("bad.bmp"), "not a picture");
    inputs.insert(inputs.begin() + 1, Path("bad.bmp"));
    // A drawing cut short is converted after a warning, which names it too.
    const std::string drawing = ReadFileText(rastovec::testing::SampleDrawingPath());
    rastovec::testing::WriteFileText(Path("short.bmp"), drawing.substr(0, drawing.size() / 2));
    inputs.push_back(Path("short.bmp"));
    const CliRun r = Cli({"--jobs", "2", "--out-dir", Path("out")}, inputs);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("rastovec-cli convert: " + Path("bad.bmp") + ": Error Loading Bitmap File\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("rastovec-cli convert: " + Path("short.bmp") + ": rastovec-cli: warning: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1 of 5 files failed"), std::string::npos) << r.err;
    // The reason that names the file names it once.
    EXPECT_NE(r.err.find("rastovec-cli convert: " + Path("bad.bmp") + ": "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(Path("bad.bmp") + ": " + Path("bad.bmp")), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(Path("a.bmp")), std::string::npos) << r.err;
    EXPECT_EQ(Entries(Path("out")), (std::vector<std::string>{"a.dxf", "b.dxf", "c.dxf", "short.dxf"}));
    EXPECT_NE(r.out.find("output: " + Path("out/short.dxf") + "\n"), std::string::npos) << r.out;
}

// Every one is refused before any work: no output, not even the folder.
TEST_F(BatchCli, ClashingNamesAndBadOptionsAreUsageErrorsBeforeAnyWork) {
    const auto inputs = SmallPictures();
    fs::create_directories(Path("sub"));
    fs::copy_file(inputs[0], Path("sub/a.bmp"));
    fs::copy_file(inputs[1], Path("b.dxf"));
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> operands;
        std::string said;
    } cases[] = {
        {{"--out-dir", Path("out")}, {inputs[0], inputs[1], Path("sub/a.bmp")}, "would both be written to a.dxf"},
        {{"--out-dir", dir.string()}, {inputs[0], Path("b.dxf")}, "would overwrite the input '" + Path("b.dxf") + "'"},
        {{"--out-dir", Path("sub"), "--format", "bmp"}, {inputs[0]}, "--format takes dxf"},
        {{"--out-dir", Path("out"), "--jobs", "0"}, {inputs[0]}, "--jobs takes a whole number"},
        {{"--out-dir", Path("out"), "--keep-processed", Path("k.bmp")}, {inputs[0]}, "--keep-processed names one file"},
        {{"--jobs", "2"}, {inputs[0], Path("x.dxf")}, "--format and --jobs go with --out-dir"},
    };
    const auto before = Entries(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const CliRun r = Cli(c.args, c.operands);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Entries(dir), before);
        EXPECT_EQ(Entries(Path("sub")), std::vector<std::string>{"a.bmp"});
    }
}

// The signal goes to the batch alone, as `kill` sends it, once the first file is done; the
// batch passes it on to the files in progress, which leave nothing, and starts no other. What
// was finished stays complete, and the count said is the count in the folder. (A machine that
// converts the rest before the signal lands is told by the exit status 0.)
TEST_F(BatchCli, ASignalLeavesOnlyCompleteOutputs) {
    constexpr int kFiles = 8;
    std::vector<std::string> inputs;
    for (int i = 0; i < kFiles; ++i) inputs.push_back(SaveGrid(Path("big" + std::to_string(i) + ".bmp"), 2400, 1800, i));
    std::vector<std::string> args{"convert", "--progress", "--jobs", "2", "--out-dir", Path("out")};
    args.insert(args.end(), inputs.begin(), inputs.end());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = rastovec::testing::SpawnProgramErrTo(RASTOVEC_CLI, args, fds[1], fds[0]);
    ::close(fds[1]);
    ASSERT_GT(pid, 0);
    std::string err;
    char buffer[4096];
    const std::string first = "1/" + std::to_string(kFiles) + " files";
    while (err.find(first) == std::string::npos) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        err.append(buffer, static_cast<size_t>(n));
    }
    ::kill(pid, SIGINT);
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    const int status = rastovec::testing::WaitExit(pid);
    const auto outputs = Entries(Path("out"));
    for (const std::string& name : outputs) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(name.starts_with("big") && name.ends_with(".dxf")) << "a file that is no output";
        EXPECT_TRUE(ReadFileText(Path("out/" + name)).ends_with("\nEOF")) << "an incomplete output";
    }
    if (status == 0) {
        EXPECT_EQ(outputs.size(), static_cast<size_t>(kFiles)) << err;
        return;
    }
    EXPECT_EQ(status, 130) << err;
    EXPECT_GE(outputs.size(), 1u) << err;
    EXPECT_LT(outputs.size(), static_cast<size_t>(kFiles)) << err;
    EXPECT_NE(err.find("rastovec-cli: interrupted; " + std::to_string(outputs.size()) + " of " +
                       std::to_string(kFiles) + " files written, the others were not\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("failed"), std::string::npos) << err;
}

}  // namespace

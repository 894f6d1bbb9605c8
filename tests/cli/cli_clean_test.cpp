// rastovec-cli negative, brightness, contrast, despeckle, fill-holes, snap-edges, prune and the
// clean-up steps of convert, end to end: each output file byte for byte what the operation
// gives in this process, the done lines, refused option values, and a picture without pixels.
#include "core/binary_file.h"
#include "ops/clean_ops.h"
#include "ops/extract_ops.h"
#include "tests/enhance/clean_fixtures.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace rastovec::ops {
namespace {

namespace fs = std::filesystem;
using rastovec::testing::CliRun;

// gtest builds a new fixture object for every test, so each one has a scratch folder of its own.
// The tests run the tool on files there and judge it by its exit status, its stderr text and the
// file it leaves. Bytes reads such a file whole, and Expected gives the bytes to compare it with.
struct CliClean : ::testing::Test {
    rastovec::testing::ScratchDir dir;
    std::string Path(const std::string& name) const { return dir / name; }

    // A file that cannot be read fails the test here but the function still returns, because
    // EXPECT does not leave it. The failure stands even if two empty results then compare equal.
    std::vector<uint8_t> Bytes(const std::string& name) const {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(core::ReadWholeFile(Path(name), bytes)) << name;
        return bytes;
    }
    // The file the operation's result makes when saved here, as the tool saves its output.
    std::vector<uint8_t> Expected(const std::string& in,
                                  const std::function<Result(core::DibImage&, core::ProgressSink&)>& operation) const {
        // The operation changes this image in place, and the changed image is then saved. Every
        // call writes expected.bmp anew, so its bytes are read back before returning.
        core::DibImage image;
        EXPECT_TRUE(rastovec::testing::LoadPicture(in, image));
        core::QuietProgress progress;
        EXPECT_EQ(operation(image, progress).outcome, Outcome::Done);
        EXPECT_TRUE(rastovec::testing::SavePicture(image, Path("expected.bmp")));
        return Bytes("expected.bmp");
    }
};

TEST_F(CliClean, EachCommandWritesWhatItsOperationGives) {
    const std::string drawing = rastovec::testing::SampleDrawingPath();
    // Counting from 0, there are lone pixels at column 1 of row 1 and column 8 of row 3, and a 3
    // by 3 block in columns 4 to 6 with an open middle. These are the 2 specks and the 1 hole
    // counted at the end of this test.
    ASSERT_TRUE(rastovec::testing::SavePicture(rastovec::testing::PictureOf({".........", ".#..###..", "....#.#..",
                                                                            "....###.#", "........."},
                                                                           24),
                                              Path("small.bmp")));
    struct Case {
        std::vector<std::string> args;
        std::string in;
        std::function<Result(core::DibImage&, core::ProgressSink&)> operation;
    };
    // Each case gives its numbers twice, as text for the tool and in the lambda, and the two must
    // change together: --specks 12 --holes 6 stands against {12, 6}. Values come both after a
    // blank and after "=", and the -35 must not be taken for an option.
    const std::vector<Case> cases = {
        {{"negative"}, drawing, [](core::DibImage& i, core::ProgressSink& p) { return Negative(i, p); }},
        {{"brightness", "--value", "-35"}, drawing, [](core::DibImage& i, core::ProgressSink& p) { return Brightness(i, {-35}, p); }},
        {{"contrast", "--value=60"}, drawing, [](core::DibImage& i, core::ProgressSink& p) { return Contrast(i, {60}, p); }},
        {{"despeckle", "--specks", "12", "--holes", "6"}, drawing,
         [](core::DibImage& i, core::ProgressSink& p) { return Despeckle(i, {12, 6}, p).result; }},
        {{"despeckle", "--specks", "1", "--holes", "1"}, Path("small.bmp"),
         [](core::DibImage& i, core::ProgressSink& p) { return Despeckle(i, {1, 1}, p).result; }},
        {{"fill-holes", "--area", "20"}, drawing, [](core::DibImage& i, core::ProgressSink& p) { return FillHoles(i, {20}, p); }},
        {{"snap-edges"}, drawing, [](core::DibImage& i, core::ProgressSink& p) { return SnapEdges(i, p); }},
        {{"prune", "--length", "12"}, Path("small.bmp"), [](core::DibImage& i, core::ProgressSink& p) { return Prune(i, {12}, p); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The tool is given three threads, yet its file must equal the in-process result byte for
        // byte, so the split of the work must not show.
        args.insert(args.end(), {"--threads", "3", c.in, Path("out.bmp")});
        const CliRun r = rastovec::testing::RunCli(args);
        ASSERT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
        EXPECT_EQ(Bytes("out.bmp"), Expected(c.in, c.operation)) << c.args[0];
        // The next case writes to the same name. With the old file gone, a command that exits with
        // 0 but writes nothing makes Bytes fail.
        fs::remove(Path("out.bmp"));
    }
    // The small drawing loses its speck and its hole.
    const CliRun r = rastovec::testing::RunCli({"despeckle", "--specks=1", "--holes=1", Path("small.bmp"), Path("out.bmp")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Despeckle done: 2 specks removed, 1 holes filled.\n");
    core::DibImage out;
    ASSERT_TRUE(rastovec::testing::LoadPicture(Path("out.bmp"), out));
    EXPECT_TRUE(rastovec::testing::SamePicture(
        out, rastovec::testing::PictureOf({".........", "....###..", "....###..", "....###..", "........."}, 24)));
}

TEST_F(CliClean, CountingCommandsSayWhatTheyDidUnlessQuiet) {
    // A T with three pixels of bar on each side of the middle and a stem going down two more.
    // Pruning at length 3 must count one branch, not all three arms.
    ASSERT_TRUE(rastovec::testing::SavePicture(
        rastovec::testing::PictureOf({"#######", "...#...", "...#...", "......."}, 1), Path("t.bmp")));
    CliRun r = rastovec::testing::RunCli({"prune", "--length", "3", Path("t.bmp"), Path("out.bmp")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Prune done: 1 branches removed.\n");
    r = rastovec::testing::RunCli({"fill-holes", "--area", "3", "--quiet", Path("t.bmp"), Path("out.bmp")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    r = rastovec::testing::RunCli({"snap-edges", Path("t.bmp"), Path("out.bmp")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Snap Edges done: 0 pixels changed.\n");
}

TEST_F(CliClean, ValuesOutOfRangeAreUsageErrors) {
    ASSERT_TRUE(rastovec::testing::SavePicture(rastovec::testing::PictureOf({"#."}, 24), Path("in.bmp")));
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // A value that was given is quoted after "not", even an empty one, while a missing option ends
    // the message at the range. The newline in the search below pins that end. despeckle with
    // --holes alone is refused for want of --specks, and holes may be 0 where specks start at 1.
    const std::vector<Case> cases = {
        {{"brightness", "--value", "101"}, "--value takes a whole number from -100 to 100, not '101'"},
        {{"brightness", "--value", "-101"}, "--value takes a whole number from -100 to 100, not '-101'"},
        {{"brightness"}, "--value takes a whole number from -100 to 100"},
        {{"contrast", "--value", "1.5"}, "--value takes a whole number from -100 to 100, not '1.5'"},
        {{"despeckle", "--specks", "0"}, "--specks takes a whole number from 1 to 100000000, not '0'"},
        {{"despeckle", "--holes", "3"}, "--specks takes a whole number from 1 to 100000000"},
        {{"despeckle", "--specks", "3", "--holes", "x"}, "--holes takes a whole number from 0 to 100000000, not 'x'"},
        {{"despeckle", "--specks", "3", "--holes", "100000001"},
         "--holes takes a whole number from 0 to 100000000, not '100000001'"},
        {{"fill-holes", "--area", ""}, "--area takes a whole number from 1 to 1000000000, not ''"},
        {{"fill-holes", "--area", "0"}, "--area takes a whole number from 1 to 1000000000, not '0'"},
        {{"prune", "--length", "0"}, "--length takes a whole number from 1 to 1000000, not '0'"},
        {{"prune", "--length", "1000001"}, "--length takes a whole number from 1 to 1000000, not '1000001'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {Path("in.bmp"), Path("out.bmp")});
        const CliRun r = rastovec::testing::RunCli(args);
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_NE(r.err.find("rastovec-cli " + c.args[0] + ": " + c.said + "\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: rastovec-cli " + c.args[0] + " "), std::string::npos) << r.err;
    }
    // The first pair names its type so that the compiler can deduce what the outer braces hold;
    // the bare pairs after it convert to that type.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--prune", "0"}, {"--despeckle", "-2"}, {"--fill-holes", "z"}}) {
        const CliRun r = rastovec::testing::RunCli({"convert", bad[0], bad[1], Path("in.bmp"), Path("out.dxf")});
        EXPECT_EQ(r.status, 2) << bad[0];
        EXPECT_NE(r.err.find("rastovec-cli convert: " + bad[0] + " takes a whole number from"), std::string::npos) << r.err;
    }
    // The cases share these output names and nothing deletes them in between, so one look at the
    // end covers every refused run.
    EXPECT_FALSE(fs::exists(Path("out.bmp")));
    EXPECT_FALSE(fs::exists(Path("out.dxf")));
}

TEST_F(CliClean, APictureWithoutPixelsFailsWithItsTexts) {
    rastovec::testing::BmpFields f;
    f.width = 0;
    f.height = 5;
    const std::vector<uint8_t> bytes = rastovec::testing::MakeBmp(f, {}, {});
    // The stream is a temporary that closes at the end of this statement, so the file is flushed
    // before the tool reads it.
    std::ofstream(Path("flat.bmp"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"negative"}, "Error: Negative failed."},
        {{"despeckle", "--specks", "4"}, "Error: Despeckle failed."},
        {{"prune", "--length", "4"}, "Error: Prune failed."},
    };
    for (const auto& [command, failed] : cases) {
        std::vector<std::string> args = command;
        args.insert(args.end(), {Path("flat.bmp"), Path("out.bmp")});
        const CliRun r = rastovec::testing::RunCli(args);
        // The options are valid here and the picture is at fault, which gives status 1 where a
        // refused value gives 2.
        EXPECT_EQ(r.status, 1) << command[0];
        EXPECT_EQ(r.err, "There is no picture to work on.\n" + failed + "\n");
        EXPECT_FALSE(fs::exists(Path("out.bmp")));
    }
}

TEST_F(CliClean, ConvertRunsTheCleanUpStepsAroundItsThinning) {
    const std::string drawing = rastovec::testing::SampleDrawingPath();
    // No --method is given, so the match below holds only while convert thins by Stentiford unless
    // told otherwise. The numbers 10, 12 and 15 must agree with the chain below.
    const CliRun r = rastovec::testing::RunCli({"convert", "--quiet", "--despeckle", "10", "--fill-holes=12", "--snap-edges",
                                                "--prune", "15", "--keep-processed", Path("kept.bmp"), drawing,
                                                Path("out.arc")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(Path("out.arc")));
    // The same chain by the operations: despeckle, fill holes, snap edges, Stentiford, prune.
    const std::vector<uint8_t> expected = Expected(drawing, [](core::DibImage& image, core::ProgressSink& progress) {
        // The 0 is the hole size: --despeckle 10 must remove specks and fill no hole. Each later
        // step runs only if the one before succeeded, so the result of the first failing step is
        // what Expected gets to check.
        Result step = Despeckle(image, {10, 0}, progress).result;
        if (step.Succeeded()) step = FillHoles(image, {12}, progress);
        if (step.Succeeded()) step = SnapEdges(image, progress);
        if (step.Succeeded()) step = Thin(image, {ThinMethod::Stentiford}, progress);
        if (step.Succeeded()) step = Prune(image, {15}, progress);
        return step;
    });
    EXPECT_EQ(Bytes("kept.bmp"), expected);
    // Without the steps the thinned picture differs: the steps ran.
    ASSERT_EQ(rastovec::testing::RunCli({"convert", "--quiet", "--keep-processed", Path("plain.bmp"), drawing, Path("plain.arc")})
                  .status,
              0);
    EXPECT_NE(Bytes("plain.bmp"), expected);
}

}  // namespace
}  // namespace rastovec::ops

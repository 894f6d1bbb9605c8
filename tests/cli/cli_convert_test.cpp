// rastovec-cli convert end to end: the one-touch pipeline from a picture to each vector
// format, the methods, the processed picture kept on request, the editing passes, and the
// option errors.
#include "tests/support/window_progress.h"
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

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace rastovec;

using rastovec::testing::CliRun;

// The tests build a command line as one string, run it through Cli, and compare what the tool says
// with what it wrote. PolylinesSaid takes the count from the tool's stdout and ArcPolylines counts
// the records in the file, so a report that disagrees with its output is caught.
class ConvertCli : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so scratch must stay above dir,
    // which takes its path.
    const rastovec::testing::ScratchDir scratch;
    const fs::path dir = scratch.Path();
    const std::string sample = rastovec::testing::SampleDrawingPath();
    std::string Path(const char* name) const { return (dir / name).string(); }
    CliRun Cli(const std::string& args) const { return rastovec::testing::RunCliShell(args); }
    // The 11 is the length of "polylines: ", and stoul stops at the first character that is no
    // digit, so "polylines: 57" gives 57. Without the label the count is 0, which the comparisons
    // with a lower limit then reject.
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
    // The count comes from a second conversion of the same drawing, so this also needs two runs to
    // find equally many polylines.
    EXPECT_EQ(ArcPolylines(Path("out.arc")), PolylinesSaid(Cli("convert --quiet " + sample + " " + Path("again.arc")).out));
}

// Strokes 3 ... 6 pixels wide: a frame, a diagonal and a ring, in grey ink unless told (the
// tracer takes only black for ink).
std::string SaveStrokes(const std::string& path, uint8_t ink = 30) {
    core::DibImage image;
    image.Create(160, 120, 24);
    for (int y = 1; y <= 120; ++y)
        for (int x = 1; x <= 160; ++x) {
            // The ring is tested on squared distances from (100, 60), which avoids roots: 400 to
            // 625 means radii 20 to 25, so row 60 has ink at x = 120 to 125, six pixels.
            const int dx = x - 100, dy = y - 60, rr = dx * dx + dy * dy;
            const bool frame = (x >= 10 && x <= 150 && ((y >= 10 && y <= 13) || (y >= 106 && y <= 110))) ||
                               (y >= 10 && y <= 110 && ((x >= 10 && x <= 14) || (x >= 145 && x <= 150)));
            // The two offsets of 20 cancel, leaving y within 2 of x: at x = 40 the ink covers y =
            // 38 to 42. The stroke ends at x = 70, short of the ring, whose left edge is at x =
            // 75.
            const bool diagonal = x >= 20 && x <= 70 && std::abs((y - 20) - (x - 20)) <= 2;
            const bool ring = rr >= 20 * 20 && rr <= 25 * 25;
            const uint8_t v = frame || diagonal || ring ? ink : 240;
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
        // For the two thinning methods the kept picture must equal the input thinned in this
        // process. For canny only the size of the pixel data is compared.
        if (std::string(method) != "canny") {
            skeleton::Thin(input, std::string(method) == "zhang-suen" ? skeleton::kThinZhangSuen : skeleton::kThinStentiford, rastovec::testing::Window());
            // Thin works in place, so input now holds the expected picture. This form of
            // std::equal takes its length from kept alone and needs input to have at least as many
            // bytes.
            EXPECT_TRUE(std::equal(kept.GetBits(), kept.GetBits() + kept.GetBitsSize(), input.GetBits()));
        } else {
            EXPECT_EQ(kept.GetBitsSize(), input.GetBitsSize());
        }
    }
}

// A grid of strokes 2 pixels wide on paper with a scanner's grain (+-6 grey levels): Canny
// finds edges in the grain beside the strokes' corners and crossings, which makes its edge
// map thicker than one pixel there, as on scanned drawings.
std::string SaveGrainyGrid(const std::string& path) {
    core::DibImage image;
    image.Create(200, 150, 24);
    // The fixed start value makes the grain the same on every run. The generator steps once for
    // each pixel, paper or ink, so a change to the size or the loop order changes the whole
    // picture.
    uint32_t random = 1;
    for (int y = 1; y <= 150; ++y)
        for (int x = 1; x <= 200; ++x) {
            random = (random * 1103515245u + 12345u) & 0x7fffffffu;
            // The upper bits are used because the low bits of such a generator repeat after short
            // periods. The remainder 0 to 12 less 6 gives -6 to 6: the first step yields
            // 1103527590, shifted 16838, remainder 3, grain -3, so the first pixel is 236 - 3 =
            // 233.
            const int grain = static_cast<int>((random >> 16) % 13) - 6;
            const bool inside = x >= 10 && x <= 190 && y >= 10 && y <= 140;
            // The test for inside is needed first: left of x = 10 the remainder is negative, hence
            // below 2, and the whole margin would become ink.
            const bool ink = inside && ((x - 10) % 20 < 2 || (y - 10) % 20 < 2);
            const auto v = static_cast<uint8_t>((ink ? 30 : 236) + grain);
            image.SetPixel(x, y, v, v, v);
        }
    EXPECT_TRUE(rastovec::testing::SavePicture(image, path));
    return path;
}

// The last line of a report on stderr.
std::string LastLine(const std::string& err) {
    // Trailing newlines are skipped before the line's start is looked for: in "a\nb\n" the end is
    // at 2 and the newline before it at 1, which gives "b". Text without a newline comes back
    // whole, and empty text or bare newlines give an empty string.
    const size_t end = err.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    const size_t start = err.rfind('\n', end);
    return err.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Ties the wording of a hint to the README, so that changing one without the other fails the test.
// A README that cannot be opened reads as empty and is reported as not saying it.
bool ReadmeSays(const std::string& text) {
    std::ifstream readme(RASTOVEC_README);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string all((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    // README wraps its prose: compare with every run of blanks as one space.
    const auto squeeze = [](const std::string& t) {
        std::string out;
        for (char c : t) {
            // A newline becomes a blank before the check for a run, so a line break followed by an
            // indent shrinks to one blank as well.
            if (c == '\n') c = ' ';
            if (c == ' ' && !out.empty() && out.back() == ' ') continue;
            out += c;
        }
        return out;
    };
    return squeeze(all).find(squeeze(text)) != std::string::npos;
}

size_t DxfEntities(const std::string& path, const std::string& kind) {
    std::ifstream dxf(path);
    std::string line;
    size_t count = 0;
    while (std::getline(dxf, line)) {
        // getline leaves the carriage return of a CRLF line in place, and the comparison is with
        // the whole line, so it has to go first.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        count += line == kind;
    }
    return count;
}

TEST_F(ConvertCli, CannyEdgesOfAGrainyScanTraceOnlyWhenThinned) {
    const std::string picture = SaveGrainyGrid(Path("grid.bmp"));
    const CliRun plain = Cli("convert --quiet --method canny " + picture + " " + Path("plain.dxf"));
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("Crowded pixel. "), std::string::npos) << plain.err;
    EXPECT_EQ(LastLine(plain.err), "rastovec-cli: hint: the edge map is not thinned to one-pixel lines; add "
                                   "--thin-edges to thin it before tracing") << plain.err;
    EXPECT_TRUE(ReadmeSays(LastLine(plain.err)));
    EXPECT_FALSE(fs::exists(Path("plain.dxf")));

    // Each round overwrites edges.bmp from the same picture and options, so the vectorise run
    // after the loop works on the one the last round left.
    for (const char* name : {"thinned.dxf", "thinned.arc"}) {
        const CliRun thinned = Cli("convert --quiet --method canny --thin-edges --keep-processed " + Path("edges.bmp") +
                                   " " + picture + " " + Path(name));
        ASSERT_EQ(thinned.status, 0) << thinned.err;
        EXPECT_EQ(thinned.err.find("hint"), std::string::npos) << thinned.err;
        EXPECT_GE(PolylinesSaid(thinned.out), 4u) << thinned.out;
        const size_t written = std::string(name).ends_with(".arc") ? ArcPolylines(Path(name))
                                                                   : DxfEntities(Path(name), "POLYLINE");
        EXPECT_EQ(written, PolylinesSaid(thinned.out)) << name;
    }
    // The picture kept is the edge map thinned, which traces as it is.
    const CliRun again = Cli("vectorise --quiet " + Path("edges.bmp") + " " + Path("again.arc"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ArcPolylines(Path("again.arc")), ArcPolylines(Path("thinned.arc")));
}

TEST_F(ConvertCli, VectorisingAnUnthinnedPictureHintsAtThinning) {
    // Ink 0 matters: with the default grey of 30 the tracer would see no ink, and the run would
    // not fail on a crowded pixel.
    const std::string picture = SaveStrokes(Path("strokes.bmp"), 0);
    const CliRun r = Cli("vectorise --quiet " + picture + " " + Path("out.dxf"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Crowded pixel. "), std::string::npos) << r.err;
    EXPECT_EQ(LastLine(r.err), "rastovec-cli: hint: the picture is not thinned to one-pixel lines; run `thin` on it "
                               "first, or use `convert`, which thins before tracing") << r.err;
    EXPECT_TRUE(ReadmeSays(LastLine(r.err)));
    // A failure that is no crowded pixel gets no hint: an empty picture finds no line.
    core::DibImage blank;
    blank.Create(20, 20, 24);
    // Every pixel is set to white, so the picture has no ink whatever Create leaves in it.
    for (int y = 1; y <= 20; ++y)
        for (int x = 1; x <= 20; ++x) blank.SetPixel(x, y, 255, 255, 255);
    ASSERT_TRUE(rastovec::testing::SavePicture(blank, Path("blank.bmp")));
    const CliRun none = Cli("vectorise --quiet " + Path("blank.bmp") + " " + Path("out.dxf"));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err.find("hint"), std::string::npos) << none.err;
}

TEST_F(ConvertCli, StraighteningAndSmoothingKeepEveryPolyline) {
    const CliRun plain = Cli("convert --quiet " + sample + " " + Path("a.arc"));
    const CliRun forced = Cli("convert --quiet --straighten=forced " + sample + " " + Path("b.arc"));
    // This run smooths and also leaves out the reduction, so the equal count below needs both to
    // keep the number of polylines.
    const CliRun spline = Cli("convert --quiet --spline --no-reduce " + sample + " " + Path("c.arc"));
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(forced.status, 0) << forced.err;
    ASSERT_EQ(spline.status, 0) << spline.err;
    EXPECT_EQ(PolylinesSaid(forced.out), PolylinesSaid(plain.out));
    // Forced straightening leaves two vertices a polyline: the file shrinks.
    EXPECT_LT(fs::file_size(Path("b.arc")), fs::file_size(Path("a.arc")));
    EXPECT_EQ(PolylinesSaid(spline.out), PolylinesSaid(plain.out));
}

// Short stepped strokes in cells of 12 x 4 pixels, the first `count` cells of a 3 x 3 grid,
// each tracing (unreduced) to more than two vertices almost on its chord, a straight-line
// candidate; and a ring, which is none.
std::string SaveStrokesAndRing(const std::string& path, int count) {
    core::DibImage image;
    image.Create(120, 60, 24);
    for (int y = 1; y <= 60; ++y)
        for (int x = 1; x <= 120; ++x) {
            // Cells are numbered from 0 along the rows, three to a row. The bounds x <= 36 and y
            // <= 12 below are needed because the number alone is ambiguous: x = 37 in the top row
            // gives 36 / 12 = 3, the same as the first cell of the second row.
            const int cell = (x - 1) / 12 + 3 * ((y - 1) / 4);
            const int cx = (x - 1) % 12, cy = (y - 1) % 4;
            // Each stroke is ten pixels with one step down in the middle: the first cell has x = 2
            // to 6 at y = 2 and x = 7 to 11 at y = 3. The cell's outer columns and rows stay
            // blank, so neighbouring strokes are two pixels apart and trace separately.
            const bool stroke = x <= 36 && y <= 12 && cell < count &&
                                ((cy == 1 && cx >= 1 && cx <= 5) || (cy == 2 && cx >= 6 && cx <= 10));
            const int dx = x - 80, dy = y - 35, rr = dx * dx + dy * dy;
            const uint8_t v = stroke || (rr >= 15 * 15 && rr <= 17 * 17) ? 0 : 255;
            image.SetPixel(x, y, v, v, v);
        }
    EXPECT_TRUE(rastovec::testing::SavePicture(image, path));
    return path;
}

// How many polylines of an ARC file are straight lines of two vertices.
size_t TwoVertexPolylines(const std::string& path) {
    core::DiskFile file;
    EXPECT_TRUE(file.Open(path, core::DiskFile::Mode::Read));
    vector::PolylineArray polylines;
    EXPECT_TRUE(vectorio::ReadArcRecords(file, polylines));
    return static_cast<size_t>(std::count_if(polylines.begin(), polylines.end(),
                                             [](const auto& p) { return p->Vertices().size() == 2; }));
}

// The editing passes ask nothing: each says in one line on stderr how many polylines it
// changed, the straightened ones counted as the output's new two-vertex lines; --quiet says
// nothing and writes the same vectors.
TEST_F(ConvertCli, EditingPassesSayHowManyPolylinesTheyChanged) {
    // Nine strokes and one stroke check the plural and the singular of the message.
    struct Case {
        int strokes;
        const char* said;
    } cases[] = {{9, "rastovec-cli: 9 polylines straightened\n"}, {1, "rastovec-cli: 1 polyline straightened\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokes);
        const std::string picture = SaveStrokesAndRing(Path("strokes.bmp"), c.strokes);
        const CliRun plain = Cli("convert --no-reduce " + picture + " " + Path("plain.arc"));
        const CliRun straight = Cli("convert --no-reduce --straighten " + picture + " " + Path("straight.arc"));
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_EQ(straight.status, 0) << straight.err;
        EXPECT_EQ(plain.err, "");
        // Counted from the two files, so the message is checked against the vectors and not only
        // against the text expected. The subtraction is unsigned: fewer two-vertex lines after
        // straightening would wrap to a huge number and fail the next check.
        const size_t became = TwoVertexPolylines(Path("straight.arc")) - TwoVertexPolylines(Path("plain.arc"));
        EXPECT_EQ(became, static_cast<size_t>(c.strokes)) << "every stroke and not the ring";
        EXPECT_EQ(straight.err, "rastovec-cli: " + std::to_string(became) + (became == 1 ? " polyline" : " polylines") +
                                    " straightened\n");
        EXPECT_EQ(straight.err, c.said);
        EXPECT_EQ(PolylinesSaid(straight.out), PolylinesSaid(plain.out));
    }
    // Forced, every polyline is straightened, then every one smoothed; quiet, the same run
    // says nothing and writes the same.
    const std::string args = "--no-reduce --straighten=forced --spline " +
                             SaveStrokesAndRing(Path("strokes.bmp"), 9) + " " + Path("both.arc");
    const auto fileText = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const CliRun both = Cli("convert " + args);
    ASSERT_EQ(both.status, 0) << both.err;
    // The quiet run below writes to the same both.arc, so the text must be taken before it starts.
    const std::string written = fileText(Path("both.arc"));
    const std::string n = std::to_string(PolylinesSaid(both.out));
    // Nine strokes and the ring. Forced straightening takes the ring too, which plain --straighten
    // left alone, so both messages below must say 10.
    EXPECT_EQ(n, "10");
    EXPECT_EQ(both.err, "rastovec-cli: " + n + " polylines straightened\nrastovec-cli: " + n + " polylines smoothed\n");
    const CliRun quiet = Cli("convert --quiet " + args);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, both.out);
    EXPECT_EQ(fileText(Path("both.arc")), written);
}

TEST_F(ConvertCli, BadOptionsAreUsageErrors) {
    // The cases are an unknown method, two values out of range, an unknown extension, a missing
    // output, and --thin-edges without canny, once with the default method and once with another
    // named.
    for (const std::string& args : {"convert --method potrace " + sample + " " + Path("o.dxf"),
                                   "convert --sigma 0 " + sample + " " + Path("o.dxf"),
                                   "convert --high 300 " + sample + " " + Path("o.dxf"),
                                   "convert " + sample + " " + Path("o.eps"), "convert " + sample,
                                   "convert --thin-edges " + sample + " " + Path("o.dxf"),
                                   "convert --method zhang-suen --thin-edges " + sample + " " + Path("o.dxf")}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("usage: rastovec-cli convert"), std::string::npos) << r.err;
        if (args.find("--thin-edges") != std::string::npos) {
            EXPECT_NE(r.err.find("--thin-edges goes with --method canny"), std::string::npos) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(Path("o.dxf")));
}

}  // namespace

// rastovec-cli with georeferencing: info prints what a world file beside the picture or the
// options give, vectorise writes map coordinates (or pixels when asked) in the text and GIS
// formats, vectors georeferences an ARC file, and bad input is refused before anything is
// written.
#include "tests/support/cli_run.h"
#include "tests/support/drawn_picture.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rastovec::testing {
namespace {

namespace fs = std::filesystem;

// Runs the command line tool with a transform from pixels to map units, taken from a world file or
// from options, and checks the numbers it prints or writes. Picture draws one known line, so the
// expected map coordinates can be worked out by hand; Path and m_dir keep inputs and outputs in
// one scratch folder. The successful runs compare text from info, vectorise and vectors, while the
// refused ones must end with status 2, name the reason and leave no output file.
class CliGeoref : public ::testing::Test {
protected:
    // A one-pixel-wide horizontal line from column 2 to 7 on row 3 of a 10 × 6 picture.
    std::string Picture(const std::string& name) {
        // Columns and rows count from 0 here, which the coordinates expected by the tests rely on.
        const std::string path = (m_dir.Path() / name).string();
        EXPECT_TRUE(SavePicture(DrawnPicture({"..........", "..........", "..........", "..######..", "..........",
                                              ".........."}),
                                path));
        return path;
    }
    std::string Path(const std::string& name) const { return (m_dir.Path() / name).string(); }
    ScratchDir m_dir;
};

TEST_F(CliGeoref, InfoPrintsTheGeoreferencingItFound) {
    const std::string picture = Picture("sheet.bmp");
    const CliRun plain = RunCli({"info", picture});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("georeferenced"), std::string::npos) << "a picture in pixels reports as before";
    // The file shares the picture's base name, so info finds it without an option. The extent
    // starts at the origin itself with no half-pixel shift: 10 columns × 2 reach 500020, and 6
    // rows × -2 reach down to 3999988.
    WriteFileText(m_dir / "sheet.bpw", "2\n0\n0\n-2\n500000\n4000000\n");
    const CliRun world = RunCli({"info", picture});
    ASSERT_EQ(world.status, 0) << world.err;
    EXPECT_NE(world.out.find("georeferenced: " + Path("sheet.bpw") + "\n"
                             "world file: 2 0 0 -2 500000 4000000\n"
                             "crs: (none)\n"
                             "map extent: 500000.0 3999988.0 500020.0 4000000.0\n"),
              std::string::npos)
        << world.out;
    // The world file still lies beside the picture, so naming --georef as the source shows that
    // the option wins over it.
    const CliRun options = RunCli({"info", "--georef", "1,-1,10,20,90", "--crs", "EPSG:3857", picture});
    ASSERT_EQ(options.status, 0) << options.err;
    EXPECT_NE(options.out.find("georeferenced: --georef\n"), std::string::npos) << options.out;
    EXPECT_NE(options.out.find("crs: EPSG:3857\n"), std::string::npos) << options.out;
    // A malformed world file beside the picture: one warning, the picture in pixels.
    WriteFileText(m_dir / "sheet.bpw", "2\n0\n0\n-2\n500000\n");
    const CliRun bad = RunCli({"info", picture});
    ASSERT_EQ(bad.status, 0) << bad.err;
    // The fallback must match the first run exactly on stdout; the bad world file shows only on
    // stderr, and the status stays 0.
    EXPECT_EQ(bad.out, plain.out);
    EXPECT_EQ(bad.err, "rastovec-cli: The world file " + Path("sheet.bpw") +
                           " cannot be used: it does not hold six numbers.\nThe image stays in pixel coordinates.\n");
}

TEST_F(CliGeoref, VectoriseWritesMapCoordinatesUnlessPixelsAreAsked) {
    const std::string picture = Picture("line.bmp");
    const CliRun pixels = RunCli({"vectorise", "--quiet", "--no-smooth", "--no-reduce", picture, Path("pixels.arc")});
    ASSERT_EQ(pixels.status, 0) << pixels.err;
    const std::string pixelText = ReadFileText(Path("pixels.arc"));
    // This is the right end of the line in pixels; the test stops here if the plain output is
    // already wrong, since later checks compare against it.
    ASSERT_NE(pixelText.find("7.00,3.00"), std::string::npos) << pixelText;

    // Column c maps to 500000 + 2c and row r to 4000000 - 2r; the negative scale is there because
    // rows count downwards while northings grow upwards.
    const std::vector<std::string> georef = {"--georef", "2,-2,500000,4000000"};
    // The extra options go before the two file names, and the fixed ones match the pixel run above
    // so that the two texts can be compared.
    auto run = [&](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> args = {"vectorise", "--quiet", "--no-smooth", "--no-reduce"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(picture);
        args.push_back(Path(out));
        return RunCli(args);
    };
    std::vector<std::string> asked = georef;
    asked.push_back("--pixel-coordinates");
    ASSERT_EQ(run("asked.arc", asked).status, 0);
    // With --pixel-coordinates the transform is accepted but must leave no trace: the file equals
    // the one written without any georeferencing.
    EXPECT_EQ(ReadFileText(Path("asked.arc")), pixelText);
    ASSERT_EQ(run("map.arc", georef).status, 0);
    const std::string map = ReadFileText(Path("map.arc"));
    // Column 7, row 3 is (500014, 3999994); column 2 is 500004.
    EXPECT_NE(map.find("500014.00,3999994.00"), std::string::npos) << map;
    EXPECT_NE(map.find("500004.00,3999994.00"), std::string::npos) << map;
    std::vector<std::string> withCrs = georef;
    withCrs.insert(withCrs.end(), {"--crs", "EPSG:32633"});
    ASSERT_EQ(run("map.geojson", withCrs).status, 0);
    const std::string json = ReadFileText(Path("map.geojson"));
    // GeoJSON names the system in its URN form, with two colons where the option has one.
    EXPECT_NE(json.find("EPSG::32633"), std::string::npos) << json;
    EXPECT_NE(json.find("[ 500014.0, 3999994.0 ]"), std::string::npos) << json;
}

TEST_F(CliGeoref, VectorsTakesAWorldFileForAnArcFile) {
    // The file holds one line with the number 5 and two vertices; the first END closes the line
    // and the second the file.
    WriteFileText(m_dir / "in.arc", "5\r\n1.00,2.00\r\n3.00,4.00\r\nEND\r\nEND");
    WriteFileText(m_dir / "map.wld", "10\n0\n0\n-10\n1000\n2000\n");
    const CliRun run = RunCli({"vectors", "--quiet", "--world-file", Path("map.wld"), Path("in.arc"), Path("out.asc")});
    ASSERT_EQ(run.status, 0) << run.err;
    // With scale 10 and -10, vertex (3,4) becomes 1000 + 30 and 2000 - 40, and (1,2) becomes 1010
    // and 1980. The whole text is compared, so the order counts as well: the last vertex of the
    // input comes first. The closing 5 is the line's number carried over.
    EXPECT_EQ(ReadFileText(Path("out.asc")),
              "1,1030.000000,1960.000000,0.000000,5\r\n2,1010.000000,1980.000000,0.000000,5\r\n");
}

TEST_F(CliGeoref, BadGeoreferencingIsRefusedAndNothingIsWritten) {
    const std::string picture = Picture("line.bmp");
    // All six lines are present, so the refusal has to come from the fourth not being a number and
    // not from a short file.
    WriteFileText(m_dir / "bad.wld", "1\n0\n0\nminus one\n0\n0\n");
    // A pipe nobody writes to: read, it would never end.
    ASSERT_EQ(::mkfifo(Path("fifo.wld").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> options;
        std::string said;
    };
    // The first case has a horizontal scale of 0, which flattens every column onto one and leaves
    // no way back to pixels. The last one pairs a bad world file with --georef and expects the
    // complaint about giving both, not the one about the file's contents.
    const Case cases[] = {
        {{"--georef", "0,-1,0,0"}, "The transformation cannot be inverted"},
        {{"--georef", "1,-1,0"}, "--georef takes SX,SY,OX,OY"},
        {{"--georef", "1,-1,0,0", "--crs", "EPSG:999999"}, "Unknown coordinate reference system: EPSG:999999"},
        {{"--crs", "EPSG:4326"}, "--crs needs a transform"},
        {{"--world-file", Path("bad.wld")}, "cannot be used: a value in it is not a number."},
        {{"--world-file", Path("none.wld")}, "cannot be used: No such file or directory"},
        {{"--world-file", Path("fifo.wld")}, "cannot be used: it is not a regular file."},
        {{"--world-file", Path("bad.wld"), "--georef", "1,1,0,0"}, "give one"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"vectorise", "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The picture is a good one and the output name is the same throughout, so the options
        // alone decide the refusal.
        args.insert(args.end(), {picture, Path("out.gpkg")});
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2) << c.said;
        // The reason must reach stderr even though --quiet is given.
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // Checked inside the loop, so a file left behind is reported with the case that first
        // wrote it.
        EXPECT_FALSE(fs::exists(Path("out.gpkg"))) << c.said;
    }
}

}  // namespace
}  // namespace rastovec::testing

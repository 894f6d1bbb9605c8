// The georeferencing a picture brings: GeoTIFF tags written by GDAL's gdal_translate (-a_ullr,
// -a_srs) on a picture the test makes, world files beside a picture in each name form, a
// malformed one, and the tags taking precedence over a world file.
#include "core/binary_file.h"
#include "imageio/georef_reader.h"
#include "imageio/picture_writer.h"
#include "tests/support/drawn_picture.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rastovec::imageio {
namespace {

using testing::ScratchDir;
using testing::WriteFileText;

// These tests make a small picture on disk, give it georeferencing through gdal_translate or a
// world file beside it, and check what ReadGeoreferencing returns. GoogleTest builds a new fixture
// object for each test, so names such as plain.tif can recur between tests. The expected
// transforms are {x per column, x per row, x origin, y per column, y per row, y origin}, with the
// origin at the centre of the top left pixel.
class GeorefReader : public ::testing::Test {
protected:
    // A 40 × 20 picture in the given format.
    std::string Picture(const std::string& name, PictureFormat format) {
        const core::DibImage image = testing::DrawnPicture(std::vector<std::string>(20, std::string(40, '.')));
        core::DiskFile file;
        const std::string path = m_dir / name;
        std::string error;
        EXPECT_TRUE(file.Open(path, core::DiskFile::Mode::Write));
        EXPECT_TRUE(WritePicture(file, image, format, error)) << error;
        return path;
    }
    // gdal_translate of the TIFF with the arguments; the path of the GeoTIFF made.
    std::string Translate(const std::string& from, const std::string& name, std::vector<std::string> args) {
        const std::string to = m_dir / name;
        // The options go in front of the caller's, and the source and destination last, in that
        // order. The vector is taken by value, so the caller's list is unchanged.
        args.insert(args.begin(), {"-q", "-of", "GTiff"});
        args.push_back(from);
        args.push_back(to);
        const auto run = testing::RunProgram(m_gdalTranslate, args);
        EXPECT_EQ(run.status, 0) << run.err;
        return to;
    }
    void SetUp() override {
        m_gdalTranslate = testing::ProgramOnPath("gdal_translate");
        // A skip in SetUp keeps the test body from running, so without the tool even the world
        // file tests are skipped.
        if (m_gdalTranslate.empty()) GTEST_SKIP() << "GDAL's gdal_translate is not installed";
    }
    ScratchDir m_dir;
    std::string m_gdalTranslate;
};

TEST_F(GeorefReader, GeoTiffTagsGiveTheTransformOfPixelCentresAndTheCrs) {
    const std::string plain = Picture("plain.tif", PictureFormat::Tiff);
    // The picture's outer corners at (1000, 2000) and (1080, 1960): 2 units a pixel.
    const std::string geo = Translate(plain, "geo.tif", {"-a_ullr", "1000", "2000", "1080", "1960", "-a_srs", "EPSG:32633"});
    const GeorefRead read = ReadGeoreferencing(geo);
    ASSERT_EQ(read.found, GeorefFound::GeoTiff);
    // 80 units over 40 columns give 2, and -40 over 20 rows give -2. The origin lies half a pixel
    // inside the corner: 1000 + 1 = 1001 and 2000 - 1 = 1999.
    EXPECT_EQ(read.georef.transform, (core::GeoTransform{2.0, 0.0, 1001.0, 0.0, -2.0, 1999.0}));
    EXPECT_EQ(read.georef.crs, "EPSG:32633");
    // GDAL wrote nothing beside it.
    EXPECT_FALSE(std::filesystem::exists(geo + ".aux.xml"));

    const std::string noCrs = Translate(plain, "nocrs.tif", {"-a_ullr", "0", "20", "40", "0"});
    const GeorefRead bare = ReadGeoreferencing(noCrs);
    ASSERT_EQ(bare.found, GeorefFound::GeoTiff);
    EXPECT_EQ(bare.georef.transform, (core::GeoTransform{1.0, 0.0, 0.5, 0.0, -1.0, 19.5}));
    // A missing CRS leaves the string empty and does not stop the tags from counting as found.
    EXPECT_EQ(bare.georef.crs, "");

    // The tags win over a world file beside the GeoTIFF.
    WriteFileText(m_dir / "geo.tfw", "9\n0\n0\n-9\n0\n0\n");
    EXPECT_EQ(ReadGeoreferencing(geo).found, GeorefFound::GeoTiff);
}

TEST_F(GeorefReader, WorldFilesBesideThePictureInEachNameForm) {
    const std::string plain = Picture("plain.tif", PictureFormat::Tiff);
    EXPECT_EQ(ReadGeoreferencing(plain).found, GeorefFound::None);
    const std::string bmp = Picture("scan.bmp", PictureFormat::Bmp);
    const std::string png = Picture("scan.png", PictureFormat::Png);
    struct Case {
        std::string picture;
        const char* world;
    };
    // Three name forms: the extension's first and last letters plus w (tif, tfw), the whole
    // extension plus w (tif, TIFW), and wld. Upper case is accepted too.
    const Case cases[] = {{plain, "plain.tfw"}, {plain, "plain.TIFW"}, {plain, "plain.wld"}, {bmp, "scan.bpw"},
                          {bmp, "scan.bmpw"},   {png, "scan.pgw"},     {png, "scan.PNGW"}, {png, "scan.wld"}};
    for (const Case& c : cases) {
        const std::filesystem::path world = m_dir / c.world;
        WriteFileText(world, "0.5\r\n0\r\n0\r\n-0.5\r\n431000.25\r\n5012000.75\r\n");
        const GeorefRead read = ReadGeoreferencing(c.picture);
        EXPECT_EQ(read.found, GeorefFound::WorldFile) << c.world;
        EXPECT_EQ(read.worldFile, world.string()) << c.world;
        // The file's order differs from the transform's: its fifth and sixth lines, the origin,
        // land in the third and sixth places, with no half-pixel shift.
        EXPECT_EQ(read.georef.transform, (core::GeoTransform{0.5, 0.0, 431000.25, 0.0, -0.5, 5012000.75}));
        // Each name must stand alone, or a world file left from an earlier case could be the one
        // found.
        std::filesystem::remove(world);
    }
}

TEST_F(GeorefReader, AMalformedWorldFileIsReportedWithWhy) {
    const std::string png = Picture("scan.png", PictureFormat::Png);
    WriteFileText(m_dir / "scan.pgw", "0.5\n0\n0\n-0.5\nnorth\n5012000.75\n");
    const GeorefRead read = ReadGeoreferencing(png);
    EXPECT_EQ(read.found, GeorefFound::BadWorldFile);
    EXPECT_EQ(read.worldStatus, core::WorldFileStatus::NotANumber);
    // Every line parses here, but the four scale and rotation terms have determinant 0 * 0 - 0 * 0
    // = 0, so the status differs from the one for "north".
    WriteFileText(m_dir / "scan.pgw", "0\n0\n0\n0\n1\n1\n");
    EXPECT_EQ(ReadGeoreferencing(png).worldStatus, core::WorldFileStatus::Singular);
    // Asked for by name, an absent world file is an error, whereas a picture with none beside it
    // gives None.
    EXPECT_EQ(ReadWorldFile(m_dir / "none.wld").found, GeorefFound::BadWorldFile);
}

}  // namespace
}  // namespace rastovec::imageio

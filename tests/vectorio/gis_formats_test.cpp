// The GIS formats read back through GDAL's own API and by ogrinfo: one feature per polyline,
// the CRS, the extent of the transformed vertices, the attributes; pixels written with y up;
// a failed write leaves the old file and no scratch folder; the CRS texts accepted.
#include "core/headless_platform.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/window_progress.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vectorio/gis_formats.h"
#include "vectorio/vector_file_writer.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rastovec::vectorio {
namespace {

using testing::MakePolyline;
using testing::ReadFileText;
using testing::ScratchDir;
using testing::WriteFileText;

// 2 metres a pixel, north up, the top-left pixel's centre at (400000, 5300000).
const core::GeoTransform kUtm{2.0, 0.0, 400000.0, 0.0, -2.0, 5300000.0};

// A closed square (10, 10) ... (50, 50), a line from (0, 0) to (60, 30), and a single point
// at (20, 70): the vertices span x 0 ... 60, y 0 ... 70.
vector::PolylineArray Lines() {
    vector::PolylineArray polylines;
    // The first and last vertex coincide, which is what the tests expect to read back as closed =
    // 1. The perimeter is 4 x 40 = 160 pixels. The tests read the features back in the order of
    // this list, so a new polyline belongs at the end, and the counts, extents and lengths
    // expected below change with it.
    polylines.push_back(MakePolyline(7, {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}}));
    polylines.push_back(MakePolyline(8, {{0, 0}, {60, 30}}));
    polylines.push_back(MakePolyline(9, {{20, 70}}));
    return polylines;
}

// Deleter for the dataset pointers: a dataset that GDAL opened is given back with GDALClose. The
// layer pointers in the tests belong to the dataset, so it has to outlive their use; the tests
// declare it before the features they hold, which are therefore destroyed first.
struct Dataset {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};

// One format under test; the extension of the file name is all that tells the writer which one.
// sideFile is dereferenced to see whether it is empty, so it must be "" and not null when there is
// none.
struct GisCase {
    const char* file;
    const char* sideFile;  // one more file the format writes beside it, or ""
};

const GisCase kCases[] = {
    {"lines.gpkg", ""}, {"lines.geojson", ""}, {"lines.shp", "lines.dbf"}, {"lines.fgb", ""}};

// Runs each test once per entry of kCases, with a fresh scratch folder each time, so the tests
// that list the folder see just what their own write left there.
class GisFormats : public ::testing::TestWithParam<GisCase> {
protected:
    // GDAL opens a file only through registered drivers, so this has to run before the first
    // GDALDataset::Open; once for the suite is enough.
    static void SetUpTestSuite() { GDALAllRegister(); }
    // Writes Lines() and returns the path without checking the outcome: the caller has to look at
    // the report or at the file itself.
    std::string Write(const VectorFileContext& context, VectorWriteReport* report = nullptr) {
        const std::string path = m_dir / GetParam().file;
        WriteVectorFile(path, Lines(), context, rastovec::testing::Window(), {}, report);
        return path;
    }
    core::HeadlessPlatform m_platform;
    // Declared after m_platform because it is built from it; members are destroyed in reverse
    // order, so the platform is still alive when this one goes.
    core::ScopedPlatform m_installed{m_platform};
    ScratchDir m_dir;
};

TEST_P(GisFormats, MapCoordinatesWithTheCrsAndTheAttributes) {
    VectorFileContext context{100.0, 100.0};
    // With this transform a vertex lands at x = 400000 + 2 * column and y = 5300000 - 2 * row,
    // from which all the expected map values below follow.
    context.mapTransform = kUtm;
    context.crs = "EPSG:32633";
    VectorWriteReport report;
    const std::string path = Write(context, &report);
    ASSERT_EQ(report.status, VectorWriteStatus::Written) << report.error;
    if (*GetParam().sideFile) {
        EXPECT_TRUE(std::filesystem::exists(m_dir / GetParam().sideFile));
    }
    // Nothing else left beside the file: the scratch folder is gone.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

    std::unique_ptr<GDALDataset, Dataset> dataset(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(dataset);
    ASSERT_EQ(dataset->GetLayerCount(), 1);
    OGRLayer* layer = dataset->GetLayer(0);
    EXPECT_EQ(layer->GetFeatureCount(), 3);
    const OGRSpatialReference* srs = layer->GetSpatialRef();
    ASSERT_NE(srs, nullptr);
    // A copy, because the layer's own reference is const and AutoIdentifyEPSG changes the object.
    // It is called since a format may store the definition of the CRS without its EPSG code; the
    // code is then worked out from the parameters.
    OGRSpatialReference identified(*srs);
    identified.AutoIdentifyEPSG();
    ASSERT_NE(identified.GetAuthorityCode(nullptr), nullptr);
    EXPECT_STREQ(identified.GetAuthorityCode(nullptr), "32633");
    // x 0 ... 60 → 400000 ... 400120; y 0 ... 70 → 5300000 ... 5299860.
    OGREnvelope extent;
    // TRUE lets GDAL go through the features when the format has no extent at hand.
    ASSERT_EQ(layer->GetExtent(&extent, TRUE), OGRERR_NONE);
    EXPECT_DOUBLE_EQ(extent.MinX, 400000.0);
    EXPECT_DOUBLE_EQ(extent.MaxX, 400120.0);
    EXPECT_DOUBLE_EQ(extent.MinY, 5299860.0);
    EXPECT_DOUBLE_EQ(extent.MaxY, 5300000.0);

    struct Want {
        int id, vertices, closed;
        double length;
    };
    // Lengths are in map units, at 2 metres a pixel: the square's 160 pixels give 320, the line's
    // hypot(60, 30) = 67.08 pixels give about 134.16, and a single point gives 0.
    const Want want[] = {{7, 5, 1, 320.0}, {8, 2, 0, 2.0 * std::hypot(60.0, 30.0)}, {9, 1, 0, 0.0}};
    // Computing the extent may have moved the layer's reading position, so reading starts again at
    // the first feature.
    layer->ResetReading();
    for (const Want& w : want) {
        std::unique_ptr<OGRFeature> feature(layer->GetNextFeature());
        ASSERT_TRUE(feature);
        EXPECT_EQ(feature->GetFieldAsInteger("id"), w.id);
        EXPECT_EQ(feature->GetFieldAsInteger("vertices"), w.vertices);
        EXPECT_EQ(feature->GetFieldAsInteger("closed"), w.closed) << w.id;
        EXPECT_NEAR(feature->GetFieldAsDouble("length"), w.length, 1e-9) << w.id;
        EXPECT_EQ(feature->GetFieldAsDouble("z"), 0.0);
        // GetFieldIndex gives a negative index for a field the layer does not have. Reading the
        // value would not do here, as an absent field also reads as 0.
        EXPECT_LT(feature->GetFieldIndex("width"), 0) << "widths were not asked for";
        const OGRGeometry* geometry = feature->GetGeometryRef();
        ASSERT_NE(geometry, nullptr);
        // wkbFlatten drops the Z flag from the type; the lines are written with a Z, so the plain
        // comparison with wkbLineString would fail.
        ASSERT_EQ(wkbFlatten(geometry->getGeometryType()), wkbLineString);
        const auto* line = geometry->toLineString();
        // A single point is a line string of that point twice.
        EXPECT_EQ(line->getNumPoints(), std::max(w.vertices, 2));
        if (w.id == 9) {
            // Column 20 gives 400000 + 40 and row 70 gives 5300000 - 140. The x is taken from the
            // first point and the y from the second, so both copies of the point are looked at.
            EXPECT_DOUBLE_EQ(line->getX(0), 400040.0);
            EXPECT_DOUBLE_EQ(line->getY(1), 5299860.0);
        }
    }
}

// Without a mapTransform the coordinates stay in pixels with y negated: rows 0 ... 70 become 0 ...
// -70, so the lowest row of the picture is MinY.
TEST_P(GisFormats, PixelsWithYUpAndWidthsWhenAsked) {
    VectorFileContext context{100.0, 100.0};
    context.bLineWidths = true;
    vector::PolylineArray polylines = Lines();
    polylines[1]->m_dWidth = 3.5;
    const std::string path = m_dir / GetParam().file;
    ASSERT_EQ(WriteVectorFile(path, polylines, context, rastovec::testing::Window()), 1);
    std::unique_ptr<GDALDataset, Dataset> dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(dataset);
    OGRLayer* layer = dataset->GetLayer(0);
    // No CRS is written (a GeoJSON reader assumes WGS 84 then, GeoPackage names its undefined
    // Cartesian system, so only the Shapefile shows it by the .prj it lacks).
    EXPECT_FALSE(std::filesystem::exists(m_dir / "lines.prj"));
    OGREnvelope extent;
    ASSERT_EQ(layer->GetExtent(&extent, TRUE), OGRERR_NONE);
    EXPECT_DOUBLE_EQ(extent.MinY, -70.0);
    EXPECT_DOUBLE_EQ(extent.MaxY, 0.0);
    layer->ResetReading();
    std::unique_ptr<OGRFeature> first(layer->GetNextFeature());
    std::unique_ptr<OGRFeature> second(layer->GetNextFeature());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetFieldAsDouble("width"), 0.0);
    // This value shows that the width column exists; the 0 of the first feature alone would also
    // come from a missing field.
    EXPECT_EQ(second->GetFieldAsDouble("width"), 3.5);
}

TEST_P(GisFormats, AnElevationIsTheZAttributeAndTheLinesZ) {
    vector::PolylineArray polylines = Lines();
    // Only the middle polyline gets an elevation. The other two must still come back as Z
    // geometries, with 0 both in the attribute and in the coordinates, so that the whole layer has
    // one geometry type.
    polylines[1]->SetZ(120.5);
    const std::string path = m_dir / GetParam().file;
    VectorFileContext context{100.0, 100.0};
    context.mapTransform = kUtm;
    ASSERT_EQ(WriteVectorFile(path, polylines, context, rastovec::testing::Window()), 1);
    std::unique_ptr<GDALDataset, Dataset> dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(dataset);
    OGRLayer* layer = dataset->GetLayer(0);
    layer->ResetReading();
    const double want[] = {0.0, 120.5, 0.0};
    for (const double z : want) {
        std::unique_ptr<OGRFeature> feature(layer->GetNextFeature());
        ASSERT_TRUE(feature);
        EXPECT_EQ(feature->GetFieldAsDouble("z"), z);
        const OGRGeometry* geometry = feature->GetGeometryRef();
        ASSERT_NE(geometry, nullptr);
        EXPECT_TRUE(OGR_GT_HasZ(geometry->getGeometryType())) << OGRGeometryTypeToName(geometry->getGeometryType());
        EXPECT_EQ(geometry->toLineString()->getZ(0), z);
    }
}

TEST_P(GisFormats, AFailedWriteLeavesTheOldFileAndNoScratch) {
    const std::string path = m_dir / GetParam().file;
    WriteFileText(path, "old");
    VectorFileContext context{100.0, 100.0};
    context.mapTransform = kUtm;
    context.crs = "EPSG:999999";  // no such code
    VectorWriteReport report;
    EXPECT_EQ(WriteVectorFile(path, Lines(), context, rastovec::testing::Window(), {}, &report), 0);
    EXPECT_EQ(report.status, VectorWriteStatus::WriteFailed);
    // The error has to name the CRS text that was refused, so that the user can tell which setting
    // to change.
    EXPECT_NE(report.error.find("EPSG:999999"), std::string::npos) << report.error;
    EXPECT_EQ(report.target, core::TargetContent::Old);
    EXPECT_EQ(ReadFileText(path), "old");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
        (void)entry;
        ++files;
    }
    // The one file is the old target: a scratch folder or a side file left behind would raise the
    // count.
    EXPECT_EQ(files, 1u);
}

TEST_P(GisFormats, AFolderThatCannotTakeTheFileIsReported) {
    const std::string path = m_dir.Path() / "missing" / GetParam().file;
    VectorWriteReport report;
    // The parent folder does not exist, which is reported as CannotOpen, unlike the WriteFailed of
    // a bad CRS, and the writer must not create the folder on its own.
    EXPECT_EQ(WriteVectorFile(path, Lines(), {}, rastovec::testing::Window(), {}, &report), 0);
    EXPECT_EQ(report.status, VectorWriteStatus::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
}

TEST_P(GisFormats, OgrinfoReadsTheCountAndExtent) {
    const std::string ogrinfo = testing::ProgramOnPath("ogrinfo");
    if (ogrinfo.empty()) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    VectorFileContext context{100.0, 100.0};
    context.mapTransform = kUtm;
    context.crs = "EPSG:32633";
    const std::string path = Write(context);
    // A separate process reads the file, so the result does not depend on the GDAL state of this
    // test program.
    const auto run = testing::RunProgram(ogrinfo, {"-ro", "-so", "-al", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Feature Count: 3"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Extent: (400000.000000, 5299860.000000) - (400120.000000, 5300000.000000)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("32633"), std::string::npos) << run.out;
}

TEST_P(GisFormats, ACancelLeavesTheOldFileOrCommitsWhatWasWrittenWhenAsked) {
    const std::string path = m_dir / GetParam().file;
    WriteFileText(path, "old");
    struct Case {
        bool keep;
        int64_t cancelAt;  // the checkpoint that answers Cancel
    };
    // The first checkpoint comes before the first polyline, the last after the records.
    for (const Case c : {Case{false, 1}, Case{false, 2}, Case{true, 2}}) {
        // Each case gets its own platform, installed over the fixture's, so its count of
        // checkpoints starts anew. The file is shared: the cases that keep "old" must come before
        // the one that replaces it.
        core::HeadlessPlatform platform;
        core::ScopedPlatform installed(platform);
        platform.CancelAtCheck(c.cancelAt);
        VectorWriteOptions options;
        options.bKeepPartialOnCancel = c.keep;
        VectorWriteReport report;
        // The return value is 0 even in the case that commits the file, so a caller has to read
        // the status, not the count, to learn of the cancel.
        EXPECT_EQ(WriteVectorFile(path, Lines(), {}, rastovec::testing::Window(), options, &report), 0);
        EXPECT_EQ(report.status, VectorWriteStatus::Cancelled);
        if (!c.keep) {
            EXPECT_EQ(ReadFileText(path), "old") << c.cancelAt;
            continue;
        }
        // Cancelled after the records: the whole dataset is there.
        std::unique_ptr<GDALDataset, Dataset> dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        ASSERT_TRUE(dataset);
        EXPECT_EQ(dataset->GetLayer(0)->GetFeatureCount(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, GisFormats, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GisCase>& info) {
                             std::string name = info.param.file;
                             // The part after the dot names the test, "lines.gpkg" giving "gpkg".
                             // GoogleTest wants these names unique and made of letters, digits and
                             // underscores, so two entries of kCases cannot share an extension.
                             return name.substr(name.find('.') + 1);
                         });

TEST(GisCrs, TheTextsAccepted) {
    struct Case {
        const char* text;
        bool known;
    };
    // The EPSG prefix counts in either case, but what follows must be a number throughout ("12a"
    // is refused) and a code that exists (999999 is not). Other than that, only WKT that parses is
    // accepted; names, paths and the empty text are not.
    const Case cases[] = {
        {"EPSG:4326", true},
        {"epsg:32633", true},
        {"EPSG:999999", false},
        {"EPSG:", false},
        {"EPSG:12a", false},
        {"WGS84", false},  // a name: not searched for
        {"/etc/passwd", false},
        {"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
         "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]",
         true},
        {"PROJCS[broken", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsKnownCrs(c.text), c.known) << c.text;
}

}  // namespace
}  // namespace rastovec::vectorio

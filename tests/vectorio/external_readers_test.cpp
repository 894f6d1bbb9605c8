// Our DXF and MIF files as other programs read them: ezdxf (Python) counts the polylines and
// their vertices, GDAL's ogrinfo counts the features and reports the extent. Each test is
// skipped when its tool is not installed.
#include "tests/support/window_progress.h"
#include "core/headless_platform.h"
#include "tests/vectorio/outside_readers.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vectorio/vector_file_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

namespace rastovec::testing {
namespace {

// Five polylines with 2 to 6 vertices (20 in all), x 0 ... 50, y 10 ... 40.
vector::PolylineArray Drawing() {
    vector::PolylineArray polylines;
    for (int n = 2; n <= 6; ++n) {
        std::vector<Point> points;
        for (int k = 0; k < n; ++k) points.emplace_back(10.0 * k, 10.0 + n * k);
        polylines.push_back(MakePolyline(n, points));
    }
    return polylines;
}

bool Succeeds(const std::string& command) {
    int code = -1;
    Capture(command + " >/dev/null 2>&1", code);
    return code == 0;
}

class ExternalReadersTest : public ::testing::Test {
protected:
    std::string WriteDrawing(const char* name) {
        const std::string path = m_dir / name;
        EXPECT_EQ(vectorio::WriteVectorFile(path, Drawing(), {50.0, 40.0}, rastovec::testing::Window()), 1);
        return path;
    }
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    ScratchDir m_dir;
};

TEST_F(ExternalReadersTest, EzdxfReadsEveryPolylineAndVertex) {
    const std::string python = PythonWithEzdxf();
    if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string path = WriteDrawing("drawing.dxf");
    const std::string script =
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "lines = doc.modelspace().query('POLYLINE')\n"
        "print(len(lines), sum(len(list(p.vertices)) for p in lines))\n";
    int code = -1;
    const std::string out = testing::RunPythonScript(python, script, path, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out, "5 20\n");
}

// ogrinfo's summary of the only layer: feature count and extent.
struct OgrSummary {
    int features = -1;
    std::string extent;
};

OgrSummary OgrInfo(const std::string& path) {
    int code = -1;
    const std::string out = Capture("ogrinfo -ro -al -so " + path + " 2>&1", code);
    OgrSummary s;
    if (const size_t at = out.find("Feature Count: "); at != std::string::npos)
        s.features = std::atoi(out.c_str() + at + std::string_view("Feature Count: ").size());
    if (const size_t at = out.find("Extent: "); at != std::string::npos) {
        const size_t from = at + std::string_view("Extent: ").size();
        s.extent = out.substr(from, out.find('\n', from) - from);
    }
    return s;
}

TEST_F(ExternalReadersTest, GdalReadsDxfAndMifFeatures) {
    if (!Succeeds("ogrinfo --version")) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    for (const char* name : {"drawing.dxf", "drawing.mif"}) {
        const OgrSummary s = OgrInfo(WriteDrawing(name));
        EXPECT_EQ(s.features, 5) << name;
        // y is written upward (-y): the drawing spans y -40 ... -10.
        EXPECT_EQ(s.extent, "(0.000000, -40.000000) - (50.000000, -10.000000)") << name;
    }
}

}  // namespace
}  // namespace rastovec::testing

// Stroke widths in the vector files: written where the format has a place for them when asked
// (DXF LWPOLYLINE of constant width, SVG stroke-width, a TXT attribute field), and nowhere else;
// the bytes of every format stay as they were when not asked, or for a polyline never
// measured. Outside readers (ezdxf, GDAL's ogrinfo) read the file, each skipped when missing.
#include "tests/support/window_progress.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "tests/vectorio/outside_readers.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vectorio/vector_file_writer.h"
#include "vectorio/vector_format.h"

#include <gtest/gtest.h>

#include <string>

namespace rastovec::vectorio {
namespace {

using testing::CrLfLines;
using testing::MakePolyline;

// Polyline 3 from (10,20), (30,40) measured 4.5 wide; polyline 4 at (5,6), (7,8) not measured.
vector::PolylineArray Measured() {
    vector::PolylineArray polylines;
    polylines.push_back(MakePolyline(3, {{10, 20}, {30, 40}}));
    polylines.back()->m_dWidth = 4.5;
    polylines.push_back(MakePolyline(4, {{5, 6}, {7, 8}}));
    return polylines;
}

class LineWidthFormats : public ::testing::Test {
protected:
    std::string Write(const char* upperExtension, bool widths, bool measured = true) {
        vector::PolylineArray polylines = Measured();
        if (!measured) polylines[0]->m_dWidth = 0.0;
        VectorFileContext context{640.0, 480.0};
        context.bLineWidths = widths;
        return testing::RecordsText(upperExtension, polylines, context);
    }
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
};

TEST_F(LineWidthFormats, NotAskedOrNotMeasuredEveryFormatWritesWhatItAlwaysDid) {
    for (const VectorFormat& format : VectorFormats()) {
        const std::string extension(format.extension);
        const std::string plain = Write(extension.c_str(), false, false);
        EXPECT_EQ(Write(extension.c_str(), false), plain) << extension << ": widths not asked for";
        EXPECT_EQ(Write(extension.c_str(), true, false), plain) << extension << ": no width measured";
    }
    // The GIS formats and ARC have no place for a width yet.
    for (const char* extension : {".ARC", ".MIF", ".DI", ".ASC"})
        EXPECT_EQ(Write(extension, true), Write(extension, false)) << extension;
}

TEST_F(LineWidthFormats, DxfWritesAMeasuredPolylineAsAnLwpolylineOfConstantWidth) {
    const std::string plain = Write(".DXF", false), wide = Write(".DXF", true);
    const std::string record = CrLfLines({"0", "LWPOLYLINE", "100", "AcDbEntity", "8", "0", "6", "CONTINUOUS", "100",
                                          "AcDbPolyline", "90", "2", "70", "0", "43", "4.5", "10", "30.000", "20",
                                          "-40.000", "10", "10.000", "20", "-20.000", ""});
    const std::string old = CrLfLines({"0", "POLYLINE", "8", "0", "6", "CONTINUOUS", "66", "1", "10", "0.0", "20",
                                       "0.0", "30", "0", "0", "VERTEX", "8", "0", "10", "30.000", "20", "-40.000",
                                       "30", "0", "0", "VERTEX", "8", "0", "10", "10.000", "20", "-20.000", "30", "0",
                                       "0", "SEQEND", ""});
    ASSERT_NE(plain.find(old), std::string::npos);
    std::string expected = plain;
    expected.replace(plain.find(old), old.size(), record);
    EXPECT_EQ(wide, expected);
}

TEST_F(LineWidthFormats, SvgWritesTheWidthAsTheStrokeWidth) {
    const std::string wide = Write(".SVG", true);
    EXPECT_NE(wide.find("<polyline id=\"line-3\" points=\"30,40 10,20\" fill=\"none\" stroke=\"black\" "
                        "stroke-width=\"4.5\"/>"),
              std::string::npos)
        << wide;
    EXPECT_NE(wide.find("<polyline id=\"line-4\" points=\"7,8 5,6\" fill=\"none\" stroke=\"black\" "
                        "stroke-width=\"1\"/>"),
              std::string::npos);
}

TEST_F(LineWidthFormats, TxtEndsTheAttributeLineWithTheWidth) {
    const std::string plain = Write(".TXT", false), wide = Write(".TXT", true);
    const std::string line = "MBR=(10.000000,20.000000,30.000000,40.000000)";
    ASSERT_NE(plain.find(line + "\r\n"), std::string::npos);
    std::string expected = plain;
    expected.insert(plain.find(line + "\r\n") + line.size(), ", Width=4.5");
    EXPECT_EQ(wide, expected);
}

// ---- outside readers ----

using testing::Capture;
using testing::PythonWithEzdxf;

class LineWidthReaders : public ::testing::Test {
protected:
    std::string WriteFile(const char* name) {
        const std::string path = m_dir / name;
        VectorFileContext context{50.0, 40.0};
        context.bLineWidths = true;
        EXPECT_EQ(WriteVectorFile(path, Measured(), context, rastovec::testing::Window()), 1);
        return path;
    }
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    testing::ScratchDir m_dir;
};

TEST_F(LineWidthReaders, EzdxfReadsTheWidthAndEveryVertex) {
    const std::string python = PythonWithEzdxf();
    if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string path = WriteFile("widths.dxf");
    const std::string script =
        "import sys, ezdxf\n"
        "from ezdxf import recover\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for e in doc.modelspace():\n"
        "    if e.dxftype() == 'LWPOLYLINE':\n"
        "        print('LW', e.dxf.const_width, [tuple(p) for p in e.get_points('xy')])\n"
        "    else:\n"
        "        print(e.dxftype(), len(list(e.vertices)))\n"
        "doc, auditor = recover.readfile(sys.argv[1])\n"
        "print('errors', len(auditor.errors))\n";
    int code = -1;
    const std::string out = Capture(python + " -c \"" + script + "\" " + path, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out, "LW 4.5 [(30.0, -40.0), (10.0, -20.0)]\nPOLYLINE 2\nerrors 0\n");
}

TEST_F(LineWidthReaders, GdalReadsBothPolylines) {
    int code = -1;
    Capture("ogrinfo --version >/dev/null 2>&1", code);
    if (code != 0) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    const std::string path = WriteFile("widths.dxf");
    const std::string out = Capture("ogrinfo -ro -al " + path + " 2>&1", code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Feature Count: 2"), std::string::npos) << out;
    EXPECT_NE(out.find("LINESTRING (30 -40,10 -20)"), std::string::npos) << out;
    EXPECT_NE(out.find("LINESTRING Z (7 -8 0,5 -6 0)"), std::string::npos) << out;
}

}  // namespace
}  // namespace rastovec::vectorio

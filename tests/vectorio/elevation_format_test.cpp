// Elevations (Z values) in the vector files: DXF writes a line's Z on the POLYLINE and on every
// VERTEX (and as an LWPOLYLINE's elevation, an ARC's centre), DI and ASC in their Z columns, ARC
// and TXT as a third column of the vertex lines that the ARC reader reads back and older
// readers pass over. Without an elevation every format writes the bytes it always did. Outside
// readers (ezdxf, GDAL's ogrinfo) read the heights, each skipped when missing.
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "tests/support/window_progress.h"
#include "tests/vectorio/outside_readers.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vector/arc_fit.h"
#include "vectorio/arc_reader.h"
#include "vectorio/vector_file_writer.h"
#include "vectorio/vector_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rastovec::vectorio {
namespace {

using testing::MakePolyline;

// Polyline 3 from (10,20) to (30,40), 4.5 wide, at elevation 120.5 when `z`; polyline 4 at
// (5,6), (7,8) without one. `stale` leaves a value in polyline 4's m_dZ that no flag gives.
vector::PolylineArray Contours(bool z, bool stale = false) {
    vector::PolylineArray polylines;
    polylines.push_back(MakePolyline(3, {{10, 20}, {30, 40}}));
    polylines.back()->m_dWidth = 4.5;
    if (z) polylines.back()->SetZ(120.5);
    polylines.push_back(MakePolyline(4, {{5, 6}, {7, 8}}));
    if (stale) polylines.back()->m_dZ = 99.0;
    return polylines;
}

// "\n" lines as a file holds them, with CR LF.
std::string CrLf(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

class ElevationFormats : public ::testing::Test {
protected:
    std::string Write(const std::string& upperExtension, const vector::PolylineArray& polylines, bool widths = false) {
        VectorFileContext context{640.0, 480.0};
        context.bLineWidths = widths;
        core::MemoryFile file;
        EXPECT_EQ(WriteVectorRecords(file, upperExtension, polylines, context, testing::Window()),
                  VectorWriteStatus::Written);
        return std::string(file.Bytes().begin(), file.Bytes().end());
    }
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
};

TEST_F(ElevationFormats, WithoutAnElevationEveryFormatWritesWhatItAlwaysDid) {
    for (const VectorFormat& format : VectorFormats()) {
        const std::string extension(format.extension);
        for (const bool widths : {false, true})
            EXPECT_EQ(Write(extension, Contours(false, true), widths), Write(extension, Contours(false), widths))
                << extension << (widths ? " with widths" : "") << ": a Z value without its flag is no elevation";
    }
}

// Each format with polyline 3 at 120.5: the text without elevations with `plain` replaced by
// `elevated` (both "\n" text); an empty `plain` means the format has no place for a height.
TEST_F(ElevationFormats, EachFormatWritesTheElevationWhereItHasAPlace) {
    struct Case {
        const char* extension;
        bool widths;
        std::string plain;
        std::string elevated;
    };
    const Case cases[] = {
        {".DXF", false,
         "0\nPOLYLINE\n8\n0\n6\nCONTINUOUS\n66\n1\n10\n0.0\n20\n0.0\n30\n0\n0\nVERTEX\n8\n0\n10\n30.000\n20\n-40.000\n30\n0\n"
         "0\nVERTEX\n8\n0\n10\n10.000\n20\n-20.000\n30\n0\n",
         "0\nPOLYLINE\n8\n0\n6\nCONTINUOUS\n66\n1\n10\n0.0\n20\n0.0\n30\n120.500\n0\nVERTEX\n8\n0\n10\n30.000\n20\n-40.000\n30\n"
         "120.500\n0\nVERTEX\n8\n0\n10\n10.000\n20\n-20.000\n30\n120.500\n"},
        {".DXF", true, "70\n0\n43\n4.5\n10\n30.000\n", "70\n0\n43\n4.5\n38\n120.500\n10\n30.000\n"},
        {".ARC", false, "3\n30.00,40.00\n10.00,20.00\nEND\n", "3\n30.00,40.00,120.500\n10.00,20.00,120.500\nEND\n"},
        {".TXT", false, ")\n30.00,40.00\n10.00,20.00\n\n", ")\n30.00,40.00,120.500\n10.00,20.00,120.500\n\n"},
        {".DI", false, "30.000000 40.000000 0.000000\n10.000000 20.000000 0.000000\n",
         "30.000000 40.000000 120.500000\n10.000000 20.000000 120.500000\n"},
        {".ASC", false, "1,30.000000,40.000000,0.000000,3\n2,10.000000,20.000000,0.000000,3\n",
         "1,30.000000,40.000000,120.500000,3\n2,10.000000,20.000000,120.500000,3\n"},
        {".MIF", false, "", ""},
        {".SVG", false, "", ""},
        {".SVG", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + (c.widths ? " with widths" : ""));
        const std::string plain = Write(c.extension, Contours(false), c.widths);
        const std::string elevated = Write(c.extension, Contours(true), c.widths);
        std::string expected = plain;
        if (!c.plain.empty()) {
            const size_t at = plain.find(CrLf(c.plain));
            ASSERT_NE(at, std::string::npos) << plain;
            ASSERT_EQ(plain.find(CrLf(c.plain), at + 1), std::string::npos) << "the fragment is not unique";
            expected.replace(at, CrLf(c.plain).size(), CrLf(c.elevated));
        }
        EXPECT_EQ(elevated, expected);
    }
}

// ---- the ARC reader ----

struct Read {
    std::vector<testing::Point> vertices;  // first to last (the file's order reversed)
    bool hasZ = false;
    double z = 0.0;
};

std::vector<Read> ReadArcText(const std::string& text) {
    core::MemoryFile file(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    vector::PolylineArray polylines;
    EXPECT_TRUE(ReadArcRecords(file, polylines));
    std::vector<Read> out;
    for (const auto& p : polylines) out.push_back({testing::VertexList(*p), p->m_bHasZ, p->m_dZ});
    return out;
}

TEST(ElevationArcReader, TheFirstPointsThirdColumnIsTheElevationAndTheCoordinatesReadAsBefore) {
    struct Case {
        const char* text;
        bool hasZ;
        double z;
    };
    const Case cases[] = {
        {"7\r\n1.50,2.00,120.500\r\n3.00,4.00,120.500\r\nEND", true, 120.5},
        {"7\n1.50,2.00, -3e1\n3.00,4.00\nEND", true, -30.0},             // blanks and an exponent, as atof reads
        {"7\n1.50,2.00,0\n3.00,4.00,9\nEND", true, 0.0},                 // a written 0 is a height; the first line's counts
        {"7\n1.50,2.00\n3.00,4.00,9\nEND", false, 0.0},                  // only the first point's line gives it
        {"7\n1.50,2.00,abc\n3.00,4.00,abc\nEND", false, 0.0},            // no number: no height, and no error
        {"7\n1.50,2.00,\n3.00,4.00\nEND", false, 0.0},                   // an empty column
        {"7\n1.50,2.00,1e999\n3.00,4.00\nEND", false, 0.0},              // no finite number
        {"7\n1.50,2.00\n3.00,4.00\nEND", false, 0.0},                    // the file as older writers wrote it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<Read> read = ReadArcText(c.text);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].vertices, (std::vector<testing::Point>{{3.0, 4.0}, {1.5, 2.0}}));
        EXPECT_EQ(read[0].hasZ, c.hasZ);
        EXPECT_EQ(read[0].z, c.z);
    }
    // The elevation belongs to its polyline: the next one starts without.
    const std::vector<Read> two = ReadArcText("1\n0,0,5\n1,1,5\nEND\n2\n2,2\n3,3\nEND\nEND");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two[0].hasZ);
    EXPECT_EQ(two[0].z, 5.0);
    EXPECT_FALSE(two[1].hasZ);
}

TEST_F(ElevationFormats, AnArcFileKeepsTheElevationsThroughASaveAndAnOpen) {
    testing::ScratchDir dir;
    const std::string path = dir / "contours.arc";
    vector::PolylineArray polylines = Contours(true);
    polylines.back()->SetZ(-0.125);  // rounded to three decimals: -0.125 stays
    ASSERT_EQ(WriteVectorFile(path, polylines, {640.0, 480.0}, testing::Window()), 1);
    vector::PolylineArray read;
    ASSERT_EQ(ReadVectorFile(path, read, core::PlatformMessages()), 1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->m_nID, 3);
    EXPECT_TRUE(read[0]->m_bHasZ);
    EXPECT_EQ(read[0]->m_dZ, 120.5);
    EXPECT_TRUE(read[1]->m_bHasZ);
    EXPECT_EQ(read[1]->m_dZ, -0.125);
}

// ---- outside readers ----

using testing::PythonWithEzdxf;

constexpr double kPi = 3.14159265358979323846;

class ElevationReaders : public ::testing::Test {
protected:
    // Polyline 3 at 120.5, 4 without a height, and 5 at 42: a quarter circle about (20, 30) of
    // radius 10 and a straight run, written as an ARC and a POLYLINE. With widths 3 and 5 are
    // LWPOLYLINEs (5 with a bulge).
    std::string WriteFile(const char* name, bool widths) {
        vector::PolylineArray polylines = Contours(true);
        const std::vector<testing::Point> vertices{
            {30, 30}, {20 + 10 * std::cos(kPi / 4), 30 + 10 * std::sin(kPi / 4)}, {20, 40}, {0, 40}};
        polylines.push_back(MakePolyline(5, {vertices.rbegin(), vertices.rend()}));
        auto curves = std::make_unique<vector::PolylineCurves>();
        curves->pieces = {{vector::PieceKind::Arc, 0, 2, 20, 30, 10, 0, kPi / 2}, {vector::PieceKind::Line, 2, 3}};
        polylines.back()->SetCurves(std::move(curves));
        polylines.back()->SetZ(42.0);
        polylines.back()->m_dWidth = 2.0;
        const std::string path = m_dir / name;
        VectorFileContext context{50.0, 40.0};
        context.bLineWidths = widths;
        EXPECT_EQ(WriteVectorFile(path, polylines, context, testing::Window()), 1);
        return path;
    }
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    testing::ScratchDir m_dir;
};

TEST_F(ElevationReaders, EzdxfReadsEachEntitysElevation) {
    const std::string python = PythonWithEzdxf();
    if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string script =
        "import sys, ezdxf\n"
        "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
        "    t = e.dxftype()\n"
        "    if t == 'POLYLINE':\n"
        "        print(t, e.dxf.elevation[2], [v.dxf.location[2] for v in e.vertices])\n"
        "    elif t == 'LWPOLYLINE':\n"
        "        print(t, e.dxf.elevation)\n"
        "    else:\n"
        "        print(t, e.dxf.center[2])\n";
    struct Case {
        bool widths;
        const char* expected;
    };
    const Case cases[] = {
        {false, "POLYLINE 120.5 [120.5, 120.5]\nPOLYLINE 0.0 [0.0, 0.0]\nARC 42.0\nPOLYLINE 42.0 [42.0, 42.0]\n"},
        {true, "LWPOLYLINE 120.5\nPOLYLINE 0.0 [0.0, 0.0]\nLWPOLYLINE 42.0\n"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile(c.widths ? "wide.dxf" : "thin.dxf", c.widths);
        int code = -1;
        const std::string out = testing::RunPythonScript(python, script, path, code);
        ASSERT_EQ(code, 0) << out;
        EXPECT_EQ(out, c.expected) << (c.widths ? "with widths" : "without widths");
    }
}

TEST_F(ElevationReaders, GdalReadsTheHeightsAsZCoordinates) {
    if (!testing::HasOgrinfo()) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    int code = -1;
    for (const bool widths : {false, true}) {
        SCOPED_TRACE(widths ? "with widths" : "without widths");
        const std::string path = WriteFile(widths ? "wide.dxf" : "thin.dxf", widths);
        const std::string out = testing::OgrinfoListing(path, code);
        ASSERT_EQ(code, 0) << out;
        EXPECT_NE(out.find("LINESTRING Z (30 -40 120.5,10 -20 120.5)"), std::string::npos) << out;
        EXPECT_NE(out.find("LINESTRING Z (7 -8 0,5 -6 0)"), std::string::npos) << out;
        // The arc and the run after it, each at 42.
        EXPECT_NE(out.find(widths ? "LINESTRING Z (30 -30 42," : "LINESTRING Z (20 -40 42,0 -40 42)"), std::string::npos)
            << out;
    }
}

}  // namespace
}  // namespace rastovec::vectorio

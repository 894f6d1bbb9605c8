// The seven vector formats byte for byte, on one small set of polylines written out by hand:
// polyline 7 from (10,20), (30,40), (50,25); an empty polyline 99 (never written); polyline 8
// from (2.5,0), (0.75,3.14159); polyline 12 with the single point (1.006,480). Vertex lists
// are the reverse of those points. The picture is 640 x 480.
#include "tests/support/window_progress.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vectorio/vector_file_writer.h"
#include "vectorio/c_numbers.h"
#include "vectorio/vector_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace rastovec::vectorio {
namespace {

using testing::CrLfLines;
using testing::MakePolyline;

// Every vertex count with its own treatment in some format is present: three, none, two and one.
// The values also force rounding: 3.14159 becomes 3.14, 3.142 or 3.141590 depending on the format,
// and 1.006 becomes 1.01 at two decimals. A change here alters the expected text of nearly every
// test on the fixture.
vector::PolylineArray SamplePolylines() {
    vector::PolylineArray polylines;
    polylines.push_back(MakePolyline(7, {{10, 20}, {30, 40}, {50, 25}}));
    polylines.push_back(MakePolyline(99, {}));
    polylines.push_back(MakePolyline(8, {{2.5, 0}, {0.75, 3.14159}}));
    polylines.push_back(MakePolyline(12, {{1.006, 480}}));
    return polylines;
}

// Each test gets its own platform and its own copy of the sample, so a test may replace
// m_polylines without touching the others. The member order matters: m_installed takes m_platform
// by reference, so the platform has to be built first and destroyed last.
class VectorFormatsTest : public ::testing::Test {
protected:
    // Runs the whole writer into memory with a 640 x 480 picture and returns the bytes as text, CR
    // LF included. The status check is an EXPECT, so on a failed write the test still goes on to
    // compare whatever was written.
    std::string Write(const char* upperExtension) {
        core::MemoryFile file;
        const auto status = WriteVectorRecords(file, upperExtension, m_polylines, {640.0, 480.0}, rastovec::testing::Window());
        EXPECT_EQ(status, VectorWriteStatus::Written);
        return std::string(file.Bytes().begin(), file.Bytes().end());
    }

    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    vector::PolylineArray m_polylines = SamplePolylines();
};

// Coordinates have two decimals and y keeps its sign. Each record closes with its own END line,
// and one more END closes the file with no line end after it, so CrLfLines is not used here.
TEST_F(VectorFormatsTest, ArcRecordsEndWithABareEnd) {
    const std::string expected =
        "7\r\n50.00,25.00\r\n30.00,40.00\r\n10.00,20.00\r\nEND\r\n"
        "8\r\n0.75,3.14\r\n2.50,0.00\r\nEND\r\n"
        "12\r\n1.01,480.00\r\nEND\r\n"
        "END";
    EXPECT_EQ(Write(".ARC"), expected);
}

// Length sums the legs: (50,25) to (30,40) is 25 and (30,40) to (10,20) is 28.284271, together
// 53.284271. Begin is the bearing of the first leg and End that of the last, in whole degrees
// clockwise from up on a screen where y grows downwards. The leg (-20,+15) points down and left,
// 180 + 53.13, printed as 233. The sectors expected here fit eight slices of 45 degrees, with
// sector 1 centred on up: 29 falls in sector 2 and 315 in sector 8.
TEST_F(VectorFormatsTest, TxtRecordsCarryLengthBoundsAndDirections) {
    const std::string expected = CrLfLines({
        "ID=7, Length=53.284271, Nodes=3, MBR=(10.000000,20.000000,50.000000,40.000000)",
        "Direction: Begin=233.000000 deg (Sector 6); End=315.000000 deg (Sector 8)",
        "50.00,25.00",
        "30.00,40.00",
        "10.00,20.00",
        "",
        "ID=8, Length=3.596121, Nodes=2, MBR=(0.750000,0.000000,2.500000,3.141590)",
        "Direction: Begin=29.000000 deg (Sector 2); End=29.000000 deg (Sector 2)",
        "0.75,3.14",
        "2.50,0.00",
        "",
        // A single vertex has no leg: taken as a leg of length 0, bearing 90.
        "ID=12, Length=0.000000, Nodes=1, MBR=(1.006000,480.000000,1.006000,480.000000)",
        "Direction: Begin=90.000000 deg (Sector 3); End=90.000000 deg (Sector 3)",
        "1.01,480.00",
        "",
        "",
    });
    EXPECT_EQ(Write(".TXT"), expected);
}

// The vertices run (3,0), (3,4), (0,0). The first leg goes 4 straight down, bearing 180; the
// second has length 5 and goes up and left, 360 - 36.87, printed as 323. The length is 4 + 5 = 9.
TEST_F(VectorFormatsTest, TxtWritesTheWorkedExampleOfThreePoints) {
    m_polylines.clear();
    m_polylines.push_back(MakePolyline(3, {{0, 0}, {3, 4}, {3, 0}}));
    const std::string expected = CrLfLines({
        "ID=3, Length=9.000000, Nodes=3, MBR=(0.000000,0.000000,3.000000,4.000000)",
        "Direction: Begin=180.000000 deg (Sector 5); End=323.000000 deg (Sector 8)",
        "3.00,0.00",
        "3.00,4.00",
        "0.00,0.00",
        "",
        "",
    });
    EXPECT_EQ(Write(".TXT"), expected);
}

// Each group code stands on its own line above its value. DXF has y pointing up, so y is negated:
// the picture spans -480 to 0, and a y of 0 prints as "-0.000". Unlike MIF and DI, a single vertex
// is still a POLYLINE. The list has no closing "", which is what leaves EOF without a line end.
TEST_F(VectorFormatsTest, DxfHasHeaderTablesEntitiesAndNoLineEndAfterEof) {
    const std::string expected = CrLfLines({
        // header
        "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1003",
        "9", "$INSBASE", "10", "0.0", "20", "0.0", "30", "0.0",
        "9", "$EXTMIN", "10", "0.000", "20", "-480.000", "9", "$EXTMAX", "10", "640.000", "20", "0.000",
        "9", "$LIMMIN", "10", "0.000", "20", "-480.000", "9", "$LIMMAX", "10", "640.000", "20", "0.000",
        "9", "$LTSCALE", "40", "1.0",
        "9", "$CLAYER", "8", "0",
        "9", "$LUNITS", "70", "2", "9", "$LUPREC", "70", "3",
        "9", "$LIMCHECK", "70", "0",
        "9", "$UCSNAME", "2", "",
        "9", "$UCSORG", "10", "0.0", "20", "0.0", "30", "0.0",
        "9", "$UCSXDIR", "10", "1.0", "20", "0.0", "30", "0.0",
        "9", "$UCSYDIR", "10", "0.0", "20", "1.0", "30", "0.0",
        "9", "$WORLDVIEW", "70", "1",
        "9", "$UNITMODE", "70", "0",
        "0", "ENDSEC",
        // tables
        "0", "SECTION", "2", "TABLES",
        "0", "TABLE", "2", "LTYPE", "70", "1",
        "0", "LTYPE", "2", "CONTINUOUS", "70", "64", "3", "Solid line", "72", "65", "73", "0", "40", "0.000",
        "0", "ENDTAB",
        "0", "TABLE", "2", "LAYER", "70", "1",
        "0", "LAYER", "2", "0", "70", "64", "62", "7", "6", "CONTINUOUS",
        "0", "ENDTAB",
        "0", "ENDSEC",
        // blocks
        "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC",
        // entities
        "0", "SECTION", "2", "ENTITIES",
        "0", "POLYLINE", "8", "0", "6", "CONTINUOUS", "66", "1", "10", "0.0", "20", "0.0", "30", "0",
        "0", "VERTEX", "8", "0", "10", "50.000", "20", "-25.000", "30", "0",
        "0", "VERTEX", "8", "0", "10", "30.000", "20", "-40.000", "30", "0",
        "0", "VERTEX", "8", "0", "10", "10.000", "20", "-20.000", "30", "0",
        "0", "SEQEND",
        "0", "POLYLINE", "8", "0", "6", "CONTINUOUS", "66", "1", "10", "0.0", "20", "0.0", "30", "0",
        "0", "VERTEX", "8", "0", "10", "0.750", "20", "-3.142", "30", "0",
        "0", "VERTEX", "8", "0", "10", "2.500", "20", "-0.000", "30", "0",
        "0", "SEQEND",
        "0", "POLYLINE", "8", "0", "6", "CONTINUOUS", "66", "1", "10", "0.0", "20", "0.0", "30", "0",
        "0", "VERTEX", "8", "0", "10", "1.006", "20", "-480.000", "30", "0",
        "0", "SEQEND",
        // trailer
        "0", "ENDSEC", "0", "EOF",
    });
    EXPECT_EQ(Write(".DXF"), expected);
}

// DXF coordinates are "%.3f" of x and -y: checked against the C library's own printf on
// values of every kind: random ones of every magnitude, exact ties between thousandths (which
// go to the even one), their neighbours one unit in the last place away, signed zeros, tiny
// and subnormal values, the edges of 2^40 and beyond, and values that are not finite.
TEST(DxfNumbers, CoordinatesAreRoundedAsPrintfRoundsThem) {
    // These 18 fixed values and the 5 added in each of the 20000 rounds make 100018, an even count
    // that the pairing into vertices further down relies on.
    std::vector<double> values = {0.0, -0.0, 0.0005, 0.0015, 0.0625, 0.1875, 1.0625, 2.3125, 1e-300,
                                  std::numeric_limits<double>::denorm_min(), 4.9e-310, 1099511627776.0,
                                  1099511627775.9995, 1099511627776.0004, 1e15, 1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed gives the same generator sequence on each run, so a failure can be repeated.
    std::mt19937_64 rng(310);
    for (int i = 0; i < 20000; ++i) {
        // Ties k/16 (exact in binary, and a tie at the fourth decimal when k is odd and the
        // thousandths end in 5: 0.0625, 0.1875, ...), and their neighbours.
        const double tie = static_cast<double>(rng() % 2000000) / 16.0;
        values.push_back(tie);
        // One step to either side of a tie must round to the nearer thousandth, so code that
        // treats almost-ties as ties is caught. For a tie of 0 the step towards 0 stays at 0.
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(std::nextafter(tie, 1e300));
        // The exponent runs from -60 to 39, so the random values stay below 2^39; larger
        // magnitudes come only from the fixed list.
        const double magnitude = std::ldexp(1.0, static_cast<int>(rng() % 100) - 60);
        values.push_back(magnitude * std::uniform_real_distribution<double>(0.0, 1.0)(rng));
        // These look like ties in decimal, but most have no exact binary form. The stored value
        // lies slightly above or below the tie, and that decides the rounding.
        values.push_back(static_cast<double>(rng() % 100000) / 1000.0 + 0.0005);
    }
    // The count is taken before the loop because the loop grows the vector; testing against
    // values.size() would never end. As n is even, a value and its negation land on the same
    // coordinate, so both signs reach the formatter there.
    const size_t n = values.size();
    for (size_t i = 0; i < n; ++i) values.push_back(-values[i]);
    // Two values a vertex: x as it is, y negated by the writer.
    vector::PointBuffer points;
    for (size_t i = 0; i + 1 < values.size(); i += 2) points.Add(values[i], values[i + 1]);
    const vector::CPolyline polyline(1, points.View());
    std::string record;
    // AppendRecord is called directly, without the file writer, so lines are expected to end in a
    // bare LF here, while the files in the other tests have CR LF.
    FindVectorFormat(".DXF")->create({})->AppendRecord(polyline, record);
    // Gives the reference text for one coordinate. For infinities and NaN it calls AppendFixed
    // instead of snprintf, so the reference spelling of those comes from AppendFixed.
    const auto printed = [](double v) {
        std::string text;
        if (!std::isfinite(v)) {
            AppendFixed(text, v, 3);  // printf's spelling of these is the C library's own
            return text;
        }
        // The largest double has 309 digits before the point; with sign, point, three decimals and
        // the terminator that is 315 characters, so 400 holds any finite value.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.3f", v);
        return std::string(buffer);
    };
    std::string expected = "0\nPOLYLINE\n8\n0\n6\nCONTINUOUS\n66\n1\n10\n0.0\n20\n0.0\n30\n0\n";
    // Walking Vertices() rather than the values list takes care of the reversed order.
    for (const vector::Vertex& v : polyline.Vertices())
        expected += "0\nVERTEX\n8\n0\n10\n" + printed(v.x) + "\n20\n" + printed(-v.y) + "\n30\n0\n";
    expected += "0\nSEQEND\n";
    // This has to be an ASSERT: std::mismatch below gets no end for the expected text and would
    // read past it if that were shorter.
    ASSERT_EQ(record.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps the two texts, several megabytes each, out of the failure
    // message; the excerpt below shows the place instead.
    EXPECT_TRUE(record == expected);
    // The first difference, if any, readably.
    const auto [a, b] = std::mismatch(record.begin(), record.end(), expected.begin());
    if (a != record.end()) {
        const size_t at = static_cast<size_t>(a - record.begin());
        // The excerpt is 80 characters long and starts 40 before the difference, or at the start
        // of the text when the difference comes earlier.
        ADD_FAILURE() << "at " << at << ": " << record.substr(at > 40 ? at - 40 : 0, 80) << " against "
                      << expected.substr(at > 40 ? at - 40 : 0, 80);
    }
}

// An empty context means a picture of size 0 x 0. The extents come from the picture and not from
// the vertices, which here reach x = 50. The lower y is the negated height, hence "-0.000", while
// the upper y is a plain 0.
TEST_F(VectorFormatsTest, DxfExtentsOfAnEmptyPictureAreSignedZeros) {
    core::MemoryFile file;
    ASSERT_EQ(WriteVectorRecords(file, ".DXF", m_polylines, {}, rastovec::testing::Window()), VectorWriteStatus::Written);
    const std::string text(file.Bytes().begin(), file.Bytes().end());
    EXPECT_NE(text.find("9\r\n$EXTMIN\r\n10\r\n0.000\r\n20\r\n-0.000\r\n9\r\n$EXTMAX\r\n10\r\n0.000\r\n20\r\n0.000\r\n"),
              std::string::npos);
}

// Three vertices give a PLINE with its count and a line per vertex, two a LINE on a single line,
// and one a POINT. As in DXF, y is negated. The whitespace is part of the check: a tab and a space
// between PLINE coordinates, two spaces between the ends of a LINE and two after it.
TEST_F(VectorFormatsTest, MifWritesPointLineAndPlineByVertexCount) {
    const std::string expected = CrLfLines({
        "VERSION 300",
        "Charset \"WindowsLatin1\"",
        "Delimiter \",\"",
        "CoordSys Nonearth Units \"m\" Bounds (0.000000,0.000000) (640.000000,-480.000000)",
        "COLUMNS 1",
        "    ID integer",
        "DATA",
        "",
        "PLINE 3",
        "50.000000\t -25.000000",
        "30.000000\t -40.000000",
        "10.000000\t -20.000000",
        "    Pen (1,2,65280)",
        "LINE 0.750000 -3.141590  2.500000 -0.000000  ",
        "    Pen (1,2,65280)",
        "POINT 1.006000 -480.000000",
        "    Pen (1,2,65280)",
        "",
    });
    EXPECT_EQ(Write(".MIF"), expected);
}

// The header fields are padded to 5, 10, 35 and 5 characters: ID, kind, ID again with six
// decimals, and vertex count. A longer ID therefore takes up padding instead of shifting the next
// field, as 12 shows. Only a single vertex is a POINT, and y keeps its sign.
TEST_F(VectorFormatsTest, DiHeaderLinesHaveFixedWidths) {
    const std::string expected = CrLfLines({
        "7    LINE      7.000000                           3    ",
        "50.000000 25.000000 0.000000",
        "30.000000 40.000000 0.000000",
        "10.000000 20.000000 0.000000",
        "8    LINE      8.000000                           2    ",
        "0.750000 3.141590 0.000000",
        "2.500000 0.000000 0.000000",
        "12   POINT     12.000000                          1    ",
        "1.006000 480.000000 0.000000",
        "",
    });
    EXPECT_EQ(Write(".DI"), expected);
    // The header line of ID 7 with three vertices: 55 characters before its line end.
    EXPECT_EQ(std::string("7    LINE      7.000000                           3    ").size(), 55u);
}

// The first column goes on counting from one polyline to the next, so ID 8 starts at 4. The empty
// polyline uses up no number, and the last column is what ties a vertex to its polyline.
TEST_F(VectorFormatsTest, AscNumbersVerticesAcrossPolylines) {
    const std::string expected = CrLfLines({
        "1,50.000000,25.000000,0.000000,7",
        "2,30.000000,40.000000,0.000000,7",
        "3,10.000000,20.000000,0.000000,7",
        "4,0.750000,3.141590,0.000000,8",
        "5,2.500000,0.000000,0.000000,8",
        "6,1.006000,480.000000,0.000000,12",
        "",
    });
    EXPECT_EQ(Write(".ASC"), expected);
}

TEST_F(VectorFormatsTest, SvgDrawsEachPolylineOnThePictureCanvas) {
    const std::string element = "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>";
    const std::string expected = CrLfLines({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" viewBox=\"0 0 640 480\">",
        "<polyline id=\"line-7\" points=\"50,25 30,40 10,20" + element,
        "<polyline id=\"line-8\" points=\"0.75,3.142 2.5,0" + element,
        "<polyline id=\"line-12\" points=\"1.006,480" + element,
        "</svg>",
        "",
    });
    EXPECT_EQ(Write(".SVG"), expected);
}

// Without a picture (polylines read from an ARC file) the canvas is the whole-pixel box around
// the vertices; a vertex with an infinite or NaN coordinate is never written, and -0 is "0".
TEST(SvgFormat, WithoutAPictureFramesTheFiniteVertices) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<testing::Point> input;
        const char* svgOpen;
        const char* points;
    };
    // The box runs from the rounded-down minimum to the rounded-up maximum: x from 3.25 to 10.5
    // gives 3 to 11, width 8, and y from 7.75 to 20 gives 7 to 20, height 13. A side of 0 is
    // raised to 1. In the second case (nan,1) and (3,inf) are dropped whole, so their finite
    // halves do not widen the box. With no finite vertex the box sits at 0 0 and the element is
    // kept with an empty point list.
    const Case cases[] = {
        {{{10.5, 20}, {3.25, 7.75}}, "width=\"8\" height=\"13\" viewBox=\"3 7 8 13\"", "3.25,7.75 10.5,20"},
        {{{-0.0, 2}, {nan, 1}, {3, inf}}, "width=\"1\" height=\"1\" viewBox=\"0 2 1 1\"", "0,2"},
        {{{inf, 1}}, "width=\"1\" height=\"1\" viewBox=\"0 0 1 1\"", ""},
    };
    for (const Case& c : cases) {
        vector::PolylineArray polylines;
        polylines.push_back(MakePolyline(4, c.input));
        core::MemoryFile file;
        ASSERT_EQ(WriteVectorRecords(file, ".SVG", polylines, {}, rastovec::testing::Window()), VectorWriteStatus::Written);
        const std::string text(file.Bytes().begin(), file.Bytes().end());
        const std::string expected = CrLfLines({
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
            std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.svgOpen + ">",
            std::string("<polyline id=\"line-4\" points=\"") + c.points +
                "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>",
            "</svg>",
            "",
        });
        EXPECT_EQ(text, expected) << c.points;
    }
}

// Write also expects the status Written, so an unknown extension counts as a successful write of
// an empty file and not as an error.
TEST_F(VectorFormatsTest, UnknownExtensionWritesNothing) { EXPECT_EQ(Write(".XYZ"), ""); }

// Pins the table's order as well as its contents, so a new format has to be added to this list at
// its exact place. Lookup matches the whole extension: ".DXF2" does not find ".DXF".
TEST(VectorFormatTable, ExtensionsAreComparedInTheirOrder) {
    std::vector<std::string> order;
    for (const VectorFormat& f : VectorFormats()) order.emplace_back(f.extension);
    EXPECT_EQ(order, (std::vector<std::string>{".TXT", ".ARC", ".DXF", ".MIF", ".DI", ".ASC", ".SVG", ".GPKG",
                                                ".GEOJSON", ".SHP", ".FGB"}));
    EXPECT_EQ(FindVectorFormat(".DI")->extension, ".DI");
    EXPECT_EQ(FindVectorFormat(".dxf"), nullptr);  // the caller upper-cases
    EXPECT_EQ(FindVectorFormat(".DXF2"), nullptr);
}

TEST(VectorFormatTable, ExtensionIsEverythingFromTheLastDot) {
    struct Case {
        const char* path;
        std::optional<std::string> extension;
    };
    // The search does not stop at a path separator, so a dot in a folder name counts when the file
    // name has none. A trailing dot gives ".", which is distinct from the nullopt for a path
    // without a dot.
    const Case cases[] = {
        {"drawing.dxf", ".dxf"},
        {"/home/me/old.maps/plan", ".maps/plan"},
        {"a.b.Arc", ".Arc"},
        {"trailing.", "."},
        {"noextension", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
    EXPECT_EQ(UpperAscii(".Dxf"), ".DXF");
    // Only ASCII letters change; the byte 0xE4 must come through as it is, whatever letter a code
    // page assigns to it.
    EXPECT_EQ(UpperAscii("\xe4.di"), "\xe4.DI");
}

}  // namespace
}  // namespace rastovec::vectorio

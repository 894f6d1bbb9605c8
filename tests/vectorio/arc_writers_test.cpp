// Polylines with fitted arcs in the vector formats: DXF's ARC and CIRCLE entities with their
// angles turned to DXF's upward y, SVG's arc command and <circle>, points along the arcs for a
// format without arcs, and the vertices as before once the curves no longer match them.
#include "core/headless_platform.h"
#include "tests/support/window_progress.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vector/arc_fit.h"
#include "vectorio/vector_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rastovec::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A circle about (20, 30) of radius 10, as a closed line of 9 vertices.
vector::PolylineArray Circle() {
    std::vector<Point> vertices;
    for (int i = 0; i <= 8; ++i) vertices.emplace_back(20 + 10 * std::cos(i * kPi / 4), 30 + 10 * std::sin(i * kPi / 4));
    vector::PolylineArray polylines;
    polylines.push_back(MakePolyline(4, vertices));
    auto curves = std::make_unique<vector::PolylineCurves>();
    curves->pieces = {{vector::PieceKind::Circle, 0, 8, 20, 30, 10, 0, -2 * kPi}};
    polylines.back()->SetCurves(std::move(curves));
    return polylines;
}

class ArcWriters : public ::testing::Test {
protected:
    std::string Write(const vector::PolylineArray& polylines, const char* name) {
        const std::string path = m_dir / name;
        EXPECT_EQ(vectorio::WriteVectorFile(path, polylines, {100.0, 80.0}, Window()), 1);
        return ReadFile(path);
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        std::string plain;
        for (char c : text)
            if (c != '\r') plain += c;
        return plain;
    }
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    ScratchDir m_dir;
};

TEST_F(ArcWriters, DxfWritesTheArcCounterClockwiseInItsUpwardFrameAndTheLineAsAPolyline) {
    const std::string dxf = Write(ArcThenLine(), "a.dxf");
    // Clockwise on the picture from 0 to 90 degrees is, with y upward, from 0 down to -90:
    // counter-clockwise from 270 to 0.
    EXPECT_NE(dxf.find("0\nARC\n8\n0\n10\n20.000\n20\n-30.000\n30\n0\n40\n10.000\n50\n270.000000\n51\n0.000000\n0\n"
                       "POLYLINE\n8\n0\n6\nCONTINUOUS\n66\n1\n10\n0.0\n20\n0.0\n30\n0\n0\nVERTEX\n8\n0\n10\n20.000\n20\n"
                       "-40.000\n30\n0\n0\nVERTEX\n8\n0\n10\n0.000\n20\n-40.000\n30\n0\n0\nSEQEND\n0\nENDSEC\n0\nEOF"),
              std::string::npos)
        << dxf;
    const std::string circle = Write(Circle(), "c.dxf");
    EXPECT_NE(circle.find("0\nCIRCLE\n8\n0\n10\n20.000\n20\n-30.000\n30\n0\n40\n10.000\n0\nENDSEC"), std::string::npos);
    EXPECT_EQ(circle.find("POLYLINE"), std::string::npos);
}

TEST_F(ArcWriters, WithWidthsDxfWritesOneWidePolylineWithBulges) {
    vector::PolylineArray arc = ArcThenLine(), circle = Circle();
    arc.back()->m_dWidth = 4.0;
    circle.back()->m_dWidth = 2.5;
    vectorio::VectorFileContext context{100.0, 80.0};
    context.bLineWidths = true;
    auto write = [&](const vector::PolylineArray& polylines, const char* name) {
        const std::string path = m_dir / name;
        EXPECT_EQ(vectorio::WriteVectorFile(path, polylines, context, Window()), 1);
        return ReadFile(path);
    };
    // A quarter circle clockwise on the screen is clockwise in DXF too: bulge -tan(22.5 deg).
    EXPECT_NE(write(arc, "a.dxf").find("0\nLWPOLYLINE\n100\nAcDbEntity\n8\n0\n6\nCONTINUOUS\n100\nAcDbPolyline\n90\n3\n70\n"
                                       "0\n43\n4.0\n10\n30.000\n20\n-30.000\n42\n-0.414214\n10\n20.000\n20\n-40.000\n10\n"
                                       "0.000\n20\n-40.000\n0\nENDSEC"),
              std::string::npos);
    // The circle counter-clockwise on the screen: two half circles of bulge 1, closed.
    EXPECT_NE(write(circle, "c.dxf").find("90\n2\n70\n1\n43\n2.5\n10\n30.000\n20\n-30.000\n42\n1.000000\n10\n10.000\n20\n"
                                          "-30.000\n42\n1.000000\n0\nENDSEC"),
              std::string::npos);
}

TEST_F(ArcWriters, SvgDrawsAnArcCommandAndACircle) {
    const std::string svg = Write(ArcThenLine(), "a.svg");
    EXPECT_NE(svg.find("<path id=\"line-1\" d=\"M 30,30 A 10,10 0 0,1 20,40 L 0,40\" fill=\"none\" stroke=\"black\" "
                       "stroke-width=\"1\"/>\n"),
              std::string::npos)
        << svg;
    const std::string circle = Write(Circle(), "c.svg");
    EXPECT_NE(circle.find("<circle id=\"line-4\" cx=\"20\" cy=\"30\" r=\"10\" fill=\"none\" stroke=\"black\" "
                          "stroke-width=\"1\"/>\n"),
              std::string::npos)
        << circle;
}

TEST_F(ArcWriters, OtherFormatsGetPointsAlongTheArc) {
    // Tolerance 0.5 on radius 10: steps of at most 2 acos(0.95) = 36 degrees, so 3 steps for
    // the quarter circle: 4 points on the arc, then the line's end.
    const std::string asc = Write(ArcThenLine(), "a.asc");
    EXPECT_EQ(asc,
              "1,30.000000,30.000000,0.000000,1\n"
              "2,28.660254,35.000000,0.000000,1\n"
              "3,25.000000,38.660254,0.000000,1\n"
              "4,20.000000,40.000000,0.000000,1\n"
              "5,0.000000,40.000000,0.000000,1\n");
}

TEST_F(ArcWriters, ChangedVerticesAreWrittenAsTheyAre) {
    vector::PolylineArray polylines = ArcThenLine();
    polylines.back()->Vertices().back().x = 1.0;
    const std::string svg = Write(polylines, "a.svg");
    EXPECT_NE(svg.find("<polyline id=\"line-1\" points=\"30,30 27.071,37.071 20,40 1,40\""), std::string::npos) << svg;
    EXPECT_EQ(Write(polylines, "a.dxf").find("ARC"), std::string::npos);
}

}  // namespace
}  // namespace rastovec::testing

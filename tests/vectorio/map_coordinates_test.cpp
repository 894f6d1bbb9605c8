// Vector files in map coordinates: each text format writes the transformed vertices, DXF's
// extents, MIF's bounds and SVG's canvas frame the transformed picture, lengths and widths are
// in map units, arcs come as points along them; without a transform nothing changes.
#include "tests/support/window_progress.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vector/arc_fit.h"
#include "vectorio/vector_file_writer.h"
#include "vectorio/vector_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rastovec::vectorio {
namespace {

using testing::CrLfLines;
using testing::MakePolyline;

// Half a map unit a pixel, north up, the top-left pixel's centre at (1000, 2000): the vertices
// (30, 40) and (10, 20) are (1015, 1980) and (1005, 1990); the 640 × 480 frame runs from
// (1000, 1760) to (1320, 2000).
const core::GeoTransform kMap{0.5, 0.0, 1000.0, 0.0, -0.5, 2000.0};

class MapCoordinateFormats : public ::testing::Test {
protected:
    std::string Write(const char* upperExtension, bool map, double width = 0.0) {
        vector::PolylineArray polylines;
        polylines.push_back(MakePolyline(3, {{10, 20}, {30, 40}}));
        polylines.back()->m_dWidth = width;
        VectorFileContext context{640.0, 480.0};
        context.bLineWidths = width > 0.0;
        if (map) context.mapTransform = kMap;
        return testing::RecordsText(upperExtension, polylines, context);
    }
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
};

struct MapCase {
    const char* extension;
    std::vector<std::string> pieces;  // each found in the file, in this order
};

TEST_F(MapCoordinateFormats, EveryFormatWritesTheTransformedVerticesAndFrame) {
    const MapCase cases[] = {
        {".ARC", {CrLfLines({"3", "1015.00,1980.00", "1005.00,1990.00", "END", "END"})}},
        {".TXT", {"ID=3, Length=14.142136, Nodes=2, MBR=(1005.000000,1980.000000,1015.000000,1990.000000)\r\n",
                  // The bearing from (1015, 1980) to (1005, 1990) on the map: up and to the left.
                  "Direction: Begin=315.000000 deg",
                  CrLfLines({"1015.00,1980.00", "1005.00,1990.00", ""})}},
        {".DXF", {CrLfLines({"$EXTMIN", "10", "1000.000", "20", "1760.000", "9", "$EXTMAX", "10", "1320.000", "20",
                             "2000.000"}),
                  CrLfLines({"VERTEX", "8", "0", "10", "1015.000", "20", "1980.000"}),
                  CrLfLines({"VERTEX", "8", "0", "10", "1005.000", "20", "1990.000"})}},
        {".MIF", {"Bounds (1000.000000,1760.000000) (1320.000000,2000.000000)\r\n",
                  "LINE 1015.000000 1980.000000  1005.000000 1990.000000  \r\n"}},
        {".DI", {CrLfLines({"1015.000000 1980.000000 0.000000", "1005.000000 1990.000000 0.000000"})}},
        {".ASC", {CrLfLines({"1,1015.000000,1980.000000,0.000000,3", "2,1005.000000,1990.000000,0.000000,3"})}},
        // SVG's y axis points down: the map's −Y, the canvas from (1000, −2000), 320 × 240.
        {".SVG", {"viewBox=\"1000 -2000 320 240\"", "points=\"1015,-1980 1005,-1990\""}},
    };
    for (const MapCase& c : cases) {
        const std::string text = Write(c.extension, true);
        size_t at = 0;
        for (const std::string& piece : c.pieces) {
            const size_t found = text.find(piece, at);
            ASSERT_NE(found, std::string::npos) << c.extension << " lacks\n" << piece << "\nin\n" << text;
            at = found + piece.size();
        }
        EXPECT_NE(text, Write(c.extension, false)) << c.extension;
    }
}

TEST_F(MapCoordinateFormats, AMeasuredWidthIsWrittenInMapUnits) {
    // 4.4 pixels at half a unit a pixel.
    EXPECT_NE(Write(".TXT", true, 4.4).find(", Width=2.2\r\n"), std::string::npos);
    EXPECT_NE(Write(".SVG", true, 4.4).find("stroke-width=\"2.2\""), std::string::npos);
}

TEST_F(MapCoordinateFormats, ArcsAreWrittenAsPointsAlongThemInMapCoordinates) {
    const vector::PolylineArray polylines = testing::ArcThenLine();
    ASSERT_NE(polylines.back()->Curves(), nullptr);
    VectorFileContext context{100.0, 100.0};
    const std::string pixelText = testing::RecordsText(".DXF", polylines, context);
    context.mapTransform = kMap;
    const std::string mapText = testing::RecordsText(".DXF", polylines, context);
    EXPECT_NE(pixelText.find("\r\nARC\r\n"), std::string::npos);
    EXPECT_EQ(mapText.find("\r\nARC\r\n"), std::string::npos);
    EXPECT_NE(mapText.find("\r\nVERTEX\r\n"), std::string::npos);
}

}  // namespace
}  // namespace rastovec::vectorio

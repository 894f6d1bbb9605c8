// Stroke widths and layers in the vector files: written where the format has a place for them
// when asked (DXF LWPOLYLINE of constant width and layers with their colour, SVG stroke-width
// and groups, the MIF pen's colour, TXT attribute fields), and nowhere else; the bytes of every
// format stay as they were when not asked, or for a polyline never measured or put in no
// layer. Outside readers (ezdxf, GDAL's ogrinfo) read the file, each skipped when missing.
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
    // back() is polyline 3 only until the next push_back, so the width has to be set here, between
    // the two.
    polylines.back()->m_dWidth = 4.5;
    polylines.push_back(MakePolyline(4, {{5, 6}, {7, 8}}));
    return polylines;
}

// The layer polyline 3 is put in.
vector::LayerRef RedLayer() {
    return std::make_shared<const vector::LineLayer>(vector::LineLayer{"COLOUR_E01008", 0xE01008, 3});
}

// Fixture for the tests that compare text in memory. Asking (widths, layers) and having something
// to write (measured, layered) are separate switches, so a test can turn on either half alone and
// see that the output does not change.
class LineWidthFormats : public ::testing::Test {
protected:
    // layers: the context asks for layers; layered: polyline 3 is in RedLayer().
    std::string Write(const char* upperExtension, bool widths, bool measured = true, bool layers = false,
                      bool layered = false) {
        vector::PolylineArray polylines = Measured();
        // A width of 0.0 stands for a polyline that was not measured; Measured() gives polyline 3
        // a width of 4.5, which has to be taken back here.
        if (!measured) polylines[0]->m_dWidth = 0.0;
        if (layered) polylines[0]->m_pLayer = RedLayer();
        VectorFileContext context{640.0, 480.0};
        context.bLineWidths = widths;
        context.bLayers = layers;
        return testing::RecordsText(upperExtension, polylines, context);
    }
    core::HeadlessPlatform m_platform;
    // Members are built in order and destroyed in reverse, so the platform exists before it is
    // installed and outlives the installation. Swapping the two declarations would break that.
    core::ScopedPlatform m_installed{m_platform};
};

TEST_F(LineWidthFormats, NotAskedOrNotMeasuredEveryFormatWritesWhatItAlwaysDid) {
    // Looping over the format list itself means that a format added there is held to the same rule
    // without a change to this test.
    for (const VectorFormat& format : VectorFormats()) {
        const std::string extension(format.extension);
        // The baseline has neither the request nor the data. Each comparison below then turns on
        // one side at a time, and a single differing byte fails it.
        const std::string plain = Write(extension.c_str(), false, false);
        EXPECT_EQ(Write(extension.c_str(), false), plain) << extension << ": widths not asked for";
        EXPECT_EQ(Write(extension.c_str(), true, false), plain) << extension << ": no width measured";
        EXPECT_EQ(Write(extension.c_str(), false, false, false, true), plain) << extension << ": layers not asked for";
        EXPECT_EQ(Write(extension.c_str(), false, false, true, false), plain) << extension << ": no line in a layer";
        // Here both sides of the width are on, so the baseline is the file with widths. Polyline 3
        // is in a layer that nobody asked for, and that must not leak into the file.
        EXPECT_EQ(Write(extension.c_str(), true, true, false, true), Write(extension.c_str(), true))
            << extension << ": widths alone";
    }
    // ARC, DI and ASC have no place for a layer yet.
    for (const char* extension : {".ARC", ".DI", ".ASC"})
        EXPECT_EQ(Write(extension, false, true, true, true), Write(extension, false)) << extension;
    // The GIS formats and ARC have no place for a width yet.
    for (const char* extension : {".ARC", ".MIF", ".DI", ".ASC"})
        EXPECT_EQ(Write(extension, true), Write(extension, false)) << extension;
}

TEST_F(LineWidthFormats, DxfWritesAMeasuredPolylineAsAnLwpolylineOfConstantWidth) {
    const std::string plain = Write(".DXF", false), wide = Write(".DXF", true);
    // The list alternates DXF group codes and values: 90 is the vertex count, 70 the flags (0 is
    // an open line), 43 the constant width. Vertices are written last to first with Y negated, so
    // (10,20), (30,40) becomes (30,-40), (10,-20). The coordinates carry three decimals, the width
    // none beyond 4.5.
    const std::string record = CrLfLines({"0", "LWPOLYLINE", "100", "AcDbEntity", "8", "0", "6", "CONTINUOUS", "100",
                                          "AcDbPolyline", "90", "2", "70", "0", "43", "4.5", "10", "30.000", "20",
                                          "-40.000", "10", "10.000", "20", "-20.000", ""});
    const std::string old = CrLfLines({"0", "POLYLINE", "8", "0", "6", "CONTINUOUS", "66", "1", "10", "0.0", "20",
                                       "0.0", "30", "0", "0", "VERTEX", "8", "0", "10", "30.000", "20", "-40.000",
                                       "30", "0", "0", "VERTEX", "8", "0", "10", "10.000", "20", "-20.000", "30", "0",
                                       "0", "SEQEND", ""});
    // Asserted before the replace below, because std::string::replace throws when it is given npos
    // as its position.
    ASSERT_NE(plain.find(old), std::string::npos);
    std::string expected = plain;
    // Swapping one record in the plain file and comparing the whole text also proves that the
    // header, the trailer and the unmeasured polyline 4, still a POLYLINE, are unchanged.
    expected.replace(plain.find(old), old.size(), record);
    EXPECT_EQ(wide, expected);
}

TEST_F(LineWidthFormats, SvgWritesTheWidthAsTheStrokeWidth) {
    const std::string wide = Write(".SVG", true);
    EXPECT_NE(wide.find("<polyline id=\"line-3\" points=\"30,40 10,20\" fill=\"none\" stroke=\"black\" "
                        "stroke-width=\"4.5\"/>"),
              std::string::npos)
        << wide;
    // An unmeasured polyline keeps the stroke width of 1 even when widths are asked for, as its
    // own width of 0 would draw nothing.
    EXPECT_NE(wide.find("<polyline id=\"line-4\" points=\"7,8 5,6\" fill=\"none\" stroke=\"black\" "
                        "stroke-width=\"1\"/>"),
              std::string::npos);
}

TEST_F(LineWidthFormats, TxtEndsTheAttributeLineWithTheWidth) {
    const std::string plain = Write(".TXT", false), wide = Write(".TXT", true);
    const std::string line = "MBR=(10.000000,20.000000,30.000000,40.000000)";
    ASSERT_NE(plain.find(line + "\r\n"), std::string::npos);
    std::string expected = plain;
    // The insertion point is the end of the MBR text, just before its CR LF, so the field joins
    // the same line. Polyline 4 has another MBR and must stay without a width field.
    expected.insert(plain.find(line + "\r\n") + line.size(), ", Width=4.5");
    EXPECT_EQ(wide, expected);
}

TEST_F(LineWidthFormats, DxfListsTheLayersWithTheirColourAndNamesEachEntitysLayer) {
    // Polyline 3 is measured but widths are not asked for, so it stays a POLYLINE and the layers
    // are tested alone.
    const std::string plain = Write(".DXF", false), layered = Write(".DXF", false, true, true, true);
    // The layer table: "0" and the red layer, its nearest standard colour (12, 204/0/0; red 1
    // is farther) and its own.
    const std::string table = CrLfLines({"0", "TABLE", "2", "LAYER", "70", "1", "0", "LAYER", "2", "0", "70", "64", "62",
                                         "7", "6", "CONTINUOUS", "0", "ENDTAB", ""});
    // The table's count in group 70 rises from 1 to 2. Group 62 holds the nearest standard colour:
    // from 224/16/8 the squared distance to 204/0/0 is 400+256+64=720, to red 255/0/0 it is
    // 961+256+64=1281. Group 420 holds the exact colour as a decimal number, 0xE01008 = 14684168.
    const std::string tables = CrLfLines({"0", "TABLE", "2", "LAYER", "70", "2", "0", "LAYER", "2", "0", "70", "64", "62",
                                          "7", "6", "CONTINUOUS", "0", "LAYER", "2", "COLOUR_E01008", "70", "64", "62",
                                          "12", "420", "14684168", "6", "CONTINUOUS", "0", "ENDTAB", ""});
    const std::string old = CrLfLines({"0", "POLYLINE", "8", "0", "6", "CONTINUOUS", "66", "1", "10", "0.0", "20",
                                       "0.0", "30", "0", "0", "VERTEX", "8", "0", "10", "30.000", "20", "-40.000",
                                       "30", "0", "0", "VERTEX", "8", "0", "10", "10.000", "20", "-20.000", "30", "0",
                                       "0", "SEQEND", ""});
    // The layer name stands in group 8 of the POLYLINE and again in that of each VERTEX; SEQEND
    // carries none in either form.
    const std::string record = CrLfLines({"0", "POLYLINE", "8", "COLOUR_E01008", "6", "CONTINUOUS", "66", "1", "10", "0.0",
                                          "20", "0.0", "30", "0", "0", "VERTEX", "8", "COLOUR_E01008", "10", "30.000",
                                          "20", "-40.000", "30", "0", "0", "VERTEX", "8", "COLOUR_E01008", "10",
                                          "10.000", "20", "-20.000", "30", "0", "0", "SEQEND", ""});
    ASSERT_NE(plain.find(table), std::string::npos);
    ASSERT_NE(plain.find(old), std::string::npos);
    std::string expected = plain;
    // Both positions are looked up in expected, not in plain, so the change in length made by one
    // replacement cannot misplace the other.
    expected.replace(expected.find(old), old.size(), record);
    expected.replace(expected.find(table), table.size(), tables);
    EXPECT_EQ(layered, expected);
    // With its width too, the LWPOLYLINE names the layer.
    EXPECT_NE(Write(".DXF", true, true, true, true)
                  .find(CrLfLines({"LWPOLYLINE", "100", "AcDbEntity", "8", "COLOUR_E01008", "6", "CONTINUOUS"})),
              std::string::npos);
}

TEST_F(LineWidthFormats, SvgGroupsALayersLinesWithItsStrokeColour) {
    const std::string layered = Write(".SVG", true, true, true, true);
    // The match runs from the group's opening tag to the end of the drawing, so the group holds
    // polyline 3 alone and comes last. Polyline 4, in no layer, is therefore written ahead of it
    // although it is second in the array.
    EXPECT_NE(layered.find("<g id=\"layer-COLOUR_E01008\" stroke=\"#e01008\">\r\n"
                           "<polyline id=\"line-3\" points=\"30,40 10,20\" fill=\"none\" stroke=\"#e01008\" "
                           "stroke-width=\"4.5\"/>\r\n</g>\r\n</svg>"),
              std::string::npos)
        << layered;
    EXPECT_NE(layered.find("<polyline id=\"line-4\" points=\"7,8 5,6\" fill=\"none\" stroke=\"black\" "
                           "stroke-width=\"1\"/>"),
              std::string::npos);
}

TEST_F(LineWidthFormats, MifDrawsALayersLinesWithAPenOfItsColourAndTxtNamesTheLayer) {
    const std::string plain = Write(".MIF", false), layered = Write(".MIF", false, true, true, true);
    const std::string pen = "    Pen (1,2,65280)\r\n";
    std::string expected = plain;
    // find returns the first pen, which belongs to polyline 3 as the first record. The pen of
    // polyline 4 keeps its colour, and the comparison of the whole text checks that too.
    expected.replace(expected.find(pen), pen.size(), "    Pen (1,2,14684168)\r\n");
    EXPECT_EQ(layered, expected);
    const std::string txt = Write(".TXT", true, true, true, true);
    EXPECT_NE(txt.find("MBR=(10.000000,20.000000,30.000000,40.000000), Width=4.5, Layer=COLOUR_E01008\r\n"),
              std::string::npos)
        << txt;
    // The CR LF directly after the MBR shows that polyline 4 gets neither field, even with both
    // asked for.
    EXPECT_NE(txt.find("MBR=(5.000000,6.000000,7.000000,8.000000)\r\n"), std::string::npos) << txt;
}

// ---- outside readers ----

using testing::PythonWithEzdxf;

// Fixture for the tests that hand a real file on disk to another program. Widths are always asked
// for, so polyline 3 is an LWPOLYLINE in each DXF file written here, with layers or without.
class LineWidthReaders : public ::testing::Test {
protected:
    std::string WriteFile(const char* name, bool layers = false) {
        const std::string path = m_dir / name;
        VectorFileContext context{50.0, 40.0};
        context.bLineWidths = true;
        context.bLayers = layers;
        vector::PolylineArray polylines = Measured();
        if (layers) polylines[0]->m_pLayer = RedLayer();
        // EXPECT rather than ASSERT, since googletest's ASSERT macros return without a value and
        // cannot be used in a function that returns a string.
        EXPECT_EQ(WriteVectorFile(path, polylines, context, rastovec::testing::Window()), 1);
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
    // The script reaches the shell inside double quotes, so its Python strings use single quotes;
    // a double quote, a dollar sign or a backtick in it would be taken by the shell.
    const std::string script = testing::EzdxfAudited(
        "for e in doc.modelspace():\n"
        "    if e.dxftype() == 'LWPOLYLINE':\n"
        "        print('LW', e.dxf.const_width, [tuple(p) for p in e.get_points('xy')])\n"
        "    else:\n"
        "        print(e.dxftype(), len(list(e.vertices)))\n");
    int code = -1;
    const std::string out = testing::RunPythonScript(python, script, path, code);
    ASSERT_EQ(code, 0) << out;
    // Comparing the whole output fixes the order of the entities as well, and the last line, added
    // by EzdxfAudited, requires that the audit finds no errors.
    EXPECT_EQ(out, "LW 4.5 [(30.0, -40.0), (10.0, -20.0)]\nPOLYLINE 2\nerrors 0\n");
}

TEST_F(LineWidthReaders, GdalReadsBothPolylines) {
    if (!testing::HasOgrinfo()) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    int code = -1;
    const std::string path = WriteFile("widths.dxf");
    const std::string out = testing::OgrinfoListing(path, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Feature Count: 2"), std::string::npos) << out;
    EXPECT_NE(out.find("LINESTRING (30 -40,10 -20)"), std::string::npos) << out;
    // Z appears here because each VERTEX of a POLYLINE has a height in group 30, while the
    // LWPOLYLINE above lists only X and Y.
    EXPECT_NE(out.find("LINESTRING Z (7 -8 0,5 -6 0)"), std::string::npos) << out;
}

TEST_F(LineWidthReaders, EzdxfReadsTheLayersAndTheirColours) {
    const std::string python = PythonWithEzdxf();
    if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string path = WriteFile("layers.dxf", true);
    const std::string script = testing::EzdxfAudited(
        "layer = doc.layers.get('COLOUR_E01008')\n"
        "print(layer.dxf.color, layer.rgb)\n"
        "print([(e.dxftype(), e.dxf.layer) for e in doc.modelspace()])\n");
    int code = -1;
    const std::string out = testing::RunPythonScript(python, script, path, code);
    ASSERT_EQ(code, 0) << out;
    // The colour index comes from group 62 of the layer and the triple from group 420, so both
    // forms of the colour are read back. Polyline 4 falls to the default layer 0.
    EXPECT_EQ(out, "12 (224, 16, 8)\n[('LWPOLYLINE', 'COLOUR_E01008'), ('POLYLINE', '0')]\nerrors 0\n");
}

TEST_F(LineWidthReaders, GdalReadsEachLinesLayerAndItsColour) {
    if (!testing::HasOgrinfo()) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    int code = -1;
    const std::string path = WriteFile("layers.dxf", true);
    const std::string out = testing::OgrinfoListing(path, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Feature Count: 2"), std::string::npos) << out;
    EXPECT_NE(out.find("Layer (String) = COLOUR_E01008"), std::string::npos) << out;
    // The colour is looked for in the style text that ogrinfo prints for a feature, which shows
    // that the line takes the colour of its layer.
    EXPECT_NE(out.find("c:#e01008"), std::string::npos) << out;
    EXPECT_NE(out.find("Layer (String) = 0"), std::string::npos) << out;
}

}  // namespace
}  // namespace rastovec::vectorio

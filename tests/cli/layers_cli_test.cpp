// rastovec-cli --layers-by-colour and --layers-by-width end to end: a drawn map of red, blue,
// green and black lines comes out with a layer for each ink (two reds a scan apart share one),
// at most as many as asked; lines of three widths fall into the width classes; the layers
// reach DXF, SVG, MIF and TXT; bad values are usage errors naming the option.
#include "core/dib_image.h"
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace rastovec;
using rastovec::testing::CliRun;

using rastovec::testing::ReadFileText;

struct Bar {
    int top, height;
    uint8_t r, g, b;
};
// Horizontal bars from x = 10 to 200, one a line, in the order of their rows.
const std::vector<Bar> kMap = {
    {10, 6, 255, 0, 0},    // red
    {40, 8, 0, 0, 255},    // blue
    {70, 4, 0, 160, 0},    // green
    {100, 11, 0, 0, 0},    // black
    {130, 6, 235, 25, 15}, // a red a scan apart
};

// Each traced line's layer in TXT, by the row its bounding box lies on.
std::map<int, std::string> LayersByRow(const std::string& txt) {
    std::map<int, std::string> layers;
    const std::regex record("MBR=\\([0-9.]+,([0-9.]+),[0-9.]+,[0-9.]+\\)(, Width=[0-9.]+)?(, Layer=([A-Z0-9_.+-]+))?\r\n");
    for (auto it = std::sregex_iterator(txt.begin(), txt.end(), record); it != std::sregex_iterator(); ++it)
        layers[static_cast<int>(std::stod((*it)[1].str()))] = (*it)[4].str();
    return layers;
}

class LayersCli : public ::testing::Test {
protected:
    const rastovec::testing::ScratchDir scratch;
    const fs::path dir = scratch.Path();
    std::string Path(const char* name) const { return (dir / name).string(); }
    CliRun Cli(const std::string& args) const { return rastovec::testing::RunCliShell(args); }

    std::string Map() const {
        core::DibImage image;
        image.Create(240, 160, 24);
        for (int y = 1; y <= 160; ++y)
            for (int x = 1; x <= 240; ++x) image.SetPixel(x, y, 255, 255, 255);
        for (const Bar& bar : kMap)
            for (int y = bar.top; y < bar.top + bar.height; ++y)
                for (int x = 10; x <= 200; ++x) image.SetPixel(x, y, bar.r, bar.g, bar.b);
        const std::string path = Path("map.bmp");
        EXPECT_TRUE(rastovec::testing::SavePicture(image, path));
        return path;
    }
    // The layer of each bar's line, top to bottom, from a TXT conversion with these options.
    std::vector<std::string> BarLayers(const std::string& options) const {
        const std::string out = Path("bars.txt");
        const CliRun r = Cli("convert --quiet " + options + " " + Map() + " " + out);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::map<int, std::string> byRow = LayersByRow(ReadFileText(out));
        std::vector<std::string> layers;
        for (const Bar& bar : kMap) {
            const auto it = byRow.lower_bound(bar.top);
            layers.push_back(it != byRow.end() && it->first < bar.top + bar.height ? it->second : "(no line)");
        }
        return layers;
    }
};

TEST_F(LayersCli, EveryInkOfAMapIsALayerOfItsColour) {
    const std::vector<std::string> layers = BarLayers("--layers-by-colour");
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[1], "COLOUR_0000FF");
    EXPECT_EQ(layers[2], "COLOUR_00A000");
    EXPECT_EQ(layers[3], "COLOUR_000000");
    // The two reds are one class, at a colour between them.
    EXPECT_EQ(layers[0], layers[4]);
    EXPECT_EQ(layers[0], "COLOUR_F50D08");
}

TEST_F(LayersCli, ClassesOfColourAndWidthAsAsked) {
    struct Case {
        const char* options;
        std::vector<std::string> layers;  // top to bottom
    };
    const std::vector<Case> cases = {
        {"--layers-by-width 5,10", {"WIDTH_5-10", "WIDTH_5-10", "WIDTH_0-5", "WIDTH_10+", "WIDTH_5-10"}},
        {"--layers-by-width=7.5", {"WIDTH_0-7.5", "WIDTH_7.5+", "WIDTH_0-7.5", "WIDTH_7.5+", "WIDTH_0-7.5"}},
        {"--layers-by-colour --layers-by-width 5",
         {"COLOUR_F50D08_WIDTH_5+", "COLOUR_0000FF_WIDTH_5+", "COLOUR_00A000_WIDTH_0-5", "COLOUR_000000_WIDTH_5+",
          "COLOUR_F50D08_WIDTH_5+"}},
        {"", {"", "", "", "", ""}},
        // Straightened lines keep their layers.
        {"--layers-by-width 5,10 --straighten=forced",
         {"WIDTH_5-10", "WIDTH_5-10", "WIDTH_0-5", "WIDTH_10+", "WIDTH_5-10"}},
    };
    for (const Case& c : cases) EXPECT_EQ(BarLayers(c.options), c.layers) << c.options;
    // Asked for two colour classes, the four inks make two.
    const std::vector<std::string> two = BarLayers("--layers-by-colour=2");
    EXPECT_EQ(std::set<std::string>(two.begin(), two.end()).size(), 2u);
    EXPECT_EQ(two[0], two[4]);
}

TEST_F(LayersCli, TheLayersReachEveryFormatWithAPlaceForThem) {
    const std::string in = Map();
    for (const char* name : {"m.dxf", "m.svg", "m.mif"})
        ASSERT_EQ(Cli(std::string("convert --quiet --layers-by-colour ") + in + " " + Path(name)).status, 0) << name;
    const std::string dxf = ReadFileText(Path("m.dxf"));
    // Five layers in the table ("0" and four), each entity on its line's.
    EXPECT_NE(dxf.find("\r\nLAYER\r\n70\r\n5\r\n"), std::string::npos);
    for (const char* layer : {"COLOUR_F50D08", "COLOUR_0000FF", "COLOUR_00A000", "COLOUR_000000"}) {
        EXPECT_NE(dxf.find(std::string("\r\nLAYER\r\n2\r\n") + layer + "\r\n"), std::string::npos) << layer;
        EXPECT_NE(dxf.find(std::string("POLYLINE\r\n8\r\n") + layer + "\r\n"), std::string::npos) << layer;
    }
    EXPECT_NE(dxf.find("\r\n420\r\n255\r\n"), std::string::npos) << "blue's true colour";
    const std::string svg = ReadFileText(Path("m.svg"));
    EXPECT_NE(svg.find("<g id=\"layer-COLOUR_0000FF\" stroke=\"#0000ff\">"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<g id=\"layer-COLOUR_F50D08\" stroke=\"#f50d08\">"), std::string::npos) << svg;
    const std::string mif = ReadFileText(Path("m.mif"));
    EXPECT_NE(mif.find("Pen (1,2,255)"), std::string::npos) << mif;
    EXPECT_NE(mif.find("Pen (1,2,40960)"), std::string::npos) << mif;
    EXPECT_EQ(mif.find("Pen (1,2,65280)"), std::string::npos) << "no line without its layer's pen";
}

// A red ring fitted as a circle: the formats without true arcs get it as points along the
// circle, on its layer still.
TEST_F(LayersCli, ALineWrittenAsPointsAlongItsArcsKeepsItsLayer) {
    core::DibImage image;
    image.Create(120, 120, 24);
    for (int y = 1; y <= 120; ++y)
        for (int x = 1; x <= 120; ++x) {
            const bool ring = std::fabs(std::hypot(x - 60.5, y - 60.5) - 40.0) <= 3.0;
            image.SetPixel(x, y, 255, ring ? 0 : 255, ring ? 0 : 255);
        }
    const std::string in = Path("ring.bmp");
    ASSERT_TRUE(rastovec::testing::SavePicture(image, in));
    for (const char* name : {"r.mif", "r.txt", "r.dxf"})
        ASSERT_EQ(Cli(std::string("convert --quiet --fit-arcs 1 --layers-by-colour ") + in + " " + Path(name)).status, 0);
    const std::string mif = ReadFileText(Path("r.mif"));
    EXPECT_NE(mif.find("Pen (1,2,16711680)"), std::string::npos) << mif;
    EXPECT_EQ(mif.find("Pen (1,2,65280)"), std::string::npos) << mif;
    EXPECT_NE(ReadFileText(Path("r.txt")).find(", Layer=COLOUR_FF0000\r\n"), std::string::npos);
    EXPECT_NE(ReadFileText(Path("r.dxf")).find("CIRCLE\r\n8\r\nCOLOUR_FF0000\r\n"), std::string::npos);
}

// Without the picture before thinning nothing is classed: the files are those of a run
// without the options.
TEST_F(LayersCli, WithoutThePictureBeforeThinningNoLineGetsALayer) {
    const std::string in = Map();
    ASSERT_EQ(Cli("convert --quiet --keep-processed " + Path("thin.bmp") + " " + in + " " + Path("a.dxf")).status, 0);
    ASSERT_EQ(Cli("vectorise --quiet --layers-by-colour --layers-by-width 4 " + Path("thin.bmp") + " " + Path("v1.dxf"))
                  .status,
              0);
    ASSERT_EQ(Cli("vectorise --quiet " + Path("thin.bmp") + " " + Path("v2.dxf")).status, 0);
    EXPECT_EQ(ReadFileText(Path("v1.dxf")), ReadFileText(Path("v2.dxf")));
}

TEST_F(LayersCli, BadValuesAreUsageErrorsNamingTheOption) {
    const std::string in = Map();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"--layers-by-colour=0", "--layers-by-colour"},   {"--layers-by-colour=17", "--layers-by-colour"},
        {"--layers-by-colour=x", "--layers-by-colour"},   {"--layers-by-colour=", "--layers-by-colour"},
        {"--layers-by-width 5,3", "--layers-by-width"},   {"--layers-by-width 0", "--layers-by-width"},
        {"--layers-by-width -2", "--layers-by-width"},    {"--layers-by-width 2,,3", "--layers-by-width"},
        {"--layers-by-width 2,", "--layers-by-width"},    {"--layers-by-width=", "--layers-by-width"},
        {"--layers-by-width 1001", "--layers-by-width"},  {"--layers-by-width 3,3", "--layers-by-width"},
        {"--layers-by-width nan", "--layers-by-width"},   {"--layers-by-width", "--layers-by-width"},
    };
    for (const auto& [option, name] : cases) {
        for (const char* command : {"convert", "vectorise"}) {
            const CliRun r = Cli(std::string(command) + " " + option + " " + in + " " + Path("x.dxf"));
            EXPECT_EQ(r.status, 2) << command << " " << option;
            EXPECT_NE(r.err.find(name), std::string::npos) << option << ": " << r.err;
            EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(Path("x.dxf"))) << option;
        }
    }
    const std::string help = Cli("convert --help").out;
    EXPECT_NE(help.find("[--layers-by-colour[=N]]"), std::string::npos) << help;
    EXPECT_NE(help.find("[--layers-by-width W1,W2,...]"), std::string::npos) << help;
}

}  // namespace

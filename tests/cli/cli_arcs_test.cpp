// rastovec-cli with --fit-arcs end to end: a drawn circle, arc and straight line converted to
// DXF (as ezdxf and GDAL read it), SVG and a format without arcs, and the option's usage errors.
#include "tests/support/cli_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace rastovec::testing {
namespace {

// Draws a picture of known geometry, has the command-line tool convert it with arc fitting, and
// checks that the same centres and radii come back. The fixture saves the drawing before each
// test, and the tests read the output as text or hand it to an outside reader. Those readers may
// not be installed, in which case the test is skipped. The expected numbers all come from the
// drawing, with y negated where DXF is read, so a change to its shapes must be carried through to
// the tests.
constexpr double kPi = 3.14159265358979323846;

// 400 x 300, white, strokes 5 pixels wide: a circle about (100, 150) of radius 60, the arc
// about (290, 170) of radius 80 from 200 to 340 degrees (clockwise on the screen from the
// right, so its top), and a straight line along the bottom.
core::DibImage Drawing() {
    core::DibImage image;
    EXPECT_TRUE(image.Create(400, 300, 24));
    std::memset(image.GetBits(), 255, static_cast<size_t>(image.GetBitsSize()));
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            // atan2 gives -180 to 180, and adding 360 moves that to 180 to 540, so the arc's range
            // is one unbroken interval. Its top point (290, 90) has -90 and becomes 270, which is
            // inside; points below the centre get 360 or more and fall outside.
            const double a = std::atan2(y - 170.0, x - 290.0) * 180.0 / kPi + 360.0;
            // A distance of up to 2.5 on either side of the radius makes the stroke 5 pixels wide.
            // The three shapes do not touch, so none is joined to another at a crossing.
            const bool circle = std::fabs(std::hypot(x - 100.0, y - 150.0) - 60.0) <= 2.5;
            const bool arc = std::fabs(std::hypot(x - 290.0, y - 170.0) - 80.0) <= 2.5 && a >= 200.0 && a <= 340.0;
            const bool line = std::fabs(y - 270.0) <= 2.5 && x >= 30 && x <= 370;
            // Rows are counted from 1 and the loop from 0, hence y + 1; a pixel takes 3 bytes, all
            // zero for black.
            if (circle || arc || line) std::memset(image.RowBits(y + 1) + 3 * x, 0, 3);
        }
    return image;
}

std::string ReadText(const std::string& path) {
    // Binary mode keeps the carriage returns that the DXF searches rely on. A file that cannot be
    // opened gives an empty string, so the counts that follow come out as 0.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// Only the standard output is returned; callers that want error text in their failure messages add
// 2>&1 to the command.
std::string Shell(const std::string& command, int& code) {
    const ProgramRun run = RunProgram("/bin/sh", {"-c", command});
    code = run.status;
    return run.out;
}

class FitArcsCli : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running without its input.
    void SetUp() override { ASSERT_TRUE(SavePicture(Drawing(), In())); }
    std::string In() const { return dir / "in.bmp"; }
    std::string Path(const char* name) const { return dir / name; }
    ScratchDir dir;
};

TEST_F(FitArcsCli, DxfHoldsOneCircleAndOneArcBesideThePolylines) {
    const CliRun run = RunCli({"convert", "--quiet", "--fit-arcs", "1", In(), Path("out.dxf")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string dxf = ReadText(Path("out.dxf"));
    // The line ends on both sides make this match a whole line, so ARC is not found inside a
    // longer word and POLYLINE does not match LWPOLYLINE.
    EXPECT_EQ(Count(dxf, "\r\nCIRCLE\r\n"), 1u);
    EXPECT_EQ(Count(dxf, "\r\nARC\r\n"), 1u);
    EXPECT_GE(Count(dxf, "\r\nPOLYLINE\r\n"), 1u);
    // Without the option: no arc at all.
    ASSERT_EQ(RunCli({"convert", "--quiet", In(), Path("plain.dxf")}).status, 0);
    const std::string plain = ReadText(Path("plain.dxf"));
    EXPECT_EQ(Count(plain, "\r\nCIRCLE\r\n") + Count(plain, "\r\nARC\r\n"), 0u);
}

std::string PythonWithEzdxf() {
    // The first python3 on the path may be one without the module while the system's own has it,
    // so both are tried. An empty result tells the caller to skip.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        int code = -1;
        Shell(std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1", code);
        if (code == 0) return python;
    }
    return {};
}

TEST_F(FitArcsCli, EzdxfCountsTheArcAndTheCircleWhereTheyWereDrawn) {
    const std::string python = PythonWithEzdxf();
    if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_EQ(RunCli({"convert", "--quiet", "--fit-arcs", "1", In(), Path("out.dxf")}).status, 0);
    // The script is passed to the shell inside double quotes, so it must itself use single quotes
    // only.
    const std::string script =
        "import sys, ezdxf\n"
        "msp = ezdxf.readfile(sys.argv[1]).modelspace()\n"
        "for e in msp.query('CIRCLE ARC'):\n"
        "    c = e.dxf.center\n"
        "    print(e.dxftype(), round(c.x), round(c.y), round(e.dxf.radius))\n";
    int code = -1;
    const std::string out = Shell(python + " -c \"" + script + "\" " + Path("out.dxf") + " 2>&1", code);
    ASSERT_EQ(code, 0) << out;
    // DXF's y points up: the picture's row y is -y there.
    std::istringstream lines(out);
    std::string kind;
    int circles = 0, arcs = 0;
    // Reading stops at the first line that does not fit the pattern, so unexpected output leaves
    // the counts short and the checks after the loop fail.
    for (double x, y, r; lines >> kind >> x >> y >> r;) {
        if (kind == "CIRCLE") {
            ++circles;
            EXPECT_NEAR(x, 100, 1);
            EXPECT_NEAR(y, -150, 1);
            EXPECT_NEAR(r, 60, 1);
        } else if (kind == "ARC") {
            ++arcs;
            EXPECT_NEAR(x, 290, 1);
            EXPECT_NEAR(y, -170, 1);
            EXPECT_NEAR(r, 80, 1);
        }
    }
    EXPECT_EQ(circles, 1) << out;
    EXPECT_EQ(arcs, 1) << out;
}

// With --line-widths too, a line with arcs is one LWPOLYLINE of its width with the arcs as
// bulges (ARC and CIRCLE have no width): ezdxf finds the drawn circles in them.
TEST_F(FitArcsCli, WithWidthsTheArcsAreBulgesOfWidePolylines) {
    const std::string python = PythonWithEzdxf();
    if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_EQ(RunCli({"convert", "--quiet", "--fit-arcs", "1", "--line-widths", In(), Path("out.dxf")}).status, 0);
    // A bulge is the tangent of a quarter of the arc's angle: 1 for a half circle, but without a
    // finite value for a full one. The circle therefore arrives as two halves. A closed polyline
    // does not repeat its first point, so the script appends it to reach the last segment.
    const std::string script =
        "import sys, ezdxf\n"
        "from ezdxf.math import bulge_to_arc\n"
        "msp = ezdxf.readfile(sys.argv[1]).modelspace()\n"
        "print('entities', len(msp.query('ARC CIRCLE')))\n"
        "for e in msp.query('LWPOLYLINE'):\n"
        "    p = list(e.get_points('xyb'))\n"
        "    if e.closed: p.append(p[0])\n"
        "    for a, b in zip(p, p[1:]):\n"
        "        if a[2]:\n"
        "            c, s, t, r = bulge_to_arc(a[:2], b[:2], a[2])\n"
        "            print('bulge', round(c.x), round(c.y), round(r), round(e.dxf.const_width))\n";
    int code = -1;
    const std::string out = Shell(python + " -c \"" + script + "\" " + Path("out.dxf") + " 2>&1", code);
    ASSERT_EQ(code, 0) << out;
    std::istringstream lines(out);
    std::string word;
    // Starting at -1 makes a missing "entities" line fail the check for 0 instead of passing it.
    int circleHalves = 0, arcs = 0, entities = -1;
    while (lines >> word) {
        if (word == "entities") {
            lines >> entities;
            continue;
        }
        double x, y, r, w;
        ASSERT_TRUE(lines >> x >> y >> r >> w) << out;
        EXPECT_NEAR(w, 5, 1.5) << out;
        // DXF's y is the negated row, so adding 150 gives 0 for the circle's centre.
        if (std::fabs(r - 60) <= 1 && std::fabs(x - 100) <= 1 && std::fabs(y + 150) <= 1) ++circleHalves;
        else if (std::fabs(r - 80) <= 1 && std::fabs(x - 290) <= 1 && std::fabs(y + 170) <= 1) ++arcs;
        else ADD_FAILURE() << "an arc nowhere drawn: " << out;
    }
    EXPECT_EQ(entities, 0);
    EXPECT_EQ(circleHalves, 2) << out;
    EXPECT_EQ(arcs, 1) << out;
}

TEST_F(FitArcsCli, GdalReadsEveryEntity) {
    int code = -1;
    Shell("ogrinfo --version >/dev/null 2>&1", code);
    if (code != 0) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    ASSERT_EQ(RunCli({"convert", "--quiet", "--fit-arcs", "1", In(), Path("out.dxf")}).status, 0);
    const std::string dxf = ReadText(Path("out.dxf"));
    const size_t entities =
        Count(dxf, "\r\nPOLYLINE\r\n") + Count(dxf, "\r\nARC\r\n") + Count(dxf, "\r\nCIRCLE\r\n");
    const std::string out = Shell("ogrinfo -ro -al -so " + Path("out.dxf") + " 2>&1", code);
    ASSERT_EQ(code, 0) << out;
    const size_t at = out.find("Feature Count: ");
    ASSERT_NE(at, std::string::npos) << out;
    // "Feature Count: " is 15 characters long, and stoul stops at the end of the number. Equality
    // means that the reader neither dropped nor split an entity.
    EXPECT_EQ(std::stoul(out.substr(at + 15)), entities) << out;
}

TEST_F(FitArcsCli, SvgDrawsTheCircleAndAnArcCommand) {
    ASSERT_EQ(RunCli({"convert", "--quiet", "--fit-arcs", "1", In(), Path("out.svg")}).status, 0);
    const std::string svg = ReadText(Path("out.svg"));
    EXPECT_EQ(Count(svg, "<circle "), 1u);
    EXPECT_EQ(Count(svg, " A "), 1u) << svg;
    // The circle has an element of its own, so the single arc command belongs to the drawn arc.
    // The first number after it is the x radius, 3 characters on.
    const size_t at = svg.find(" A ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(svg.substr(at + 3)), 80.0, 1.0) << svg;  // the arc's radius
}

// A format without arcs gets points along them: the circle's polyline has every vertex within
// the tolerance of the circle, and no chord between two strays farther.
TEST_F(FitArcsCli, OtherFormatsGetPointsAlongTheArcs) {
    ASSERT_EQ(RunCli({"convert", "--quiet", "--fit-arcs", "0.5", In(), Path("out.asc")}).status, 0);
    std::istringstream lines(ReadText(Path("out.asc")));
    std::string line;
    int near = 0;
    double far = 0;
    for (double n, x, y, z, id; std::getline(lines, line);) {
        char c1, c2, c3, c4;
        std::istringstream fields(line);
        // Lines without the five numbers and their separators, such as headings, are passed over.
        if (!(fields >> n >> c1 >> x >> c2 >> y >> c3 >> z >> c4 >> id)) continue;
        const double d = std::hypot(x - 100, y - 150);
        if (d > 40 && d < 80) {
            ++near;
            far = std::max(far, std::fabs(d - 60));
        }
    }
    // On a radius of 60 a chord may stray 0.5 when it spans about 14.8 degrees, which takes some
    // 25 points for the full circle; 20 leaves a margin.
    EXPECT_GE(near, 20);
    EXPECT_LE(far, 1.0);  // on the fitted circle, itself within a pixel of the drawn one
}

// The batch form hands the option to every file's conversion, and vectorise takes it too.
TEST_F(FitArcsCli, TheBatchAndVectoriseFitArcsToo) {
    const CliRun batch = RunCli({"convert", "--quiet", "--fit-arcs", "1", "--out-dir", Path("dir"), In()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    // The batch form names its output after the input, in.bmp giving in.dxf, in a directory the
    // test has not created.
    const std::string dxf = ReadText(Path("dir/in.dxf"));
    EXPECT_EQ(Count(dxf, "\r\nCIRCLE\r\n"), 1u);
    EXPECT_EQ(Count(dxf, "\r\nARC\r\n"), 1u);
    // The vectorise command is given a thinned picture here, so the thinning is run as a step of
    // its own first.
    ASSERT_EQ(RunCli({"thin", "--quiet", "--method", "stentiford", In(), Path("thin.bmp")}).status, 0);
    const CliRun vectorise = RunCli({"vectorise", "--quiet", "--fit-arcs", "1", Path("thin.bmp"), Path("v.dxf")});
    ASSERT_EQ(vectorise.status, 0) << vectorise.err;
    EXPECT_EQ(Count(ReadText(Path("v.dxf")), "\r\nCIRCLE\r\n"), 1u);
}

TEST_F(FitArcsCli, BadTolerancesAreUsageErrorsNamingTheOption) {
    // The values cover both sides of the range, text that is no number and a number with a tail.
    // "nan" needs care, since comparisons such as less than or greater than are false for it and a
    // plain range check can let it through.
    for (const char* value : {"0", "-1", "abc", "101", "nan", "1x"}) {
        const CliRun run = RunCli({"convert", "--fit-arcs", value, In(), Path("out.dxf")});
        EXPECT_EQ(run.status, 2) << value;
        EXPECT_NE(run.err.find("--fit-arcs"), std::string::npos) << value << ": " << run.err;
    }
    // The option comes last and has no value after it, which must also be reported under its name.
    const CliRun missing = RunCli({"vectorise", In(), Path("out.dxf"), "--fit-arcs"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--fit-arcs"), std::string::npos) << missing.err;
    const CliRun help = RunCli({"convert", "--help"});
    EXPECT_NE(help.out.find("[--fit-arcs TOL]"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace rastovec::testing

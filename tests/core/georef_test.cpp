// Georeferencing arithmetic: world files in each layout and malformed ones, singular
// transforms, scale/offset/rotation both ways, the control-point fit with its residuals and the
// points that cannot give a plane, and the world file names looked for beside a picture.
#include "core/georef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rastovec::core {
namespace {

// The initialisers run a, b, c, d, e, f, so the offsets stand third and sixth, while a world file
// puts them on its last two lines. All six values are exact in binary, which lets the tests below
// compare them with == rather than a tolerance.
const GeoTransform kUtm{0.5, 0.0, 500000.25, 0.0, -0.5, 5200000.75};

// The name becomes part of the generated test's name, so it has to be unique and hold only
// letters, digits and underscores.
struct WorldCase {
    const char* name;
    const char* text;
    WorldFileStatus status;
};

// clang-format off
const WorldCase kWorldCases[] = {
    {"standard",        "0.5\n0.0\n0.0\n-0.5\n500000.25\n5200000.75\n",                  WorldFileStatus::Read},
    {"crlf_blanks",     "  0.5\r\n0\r\n\r\n0\r\n-0.5 \r\n500000.25\r\n5200000.75",       WorldFileStatus::Read},
    {"bom",             "\xEF\xBB\xBF" "0.5\n0\n0\n-0.5\n500000.25\n5200000.75\n",      WorldFileStatus::Read},
    {"decimal_comma",   "0,5\n0\n0\n-0,5\n500000,25\n5200000,75\n",                       WorldFileStatus::Read},
    {"one_line",        "0.5 0 0 -0.5 500000.25 5200000.75\n",                           WorldFileStatus::Read},
    {"commas_one_line", "0.5,0,0,-0.5,500000.25,5200000.75",                             WorldFileStatus::Read},
    {"two_lines_tabs",  "0.5\t0\t0\n-0.5;500000.25;5200000.75\n",                        WorldFileStatus::Read},
    {"exponents",       "5e-1\n0\n0\n-5.0D-01\n5.0000025E5\n5.20000075d+06\n",           WorldFileStatus::Read},
    {"word",            "0.5\n0\n0\n-0.5\neast\n5200000.75\n",                           WorldFileStatus::NotANumber},
    {"trailing_junk",   "0.5\n0\n0\n-0.5m\n500000.25\n5200000.75\n",                     WorldFileStatus::NotANumber},
    {"nan",             "nan\n0\n0\n-0.5\n500000.25\n5200000.75\n",                      WorldFileStatus::NotANumber},
    {"five",            "0.5\n0\n0\n-0.5\n500000.25\n",                                  WorldFileStatus::WrongCount},
    {"seven",           "0.5\n0\n0\n-0.5\n500000.25\n5200000.75\n1\n",                   WorldFileStatus::WrongCount},
    {"empty",           "",                                                              WorldFileStatus::WrongCount},
    {"zero_scale",      "0\n0\n0\n-0.5\n500000.25\n5200000.75\n",                        WorldFileStatus::Singular},
    {"parallel_axes",   "1\n2\n2\n4\n0\n0\n",                                            WorldFileStatus::Singular},
};
// clang-format on

class WorldFileParse : public testing::TestWithParam<WorldCase> {};

// A row marked Read has to spell the numbers of kUtm, in whatever layout: 5.20000075d+06 is
// 5200000.75, and a comma is a decimal sign in "0,5" on its own line but a separator in the
// one-line row. The parallel_axes row is singular although none of its four coefficients is zero,
// because 1*4 - 2*2 = 0.
TEST_P(WorldFileParse, ReadsTheSixNumbersOrSaysWhyNot) {
    const WorldCase& c = GetParam();
    const WorldFileRead read = ParseWorldFile(c.text);
    EXPECT_EQ(read.status, c.status);
    // For the other statuses only the reason is compared; the contents of the transform are left
    // open.
    if (c.status == WorldFileStatus::Read) {
        EXPECT_EQ(read.transform, kUtm);
    }
}

// Without this name generator GoogleTest would number the cases, and a failure would show an index
// instead of a layout such as crlf_blanks.
INSTANTIATE_TEST_SUITE_P(Layouts, WorldFileParse, testing::ValuesIn(kWorldCases),
                         [](const testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.name); });

TEST(WorldFile, FormatsTheStandardLayoutThatReadsBackExactly) {
    EXPECT_EQ(FormatWorldFile(kUtm), "0.5\n0\n0\n-0.5\n500000.25\n5200000.75\n");
    // Small and large values are written out without an exponent, and 4e6, third in the
    // initialiser, comes out on the fifth line.
    EXPECT_EQ(FormatWorldFile({1e-7, 0, 4e6, 0, -2.5e-3, 5e5}), "0.0000001\n0\n0\n-0.0025\n4000000\n500000\n");
    // 0.1 / 3.0 has no short decimal form, so the text needs enough digits to give back the same
    // double. b and d differ, so exchanging them in just one direction would show.
    const GeoTransform odd{0.1 / 3.0, 1e-7, 123456.789, -2e-7, -0.7, -9.87654321e6};
    const WorldFileRead back = ParseWorldFile(FormatWorldFile(odd));
    ASSERT_EQ(back.status, WorldFileStatus::Read);
    EXPECT_EQ(back.transform, odd);
}

TEST(GeoTransform, AppliesAndInverts) {
    const GeoTransform t = FromScaleOffset({2.0, -3.0, 100.0, 200.0, 30.0});
    const MapPoint p = Apply(t, 10.0, 20.0);
    const std::optional<MapPoint> back = ApplyInverse(t, p.x, p.y);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, 10.0, 1e-9);
    EXPECT_NEAR(back->y, 20.0, 1e-9);
    // The geometric mean of the two scales, sqrt(|2 * -3|); neither the rotation nor the mirrored
    // y axis changes it.
    EXPECT_NEAR(MeanScale(t), std::sqrt(6.0), 1e-12);
    // Zero scale, and a coefficient that is no number: not invertible.
    EXPECT_FALSE(ApplyInverse(FromScaleOffset({0.0, 1.0, 0.0, 0.0, 0.0}), 1.0, 1.0));
    // The NaN sits in the offset c, where the determinant is still 1, so checking the determinant
    // alone would accept this transform.
    EXPECT_FALSE(IsInvertible(GeoTransform{1, 0, std::numeric_limits<double>::quiet_NaN(), 0, 1, 0}));
}

TEST(GeoTransform, ScaleOffsetRotationBothWays) {
    // No rotation: exact coefficients, no negative zero in b or d.
    const GeoTransform plain = FromScaleOffset({0.5, -0.5, 500000.25, 5200000.75, 0.0});
    EXPECT_EQ(plain, kUtm);
    // In floating-point comparison -0.0 equals 0.0, so the sign of b needs a check of its own.
    EXPECT_FALSE(std::signbit(plain.b));
    const ScaleOffset s{2.0, -3.0, 100.0, 200.0, 30.0};
    const GeoTransform t = FromScaleOffset(s);
    // The x axis turned 30 degrees counter-clockwise.
    EXPECT_NEAR(t.d / t.a, std::tan(30.0 * 3.14159265358979323846 / 180.0), 1e-12);
    // The split is not unique: scales -2 and 3 turned by 210 degrees give the same coefficients.
    // The expected answer keeps sx positive and lets sy carry the mirroring.
    const ScaleOffset back = ToScaleOffset(t);
    EXPECT_NEAR(back.sx, 2.0, 1e-12);
    EXPECT_NEAR(back.sy, -3.0, 1e-12);
    EXPECT_NEAR(back.rotation, 30.0, 1e-12);
    EXPECT_EQ(back.ox, 100.0);
    EXPECT_EQ(back.oy, 200.0);
}

TEST(GeoTransform, PictureBoxIsTheTransformedFrame) {
    // Rows run downwards, so row 0 gives maxY and row 100 gives 5200000.75 - 100 * 0.5 =
    // 5199950.75. Column 0 lands on c itself, with no half-pixel shift.
    const MapBox box = PictureBox(kUtm, 200.0, 100.0);
    EXPECT_EQ(box.minX, 500000.25);
    EXPECT_EQ(box.maxX, 500100.25);
    EXPECT_EQ(box.minY, 5199950.75);
    EXPECT_EQ(box.maxY, 5200000.75);
}

// Three points give six equations for six coefficients, so apart from rounding nothing is left
// over for the residuals.
TEST(ControlPoints, ThreePointsGiveTheExactTransform) {
    const GeoTransform truth = FromScaleOffset({0.25, -0.4, 431000.0, 5012000.0, -12.5});
    std::vector<ControlPoint> points;
    for (const auto& [x, y] : {std::pair{10.0, 20.0}, {900.0, 35.0}, {450.0, 700.0}}) {
        const MapPoint m = Apply(truth, x, y);
        points.push_back({x, y, m.x, m.y});
    }
    const ControlPointFit fit = FitControlPoints(points);
    ASSERT_EQ(fit.status, FitStatus::Fitted);
    for (const auto& [got, want] : {std::pair{fit.transform.a, truth.a}, {fit.transform.b, truth.b},
                                   {fit.transform.d, truth.d}, {fit.transform.e, truth.e}})
        EXPECT_NEAR(got, want, 1e-12);
    // Near 5012000 neighbouring doubles lie about 1e-9 apart, so the offsets cannot meet the 1e-12
    // asked of the other coefficients.
    EXPECT_NEAR(fit.transform.c, truth.c, 1e-6);
    EXPECT_NEAR(fit.transform.f, truth.f, 1e-6);
    ASSERT_EQ(fit.residuals.size(), 3u);
    EXPECT_LT(fit.rms, 1e-6);
}

TEST(ControlPoints, ResidualsAndRmsOfAnOverdeterminedFit) {
    // Four corners of a square mapped by X = x, Y = -y, one of them off by 1 in X. A plane
    // through four corners leaves only the alternating pattern (+1, -1, +1, -1)/2 unfitted; the
    // error (1, 0, 0, 0) leaves a quarter of itself on each point, so every residual and the
    // RMS are 1/4.
    const std::vector<ControlPoint> points = {
        {0, 0, 1, 0}, {10, 0, 10, 0}, {10, 10, 10, -10}, {0, 10, 0, -10}};
    const ControlPointFit fit = FitControlPoints(points);
    ASSERT_EQ(fit.status, FitStatus::Fitted);
    ASSERT_EQ(fit.residuals.size(), 4u);
    for (const double r : fit.residuals) EXPECT_NEAR(r, 0.25, 1e-12);
    // The mean is taken over the four points: sqrt(4 * 0.0625 / 4) = 0.25. Dividing by the one
    // degree of freedom left per axis would give 0.5.
    EXPECT_NEAR(fit.rms, 0.25, 1e-12);
    // X and Y are fitted independently, so the error in X leaves the Y coefficients exact.
    EXPECT_NEAR(fit.transform.e, -1.0, 1e-12);
}

struct BadPointsCase {
    const char* name;
    std::vector<ControlPoint> points;
    FitStatus status;
};

// Only the picture positions decide collinearity: the map positions in the collinear row do not
// lie on one line. In nearly_collinear the cross product is 1e6 * 1e-6 = 1, not zero, so the limit
// has to be relative to the spread of the points. The NaN is in a map coordinate, so those are
// checked too.
TEST(ControlPoints, PointsThatGiveNoPlaneAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const BadPointsCase cases[] = {
        {"none", {}, FitStatus::TooFewPoints},
        {"two", {{0, 0, 0, 0}, {5, 5, 5, 5}}, FitStatus::TooFewPoints},
        {"collinear", {{0, 0, 0, 0}, {5, 5, 1, 2}, {10, 10, 7, 3}, {-3, -3, 4, 4}}, FitStatus::Collinear},
        {"coincident", {{4, 4, 0, 0}, {4, 4, 1, 2}, {4, 4, 7, 3}}, FitStatus::Collinear},
        {"nearly_collinear", {{0, 0, 0, 0}, {1e6, 0, 1, 2}, {2e6, 1e-6, 7, 3}}, FitStatus::Collinear},
        {"not_a_number", {{0, 0, 0, 0}, {5, 0, 1, 2}, {0, 5, nan, 3}}, FitStatus::NotFinite},
    };
    for (const BadPointsCase& c : cases) EXPECT_EQ(FitControlPoints(c.points).status, c.status) << c.name;
}

TEST(WorldFileNames, CandidatesBesideThePictureAndTheProposedName) {
    EXPECT_EQ(WorldFileCandidates("/maps/sheet.tif"),
              (std::vector<std::string>{"/maps/sheet.tfw", "/maps/sheet.TFW", "/maps/sheet.tifw", "/maps/sheet.TIFW",
                                        "/maps/sheet.wld", "/maps/sheet.WLD"}));
    // The dot belongs to the folder, so the picture counts as having no extension and .wld comes
    // first.
    EXPECT_EQ(WorldFileCandidates("a.b/scan")[0], "a.b/scan.wld");
    EXPECT_EQ(WorldFileCandidates("x.png")[2], "x.pngw");
    EXPECT_EQ(ProposedWorldFileName("x.png"), "x.pgw");
    // The short form takes the first and last letters of the extension plus a w, in the case of
    // the extension.
    EXPECT_EQ(ProposedWorldFileName("MAP.BMP"), "MAP.BPW");
    EXPECT_EQ(ProposedWorldFileName("a.b/scan"), "a.b/scan.wld");
}

TEST(ScaleOffsetText, FourOrFiveNumbers) {
    const std::optional<ScaleOffset> four = ParseScaleOffsetText("0.5,-0.5,1000,2000");
    ASSERT_TRUE(four);
    EXPECT_EQ(four->sx, 0.5);
    EXPECT_EQ(four->oy, 2000.0);
    EXPECT_EQ(four->rotation, 0.0);
    ASSERT_TRUE(ParseScaleOffsetText("1,1,0,0,45"));
    EXPECT_EQ(ParseScaleOffsetText("1,1,0,0,45")->rotation, 45.0);
    // An empty field is refused rather than read as zero, and a sixth number is not ignored.
    for (const char* bad : {"", "1,1,0", "1,1,0,0,0,0", "1,x,0,0", "1,,0,0"}) EXPECT_FALSE(ParseScaleOffsetText(bad)) << bad;
}

}  // namespace
}  // namespace rastovec::core

// The lines' network through the whole conversion (thinning, then tracing): drawn strokes
// crossing at many angles and widths give one node of four lines and, joined, two straight
// polylines; T- and Y-junctions one node of three; dashed and broken lines one polyline across
// their gaps; spurs that bumps on a stroke's corner and side leave are dropped; and on a crop of
// the sample drawing the lines stay where the ink is while they become fewer.
#include "ops/line_ops.h"
#include "ops/onetouch.h"
#include "tests/ops/ops_fixtures.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::ops {
namespace {

using Point = std::pair<double, double>;
using Points = std::vector<Point>;

class Junctions : public testing::NoPlatform {};

using testing::Drawn;

struct Segment {
    double ax, ay, bx, by;
    double Distance(double x, double y) const {
        const double dx = bx - ax, dy = by - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - ax - t * dx, y - ay - t * dy);
    }
};

core::DibImage Strokes(const std::vector<Segment>& segments, double width, int32_t side = 200) {
    return Drawn(side, side, [&](double x, double y) {
        return std::any_of(segments.begin(), segments.end(), [&](const Segment& s) { return s.Distance(x, y) <= width / 2; });
    });
}

TraceSettings With(bool clean, double prune, double join, double gaps) {
    TraceSettings settings;
    settings.bCleanJunctions = clean;
    settings.dPruneSpurs = prune;
    settings.dJoinAngle = join;
    settings.dBridgeGaps = gaps;
    return settings;
}

// One-touch (Stentiford) with the settings; the polylines' vertices.
std::vector<Points> Convert(core::DibImage image, const TraceSettings& trace) {
    OneTouchSettings settings;
    settings.trace = trace;
    vector::CVectorData vectors;
    core::QuietProgress progress;
    EXPECT_TRUE(OneTouch(image, vectors, settings, progress).Succeeded());
    std::vector<Points> lines;
    for (const auto& polyline : vectors.m_polylines) {
        Points points;
        for (const vector::Vertex& v : polyline->Vertices()) points.emplace_back(v.x, v.y);
        lines.push_back(std::move(points));
    }
    return lines;
}

// The places where polylines end, each with the number of polyline ends there.
std::vector<std::pair<Point, int>> Nodes(const std::vector<Points>& lines) {
    std::vector<std::pair<Point, int>> nodes;
    for (const Points& line : lines)
        for (const Point& end : {line.front(), line.back()}) {
            auto at = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) {
                return std::hypot(n.first.first - end.first, n.first.second - end.second) < 1e-6;
            });
            if (at == nodes.end()) nodes.push_back({end, 1});
            else ++at->second;
        }
    return nodes;
}

// Expects exactly one node where `degree` lines end, within `tolerance` of (x, y).
void ExpectOneNodeOf(const std::vector<Points>& lines, int degree, double x, double y, double tolerance) {
    int found = 0;
    for (const auto& [at, count] : Nodes(lines)) {
        if (count < 3) continue;
        ++found;
        EXPECT_EQ(count, degree);
        EXPECT_LE(std::hypot(at.first - x, at.second - y), tolerance) << at.first << "," << at.second;
    }
    EXPECT_EQ(found, 1) << "junctions";
}

// Whether every vertex of the line lies within tolerance of the segment.
bool Along(const Points& line, const Segment& s, double tolerance) {
    return std::all_of(line.begin(), line.end(), [&](const Point& p) { return s.Distance(p.first, p.second) <= tolerance; });
}

constexpr double kMiddle = 100.25;  // a quarter pixel off a pixel centre

struct CrossingCase {
    double degrees;
    double width;
};

class Crossings : public Junctions, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(Crossings, AreOneNodeOfFourAndJoinedTwoStraightLines) {
    const auto [degrees, width] = GetParam();
    const double a = degrees * std::numbers::pi / 180.0;
    const Segment across{kMiddle - 80, kMiddle, kMiddle + 80, kMiddle};
    const Segment slanted{kMiddle - 80 * std::cos(a), kMiddle - 80 * std::sin(a), kMiddle + 80 * std::cos(a),
                          kMiddle + 80 * std::sin(a)};
    const core::DibImage image = Strokes({across, slanted}, width);
    const auto cleaned = Convert(image, With(true, 0, 0, 0));
    ASSERT_EQ(cleaned.size(), 4u);
    ExpectOneNodeOf(cleaned, 4, kMiddle, kMiddle, std::max(1.5, width / 4));
    const auto joined = Convert(image, With(false, 0, 30, 0));
    ASSERT_EQ(joined.size(), 2u);
    const double tolerance = std::max(1.5, width / 5);
    for (const Points& line : joined) EXPECT_TRUE(Along(line, across, tolerance) || Along(line, slanted, tolerance));
    EXPECT_NE(Along(joined[0], across, tolerance), Along(joined[1], across, tolerance)) << "one along each stroke";
}

std::vector<CrossingCase> CrossingCases() {
    std::vector<CrossingCase> cases;
    for (const double degrees : {90.0, 60.0, 45.0, 30.0, 20.0})
        for (const double width : {3.0, 7.0, 15.0}) cases.push_back({degrees, width});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AnglesAndWidths, Crossings, ::testing::ValuesIn(CrossingCases()), [](const auto& info) {
    return std::to_string(static_cast<int>(info.param.degrees)) + "deg_" + std::to_string(static_cast<int>(info.param.width)) + "px";
});

// A T: a bar with a stem down from its middle; a Y: three arms from one point. Each is one node
// of three; joined, the T's bar is one straight line and the Y's arms, turning 60 degrees or
// more into each other, stay three.
TEST_F(Junctions, TeesAndWyesAreOneNodeOfThree) {
    for (const double width : {3.0, 9.0, 15.0}) {
        SCOPED_TRACE(width);
        const Segment bar{kMiddle - 80, kMiddle - 40, kMiddle + 80, kMiddle - 40};
        const Segment stem{kMiddle, kMiddle - 40, kMiddle, kMiddle + 80};
        const core::DibImage tee = Strokes({bar, stem}, width);
        const auto plain = Convert(tee, With(true, 0, 0, 0));
        ASSERT_EQ(plain.size(), 3u);
        ExpectOneNodeOf(plain, 3, kMiddle, kMiddle - 40, std::max(1.5, width / 4));
        const auto joined = Convert(tee, With(false, 0, 30, 0));
        ASSERT_EQ(joined.size(), 2u);
        EXPECT_EQ(std::count_if(joined.begin(), joined.end(), [&](const Points& l) { return Along(l, bar, 1.5); }), 1);
        const core::DibImage wye = Strokes({{kMiddle, kMiddle, kMiddle, kMiddle + 80},
                                            {kMiddle, kMiddle, kMiddle - 70, kMiddle - 60},
                                            {kMiddle, kMiddle, kMiddle + 70, kMiddle - 60}},
                                           width);
        const auto arms = Convert(wye, With(false, 0, 30, 0));
        ASSERT_EQ(arms.size(), 3u);
        ExpectOneNodeOf(arms, 3, kMiddle, kMiddle, std::max(1.5, width / 3));
    }
}

// Dashes 18 pixels long with gaps of 12 along lines at several angles, and a line broken by
// cracks of 3, 6 and 9 pixels: bridged across gaps up to 20 pixels they are one polyline along
// the line, across gaps up to 4 the dashes stay apart.
TEST_F(Junctions, DashedAndBrokenLinesBecomeOne) {
    for (const double degrees : {0.0, 30.0, 90.0, 150.0})
        for (const double width : {3.0, 5.0}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(width) + " pixels");
            const double a = degrees * std::numbers::pi / 180.0, ux = std::cos(a), uy = std::sin(a);
            const Segment line{kMiddle - 85 * ux, kMiddle - 85 * uy, kMiddle + 85 * ux, kMiddle + 85 * uy};
            std::vector<Segment> dashes;
            for (double t = -85; t + 18 <= 85; t += 30)
                dashes.push_back({kMiddle + t * ux, kMiddle + t * uy, kMiddle + (t + 18) * ux, kMiddle + (t + 18) * uy});
            const core::DibImage dashed = Strokes(dashes, width);
            const auto bridged = Convert(dashed, With(false, 0, 0, 20));
            ASSERT_EQ(bridged.size(), 1u);
            EXPECT_TRUE(Along(bridged[0], line, 1.5));
            EXPECT_EQ(Convert(dashed, With(false, 0, 0, 4)).size(), dashes.size());
            std::vector<Segment> pieces;
            double from = -85;
            for (const double crack : {3.0, 6.0, 9.0}) {
                pieces.push_back({kMiddle + from * ux, kMiddle + from * uy, kMiddle + (from + 40) * ux, kMiddle + (from + 40) * uy});
                from += 40 + crack + width;  // the gap between the strokes' round ends
            }
            pieces.push_back({kMiddle + from * ux, kMiddle + from * uy, kMiddle + 85 * ux, kMiddle + 85 * uy});
            const auto broken = Convert(Strokes(pieces, width), With(false, 0, 0, 20));
            ASSERT_EQ(broken.size(), 1u);
            EXPECT_TRUE(Along(broken[0], line, 1.5));
        }
}

// An L-shaped stroke with square corners and small bumps, one on its outer corner, one on the
// middle of its top side, each of which thinning turns into a spur: dropped, the L is one line.
TEST_F(Junctions, SpursOfBumpsOnCornersAndSidesAreDropped) {
    for (const double width : {6.0, 12.0})
        for (const int bump : {2, 3, 4}) {
            SCOPED_TRACE(std::to_string(width) + " pixels, bumps of " + std::to_string(bump));
            const core::DibImage ell = Drawn(200, 200, [&](double x, double y) {
                return (x >= 30 && x <= 170 && y >= 30 && y < 30 + width) || (x > 170 - width && x <= 170 && y >= 30 && y <= 170) ||
                       (x > 170 && x <= 170 + bump && y >= 30 - bump && y < 30) || (x >= 100 && x < 100 + bump && y >= 30 - bump && y < 30);
            });
            EXPECT_GT(Convert(ell, With(false, 0, 0, 0)).size(), 1u);
            const auto pruned = Convert(ell, With(false, 1.5, 0, 0));
            ASSERT_EQ(pruned.size(), 1u);
            const double top = 30 + width / 2 - 0.5, right = 170 - width / 2 + 0.5;
            const Segment a{30, top, right, top}, b{right, top, right, 170};
            for (const Point& p : pruned[0]) EXPECT_LE(std::min(a.Distance(p.first, p.second), b.Distance(p.first, p.second)), width / 2);
        }
}

// A crop of the sample drawing with every option on: the lines become far fewer, keep nearly all
// their length, and every vertex stays on the ink (or within two pixels of it, where a node
// moved to where its lines meet).
TEST_F(Junctions, OnAScanCropTheLinesBecomeFewerAndStayOnTheInk) {
    core::DibImage drawing;
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(drawing));
    constexpr int32_t kLeft = 400, kTop = 300, kSide = 400;
    std::vector<uint8_t> ink(static_cast<size_t>(kSide) * kSide);
    core::DibImage crop;
    crop.Create(kSide, kSide, 24);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            drawing.GetPixel(kLeft + x + 1, kTop + y + 1, &r, &g, &b);
            crop.SetPixel(x + 1, y + 1, r, g, b);
            ink[static_cast<size_t>(y) * kSide + x] = std::min({r, g, b}) < 170;
        }
    const auto plain = Convert(crop, TraceSettings{});
    TraceSettings all = With(true, 1.5, 30, 10);
    all.bLineWidths = true;
    all.dArcTolerance = 1.0;
    const auto tidy = Convert(crop, all);
    const auto length = [](const std::vector<Points>& lines) {
        double sum = 0;
        for (const Points& l : lines)
            for (size_t i = 1; i < l.size(); ++i) sum += std::hypot(l[i].first - l[i - 1].first, l[i].second - l[i - 1].second);
        return sum;
    };
    ASSERT_GT(plain.size(), 50u);
    EXPECT_LT(tidy.size(), plain.size() * 6 / 10);
    EXPECT_NEAR(length(tidy), length(plain), 0.1 * length(plain));
    const auto nearInk = [&](double px, double py) {
        for (int32_t y = static_cast<int32_t>(std::floor(py - 2)); y <= std::ceil(py + 2); ++y)
            for (int32_t x = static_cast<int32_t>(std::floor(px - 2)); x <= std::ceil(px + 2); ++x)
                if (x >= 0 && y >= 0 && x < kSide && y < kSide && ink[static_cast<size_t>(y) * kSide + x] &&
                    std::hypot(x - px, y - py) <= 2.0)
                    return true;
        return false;
    };
    for (const Points& line : tidy)
        for (const Point& p : line) EXPECT_TRUE(nearInk(p.first, p.second)) << p.first << "," << p.second;
}

}  // namespace
}  // namespace rastovec::ops

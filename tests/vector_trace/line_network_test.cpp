// The lines' network on lines as the tracer hands them: what nothing touches goes on as it came;
// free ends are bridged only across short gaps that run on along both lines; lines go on through
// a junction into the branch of least turn below the angle; a spur shorter than its factor of
// the stroke width goes and the line it sat on becomes one; the tracer's forks of a one-pixel
// crossing become one node.
#include "tests/vector_trace/trace_fixtures.h"
#include "vector/line_network.h"
#include "vector/stroke_width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace rastovec::vector::testing {
namespace {

// What the network writes on, line by line.
struct Recorder final : TracedLineSink {
    std::vector<Points> lines;
    void WriteLine(PointBuffer& points) override {
        Points line;
        for (size_t i = 0; i < points.x.size(); ++i) line.emplace_back(points.x[i], points.y[i]);
        lines.push_back(std::move(line));
    }
};

template <class Ink = CStrokeWidths>
std::vector<Points> RunNetwork(const std::vector<Points>& in, const NetworkOptions& options, const Ink* ink = nullptr,
                               NetworkReport* report = nullptr) {
    CLineNetwork network(options, ink);
    for (const Points& line : in) {
        PointBuffer points;
        for (const auto& [x, y] : line) points.Add(x, y);
        network.WriteLine(points);
    }
    Recorder out;
    const NetworkReport done = network.Finish(out);
    if (report) *report = done;
    return out.lines;
}

NetworkOptions Everything() {
    NetworkOptions options;
    options.bCleanJunctions = true;
    options.dPruneSpurs = 1.5;
    options.dJoinAngle = 30.0;
    options.dBridgeGaps = 10.0;
    return options;
}

// A straight traced line from (x, y), `length` pixels at `degrees` (y down), its points on
// pixel centres.
Points Ray(double x, double y, double degrees, double length) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {{x, y}, {std::round(x + length * std::cos(a)), std::round(y + length * std::sin(a))}};
}

TEST(LineNetwork, WhatNothingTouchesGoesOnAsItCameInTheSameOrder) {
    const std::vector<Points> in = {
        {{10, 10}, {14, 10}, {14, 14}, {10, 14}, {10, 10}},  // a ring
        {{40, 5}, {60, 25}},                                // a lone stroke
        {{100, 50}, {120, 52}, {140, 50}},                  // another, far from it
        {{7, 90}},                                          // a line of one point
    };
    NetworkReport report;
    EXPECT_EQ(RunNetwork<CStrokeWidths>(in, Everything(), nullptr, &report), in);
    EXPECT_EQ(report.nLinesIn, 4);
    EXPECT_EQ(report.nLinesOut, 4);
}

struct GapCase {
    const char* name;
    double gap;       // from the first line's tip to the second's, along the first
    double lateral;   // the second line's offset across the first
    double turn;      // the second line's direction against the first, degrees
    bool bridged;
    bool bAlongAxes = false;  // only along rows and columns, where the gap's length is exact
};

class Bridging : public ::testing::TestWithParam<GapCase> {};

// Two strokes along `degrees`; the second begins gap pixels on from the first's tip.
TEST_P(Bridging, JoinsOnlyShortGapsThatRunOnAlongBothLines) {
    const GapCase& c = GetParam();
    for (const double degrees : {0.0, 30.0, 90.0, 135.0, 270.0}) {
        if (c.bAlongAxes && std::fmod(degrees, 90.0) != 0.0) continue;
        const double a = degrees * std::numbers::pi / 180.0;
        const double ux = std::cos(a), uy = std::sin(a), nx = -uy, ny = ux;
        const Points first = Ray(100.0, 100.0, degrees, 40.0);
        // The tracer's points are pixel centres.
        const double sx = std::round(100.0 + 40.0 * ux + c.gap * ux + c.lateral * nx);
        const double sy = std::round(100.0 + 40.0 * uy + c.gap * uy + c.lateral * ny);
        const Points second = Ray(sx, sy, degrees + c.turn, 40.0);
        NetworkOptions options;
        options.dBridgeGaps = 10.0;
        const auto out = RunNetwork({first, second}, options);
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(degrees));
        ASSERT_EQ(out.size(), c.bridged ? 1u : 2u);
        if (c.bridged) {
            EXPECT_EQ(out[0], (Points{first[0], first[1], second[0], second[1]}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, Bridging,
                         ::testing::Values(GapCase{"in line", 6, 0, 0, true},
                                           GapCase{"the longest gap", 10, 0, 0, true, true},
                                           GapCase{"a pixel too long", 11, 0, 0, false, true},
                                           GapCase{"too long", 13, 0, 0, false},
                                           GapCase{"a pixel aside", 8, 1, 0, true},
                                           GapCase{"beside", 6, 4, 0, false},
                                           GapCase{"turned 8 degrees", 8, 0, 8, true},
                                           GapCase{"turned 25 degrees", 8, 0, 25, false},
                                           GapCase{"parallel, overlapping", -6, 3, 0, false},
                                           GapCase{"turned back", 6, 0, 180, false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct JunctionCase {
    const char* name;
    std::vector<double> branches;  // directions leaving the node, degrees
    double joinAngle;
    std::vector<std::pair<int, int>> joined;  // branches that go on into each other
};

class ThroughJunctions : public ::testing::TestWithParam<JunctionCase> {};

// Branches 40 pixels long from one node; the lines written are the joined pairs and the
// branches left alone.
TEST_P(ThroughJunctions, GoOnIntoTheBranchOfLeastTurnBelowTheAngle) {
    const JunctionCase& c = GetParam();
    std::vector<Points> in;
    for (const double degrees : c.branches) in.push_back(Ray(50, 50, degrees, 40));
    NetworkOptions options;
    options.dJoinAngle = c.joinAngle;
    const auto out = RunNetwork(in, options);
    ASSERT_EQ(out.size(), c.branches.size() - c.joined.size()) << c.name;
    // The node may move to where the branches' lines meet best, which their ends' rounding to
    // pixel centres puts a little off the drawn node.
    for (const auto& [a, b] : c.joined) {
        const auto through = std::find_if(out.begin(), out.end(), [&, a = a, b = b](const Points& line) {
            return line.size() == 3 && std::hypot(line[1].first - 50, line[1].second - 50) < 1.0 &&
                   ((line[0] == in[a][1] && line[2] == in[b][1]) || (line[0] == in[b][1] && line[2] == in[a][1]));
        });
        EXPECT_NE(through, out.end()) << c.name << ": branches " << a << " and " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Junctions, ThroughJunctions,
    ::testing::Values(JunctionCase{"crossing", {0, 90, 180, 270}, 30, {{0, 2}, {1, 3}}},
                      JunctionCase{"skewed_crossing", {0, 30, 180, 210}, 20, {{0, 2}, {1, 3}}},
                      JunctionCase{"bent_crossing", {0, 95, 172, 270}, 10, {{0, 2}, {1, 3}}},
                      JunctionCase{"bent_beyond_the_angle", {0, 95, 172, 270}, 7, {{1, 3}}},
                      JunctionCase{"tee", {0, 90, 180}, 30, {{0, 2}}},
                      JunctionCase{"wye_below", {90, 210, 340}, 45, {}},
                      JunctionCase{"wye_above", {90, 210, 340}, 55, {{1, 2}}},
                      JunctionCase{"corner_of_two", {0, 90}, 10, {{0, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A bar 9 pixels wide along row 50 with a bump on its top side, and the spur thinning leaves
// from the bar's centre line into the bump; measured on the distance map or on the ink's bits.
class Spurs : public ::testing::Test {
protected:
    void SetUp() override {
        const auto ink = [](int32_t y, uint8_t* cells) {
            for (int32_t x = 0; x < 120; ++x)
                cells[x] = (y >= 46 && y <= 54 && x >= 5 && x <= 115) || (x >= 51 && x <= 55 && y >= 42 && y <= 54);
        };
        ASSERT_TRUE(widths.Build(120, 100, ink));
        ASSERT_TRUE(mask.Build(120, 100, ink));
    }
    const std::vector<Points> lines = {{{10, 50}, {50, 50}}, {{50, 50}, {53, 46}, {53, 44}}, {{50, 50}, {110, 50}}};
    CStrokeWidths widths;
    CInkMask mask;
};

TEST_F(Spurs, ShorterThanTheFactorOfTheWidthTheyGoAndTheLineIsOne) {
    struct Case {
        double factor;
        bool pruned;
    };
    for (const Case c : {Case{1.5, true}, Case{0.9, true}, Case{0.6, false}}) {
        NetworkOptions options;
        options.dPruneSpurs = c.factor;
        NetworkReport onMap, onBits;
        const auto out = RunNetwork(lines, options, &widths, &onMap);
        EXPECT_EQ(RunNetwork(lines, options, &mask, &onBits), out);
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(onMap.nSpursPruned, c.pruned ? 1 : 0);
        EXPECT_EQ(onBits.nSpursPruned, onMap.nSpursPruned);
        if (c.pruned) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].front(), Point(10, 50));
            EXPECT_EQ(out[0].back(), Point(110, 50));
        } else {
            EXPECT_EQ(out.size(), 3u);
        }
    }
    // Without the ink's widths no spur is measured, and none goes.
    NetworkOptions options;
    options.dPruneSpurs = 1.5;
    EXPECT_EQ(RunNetwork(lines, options).size(), 3u);
}

// The distances searched on the ink's bits are the map's, within the map's rounding (1/32 pixel
// up to 10 pixels, 1.75 % beyond), on strokes from 1 to 60 pixels wide.
TEST(InkMask, DistancesAreTheDistanceMaps) {
    const auto ink = [](int32_t y, uint8_t* cells) {
        for (int32_t x = 0; x < 200; ++x)
            cells[x] = (y >= 10 && y < 10 + x / 10 + 1 && x < 100) || std::hypot(x - 150.0, y - 100.0) <= 30.0 ||
                       (std::abs(x - y) <= 3 && y > 100);
    };
    CStrokeWidths widths;
    CInkMask mask;
    ASSERT_TRUE(widths.Build(200, 180, ink));
    ASSERT_TRUE(mask.Build(200, 180, ink));
    int inked = 0;
    for (int32_t y = -1; y <= 180; ++y)
        for (int32_t x = -1; x <= 200; ++x) {
            const double map = widths.Distance(x, y), bits = mask.Distance(x, y);
            inked += bits > 0;
            ASSERT_NEAR(bits, map, std::max(1.0 / 32.0, 0.0175 * map) + 1e-9) << x << "," << y;
        }
    EXPECT_GT(inked, 3000);
}

// A plus of one-pixel lines traces into eight lines: the four pixels beside the centre touch
// three others each and split the lines there.
TEST(LineNetwork, TheTracersForksOfAOnePixelCrossingBecomeOneNode) {
    std::vector<std::string> rows(21, std::string(21, '.'));
    for (int i = 0; i < 21; ++i) rows[10][i] = rows[i][10] = '#';
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    const auto traceWith = [&](const NetworkOptions& options) {
        CLineNetwork network(options);
        core::WindowProgress progress;
        CVectoriser tracer(network, progress);
        EXPECT_EQ(tracer.Vectorise(Picture(rows)), 1);
        Recorder out;
        network.Finish(out);
        return out.lines;
    };
    EXPECT_EQ(traceWith({}).size(), 8u);
    NetworkOptions clean;
    clean.bCleanJunctions = true;
    const auto cleaned = traceWith(clean);
    ASSERT_EQ(cleaned.size(), 4u);
    for (const Points& line : cleaned) {
        const bool atCentre = line.front() == Point(10, 10) || line.back() == Point(10, 10);
        EXPECT_TRUE(atCentre) << line.front().first << "," << line.front().second;
        EXPECT_EQ(line.size(), 2u);
    }
    NetworkOptions join;
    join.dJoinAngle = 20.0;
    const auto joined = traceWith(join);
    ASSERT_EQ(joined.size(), 2u);
    for (const Points& line : joined) {
        ASSERT_EQ(line.size(), 3u);
        EXPECT_EQ(line[1], Point(10, 10));
        EXPECT_NEAR(std::hypot(line[0].first - line[2].first, line[0].second - line[2].second), 20.0, 1e-9);
    }
}

// A batch of lines through line output's worker threads gives the polylines, arcs and
// statistics that the same lines give one at a time: pixel circles, arcs and zig-zags.
TEST(LineOutputBatch, IsLineByLine) {
    std::vector<PointBuffer> lines;
    for (int i = 0; i < 600; ++i) {
        PointBuffer line;
        const double r = 5 + i % 40, cx = 100 + i, cy = 80;
        const int steps = i % 3 == 2 ? 24 : 72;
        const double sweep = i % 3 == 0 ? 2 * std::numbers::pi : std::numbers::pi * (0.3 + 0.01 * (i % 50));
        for (int k = 0; k <= steps; ++k) {
            const double a = sweep * k / steps;
            line.Add(std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a)) + (i % 3 == 2 ? k % 2 : 0));
        }
        lines.push_back(std::move(line));
    }
    struct Run {
        PolylineCollector collector;
        std::vector<std::unique_ptr<PolylineCurves>> curves;
        explicit Run(LineOutputOptions options) { collector.options = options; }
    };
    const LineOutputOptions options{true, true, 1.2, 1.0};
    Run single(options), batch(options);
    const auto sink = [](Run& run) {
        CLineOutput output = run.collector.Output();
        output.SetCurvesSink([&run](std::unique_ptr<PolylineCurves> c) {
            run.curves.resize(run.collector.polylines.size());
            run.curves.back() = std::move(c);
        });
        return output;
    };
    {
        CLineOutput output = sink(single);
        for (PointBuffer line : lines) output.WriteLine(line);
    }
    {
        CLineOutput output = sink(batch);
        std::vector<PointBuffer> copy = lines;
        output.WriteLines(copy);
    }
    EXPECT_EQ(AsPoints(batch.collector.polylines), AsPoints(single.collector.polylines));
    EXPECT_EQ(batch.collector.nLinesRemaining, single.collector.nLinesRemaining);
    EXPECT_EQ(batch.collector.nLinesSaved, single.collector.nLinesSaved);
    ASSERT_EQ(batch.curves.size(), single.curves.size());
    size_t withArcs = 0;
    for (size_t i = 0; i < single.curves.size(); ++i) {
        ASSERT_EQ(static_cast<bool>(batch.curves[i]), static_cast<bool>(single.curves[i])) << i;
        if (!single.curves[i]) continue;
        ++withArcs;
        ASSERT_EQ(batch.curves[i]->pieces.size(), single.curves[i]->pieces.size()) << i;
        for (size_t k = 0; k < single.curves[i]->pieces.size(); ++k) {
            EXPECT_EQ(batch.curves[i]->pieces[k].kind, single.curves[i]->pieces[k].kind);
            EXPECT_EQ(batch.curves[i]->pieces[k].dRadius, single.curves[i]->pieces[k].dRadius);
        }
    }
    EXPECT_GT(withArcs, 100u);
}

}  // namespace
}  // namespace rastovec::vector::testing

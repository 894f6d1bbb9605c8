// Line output: signed distance, moving a point to a distance, smoothing of lone spikes,
// chord reduction with its alternate narrowing and mean test, compaction, and the statistics.
#include "vector/line_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rastovec::vector {
namespace {

PointBuffer Line(std::initializer_list<LinePoint> points) {
    PointBuffer b;
    for (const LinePoint& p : points) b.Add(p.x, p.y);
    return b;
}

void ExpectPoints(const PointBuffer& b, std::initializer_list<LinePoint> expected, double eps = 1e-12) {
    ASSERT_EQ(b.x.size(), expected.size());
    size_t i = 0;
    for (const LinePoint& p : expected) {
        EXPECT_NEAR(b.x[i], p.x, eps) << "point " << i;
        EXPECT_NEAR(b.y[i], p.y, eps) << "point " << i;
        ++i;
    }
}

TEST(LineSignedDistance, SignFollowsTheNormalAndCoincidentEndsGivePlainDistance) {
    // Chord from (0,0) to (2,0): the normal (-dy, dx) points to +y (down on the screen).
    EXPECT_DOUBLE_EQ(SignedDistance({0, 0}, {1, 1}, {2, 0}), 1.0);
    EXPECT_DOUBLE_EQ(SignedDistance({0, 0}, {1, -3}, {2, 0}), -3.0);
    EXPECT_NEAR(SignedDistance({0, 0}, {1, 0}, {2, 1}), -1 / std::sqrt(5.0), 1e-15);
    EXPECT_DOUBLE_EQ(SignedDistance({1, 1}, {4, 5}, {1, 1}), 5.0);
    EXPECT_DOUBLE_EQ(SignedDistance({1, 1}, {1, 1}, {1.000001, 1}), 0.0);
}

TEST(LineMovePoint, KeepsTheProjectionAndSetsTheSignedDistance) {
    LinePoint p{3, 7};
    MovePointToDistance(-1.5, {0, 1}, p, {4, 4});
    EXPECT_NEAR(SignedDistance({0, 1}, p, {4, 4}), -1.5, 1e-12);
    // Same projection on the chord's direction as before: (3,7)·(0.8,0.6) = 6.6.
    EXPECT_NEAR(p.x * 0.8 + p.y * 0.6, 6.6, 1e-12);
}

TEST(LineMovePoint, CoincidentEndsMoveAlongTheRayOrOntoTheEnd) {
    LinePoint p{4, 5};
    MovePointToDistance(2.5, {1, 1}, p, {1, 1});
    EXPECT_NEAR(p.x, 1 + 3 * 0.5, 1e-12);
    EXPECT_NEAR(p.y, 1 + 4 * 0.5, 1e-12);
    LinePoint q{4, 5};
    MovePointToDistance(0.0000001, {1, 1}, q, {1, 1});
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 1);
    // A point on the end itself has no ray: it stays there rather than becoming NaN.
    LinePoint r{1, 1};
    MovePointToDistance(2, {1, 1}, r, {1, 1});
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 1);
}

TEST(LineSmooth, ZigZagSpikesMoveHalfwayToTheChordOfTheirOriginalNeighbours) {
    PointBuffer b = Line({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
    SmoothLine(b);
    ExpectPoints(b, {{0, 0}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0}});
}

TEST(LineSmooth, BumpMovesAllThreeInteriorPoints) {
    PointBuffer b = Line({{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}});
    SmoothLine(b);
    // (1,0) sits -1/sqrt(5) from the chord (0,0)-(2,1); half of that towards the chord.
    ExpectPoints(b, {{0, 0}, {0.9, 0.2}, {2, 0.5}, {3.1, 0.2}, {4, 0}});
}

TEST(LineSmooth, OnlySpikesAgainstBothNeighboursMove) {
    // A steady bend (deviations all of one sign) is no spike.
    PointBuffer b = Line({{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}});
    const PointBuffer before = b;
    SmoothLine(b);
    EXPECT_EQ(b.x, before.x);
    EXPECT_EQ(b.y, before.y);
}

TEST(LineSmooth, ThreePointsNeverFourAlways) {
    PointBuffer three = Line({{0, 0}, {1, 1}, {2, 0}});
    SmoothLine(three);
    ExpectPoints(three, {{0, 0}, {1, 1}, {2, 0}});
    PointBuffer four = Line({{0, 0}, {1, 1}, {2, 0}, {3, 0}});
    SmoothLine(four);
    EXPECT_NE(four.y[1], 1.0);
}

struct ReduceCase {
    const char* name;
    double tolerance;
    std::vector<LinePoint> in;
    std::vector<LinePoint> out;
};

const ReduceCase kReduceCases[] = {
    {"StraightRunKeepsItsEnds", 1.2, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 0}, {4, 0}}},
    // (0,4) fails on (2,0) at 1.41; (0,3) fails the mean test (0.447 > 0.4); (1,3) passes.
    {"CornerFailsDistanceThenMeanThenPasses",
     1.2,
     {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}},
     {{0, 0}, {1, 0}, {2, 1}, {2, 2}}},
    // The whole-ring chord has no length and every shorter chord fails.
    {"SquareRingKeepsEverything",
     1.2,
     {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}},
     {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}},
    {"TwoPointsUnchanged", 1.2, {{0, 0}, {5, 5}}, {{0, 0}, {5, 5}}},
    // All within t but all to one side: the whole chord fails the mean test (2.7 / 4 = 0.675
    // is more than t / 3 = 0.4); the window (0, 3) passes.
    {"OneSidedPointsFailTheMeanTestOfTheWholeChord",
     1.2,
     {{0, 0}, {1, 0.9}, {2, 0.9}, {3, 0.9}, {4, 0}},
     {{0, 0}, {3, 0.9}, {4, 0}}},
    {"PointsOnBothSidesCancelInTheMean", 1.2, {{0, 0}, {1, 0.9}, {2, -0.9}, {3, 0.9}, {4, 0}}, {{0, 0}, {4, 0}}},
};

class LineReduce : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(LineReduce, KeepsExactlyThePointsTheChordTestsLeave) {
    const ReduceCase& c = GetParam();
    PointBuffer b;
    for (const LinePoint& p : c.in) b.Add(p.x, p.y);
    const int32_t removed = ReduceLine(b, c.tolerance);
    EXPECT_EQ(removed, static_cast<int32_t>(c.in.size() - c.out.size()));
    ASSERT_EQ(b.x.size(), c.out.size());
    for (size_t i = 0; i < c.out.size(); ++i) {
        EXPECT_EQ(b.x[i], c.out[i].x) << i;
        EXPECT_EQ(b.y[i], c.out[i].y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineReduce, ::testing::ValuesIn(kReduceCases),
                         [](const ::testing::TestParamInfo<ReduceCase>& info) { return info.param.name; });

TEST(LineReduceNarrowing, OddWindowsShrinkFromTheLeftEvenOnesFromTheRight) {
    // Window (0,5) fails at its middle, so it narrows: (1,5) [odd: left], then (1,4) [even:
    // right], which passes. Then (0,1) and (4,5) are trivial. A narrowing from the other side
    // first would keep (4,...) instead of (1,...).
    PointBuffer b = Line({{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 0}});
    EXPECT_EQ(ReduceLine(b, 1.2), 2);
    ExpectPoints(b, {{0, 0}, {1, 2}, {4, 2}, {5, 0}});
}

TEST(LineReduceLong, ZigZagBeyondTheToleranceKeepsEveryPoint) {
    // Every chord over more than one segment has a point 5 pixels off.
    PointBuffer b;
    for (int i = 0; i < 20000; ++i) b.Add(i, (i % 2) * 5.0);
    EXPECT_EQ(ReduceLine(b, 1.2), 0);
    EXPECT_EQ(b.x.size(), 20000u);
}

TEST(LineWriteLine, CountsSegmentsRemainingAndPointsSaved) {
    int32_t remaining = 0, saved = 0;
    std::vector<int32_t> counts;
    const AddPolylineFn add = [&](const PointList& p) {
        counts.push_back(p.nCount);
        return 1;
    };
    PointBuffer run = Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    EXPECT_EQ(WriteLine(run, {true, true, 1.2}, remaining, saved, add), 1);
    EXPECT_EQ(saved, 3);
    EXPECT_EQ(remaining, 1);
    PointBuffer corner = Line({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    WriteLine(corner, {false, true, 1.2}, remaining, saved, add);
    EXPECT_EQ(saved, 4);
    EXPECT_EQ(remaining, 1 + 3);
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 4}));
}

TEST(LineWriteLine, WithoutReductionNothingIsSavedAndEverySegmentRemains) {
    int32_t remaining = 0, saved = 0;
    PointBuffer run = Line({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
    WriteLine(run, {true, false, 1.2}, remaining, saved, nullptr);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(remaining, 4);
    EXPECT_EQ(run.y[1], 0.5);  // smoothed all the same
}

TEST(LineWriteLine, SmoothingComesBeforeReduction) {
    // Smoothed, the zig-zag's points lie 0.5 off and reduction drops two of them; unsmoothed,
    // every point is a whole pixel off and all of them stay.
    int32_t remaining = 0, saved = 0;
    PointBuffer a = Line({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
    WriteLine(a, {true, true, 0.6}, remaining, saved, nullptr);
    PointBuffer b = Line({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
    WriteLine(b, {false, true, 0.6}, remaining, saved, nullptr);
    EXPECT_EQ(a.x.size(), 3u);
    EXPECT_EQ(b.x.size(), 5u);
}

}  // namespace
}  // namespace rastovec::vector

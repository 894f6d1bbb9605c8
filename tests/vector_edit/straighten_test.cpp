// Mean direction, the straight-line candidate test and the conversion to a straight line, on
// shapes whose leg bearings are worked out by hand.
#include "vector/straighten.h"

#include "tests/vector_edit/edit_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rastovec::vector {
namespace {

using test::MakePolyline;
using test::VerticesOf;
using test::XY;

// The mean is compared only in rows where one can be formed; in the others it is a placeholder.
struct MeanCase {
    const char* what;
    std::vector<XY> vertices;  // list order
    bool formed;
    double mean;
};

TEST(MeanDirection, LengthWeightedLegBearingsAveragedAsPlainNumbers) {
    const double root109 = std::sqrt(109.0);
    const MeanCase cases[] = {
        {"straight to the right: legs 90, 90", {{0, 0}, {5, 0}, {10, 0}}, true, 90.0},
        {"an L of equal legs: 90 then 180", {{0, 0}, {10, 0}, {10, 10}}, true, 135.0},
        {"legs 354 and 6 average to 180, not 0", {{0, 20}, {-1, 10}, {0, 0}}, true, 180.0},
        // Legs 90 (length 10) and 107 (length sqrt 109).
        {"a slight bend", {{0, 0}, {10, 0}, {20, 3}}, true, (root109 * 107 + 10 * 90) / (10 + root109)},
        // Legs 90 (length 30) and 180 (length 10): (10 * 180 + 30 * 90) / 40.
        {"each bearing weighted by its own leg", {{0, 0}, {30, 0}, {30, 10}}, true, 112.5},
        // Runs of three: (90, 180) -> 135 and (180, 270) -> 225.
        {"mean over two runs", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 180.0},
        // Runs (0,0)(0,0)(5,0) and (0,0)(5,0)(5,0): one leg of length 0 each, both 90.
        {"one zero leg per run", {{0, 0}, {0, 0}, {5, 0}, {5, 0}}, true, 90.0},
        {"a run with two zero legs", {{0, 0}, {5, 0}, {5, 0}, {5, 0}}, false, 0.0},
        {"two vertices", {{0, 0}, {5, 0}}, false, 0.0},
        {"one vertex", {{3, 3}}, false, 0.0},
        {"no vertices", {}, false, 0.0},
    };
    for (const MeanCase& c : cases) {
        const auto polyline = MakePolyline(1, c.vertices);
        // No average of bearings from 0 to 360 can be negative, so a surviving -1 proves that a
        // refused call did not write to the output.
        double mean = -1.0;
        EXPECT_EQ(MeanDirection(*polyline, &mean), c.formed) << c.what;
        if (c.formed)
            EXPECT_NEAR(mean, c.mean, 1e-9) << c.what;
        else
            EXPECT_EQ(mean, -1.0) << c.what << ": the mean is left alone";
    }
}

// This pins the bend to a literal number, independent of the formula in the table: (10 * 90 +
// 10.440 * 107) / 20.440 = 98.683.
TEST(MeanDirection, SlightBendIsAboutNinetyEightPointSixEight) {
    const auto polyline = MakePolyline(1, {{0, 0}, {10, 0}, {20, 3}});
    double mean = 0.0;
    ASSERT_TRUE(MeanDirection(*polyline, &mean));
    EXPECT_NEAR(mean, 98.683, 0.001);
}

struct CandidateCase {
    const char* what;
    std::vector<XY> vertices;
    float tolerance;
    bool candidate;
};

TEST(IsStraightCandidate, ChordWithinToleranceOfTheMean) {
    const CandidateCase cases[] = {
        {"straight, chord 90 = mean", {{0, 0}, {5, 0}, {10, 0}}, 30.0f, true},
        {"straight at tolerance 0", {{0, 0}, {5, 0}, {10, 0}}, 0.0f, true},
        {"L: chord 135 = mean 135", {{0, 0}, {10, 0}, {10, 10}}, 0.0f, true},
        {"nearly straight up: chord 0, mean 180", {{0, 20}, {-1, 10}, {0, 0}}, 30.0f, false},
        {"nearly straight up at tolerance 180", {{0, 20}, {-1, 10}, {0, 0}}, 180.0f, true},
        {"slight bend, difference 0.32", {{0, 0}, {10, 0}, {20, 3}}, 30.0f, true},
        {"slight bend at tolerance 0.3", {{0, 0}, {10, 0}, {20, 3}}, 0.3f, false},
        {"slight bend at tolerance 0.33", {{0, 0}, {10, 0}, {20, 3}}, 0.33f, true},
        // Mean 112.5, chord 108: the difference 4.5 is within a tolerance of 4.5 exactly.
        {"difference equal to the tolerance", {{0, 0}, {30, 0}, {30, 10}}, 4.5f, true},
        {"difference just beyond the tolerance", {{0, 0}, {30, 0}, {30, 10}}, 4.4f, false},
        {"two vertices are already straight", {{0, 0}, {7, 3}}, 360.0f, false},
        {"no mean can be formed", {{0, 0}, {5, 0}, {5, 0}, {5, 0}}, 360.0f, false},
        {"one vertex", {{1, 1}}, 360.0f, false},
    };
    for (const CandidateCase& c : cases) {
        const auto polyline = MakePolyline(1, c.vertices);
        EXPECT_EQ(IsStraightCandidate(*polyline, c.tolerance), c.candidate) << c.what;
    }
}

// Stands in for the receiver of new polylines, counting calls and keeping what it builds from the
// points. The returned function holds a pointer to this object, so the object must outlive it and
// stay in place.
struct Added {
    int calls = 0;
    PolylineArray polylines;
    AddPolylineWithIdFn Fn() {
        return [this](int32_t id, const PointList& points) {
            ++calls;
            polylines.push_back(std::make_unique<CPolyline>(id, points));
            return 1;
        };
    }
};

// The old polyline runs from (3, 0) over (3, 4) to (0, 0). Only its ends survive, in swapped
// order, because the constructor puts each input point in front. Length and extent must be worked
// out afresh: 3 instead of 4 + 5 = 9, and no height left from the dropped corner.
TEST(ConvertToStraight, NewPolylineRunsFromTheOldLastVertexToTheOldFirst) {
    auto old = MakePolyline(7, {{3, 0}, {3, 4}, {0, 0}});
    Added added;
    EXPECT_EQ(ConvertToStraight(*old, added.Fn()), 1);
    EXPECT_TRUE(old->Vertices().empty()) << "the old vertices are released";
    // Stops the test here if nothing was added, since the next line reads element 0.
    ASSERT_EQ(added.calls, 1);
    const CPolyline& line = *added.polylines[0];
    EXPECT_EQ(line.m_nID, 7);
    EXPECT_EQ(VerticesOf(line), (std::vector<XY>{{0, 0}, {3, 0}}));
    EXPECT_EQ(line.m_nNodes, 2);
    EXPECT_DOUBLE_EQ(line.m_dLength, 3.0);
    EXPECT_EQ(line.m_dLabelX, 0.0);
    EXPECT_EQ(line.m_dLabelY, 0.0);
    EXPECT_EQ(line.m_dMinX, 0.0);
    EXPECT_EQ(line.m_dMaxX, 3.0);
    EXPECT_EQ(line.m_dMinY, 0.0);
    EXPECT_EQ(line.m_dMaxY, 0.0);
    // The front vertex carries 2 because it was the second point handed to the constructor.
    EXPECT_EQ(line.Vertices().front().nIndex, 2);
}

TEST(ConvertToStraight, ConvertingAStraightLineAgainReversesIt) {
    auto old = MakePolyline(2, {{1, 1}, {4, 5}});
    Added added;
    ConvertToStraight(*old, added.Fn());
    EXPECT_EQ(VerticesOf(*added.polylines[0]), (std::vector<XY>{{4, 5}, {1, 1}}));
}

// With one vertex, first and last are the same, so the result is a segment of zero length rather
// than a refusal.
TEST(ConvertToStraight, SingleVertexGivesTheSamePointTwice) {
    auto old = MakePolyline(4, {{2, 9}});
    Added added;
    EXPECT_EQ(ConvertToStraight(*old, added.Fn()), 1);
    EXPECT_EQ(VerticesOf(*added.polylines[0]), (std::vector<XY>{{2, 9}, {2, 9}}));
}

// Without a first or last vertex there is nothing to build from: the result is 0 and the add
// function is not called.
TEST(ConvertToStraight, PolylineWithoutVerticesIsLeftAlone) {
    auto old = MakePolyline(5, {});
    Added added;
    EXPECT_EQ(ConvertToStraight(*old, added.Fn()), 0);
    EXPECT_EQ(added.calls, 0);
}

}  // namespace
}  // namespace rastovec::vector

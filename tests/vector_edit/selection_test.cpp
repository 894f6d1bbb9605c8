// FindNearestPolyline: no distance limit, ties to the later polyline, and polylines that give
// no distance passed over.
#include "vector/selection.h"

#include "tests/vector_edit/edit_test_util.h"

#include <gtest/gtest.h>

namespace rastovec::vector {
namespace {

using test::MakePolyline;

// An empty array and polylines with fewer than two vertices end the same way. The lone vertex lies
// exactly on the click, but without a segment there is nothing to measure.
TEST(FindNearestPolyline, NothingToPickGivesTheNoHitValue) {
    PolylineArray none;
    EXPECT_EQ(FindNearestPolyline(none, 5, 5), -999);
    PolylineArray singles;
    singles.push_back(MakePolyline(1, {{5, 5}}));
    singles.push_back(MakePolyline(2, {}));
    EXPECT_EQ(FindNearestPolyline(singles, 5, 5), -999) << "single vertices are never picked";
}

// The far clicks fall outside the ends of the lines, so end vertices decide: (10, 50) for the
// first, (0, 0) for the second. The last click is 4 from polyline 3.
TEST(FindNearestPolyline, FarClickStillPicksTheNearest) {
    PolylineArray polylines;
    polylines.push_back(MakePolyline(1, {{0, 0}, {10, 0}}));
    polylines.push_back(MakePolyline(2, {{0, 50}, {10, 50}}));
    polylines.push_back(MakePolyline(3, {{0, 20}, {10, 20}}));
    EXPECT_EQ(FindNearestPolyline(polylines, 5000, 4000), 2);
    EXPECT_EQ(FindNearestPolyline(polylines, -3000, -3000), 1);
    EXPECT_EQ(FindNearestPolyline(polylines, 5, 24), 3);
}

// Polylines 8 and 3 are both 5 away. The result is an id, not a position, and 3 being the smaller
// id shows that array order settles the tie.
TEST(FindNearestPolyline, TieGoesToTheLaterPolyline) {
    PolylineArray polylines;
    polylines.push_back(MakePolyline(8, {{0, 0}, {10, 0}}));
    polylines.push_back(MakePolyline(3, {{0, 10}, {10, 10}}));
    polylines.push_back(MakePolyline(6, {{40, 40}, {50, 40}}));
    EXPECT_EQ(FindNearestPolyline(polylines, 5, 5), 3);
    // The same line twice: the second copy wins.
    PolylineArray twins;
    twins.push_back(MakePolyline(1, {{0, 0}, {10, 0}}));
    twins.push_back(MakePolyline(2, {{0, 0}, {10, 0}}));
    EXPECT_EQ(FindNearestPolyline(twins, 5, 1), 2);
}

TEST(FindNearestPolyline, SingleVertexBesideTheClickIsPassedOver) {
    PolylineArray polylines;
    polylines.push_back(MakePolyline(1, {{0, 100}, {10, 100}}));
    polylines.push_back(MakePolyline(2, {{5, 5}}));
    EXPECT_EQ(FindNearestPolyline(polylines, 5, 5), 1);
}

// A distance of 0 has to count as a measured value; otherwise polyline 5, 3 away, would win.
TEST(FindNearestPolyline, ZeroDistanceIsAHit) {
    PolylineArray polylines;
    polylines.push_back(MakePolyline(4, {{0, 0}, {10, 0}}));
    polylines.push_back(MakePolyline(5, {{0, 3}, {10, 3}}));
    EXPECT_EQ(FindNearestPolyline(polylines, 4, 0), 4);
}

}  // namespace
}  // namespace rastovec::vector

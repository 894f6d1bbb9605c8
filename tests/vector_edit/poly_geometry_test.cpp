// CPolyGeometry: point distance and bearing, the segment band, the distance to a line and
// the distance to a polyline, with expected values worked out by hand from the rules.
#include "vector/poly_geometry.h"

#include "tests/vector_edit/edit_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rastovec::vector {
namespace {

using test::MakePolyline;
using test::XY;

struct BearingCase {
    double x1, y1, x2, y2;
    double expected;
};

TEST(PolyGeometryPointBearing, WholeDegreesWithTheYAxisAsGiven) {
    // atan2(y2 - y1, x2 - x1) in degrees (factor 180 / 3.142), rounded, then (450 - a) mod 360.
    const BearingCase cases[] = {
        {0, 0, 1, 0, 90},     // atan2 0
        {0, 0, 0, 1, 0},      // +y (down on the screen) is 0: the axis is not turned over
        {0, 0, 0, -1, 180},   // -90 rounds to -90
        {0, 0, -1, 0, 270},   // 179.97 rounds to 180
        {2, 2, 2, 2, 90},     // one point twice: atan2(0, 0) = 0
        {0, 0, -58, 59, 316}, // 134.49 with 180 / 3.142 rounds to 134 (180 / pi would give 135)
        {5, 5, 8, 2, 135},    // -45 exactly (times 0.99987) rounds to -45
    };
    const CPolyGeometry g;
    for (const BearingCase& c : cases)
        EXPECT_EQ(g.PointBearing(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x2 - c.x1 << "," << c.y2 - c.y1;
}

TEST(PolyGeometryPointDistance, EuclideanDistance) {
    const CPolyGeometry g;
    EXPECT_DOUBLE_EQ(g.PointDistance(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(g.PointDistance(-2, -3, 1, 1), 5.0);
    EXPECT_DOUBLE_EQ(g.PointDistance(1.5, 1.5, 1.5, 1.5), 0.0);
    EXPECT_DOUBLE_EQ(g.PointDistance(0, 0, 1, 1), std::sqrt(2.0));
}

struct BandCase {
    const char* what;
    GeoPoint a, b, p;
    bool inside;
};

TEST(PolyGeometryIsWithinSegmentBand, TrueOnlyWhenBothEndAnglesAreAcute) {
    const BandCase cases[] = {
        // d1 = |59 - 90| = 31, d2 = |301 - 270| = 31.
        {"beside the middle", {0, 0}, {10, 0}, {5, 3}, true},
        // d2 = |34 - 270| = 236: obtuse at B.
        {"beyond the far end", {0, 0}, {10, 0}, {12, 3}, false},
        // d1 = |326 - 90| = 236: obtuse at A.
        {"before the near end", {0, 0}, {10, 0}, {-2, 3}, false},
        // d2 = |0 - 270| = 270 exactly: not acute.
        {"square above the far end", {0, 0}, {10, 0}, {10, 5}, false},
        // d1 = |180 - 90| = 90 exactly: not acute.
        {"square above the near end", {0, 0}, {10, 0}, {0, -4}, false},
        // d1 = |329 - 0| = 329, beyond 270, counts as acute; d2 = |211 - 180| = 31.
        {"difference across north", {0, 0}, {0, 10}, {-3, 5}, true},
        // A zero-length segment: both bearings along it are 90.
        {"coincident ends, point to the east", {4, 4}, {4, 4}, {6, 4}, true},
        {"coincident ends, point to the west", {4, 4}, {4, 4}, {2, 4}, false},
    };
    const CPolyGeometry g;
    for (const BandCase& c : cases) EXPECT_EQ(g.IsWithinSegmentBand(c.a, c.b, c.p), c.inside) << c.what;
}

struct LineCase {
    const char* what;
    GeoPoint a, b, p;
    double expected;
};

TEST(PolyGeometryDistanceToLine, PerpendicularDistanceToTheInfiniteLine) {
    const LineCase cases[] = {
        {"above a horizontal line", {0, 0}, {10, 0}, {5, 3}, 3.0},
        {"beyond the segment, still to the line", {0, 0}, {10, 0}, {12, 3}, 3.0},
        {"on the line", {0, 0}, {10, 0}, {7, 0}, 0.0},
        // L^2 = 25, d1^2 = 25, d2^2 = 50: the foot is at A, the distance is |AP|.
        {"slanted line, foot at A", {0, 0}, {3, 4}, {4, -3}, 5.0},
        // L^2 = 16, d1^2 = 2, d2^2 = 10: foot 1 from A, distance sqrt(2 - 1).
        {"slanted point", {0, 0}, {4, 0}, {1, 1}, 1.0},
        {"coincident ends give no line", {2, 3}, {2, 3}, {5, 5}, kNoHitDistance},
    };
    const CPolyGeometry g;
    for (const LineCase& c : cases) EXPECT_NEAR(g.DistanceToLine(c.a, c.b, c.p), c.expected, 1e-12) << c.what;
}

struct PolylineCase {
    const char* what;
    std::vector<XY> vertices;  // list order
    GeoPoint p;
    double expected;
};

TEST(PolyGeometryPolylineDistance, SmallestSegmentValue) {
    const PolylineCase cases[] = {
        {"no vertices", {}, {1, 1}, kNoHitDistance},
        {"a single vertex is never measured", {{1, 1}}, {1, 1}, kNoHitDistance},
        {"beside the middle: perpendicular", {{0, 0}, {10, 0}}, {5, 3}, 3.0},
        {"beside the end: to the nearer end vertex", {{0, 0}, {10, 0}}, {13, 4}, 5.0},
        // First segment: outside its band, nearer end (10,0) at sqrt(34); second: 3.
        {"the nearer of two segments", {{0, 0}, {10, 0}, {10, 10}}, {13, 5}, 3.0},
        // The zero-length first segment is in its band and gives no value; the second gives 2.
        {"zero-length segment left out", {{0, 0}, {0, 0}, {10, 0}}, {5, 2}, 2.0},
        {"zero-length segment last", {{10, 0}, {0, 0}, {0, 0}}, {5, 2}, 2.0},
        // West of the doubled vertex both segments fall back to their ends.
        {"zero-length segment seen from outside", {{0, 0}, {0, 0}, {10, 0}}, {-5, 2}, std::sqrt(29.0)},
        {"only a zero-length segment, point in its band", {{4, 4}, {4, 4}}, {6, 4}, kNoHitDistance},
        {"only a zero-length segment, point outside", {{4, 4}, {4, 4}}, {2, 4}, 2.0},
    };
    const CPolyGeometry g;
    for (const PolylineCase& c : cases) {
        const auto polyline = MakePolyline(1, c.vertices);
        EXPECT_NEAR(g.PolylineDistance(*polyline, c.p), c.expected, 1e-12) << c.what;
    }
}

TEST(PolyGeometryPolylineDistance, WalksTheVerticesInListOrder) {
    // The same points in either order give the same distance: the walk pairs neighbours.
    const CPolyGeometry g;
    const auto forward = MakePolyline(1, {{0, 0}, {10, 0}, {10, 10}});
    const auto backward = MakePolyline(2, {{10, 10}, {10, 0}, {0, 0}});
    EXPECT_NEAR(g.PolylineDistance(*forward, {4, 6}), g.PolylineDistance(*backward, {4, 6}), 1e-12);
    EXPECT_NEAR(g.PolylineDistance(*forward, {4, 6}), 6.0, 1e-12);
}

}  // namespace
}  // namespace rastovec::vector

// Bearing and DirectionSector take any double: NaN, infinities and huge values give a whole
// bearing 0 ... 359 and a sector 1 ... 8 without undefined behaviour (the sanitizer build
// watches the integer conversions), and a polyline of huge coordinates has defined directions.
#include "vector/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rastovec::vector {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

TEST(BearingLimits, AnyLegHasAWholeBearing) {
    struct Case {
        double dy, dx, bearing;
    } cases[] = {
        {kNaN, 1, 90},     {1, kNaN, 90},      {kNaN, kNaN, 90},  {-kNaN, 0, 90},  // no angle: as a zero leg
        {kInf, kInf, 45},  {kInf, 0, 0},       {-kInf, 0, 180},   {0, kInf, 90},
        {0, -kInf, 270},   {-0.0, -kInf, 270}, {-kInf, -kInf, 225},
        {kMax, 1e-308, 0}, {-kMax, -kMax, 225}, {1e-320, 1, 90},  {kMax, -kMax, 315},
    };
    for (const Case& c : cases) EXPECT_EQ(Bearing(c.dy, c.dx), c.bearing) << c.dy << "," << c.dx;
}

TEST(DirectionSectorLimits, AnyDoubleHasASector) {
    struct Case {
        double bearing;
        int sector;
    } cases[] = {{kNaN, 1}, {-kNaN, 1}, {kInf, 1}, {-kInf, 1}, {1e300, 1}, {-1e300, 1}, {-0.0, 1},
                 {337.6, 1}, {22.50001, 2}, {200, 5}, {std::nextafter(337.5, 0.0), 8}};
    for (const Case& c : cases) EXPECT_EQ(DirectionSector(c.bearing), c.sector) << c.bearing;
}

TEST(DirectionLimits, PolylineOfHugeCoordinatesHasDefinedDirections) {
    // Differences of these coordinates overflow to infinity; the directions stay defined.
    const double x[] = {-kMax, kMax, kMax};
    const double y[] = {kMax, -kMax, kMax};
    const CPolyline p(1, PointList{x, y, 3});
    const Direction begin = p.GetBeginDirection();  // from (max, max) to (max, -max): up
    const Direction end = p.GetEndDirection();      // from (max, -max) to (-max, max): down-left
    EXPECT_EQ(begin.dBearing, 0);
    EXPECT_EQ(begin.nSector, 1);
    EXPECT_EQ(end.dBearing, 225);
    EXPECT_EQ(end.nSector, 6);
    EXPECT_TRUE(std::isinf(p.m_dLength));
}

}  // namespace
}  // namespace rastovec::vector

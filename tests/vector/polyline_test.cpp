// CPolyline construction, directions, bearings and sectors, and its clone.
#include "vector/polyline.h"

#include "vector/arc_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace rastovec::vector {
namespace {

// Points are added in the order given, so expectations below must allow for the constructor
// putting the last one first. The buffer dies on return, so the polyline has to hold vertices of
// its own.
CPolyline Make(int id, const std::vector<std::pair<double, double>>& pts) {
    PointBuffer b;
    for (auto [x, y] : pts) b.Add(x, y);
    return CPolyline(id, b.View());
}

TEST(CPolyline, ConstructionReversesThePointsAndMeasuresThem) {
    const CPolyline p = Make(7, {{0, 0}, {3, 4}, {3, 0}});
    EXPECT_EQ(p.m_nID, 7);
    EXPECT_EQ(p.m_nNodes, 3);
    // The two legs measure 5 and 4: (0,0) to (3,4), then (3,4) to (3,0).
    EXPECT_DOUBLE_EQ(p.m_dLength, 9.0);
    EXPECT_EQ(p.m_dLabelX, 3);
    EXPECT_EQ(p.m_dLabelY, 4);
    EXPECT_EQ(p.m_dMinX, 0);
    EXPECT_EQ(p.m_dMinY, 0);
    EXPECT_EQ(p.m_dMaxX, 3);
    EXPECT_EQ(p.m_dMaxY, 4);
    std::vector<std::tuple<int, double, double>> got;
    for (const Vertex& v : p.Vertices()) got.emplace_back(v.nIndex, v.x, v.y);
    // Each nIndex is the point's input position counted from 1, so the indices fall from 3 to 1
    // along the vertex list.
    EXPECT_EQ(got, (std::vector<std::tuple<int, double, double>>{{3, 3, 0}, {2, 3, 4}, {1, 0, 0}}));
    // Both directions follow vertex order with y turned over, since y grows downwards. The first
    // leg, (3,0) to (3,4), gives dy -4 and dx 0, hence 180. The last, (3,4) to (0,0), gives dy 4
    // and dx -3: atan2 rounds to 127, and 450 - 127 = 323.
    EXPECT_EQ(p.GetBeginDirection().dBearing, 180);
    EXPECT_EQ(p.GetBeginDirection().nSector, 5);
    EXPECT_EQ(p.GetEndDirection().dBearing, 323);
    EXPECT_EQ(p.GetEndDirection().nSector, 8);
}

TEST(CPolyline, LabelPointAndRectangleOfShortLines) {
    const CPolyline two = Make(1, {{1, 2}, {5, 9}});
    EXPECT_EQ(two.m_dLabelX, 5);  // the second input point, which is the first vertex
    EXPECT_EQ(two.Vertices().front().x, 5);
    // The largest y belongs to the middle point, so a rectangle taken from the two ends alone
    // would fail here.
    const CPolyline vertical = Make(2, {{4, 1}, {4, 8}, {4, 3}});
    EXPECT_EQ(vertical.m_dMinX, 4);
    EXPECT_EQ(vertical.m_dMaxX, 4);
    EXPECT_EQ(vertical.m_dMaxY, 8);
    const CPolyline single = Make(3, {{6, 2}});
    EXPECT_EQ(single.m_dMinX, 6);
    EXPECT_EQ(single.m_dMaxY, 2);
    EXPECT_EQ(single.m_dLength, 0);
    EXPECT_EQ(single.m_dLabelX, 6);
    // With no points there is nothing to measure, and the length and rectangle must still read as
    // zero.
    const CPolyline empty(4, PointList{});
    EXPECT_TRUE(empty.Vertices().empty());
    EXPECT_EQ(empty.m_dLength, 0);
    EXPECT_EQ(empty.m_dMaxX, 0);
}

// With dy and dx both 0, atan2 yields 0, and (450 - 0) mod 360 = 90, which lies in sector 3.
TEST(CPolyline, SingleVertexDirectionsAreThoseOfALegOfLengthZero) {
    const CPolyline single = Make(1, {{6, 2}});
    const CPolyline coincident = Make(2, {{6, 2}, {6, 2}});
    for (const CPolyline* p : {&single, &coincident}) {
        EXPECT_EQ(p->GetBeginDirection().dBearing, 90);
        EXPECT_EQ(p->GetBeginDirection().nSector, 3);
        EXPECT_EQ(p->GetEndDirection().dBearing, 90);
    }
}

TEST(Bearing, UsesTheFactorOf180Over3142AndRoundsHalvesAwayFromZero) {
    struct Case {
        double dy, dx, bearing;
    } cases[] = {
        {59, -58, 316},  // 134.49... with 180/3.142 (180/pi would give 315)
        {1, 0, 0},       {0, 1, 90},  {-1, 0, 180}, {0, -1, 270},
        {1, 1, 45},      {-1, -1, 225}, {-1, 1, 135},
        {0, 0, 90},
    };
    // The result is (450 - a) mod 360, with a the rounded atan2 in degrees. For dy -1, dx 0, a is
    // -90 and 540 mod 360 gives 180.
    for (const Case& c : cases) EXPECT_EQ(Bearing(c.dy, c.dx), c.bearing) << c.dy << "," << c.dx;
}

// Sectors are 45 degrees wide and a boundary belongs to the sector below it: 22.5 is still 1 and
// 337.5 still 8. Sector 1 wraps through north, from above 337.5 round to 22.5.
TEST(DirectionSector, EightSectorsCentredOnTheCompassPoints) {
    struct Case {
        double bearing;
        int sector;
    } cases[] = {{0, 1}, {22, 1}, {23, 2}, {67, 2}, {68, 3}, {90, 3}, {112, 3}, {113, 4}, {157, 4}, {158, 5},
                 {180, 5}, {202, 5}, {203, 6}, {247, 6}, {248, 7}, {270, 7}, {292, 7}, {293, 8}, {337, 8},
                 {338, 1}, {359, 1}, {22.5, 1}, {337.5, 8}};
    for (const Case& c : cases) EXPECT_EQ(DirectionSector(c.bearing), c.sector) << c.bearing;
}

}  // namespace
}  // namespace rastovec::vector

namespace rastovec::vector {
namespace {

// A clone has every field (elevation too), vertex and fitted curve of its original, and is its own: changing
// the clone's vertices leaves the original and drops only the clone's curves.
TEST(CPolyline, CloneCopiesEveryFieldVertexAndCurve) {
    CPolyline original = Make(12, {{1, 2}, {4, 6}, {9, 6}, {9, 1}});
    original.m_dWidth = 2.5;
    // Deliberately not the real count of 4, so a clone that recounted its vertices would be
    // caught.
    original.m_nNodes = 40;
    original.SetZ(125.5);
    auto curves = std::make_unique<PolylineCurves>();
    curves->pieces.push_back(CurvePiece{PieceKind::Arc, 1, 3, 5.0, 4.0, 3.0, 0.5, 1.0});
    curves->dTolerance = 0.75;
    // The key is computed from the vertices as they stand, so it must be taken after their last
    // change.
    curves->nVertexKey = VertexKey(original.Vertices());
    original.SetCurves(std::move(curves));
    ASSERT_NE(original.Curves(), nullptr);

    const std::unique_ptr<CPolyline> clone = ClonePolyline(original);
    EXPECT_EQ(clone->m_nID, 12);
    EXPECT_EQ(clone->m_nNodes, 40);
    EXPECT_EQ(clone->m_dWidth, 2.5);
    EXPECT_TRUE(clone->m_bHasZ);
    EXPECT_EQ(clone->m_dZ, 125.5);
    for (auto field : {&CPolyline::m_dLength, &CPolyline::m_dLabelX, &CPolyline::m_dLabelY, &CPolyline::m_dMinX,
                       &CPolyline::m_dMinY, &CPolyline::m_dMaxX, &CPolyline::m_dMaxY})
        EXPECT_EQ((*clone).*field, original.*field);
    ASSERT_EQ(clone->Vertices().size(), original.Vertices().size());
    EXPECT_TRUE(std::equal(clone->Vertices().begin(), clone->Vertices().end(), original.Vertices().begin(),
                           [](const Vertex& a, const Vertex& b) { return a.nIndex == b.nIndex && a.x == b.x && a.y == b.y; }));
    ASSERT_NE(clone->Curves(), nullptr);
    // Differing pointers show a deep copy; sharing one curves object would tie the two lifetimes
    // together.
    EXPECT_NE(clone->Curves(), original.Curves());
    EXPECT_EQ(clone->Curves()->dTolerance, 0.75);
    ASSERT_EQ(clone->Curves()->pieces.size(), 1u);
    EXPECT_EQ(clone->Curves()->pieces[0].dRadius, 3.0);

    // Reading through Vertices() above kept the curves; it is the changed coordinate that makes
    // Curves() return null.
    clone->Vertices().front().x = 100;
    EXPECT_EQ(clone->Curves(), nullptr);
    EXPECT_NE(original.Curves(), nullptr);
    // The first vertex is the last input point, (9,1).
    EXPECT_EQ(original.Vertices().front().x, 9);
}

}  // namespace
}  // namespace rastovec::vector

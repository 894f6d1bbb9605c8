// The elevation operations: every polyline of the selected IDs gets the height and only those;
// a click's nearest polyline gets it alone, even beside another of its ID; a polyline turned
// into a straight line keeps it; the facts of a line; and how an elevation reads.
#include "ops/elevation_ops.h"
#include "ops/line_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace rastovec::ops {
namespace {

// Lines across x 0 ... 10 at the given rows, with these IDs (an ID may come twice).
void Lines(vector::CVectorData& vectors, const std::vector<std::pair<int32_t, double>>& lines) {
    for (const auto& [id, row] : lines) {
        vector::PointBuffer points;
        points.Add(0, row);
        points.Add(5, row + 1);
        points.Add(10, row);
        vectors.AddPolylineWithId(id, points.View());
    }
    vectors.SetVectorsModifiedFlag(false);
}

std::string Heights(const vector::CVectorData& vectors) {
    std::string out;
    for (const auto& p : vectors.m_polylines) {
        if (!out.empty()) out += ' ';
        out += p->m_bHasZ ? ElevationText(p->m_dZ) : std::string("-");
    }
    return out;
}

TEST(ElevationOps, TheSelectedIdsGetTheHeightEveryPolylineOfThemAndNoOther) {
    vector::CVectorData vectors;
    Lines(vectors, {{1, 0}, {2, 10}, {1, 20}, {3, 30}});
    EXPECT_EQ(AssignElevation(vectors, {9}, 5.0), 0);  // an ID no polyline has
    EXPECT_FALSE(vectors.IsVectorsModified());
    EXPECT_EQ(AssignElevation(vectors, {3, 1, 9}, 5.5), 3);
    EXPECT_EQ(Heights(vectors), "5.5 - 5.5 5.5");
    EXPECT_TRUE(vectors.IsVectorsModified());
}

TEST(ElevationOps, AClickGivesTheNearestPolylineAloneItsHeight) {
    vector::CVectorData vectors;
    Lines(vectors, {{1, 0}, {2, 10}, {1, 20}});
    EXPECT_EQ(ElevateNearest(vectors, 4, 18, 100.0), 2u);  // the second line of ID 1
    EXPECT_EQ(Heights(vectors), "- - 100");
    EXPECT_EQ(ElevateNearest(vectors, 4, 9, -3.25), 1u);
    EXPECT_EQ(Heights(vectors), "- -3.25 100");
    vector::CVectorData none;
    EXPECT_EQ(ElevateNearest(none, 4, 9, 1.0), SIZE_MAX);
    EXPECT_FALSE(none.IsVectorsModified());
}

TEST(ElevationOps, AStraightenedPolylineKeepsItsHeight) {
    vector::CVectorData vectors;
    Lines(vectors, {{1, 0}, {2, 10}});
    vectors.m_polylines[0]->SetZ(40.0);
    const Result result = Straighten(vectors, {1, 2}, {StraightMode::Forced, 30.0f}, {});
    EXPECT_EQ(result.nCount, 2);
    ASSERT_EQ(vectors.m_polylines.size(), 2u);
    for (const auto& p : vectors.m_polylines) EXPECT_EQ(p->Vertices().size(), 2u);
    const vector::CPolyline& one = *vectors.FindPolylineById(1);
    EXPECT_TRUE(one.m_bHasZ);
    EXPECT_EQ(one.m_dZ, 40.0);
    EXPECT_FALSE(vectors.FindPolylineById(2)->m_bHasZ);
}

TEST(ElevationOps, FactsOfALine) {
    vector::CVectorData vectors;
    Lines(vectors, {{4, 0}});
    vector::CPolyline& line = *vectors.m_polylines[0];
    line.SetZ(7.0);
    line.m_dWidth = 3.5;
    line.Vertices().back().x = 13.0;  // moved after it was made: the length follows the vertices
    const LineFacts facts = FactsOf(line);
    EXPECT_EQ(facts.nId, 4);
    EXPECT_EQ(facts.nVertices, 3);
    EXPECT_DOUBLE_EQ(facts.dLength, std::hypot(5.0, 1.0) + std::hypot(8.0, 1.0));
    EXPECT_TRUE(facts.bHasZ);
    EXPECT_EQ(facts.dZ, 7.0);
    EXPECT_EQ(facts.dWidth, 3.5);
}

TEST(ElevationOps, AnElevationReadsWithAtMostThreeDecimals) {
    const std::pair<double, const char*> cases[] = {
        {120.5, "120.5"}, {100.0, "100"}, {-0.125, "-0.125"}, {0.0, "0"}, {-0.0, "0"},
        {-0.0001, "0"},   {2.0005, "2.001"}, {1e6, "1000000"}, {0.1 + 0.2, "0.3"},
    };
    for (const auto& [z, text] : cases) EXPECT_EQ(ElevationText(z), text) << z;
}

}  // namespace
}  // namespace rastovec::ops

// CPolyGeometry::BezierSmooth: the worked examples, the windows of 50 vertices checked against
// a de Casteljau evaluation written here, and what smoothing leaves alone.
#include "vector/poly_geometry.h"

#include "tests/vector_edit/edit_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace rastovec::vector {
namespace {

using test::MakePolyline;
using test::VerticesOf;
using test::XY;

void ExpectPointsNear(const std::vector<XY>& actual, const std::vector<XY>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, tolerance) << "vertex " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, tolerance) << "vertex " << i;
    }
}

// The point at t of the Bezier curve with the given control points, by repeated linear
// interpolation: a different road to the same curve.
XY DeCasteljau(std::vector<XY> points, double t) {
    for (size_t level = points.size(); level > 1; --level)
        for (size_t i = 0; i + 1 < level; ++i) {
            points[i].first = (1 - t) * points[i].first + t * points[i + 1].first;
            points[i].second = (1 - t) * points[i].second + t * points[i + 1].second;
        }
    return points[0];
}

// Pseudo-random points in [0, 100) from a fixed seed.
std::vector<XY> ScatteredPoints(int n, uint32_t seed) {
    std::vector<XY> points;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 100.0;
    };
    for (int i = 0; i < n; ++i) {
        const double x = next();
        points.emplace_back(x, next());
    }
    return points;
}

// The expected result of one window s ... e of degree m = e - s on the given control points.
void ApplyReferenceWindow(const std::vector<XY>& before, std::vector<XY>& after, int s, int e) {
    const std::vector<XY> control(before.begin() + s, before.begin() + e + 1);
    const int m = e - s;
    for (int j = 1; j < m; ++j) after[s + j] = DeCasteljau(control, static_cast<double>(j) / m);
}

TEST(BezierSmooth, ZigZagBecomesTheQuarticCurve) {
    auto polyline = MakePolyline(1, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}});
    CPolyGeometry().BezierSmooth(*polyline);
    ExpectPointsNear(VerticesOf(*polyline), {{0, 0}, {1, 15.0 / 16}, {2, 1}, {3, 15.0 / 16}, {4, 0}}, 1e-12);
}

TEST(BezierSmooth, SquareWaveBecomesTheQuarticCurve) {
    auto polyline = MakePolyline(1, {{0, 0}, {0, 3}, {3, 3}, {3, 0}, {6, 0}});
    CPolyGeometry().BezierSmooth(*polyline);
    ExpectPointsNear(VerticesOf(*polyline),
                     {{0, 0}, {51.0 / 64, 243.0 / 128}, {9.0 / 4, 15.0 / 8}, {243.0 / 64, 99.0 / 128}, {6, 0}}, 1e-12);
}

TEST(BezierSmooth, FourOrFewerVerticesDoNotMove) {
    const std::vector<std::vector<XY>> shapes = {
        {}, {{1, 1}}, {{0, 0}, {5, 5}}, {{0, 0}, {1, 2}, {2, 0}}, {{0, 0}, {1, 2}, {2, 0}, {3, 2}}};
    for (const auto& shape : shapes) {
        auto polyline = MakePolyline(1, shape);
        CPolyGeometry().BezierSmooth(*polyline);
        EXPECT_EQ(VerticesOf(*polyline), shape) << shape.size() << " vertices";
    }
}

TEST(BezierSmooth, EquallySpacedPointsOnALineStay) {
    std::vector<XY> line;
    for (int i = 0; i < 30; ++i) line.emplace_back(2.0 * i, 3.0 * i + 1);
    auto polyline = MakePolyline(1, line);
    CPolyGeometry().BezierSmooth(*polyline);
    ExpectPointsNear(VerticesOf(*polyline), line, 1e-9);
}

struct WindowCase {
    int n;
    std::vector<std::pair<int, int>> windows;  // smoothed windows, first and last vertex
};

TEST(BezierSmooth, WindowsOfFiftyShareTheirEnds) {
    const WindowCase cases[] = {
        {5, {{0, 4}}},
        {50, {{0, 49}}},
        {53, {{0, 49}}},            // a tail of four vertices, 49 ... 52, keeps its positions
        {54, {{0, 49}, {49, 53}}},  // a tail of five is a window of degree 4
        {60, {{0, 49}, {49, 59}}},
        {100, {{0, 49}, {49, 98}}},  // vertex 99 stays
        {148, {{0, 49}, {49, 98}, {98, 147}}},
    };
    for (const WindowCase& c : cases) {
        const std::vector<XY> before = ScatteredPoints(c.n, 12345u + static_cast<uint32_t>(c.n));
        std::vector<XY> expected = before;
        // Each window reads the control points as earlier windows left them; those only
        // moved vertices before its first one, so the original points serve.
        for (const auto& [s, e] : c.windows) ApplyReferenceWindow(before, expected, s, e);
        auto polyline = MakePolyline(1, before);
        CPolyGeometry().BezierSmooth(*polyline);
        ExpectPointsNear(VerticesOf(*polyline), expected, 1e-9);
        const std::vector<XY> after = VerticesOf(*polyline);
        for (const auto& [s, e] : c.windows) {
            EXPECT_EQ(after[s], before[s]) << c.n << " vertices: window start " << s << " moved";
            EXPECT_EQ(after[e], before[e]) << c.n << " vertices: window end " << e << " moved";
        }
        EXPECT_EQ(after.back(), before.back()) << c.n << " vertices";
    }
}

TEST(BezierSmooth, LeavesIndexLengthLabelAndRectangleAsTheyWere) {
    auto polyline = MakePolyline(3, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}, {5, 2}});
    const double length = polyline->m_dLength;
    const double labelX = polyline->m_dLabelX, labelY = polyline->m_dLabelY;
    std::vector<int32_t> indices;
    for (const Vertex& v : polyline->Vertices()) indices.push_back(v.nIndex);
    CPolyGeometry().BezierSmooth(*polyline);
    std::vector<int32_t> indicesAfter;
    for (const Vertex& v : polyline->Vertices()) indicesAfter.push_back(v.nIndex);
    EXPECT_EQ(indicesAfter, indices);
    EXPECT_EQ(polyline->m_nNodes, 6);
    EXPECT_EQ(polyline->m_dLength, length);
    EXPECT_EQ(polyline->m_dLabelX, labelX);
    EXPECT_EQ(polyline->m_dLabelY, labelY);
    EXPECT_EQ(polyline->m_dMaxY, 2.0);
    // The vertices did move, and stay within the old rectangle.
    EXPECT_NE(VerticesOf(*polyline)[1].second, 2.0);
    for (const auto& [x, y] : VerticesOf(*polyline)) {
        EXPECT_GE(x, polyline->m_dMinX);
        EXPECT_LE(x, polyline->m_dMaxX);
        EXPECT_GE(y, polyline->m_dMinY);
        EXPECT_LE(y, polyline->m_dMaxY);
    }
}

TEST(BinomialCoefficient, MatchesPascalUpToDegreeFortyNine) {
    // Built row by row by addition: exact in doubles up to m = 49.
    std::vector<double> row{1.0};
    for (int m = 1; m <= 49; ++m) {
        std::vector<double> next(row.size() + 1, 1.0);
        for (size_t k = 1; k < row.size(); ++k) next[k] = row[k - 1] + row[k];
        row = next;
        for (int k = 0; k <= m; ++k)
            ASSERT_NEAR(BinomialCoefficient(m, k), row[k], row[k] * 1e-13) << "m " << m << " k " << k;
    }
    EXPECT_EQ(row[24], 63205303218876.0);
}

}  // namespace
}  // namespace rastovec::vector

// Arcs and circles through the whole chain: strokes drawn thick into a picture, thinned,
// traced with arc fitting, and the fitted pieces compared with what was drawn.
#include "ops/extract_ops.h"
#include "ops/line_ops.h"
#include "ops/onetouch.h"
#include "tests/ops/ops_fixtures.h"
#include "vector/arc_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace rastovec::ops::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A stroke drawn into a white 24-bit picture: the ring of the given width about the circle
// (cx, cy, r), over the angles from `from` to `to` (degrees, picture frame: clockwise on the
// screen from the right), or a straight band from (x0, y0) to (x1, y1).
struct Stroke {
    bool bStraight = false;
    double cx = 0, cy = 0, r = 0, from = 0, to = 360;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width = 5;
};

core::DibImage Draw(int32_t width, int32_t height, const std::vector<Stroke>& strokes) {
    core::DibImage image;
    EXPECT_TRUE(image.Create(width, height, 24));
    std::memset(image.GetBits(), 255, static_cast<size_t>(image.GetBitsSize()));
    for (const Stroke& s : strokes) {
        const double half = s.width / 2.0;
        const double reach = s.bStraight ? half : s.r + half;
        const double left = s.bStraight ? std::min(s.x0, s.x1) - reach : s.cx - reach;
        const double right = s.bStraight ? std::max(s.x0, s.x1) + reach : s.cx + reach;
        const double top = s.bStraight ? std::min(s.y0, s.y1) - reach : s.cy - reach;
        const double bottom = s.bStraight ? std::max(s.y0, s.y1) + reach : s.cy + reach;
        for (int32_t y = std::max(0, static_cast<int32_t>(top)); y <= std::min(height - 1, static_cast<int32_t>(bottom) + 1); ++y) {
            uint8_t* row = image.RowBits(y + 1);
            for (int32_t x = std::max(0, static_cast<int32_t>(left)); x <= std::min(width - 1, static_cast<int32_t>(right) + 1); ++x) {
                bool ink = false;
                if (s.bStraight) {
                    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
                    const double t = std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    ink = std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy)) <= half;
                } else if (std::fabs(std::hypot(x - s.cx, y - s.cy) - s.r) <= half) {
                    double a = std::atan2(y - s.cy, x - s.cx) * 180.0 / kPi;
                    while (a < s.from) a += 360.0;
                    ink = s.to - s.from >= 360.0 || a <= s.to;
                }
                if (ink) std::memset(row + 3 * x, 0, 3);
            }
        }
    }
    return image;
}

struct Traced {
    vector::CVectorData vectors;
    std::vector<vector::CurvePiece> curves;  // every arc and circle of every polyline
};

void Trace(core::DibImage image, double tolerance, Traced& traced) {
    core::QuietProgress progress;
    ASSERT_TRUE(Thin(image, {}, progress).Succeeded());
    TraceSettings settings;
    settings.dArcTolerance = tolerance;
    ASSERT_TRUE(Vectorise(image, traced.vectors, settings, progress).Succeeded());
    for (const auto& polyline : traced.vectors.m_polylines)
        if (const vector::PolylineCurves* curves = polyline->Curves())
            for (const vector::CurvePiece& piece : curves->pieces)
                if (piece.kind != vector::PieceKind::Line) traced.curves.push_back(piece);
}

// The pieces other than straight runs, of every polyline.
struct Case {
    double r;      // radius drawn
    double sweep;  // degrees drawn (360: a whole circle)
};

void PrintTo(const Case& c, std::ostream* os) { *os << "r" << c.r << "_sweep" << c.sweep; }

// A stroke of the case drawn from 30 degrees on, in a picture just big enough.
Stroke CaseStroke(const Case& c, int32_t* size) {
    *size = static_cast<int32_t>(2 * c.r + 40);
    Stroke s;
    s.cx = s.cy = *size / 2.0;
    s.r = c.r;
    s.from = 30;
    s.to = 30 + c.sweep;
    s.width = std::clamp(c.r / 3, 3.0, 7.0);
    return s;
}

class ArcsThroughTheChain : public ::testing::TestWithParam<Case> {};

// One arc or circle comes out, on the drawn circle within a pixel, turning nearly as far as
// the stroke (its ends thin back by about half the stroke's width).
TEST_P(ArcsThroughTheChain, GiveTheDrawnCentreAndRadius) {
    const Case c = GetParam();
    int32_t size = 0;
    const Stroke s = CaseStroke(c, &size);
    Traced traced;
    Trace(Draw(size, size, {s}), 1.0, traced);
    ASSERT_EQ(traced.curves.size(), 1u);
    const vector::CurvePiece& piece = traced.curves.front();
    EXPECT_EQ(piece.kind, c.sweep >= 360 ? vector::PieceKind::Circle : vector::PieceKind::Arc);
    EXPECT_NEAR(piece.dCentreX, s.cx, 1.0);
    EXPECT_NEAR(piece.dCentreY, s.cy, 1.0);
    EXPECT_NEAR(piece.dRadius, c.r, 1.0);
    const double turned = std::fabs(piece.dSweep) * 180.0 / kPi;
    const double thinnedBack = 2.0 * (s.width / c.r) * 180.0 / kPi;  // both ends, generously
    EXPECT_GE(turned, c.sweep - std::max(thinnedBack, 15.0));
    EXPECT_LE(turned, c.sweep + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Radii, ArcsThroughTheChain,
                         ::testing::Values(Case{5, 360}, Case{12, 360}, Case{40, 360}, Case{150, 360},
                                           Case{600, 360}, Case{2000, 360}, Case{5, 200}, Case{12, 200},
                                           Case{40, 90}, Case{150, 90}, Case{600, 90}, Case{600, 200},
                                           Case{2000, 70}));

// Arcs shorter than both limits (60 degrees, 20 pixels) stay polylines.
TEST(ArcsThroughTheChainLimits, ShortArcsStayPolylines) {
    for (const Case c : {Case{15, 45}, Case{30, 30}, Case{8, 50}}) {
        int32_t size = 0;
        const Stroke s = CaseStroke(c, &size);
        Traced traced;
        Trace(Draw(size, size, {s}), 1.0, traced);
        EXPECT_TRUE(traced.curves.empty()) << "r " << c.r << " sweep " << c.sweep;
        EXPECT_FALSE(traced.vectors.m_polylines.empty());
    }
}

// Straight strokes at many angles and tolerances never become arcs.
TEST(ArcsThroughTheChainLimits, StraightLinesNeverBecomeArcs) {
    std::vector<Stroke> strokes;
    for (int k = 0; k < 12; ++k) {
        const double a = k * 7.5 * kPi / 180.0;
        Stroke s;
        s.bStraight = true;
        // Each in a cell of its own, so that no two cross.
        const double mx = 150 + 300 * (k % 4), my = 150 + 300 * (k / 4);
        s.x0 = mx - 120 * std::cos(a);
        s.y0 = my - 120 * std::sin(a);
        s.x1 = mx + 120 * std::cos(a);
        s.y1 = my + 120 * std::sin(a);
        s.width = 3 + k % 4;
        strokes.push_back(s);
    }
    const core::DibImage picture = Draw(1200, 900, strokes);
    for (const double tolerance : {0.3, 0.5, 1.0, 2.0, 4.0}) {
        Traced traced;
        Trace(picture, tolerance, traced);
        EXPECT_TRUE(traced.curves.empty()) << "tolerance " << tolerance;
        EXPECT_EQ(traced.vectors.m_polylines.size(), 12u);
    }
}

// Without the tolerance nothing is fitted, and the polylines are the ones traced before.
TEST(ArcsThroughTheChainLimits, NoToleranceFitsNothing) {
    int32_t size = 0;
    const Stroke s = CaseStroke({40, 360}, &size);
    Traced plain, fitted;
    Trace(Draw(size, size, {s}), 0.0, plain);
    EXPECT_TRUE(plain.curves.empty());
    for (const auto& polyline : plain.vectors.m_polylines) EXPECT_EQ(polyline->Curves(), nullptr);
    // A closed line keeps its vertices when it becomes a circle: the reduction runs as before.
    Trace(Draw(size, size, {s}), 1.0, fitted);
    ASSERT_EQ(plain.vectors.m_polylines.size(), fitted.vectors.m_polylines.size());
    EXPECT_EQ(plain.vectors.m_nLinesSaved, fitted.vectors.m_nLinesSaved);
}

// One-touch vectorisation takes the tolerance in its trace settings.
TEST(ArcsThroughTheChainLimits, OneTouchFitsWithItsTraceSettings) {
    int32_t size = 0;
    const Stroke s = CaseStroke({150, 360}, &size);
    core::DibImage image = Draw(size, size, {s});
    OneTouchSettings settings;
    settings.trace.dArcTolerance = 1.0;
    vector::CVectorData vectors;
    core::QuietProgress progress;
    ASSERT_TRUE(OneTouch(image, vectors, settings, progress).Succeeded());
    ASSERT_EQ(vectors.m_polylines.size(), 1u);
    const vector::PolylineCurves* curves = vectors.m_polylines.front()->Curves();
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->pieces.size(), 1u);
    EXPECT_EQ(curves->pieces.front().kind, vector::PieceKind::Circle);
    EXPECT_NEAR(curves->pieces.front().dRadius, 150, 1.0);
}

}  // namespace
}  // namespace rastovec::ops::testing

// Arc fitting on lines of known shape: which pieces come out, where the arcs are, how the
// pieces meet, the pieces turned to a polyline's order, points along arcs, and a polyline
// keeping its curves only while its vertices stay.
#include "vector/arc_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace rastovec::vector {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic wobble of up to amplitude, different at every index.
double Wobble(int i, double amplitude) { return amplitude * std::sin(i * 2.399963) * std::cos(i * 0.7071); }

// A straight run from (0, 50) to (100, 50) a point a pixel, a quarter circle about (100, 100)
// of radius 50 on to (150, 100), then straight down to (150, 200).
PointBuffer LineArcLine(double wobble) {
    PointBuffer p;
    int k = 0;
    for (int x = 0; x < 100; ++x, ++k) p.Add(x, 50 + Wobble(k, wobble));
    for (int i = 0; i < 78; ++i, ++k) {
        const double a = -kPi / 2 + (kPi / 2) * i / 78.0;
        p.Add(100 + (50 + Wobble(k, wobble)) * std::cos(a), 100 + (50 + Wobble(k, wobble)) * std::sin(a));
    }
    for (int y = 100; y <= 200; ++y, ++k) p.Add(150 + Wobble(k, wobble), y);
    return p;
}

TEST(FitArcs, ALineArcLineGivesThreePiecesThatMeet) {
    for (const double wobble : {0.0, 0.3}) {
        PointBuffer points = LineArcLine(wobble);
        const std::vector<CurvePiece> pieces = FitArcs(points, {});
        ASSERT_EQ(pieces.size(), 3u) << wobble;
        EXPECT_EQ(pieces[0].kind, PieceKind::Line);
        EXPECT_EQ(pieces[1].kind, PieceKind::Arc);
        EXPECT_EQ(pieces[2].kind, PieceKind::Line);
        EXPECT_EQ(pieces[0].nFirst, 0);
        EXPECT_EQ(pieces[0].nLast, pieces[1].nFirst);
        EXPECT_EQ(pieces[1].nLast, pieces[2].nFirst);
        EXPECT_EQ(pieces[2].nLast, static_cast<int32_t>(points.x.size()) - 1);
        // The straight runs go on tangentially, within the tolerance of the circle for some
        // pixels beyond the arc's ends, which the arc takes in: its circle may move by about
        // the tolerance.
        const CurvePiece& arc = pieces[1];
        EXPECT_NEAR(arc.dCentreX, 100, 1.5) << wobble;
        EXPECT_NEAR(arc.dCentreY, 100, 1.5) << wobble;
        EXPECT_NEAR(arc.dRadius, 50, 1.5) << wobble;
        EXPECT_GT(arc.dSweep, 0.0);  // clockwise on the screen: the angle grows
        EXPECT_NEAR(arc.dSweep, kPi / 2, 0.2);
        // The arc's ends are points of the line, on the arc at its angles.
        for (const auto& [i, angle] : {std::pair{arc.nFirst, arc.dStartAngle}, std::pair{arc.nLast, arc.EndAngle()}}) {
            EXPECT_NEAR(points.x[i], arc.dCentreX + arc.dRadius * std::cos(angle), 1e-9);
            EXPECT_NEAR(points.y[i], arc.dCentreY + arc.dRadius * std::sin(angle), 1e-9);
        }
    }
}

TEST(FitArcs, TheSamePointsGiveTheSamePieces) {
    PointBuffer a = LineArcLine(0.3), b = LineArcLine(0.3);
    const auto first = FitArcs(a, {}), second = FitArcs(b, {});
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(CurvePiece)), 0) << i;
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}

TEST(FitArcs, StraightAndShortLinesStayOneLine) {
    struct Case {
        const char* what;
        PointBuffer points;
    };
    std::vector<Case> cases;
    PointBuffer straight, slanted, bent, shortArc;
    for (int i = 0; i <= 400; ++i) straight.Add(i, 10 + Wobble(i, 0.45));
    for (int i = 0; i <= 300; ++i) slanted.Add(i * 0.8, i * 0.6 + Wobble(i, 0.4));
    // A corner: two straight legs, no arc between.
    for (int i = 0; i <= 100; ++i) bent.Add(i, 0);
    for (int i = 1; i <= 100; ++i) bent.Add(100, i);
    // 40 degrees of radius 20: 14 pixels, under both limits.
    for (int i = 0; i <= 14; ++i) shortArc.Add(20 * std::cos(i / 14.0 * 0.698), 20 * std::sin(i / 14.0 * 0.698));
    cases.push_back({"straight", straight});
    cases.push_back({"slanted", slanted});
    cases.push_back({"bent", bent});
    cases.push_back({"short arc", shortArc});
    for (Case& c : cases)
        for (const double tolerance : {0.5, 1.0, 2.0}) {
            ArcFitOptions options;
            options.dTolerance = tolerance;
            const auto pieces = FitArcs(c.points, options);
            ASSERT_EQ(pieces.size(), 1u) << c.what << " " << tolerance;
            EXPECT_EQ(pieces[0].kind, PieceKind::Line) << c.what;
        }
}

TEST(FitArcs, AClosedLineNearACircleIsOneCircle) {
    for (const double r : {5.0, 30.0, 700.0}) {
        PointBuffer ring;
        const int n = static_cast<int>(std::max(12.0, 2 * kPi * r));
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n;
            ring.Add(40 + (r + Wobble(i, 0.3)) * std::cos(a), 60 - (r + Wobble(i, 0.3)) * std::sin(a));
        }
        ring.Add(ring.x.front(), ring.y.front());
        const auto pieces = FitArcs(ring, {});
        ASSERT_EQ(pieces.size(), 1u) << r;
        EXPECT_EQ(pieces[0].kind, PieceKind::Circle);
        EXPECT_NEAR(pieces[0].dCentreX, 40, 0.3);
        EXPECT_NEAR(pieces[0].dCentreY, 60, 0.3);
        EXPECT_NEAR(pieces[0].dRadius, r, 0.3);
        EXPECT_LT(pieces[0].dSweep, 0.0);  // counter-clockwise on the screen
    }
    // A square ring is no circle, and its corners no arcs.
    PointBuffer square;
    for (int i = 0; i < 50; ++i) square.Add(i, 0);
    for (int i = 0; i < 50; ++i) square.Add(50, i);
    for (int i = 50; i > 0; --i) square.Add(i, 50);
    for (int i = 50; i >= 0; --i) square.Add(0, i);
    const auto pieces = FitArcs(square, {});
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, PieceKind::Line);
}

// A rounded rectangle traced from the middle of a corner: a closed line, which stays closed,
// with its four corners as arcs of radius 20.
TEST(FitArcs, AClosedLineOfArcsAndLinesStaysClosed) {
    PointBuffer ring;
    int k = 0;
    // Clockwise on the screen (the angle grows), a point about every pixel, the last left out.
    auto arc = [&](double cx, double cy, double from, double to) {
        const int steps = static_cast<int>(20 * (to - from));
        for (int i = 0; i < steps; ++i, ++k) {
            const double a = from + (to - from) * i / steps;
            ring.Add(cx + (20 + Wobble(k, 0.2)) * std::cos(a), cy + (20 + Wobble(k, 0.2)) * std::sin(a));
        }
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
        for (int i = 0; i < 100; ++i, ++k) ring.Add(x0 + (x1 - x0) * i / 100, y0 + (y1 - y0) * i / 100);
    };
    arc(120, 20, -kPi / 4, 0);
    line(140, 20, 140, 120);
    arc(120, 120, 0, kPi / 2);
    line(120, 140, 20, 140);
    arc(20, 120, kPi / 2, kPi);
    line(0, 120, 0, 20);
    arc(20, 20, kPi, 1.5 * kPi);
    line(20, 0, 120, 0);
    arc(120, 20, 1.5 * kPi, 1.75 * kPi);
    ring.Add(ring.x.front(), ring.y.front());
    const auto pieces = FitArcs(ring, {});
    EXPECT_EQ(ring.x.front(), ring.x.back());
    EXPECT_EQ(ring.y.front(), ring.y.back());
    int arcs = 0;
    for (const CurvePiece& piece : pieces)
        if (piece.kind == PieceKind::Arc) {
            ++arcs;
            EXPECT_NEAR(piece.dRadius, 20, 1.0);
        }
    EXPECT_EQ(arcs, 4);
    // The line was turned to begin in the middle of a straight side, so that no corner is cut.
    EXPECT_EQ(pieces.front().kind, PieceKind::Line);
    EXPECT_EQ(pieces.back().kind, PieceKind::Line);
    EXPECT_EQ(pieces.size(), 9u);
}

TEST(FitArcs, PointsThatAreNotFiniteLeaveTheLineAsItIs) {
    PointBuffer points = LineArcLine(0.0);
    points.y[120] = std::nan("");
    const auto pieces = FitArcs(points, {});
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, PieceKind::Line);
    EXPECT_TRUE(FitArcs(*std::make_unique<PointBuffer>(), {}).empty());
}

TEST(ArcPieces, ReversedPiecesRunTheOtherWay) {
    PointBuffer points = LineArcLine(0.0);
    const auto n = static_cast<int32_t>(points.x.size());
    const auto pieces = FitArcs(points, {});
    const auto reversed = ReversedPieces(pieces, n);
    ASSERT_EQ(reversed.size(), pieces.size());
    const CurvePiece& arc = pieces[1];
    const CurvePiece& back = reversed[1];
    EXPECT_EQ(back.nFirst, n - 1 - arc.nLast);
    EXPECT_EQ(back.nLast, n - 1 - arc.nFirst);
    EXPECT_DOUBLE_EQ(back.dStartAngle, arc.EndAngle());
    EXPECT_DOUBLE_EQ(back.dSweep, -arc.dSweep);
    EXPECT_EQ(reversed[0].nFirst, 0);
    EXPECT_EQ(reversed[2].nLast, n - 1);
    const auto again = ReversedPieces(reversed, n);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(again[i].nFirst, pieces[i].nFirst);
        EXPECT_EQ(again[i].nLast, pieces[i].nLast);
    }
}

TEST(ArcPieces, PointsAlongAnArcStayWithinTheTolerance) {
    PointBuffer points = LineArcLine(0.0);
    const auto pieces = FitArcs(points, {});
    const CurvePiece& arc = pieces[1];
    for (const double tolerance : {0.1, 0.5, 2.0}) {
        const PointBuffer along = PointsAlongPieces(points, pieces, tolerance);
        // The straight runs as they were, then the arc's points, then the last run.
        const size_t before = static_cast<size_t>(arc.nFirst) + 1;
        const size_t after = points.x.size() - static_cast<size_t>(arc.nLast);
        ASSERT_GT(along.x.size(), before + after);
        EXPECT_EQ(along.x.front(), points.x.front());
        EXPECT_EQ(along.x.back(), points.x.back());
        EXPECT_EQ(along.y.back(), points.y.back());
        for (size_t i = before - 1; i + 1 < along.x.size() - after + 1; ++i) {
            const double mx = (along.x[i] + along.x[i + 1]) / 2, my = (along.y[i] + along.y[i + 1]) / 2;
            EXPECT_LE(arc.dRadius - std::hypot(mx - arc.dCentreX, my - arc.dCentreY), tolerance + 1e-9) << i;
            EXPECT_NEAR(std::hypot(along.x[i] - arc.dCentreX, along.y[i] - arc.dCentreY), arc.dRadius, 1e-6);
        }
        // No more points than the tolerance needs (one step more at most).
        const double widest = 2 * std::acos(1 - tolerance / arc.dRadius);
        EXPECT_LE(along.x.size() - before - after + 1, static_cast<size_t>(std::ceil(arc.dSweep / widest)) + 1);
    }
}

TEST(ArcPieces, APolylineKeepsItsCurvesOnlyWhileItsVerticesStay) {
    PointBuffer points;
    for (int i = 0; i < 5; ++i) points.Add(i, i * i);
    CPolyline polyline(7, points.View());
    EXPECT_EQ(polyline.Curves(), nullptr);
    auto curves = std::make_unique<PolylineCurves>();
    curves->pieces = {{PieceKind::Line, 0, 4}};
    polyline.SetCurves(std::move(curves));
    ASSERT_NE(polyline.Curves(), nullptr);
    EXPECT_EQ(polyline.Curves()->pieces.size(), 1u);
    polyline.Vertices().front().x += 0.5;
    EXPECT_EQ(polyline.Curves(), nullptr);
    polyline.Vertices().front().x -= 0.5;
    EXPECT_NE(polyline.Curves(), nullptr);  // the same vertices again
    polyline.Vertices().pop_back();
    EXPECT_EQ(polyline.Curves(), nullptr);
    polyline.SetCurves(nullptr);
    EXPECT_EQ(polyline.Curves(), nullptr);
}

}  // namespace
}  // namespace rastovec::vector

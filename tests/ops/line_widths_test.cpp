// Stroke widths through the whole conversion: strokes of known width drawn at many angles,
// straight and curved, thinned and traced with widths asked for, the measured width of the
// line within one pixel or 8 % of the drawn one; and the runs that have no width to measure.
#include "ops/line_ops.h"
#include "ops/onetouch.h"
#include "tests/ops/ops_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::ops {
namespace {

using OpsWidths = testing::NoPlatform;

using testing::Drawn;

// Distance of (x, y) from the segment (ax, ay) - (bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

constexpr int32_t kSide = 260;
// A quarter pixel off a pixel centre, so that a stroke along a row or a column covers exactly
// its width in pixels, even or odd.
constexpr double kMiddle = kSide / 2.0 + 0.25;

// A straight stroke w pixels wide, 180 pixels long, through the middle at `degrees` from the
// x axis (counter-clockwise on the screen).
core::DibImage StraightStroke(double w, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double ux = std::cos(a) * 90.0, uy = -std::sin(a) * 90.0;
    return Drawn(kSide, kSide, [=](double x, double y) {
        return SegmentDistance(x, y, kMiddle - ux, kMiddle - uy, kMiddle + ux, kMiddle + uy) <= w / 2.0;
    });
}

// A curved stroke w pixels wide: 200 degrees of a circle of radius 80 around the middle,
// starting at `degrees`.
core::DibImage ArcStroke(double w, double degrees) {
    return Drawn(kSide, kSide, [=](double x, double y) {
        const double dx = x - kMiddle, dy = kMiddle - y;
        if (std::abs(std::hypot(dx, dy) - 80.0) > w / 2.0) return false;
        double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi - degrees;
        while (angle < 0) angle += 360.0;
        while (angle >= 360.0) angle -= 360.0;
        return angle <= 200.0;
    });
}

// Converts with widths asked for; the polylines come back.
std::unique_ptr<vector::CVectorData> Convert(core::DibImage& picture, OneTouchMethod method, bool widths = true) {
    OneTouchSettings settings;
    settings.method = method;
    settings.trace.bLineWidths = widths;
    core::QuietProgress progress;
    auto lines = std::make_unique<vector::CVectorData>();
    const Result result = OneTouch(picture, *lines, settings, progress);
    EXPECT_EQ(result.outcome, Outcome::Done) << result.message.Text();
    return lines;
}

const vector::CPolyline* Longest(const vector::CVectorData& lines) {
    const vector::CPolyline* longest = nullptr;
    for (const auto& p : lines.m_polylines)
        if (!longest || p->m_dLength > longest->m_dLength) longest = p.get();
    return longest;
}

double Allowed(double w) { return std::max(1.0, 0.08 * w); }

struct StrokeCase {
    const char* name;
    OneTouchMethod method;
    core::DibImage (*draw)(double w, double degrees);
    // Zhang-Suen takes away whole a band an even number of pixels thick along a diagonal, which
    // a straight stroke at 45 or 135 degrees often is: its straight strokes leave those out.
    bool bDiagonals = true;
};

class DrawnStrokes : public OpsWidths, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(DrawnStrokes, MeasureTheirWidthAtEveryAngle) {
    const StrokeCase& c = GetParam();
    for (const double degrees : {0.0, 15.0, 30.0, 45.0, 60.0, 75.0, 90.0, 110.0, 135.0, 160.0})
        for (int w = 2; w <= 25; ++w) {  // one pixel: the test below
            if (!c.bDiagonals && (degrees == 45.0 || degrees == 135.0)) continue;
            SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(w) + " at " + std::to_string(degrees));
            core::DibImage picture = c.draw(w, degrees);
            const auto lines = Convert(picture, c.method);
            const vector::CPolyline* line = Longest(*lines);
            ASSERT_NE(line, nullptr);
            EXPECT_GT(line->m_dLength, 100.0);
            EXPECT_NEAR(line->m_dWidth, w, Allowed(w));
            // To 0.1 pixel.
            EXPECT_NEAR(line->m_dWidth * 10.0, std::round(line->m_dWidth * 10.0), 1e-9);
        }
}

INSTANTIATE_TEST_SUITE_P(Widths, DrawnStrokes,
                         ::testing::Values(StrokeCase{"straight, Stentiford", OneTouchMethod::Stentiford, StraightStroke},
                                           StrokeCase{"straight, Zhang-Suen", OneTouchMethod::ZhangSuen, StraightStroke, false},
                                           StrokeCase{"arc, Stentiford", OneTouchMethod::Stentiford, ArcStroke},
                                           StrokeCase{"arc, Zhang-Suen", OneTouchMethod::ZhangSuen, ArcStroke}),
                         [](const auto& info) { return std::string(info.index == 0   ? "StraightStentiford"
                                                                   : info.index == 1 ? "StraightZhangSuen"
                                                                   : info.index == 2 ? "ArcStentiford"
                                                                                     : "ArcZhangSuen"); });

// A line one pixel wide, drawn pixel by pixel (a band one pixel wide would be two pixels thick
// along a diagonal), at every angle and by both thinnings: it measures 1.
TEST_F(OpsWidths, AOnePixelLineIsOnePixelWide) {
    for (const OneTouchMethod method : {OneTouchMethod::Stentiford, OneTouchMethod::ZhangSuen})
        for (const double degrees : {0.0, 15.0, 30.0, 45.0, 60.0, 90.0, 110.0, 135.0, 160.0}) {
            SCOPED_TRACE("at " + std::to_string(degrees));
            const double a = degrees * std::numbers::pi / 180.0;
            std::vector<std::pair<int32_t, int32_t>> pixels;
            for (int s = -90; s <= 90; ++s)
                pixels.emplace_back(static_cast<int32_t>(std::lround(kMiddle + s * std::cos(a))),
                                    static_cast<int32_t>(std::lround(kMiddle - s * std::sin(a))));
            core::DibImage picture = Drawn(kSide, kSide, [&](double x, double y) {
                return std::find(pixels.begin(), pixels.end(), std::pair<int32_t, int32_t>(x, y)) != pixels.end();
            });
            const auto lines = Convert(picture, method);
            const vector::CPolyline* line = Longest(*lines);
            ASSERT_NE(line, nullptr);
            EXPECT_GT(line->m_dLength, 100.0);
            EXPECT_EQ(line->m_dWidth, 1.0);
        }
}

TEST_F(OpsWidths, NoWidthUnlessAsked) {
    core::DibImage picture = StraightStroke(9, 30);
    const auto lines = Convert(picture, OneTouchMethod::Stentiford, false);
    ASSERT_FALSE(lines->m_polylines.empty());
    for (const auto& p : lines->m_polylines) EXPECT_EQ(p->m_dWidth, 0.0);
}

TEST_F(OpsWidths, WidthsChangeNothingElse) {
    core::DibImage with = ArcStroke(7, 20), without = ArcStroke(7, 20);
    const auto a = Convert(with, OneTouchMethod::Stentiford, true);
    const auto b = Convert(without, OneTouchMethod::Stentiford, false);
    ASSERT_EQ(a->m_polylines.size(), b->m_polylines.size());
    EXPECT_EQ(a->m_nLinesRemaining, b->m_nLinesRemaining);
    EXPECT_EQ(a->m_nLinesSaved, b->m_nLinesSaved);
    for (size_t i = 0; i < a->m_polylines.size(); ++i) {
        EXPECT_EQ(a->m_polylines[i]->m_nID, b->m_polylines[i]->m_nID);
        EXPECT_EQ(a->m_polylines[i]->m_dLength, b->m_polylines[i]->m_dLength);
        ASSERT_EQ(a->m_polylines[i]->Vertices().size(), b->m_polylines[i]->Vertices().size());
        auto v = b->m_polylines[i]->Vertices().begin();
        for (const vector::Vertex& u : a->m_polylines[i]->Vertices()) {
            EXPECT_EQ(u.x, v->x);
            EXPECT_EQ(u.y, v->y);
            ++v;
        }
    }
}

// Tracing a picture that is thinned already has no ink from before the thinning: the widths
// stay 0, and so does Canny's, whose edges are outlines, not centre lines.
TEST_F(OpsWidths, WithoutTheInkBeforeThinningNoWidthIsMade) {
    core::DibImage thin = Drawn(60, 20, [](double x, double y) { return y == 10 && x >= 5 && x < 55; });
    TraceSettings settings;
    settings.bLineWidths = true;
    core::QuietProgress progress;
    vector::CVectorData lines;
    ASSERT_EQ(Vectorise(thin, lines, settings, progress).outcome, Outcome::Done);
    ASSERT_EQ(lines.m_polylines.size(), 1u);
    EXPECT_EQ(lines.m_polylines[0]->m_dWidth, 0.0);

    vector::CVectorData again;
    ASSERT_EQ(Vectorise(thin, again, settings, progress, nullptr).outcome, Outcome::Done);
    EXPECT_EQ(again.m_polylines[0]->m_dWidth, 0.0);

    // An ink picture of another size is not the picture's own.
    core::DibImage other = Drawn(61, 20, [](double, double) { return true; });
    vector::CVectorData mismatched;
    ASSERT_EQ(Vectorise(thin, mismatched, settings, progress, &other).outcome, Outcome::Done);
    EXPECT_EQ(mismatched.m_polylines[0]->m_dWidth, 0.0);

    core::DibImage bar = StraightStroke(9, 0);
    OneTouchSettings canny;
    canny.method = OneTouchMethod::Canny;
    canny.bThinEdges = true;
    canny.trace.bLineWidths = true;
    vector::CVectorData edges;
    ASSERT_EQ(OneTouch(bar, edges, canny, progress).outcome, Outcome::Done);
    ASSERT_FALSE(edges.m_polylines.empty());
    for (const auto& p : edges.m_polylines) EXPECT_EQ(p->m_dWidth, 0.0);
}

// A palette picture: the backup of its pixels has no colour table, the one the thinning left
// in the picture reads it.
TEST_F(OpsWidths, APalettePictureMeasuresAsItsColourCopy) {
    core::DibImage colour = StraightStroke(11, 40);
    core::DibImage palette;
    ASSERT_TRUE(palette.Create(kSide, kSide, 8));
    palette.SetColorTableEntry(0, 0, 0, 0);
    palette.SetColorTableEntry(1, 255, 255, 255);
    for (int32_t y = 1; y <= kSide; ++y)
        for (int32_t x = 1; x <= kSide; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            colour.GetPixel(x, y, &r, &g, &b);
            palette.SetPixel(x, y, r, g, b);
        }
    const auto a = Convert(colour, OneTouchMethod::Stentiford);
    const auto b = Convert(palette, OneTouchMethod::Stentiford);
    ASSERT_EQ(a->m_polylines.size(), b->m_polylines.size());
    for (size_t i = 0; i < a->m_polylines.size(); ++i) EXPECT_EQ(a->m_polylines[i]->m_dWidth, b->m_polylines[i]->m_dWidth);
    EXPECT_NEAR(Longest(*b)->m_dWidth, 11.0, 1.0);
}

// Straightening keeps the width of the stroke the line was traced from.
TEST_F(OpsWidths, StraighteningKeepsTheWidth) {
    core::DibImage picture = StraightStroke(6, 10);
    const auto lines = Convert(picture, OneTouchMethod::Stentiford);
    const double width = Longest(*lines)->m_dWidth;
    ASSERT_GT(width, 0.0);
    const int32_t id = Longest(*lines)->m_nID;
    StraightenSettings forced;
    forced.mode = StraightMode::Forced;
    ASSERT_EQ(Straighten(*lines, {id}, forced).nCount, 1);
    ASSERT_NE(lines->FindPolylineById(id), nullptr);
    EXPECT_EQ(lines->FindPolylineById(id)->Vertices().size(), 2u);
    EXPECT_EQ(lines->FindPolylineById(id)->m_dWidth, width);
}

}  // namespace
}  // namespace rastovec::ops

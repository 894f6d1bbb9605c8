// The editing operations: straightening with its modes and confirmations, spline smoothing,
// picking and deleting, each on a plain set of polylines with the hooks a caller gives.
#include "ops/line_ops.h"
#include "tests/ops/ops_fixtures.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace rastovec::ops {
namespace {

using OpsEditing = testing::NoPlatform;

// Three polylines: 1 and 3 run nearly straight (candidates), 2 turns a right angle.
void Draw(vector::CVectorData& lines) {
    // The order here fixes the IDs the tests use, 1 to 3, and the vertex counts 5, 3 and 4 that
    // mark a polyline as untouched. The first and third bend by less than ten degrees at each
    // vertex.
    const std::vector<std::vector<std::pair<double, double>>> shapes = {
        {{0, 0}, {5, 0.4}, {10, 0}, {15, 0.3}, {20, 0}},
        {{0, 10}, {10, 10}, {10, 20}},
        {{0, 30}, {6, 30.5}, {12, 30}, {18, 29.6}},
    };
    for (const auto& shape : shapes) {
        // A fresh buffer for each shape, so that no polyline starts with the points of the one
        // before.
        vector::PointBuffer points;
        for (const auto& [x, y] : shape) points.Add(x, y);
        lines.AddPolyline(points.View());
    }
}

// Needs at least two vertices, which every drawn shape has.
double SecondY(const vector::CPolyline& polyline) { return std::next(polyline.Vertices().begin())->y; }

// Gives 0 for an ID that is gone. No case expects 0, so a polyline lost or renumbered by
// straightening fails the comparison.
size_t VerticesOf(const vector::CVectorData& lines, int32_t id) {
    const vector::CPolyline* polyline = lines.FindPolylineById(id);
    return polyline ? polyline->Vertices().size() : 0;
}

TEST_F(OpsEditing, StraighteningConvertsWhatTheModeAndTheAnswersLet) {
    struct Case {
        const char* name;
        StraightMode mode;
        std::vector<Answer> answers;  // for the candidates in turn; none: no confirm hook
        int64_t converted;
        Outcome outcome;
        std::vector<size_t> vertices;  // of IDs 1, 2, 3 afterwards
    } cases[] = {
        {"program decides, no hook", StraightMode::ProgramDecides, {}, 2, Outcome::Done, {2, 3, 2}},
        {"program decides, no then yes", StraightMode::ProgramDecides, {Answer::No, Answer::Yes}, 1, Outcome::Done,
         {5, 3, 2}},
        {"program decides, stop", StraightMode::ProgramDecides, {Answer::Stop}, 0, Outcome::Cancelled, {5, 3, 4}},
        {"forced", StraightMode::Forced, {}, 3, Outcome::Done, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        vector::CVectorData lines;
        Draw(lines);
        std::vector<int32_t> asked;
        // Index of the next scripted answer. With No, Yes the first candidate, ID 1, keeps its 5
        // vertices and the second, ID 3, drops from 4 to 2.
        size_t next = 0;
        EditHooks hooks;
        // Without answers the hook stays unset, which lets every candidate through unasked.
        if (!c.answers.empty())
            hooks.confirm = [&](int32_t id) {
                asked.push_back(id);
                return next < c.answers.size() ? c.answers[next++] : Answer::Yes;
            };
        int befores = 0, afters = 0;
        hooks.before = [&](const vector::CPolyline&) { ++befores; };
        hooks.after = [&](int32_t) { ++afters; };
        const Result r = Straighten(lines, {1, 2, 3}, {c.mode, 30.0f}, hooks);
        EXPECT_EQ(r.nCount, c.converted) << c.name;
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        // Both hooks run once for each conversion, so a candidate refused or stopped at must
        // trigger neither.
        EXPECT_EQ(befores, c.converted) << c.name;
        EXPECT_EQ(afters, c.converted) << c.name;
        EXPECT_EQ(lines.m_polylines.size(), 3u) << c.name;  // one out, one in, for each
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((std::vector<size_t>{VerticesOf(lines, 1), VerticesOf(lines, 2), VerticesOf(lines, 3)}), c.vertices)
            << c.name;
        if (!c.answers.empty()) {
            EXPECT_EQ(asked.front(), 1) << c.name;
        }
        // The right angle is never proposed.
        for (const int32_t id : asked) EXPECT_NE(id, 2) << c.name;
    }
}

TEST_F(OpsEditing, AStopHookEndsSmoothingBeforeTheNextPolyline) {
    vector::CVectorData lines;
    Draw(lines);
    const std::vector<double> before = {SecondY(*lines.m_polylines[0]), SecondY(*lines.m_polylines[2])};
    int polled = 0;
    EditHooks hooks;
    // The first two polls return false and the third true, so IDs 1 and 2 are smoothed and the run
    // ends before ID 3.
    hooks.stop = [&polled] { return ++polled > 2; };
    const Result r = Spline(lines, {1, 2, 3}, hooks);
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
    EXPECT_EQ(r.nCount, 2);
    EXPECT_NE(SecondY(*lines.m_polylines[0]), before[0]);  // smoothed
    EXPECT_EQ(SecondY(*lines.m_polylines[2]), before[1]);  // not reached
    EXPECT_TRUE(lines.IsVectorsModified());
}

TEST_F(OpsEditing, PickingAndDeletingBySelectedIds) {
    vector::CVectorData lines;
    Draw(lines);
    // One pixel left of the upright arm of ID 2, which runs along x = 10 from y = 10 to 20.
    EXPECT_EQ(PickPolyline(lines, 9, 15), 2);
    EXPECT_EQ(PickPolyline(lines, 3, 29), 3);
    EXPECT_EQ(AllIds(lines), (std::vector<int32_t>{1, 2, 3}));
    // The IDs come out of order, and 7, which no polyline has, is passed over without adding to
    // the count.
    const Result r = DeleteSelected(lines, {3, 1, 7});
    EXPECT_EQ(r.nCount, 2);
    EXPECT_EQ(AllIds(lines), (std::vector<int32_t>{2}));
    EXPECT_EQ(lines.m_nLastFeatureId, 1);
    vector::CVectorData empty;
    EXPECT_EQ(PickPolyline(empty, 0, 0), vector::kNoHitId);
}

}  // namespace
}  // namespace rastovec::ops
